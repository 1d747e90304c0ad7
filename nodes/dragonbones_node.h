#pragma once
// The node type of armatures in the "_ske.json" skeleton format:
//   DragonbonesNode::DragonBonesData  a parsed skeleton document with its (atlas document, texture) pairs
//   DragonbonesDataResource           loads one from a skeleton path and atlas paths
//   DragonbonesNode                   the component: factory of DragonbonesNode::Description
//
// Parsed documents are shared read-only between loads through two small
// most-recently-used caches, emptied whenever the content provider changes.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/recent_cache.h"
#include "nodes/node_records.h"
#include "records/record_type.h"
#include "engine/resource.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class ResourceProvider;
class DragonbonesNodeInstance;

namespace scene2dnodes {

class DragonbonesNode : public scene2d::NodeType<DragonbonesNode> {
 public:
  using Document = std::shared_ptr<const nlohmann::json>;

  struct DragonBonesData {
    Document armature;
    std::vector<std::pair<Document, std::shared_ptr<platform::Texture2D>>> atlases;
  };
  using DataPtr = std::shared_ptr<DragonBonesData>;

  struct Description : scene2d::NodeDescription {
    struct Interaction {
      struct Area {
        float x = 0, y = 0, w = 0, h = 0;
      };
      NullableText bone;
      float limitX = 0;
      float limitY = 0;
      float limitR = 0;
      float wobbleFactor = 0.91f;
      float wobbleSpeed = 0.06f;
      float weight = 1;
      float interactRadius = 0;
      std::shared_ptr<Area> interactArea;
      bool drawBorder = false;
    };
    NullableText path;
    std::optional<std::vector<std::string>> atlasPaths;
    NullableText armature;
    NullableText layer;
    NullableText animation;
    std::optional<std::vector<std::shared_ptr<Interaction>>> interaction;

    // path followed by atlasPaths: the resource key's parts.
    std::vector<std::string> KeyParts() const;
  };

  // How many skeleton resources of earlier segments stay loaded.
  static constexpr int32_t kKeepCount = 3;

  // The shader of every atlas material; the skeletal shader when unset.
  std::shared_ptr<platform::Shader> _shader;
  // The render layer an armature is drawn on, alone, for its pixel hit test.
  static constexpr int kHitTestLayer = 31;
  // The camera of the pixel hit test, copied to the process-wide slot on Awake
  // (the last component to wake wins).
  platform::Ref<platform::Camera> _hitTestCamera;

  static platform::Camera* hitTestCamera();
  static void SetHitTestCamera(platform::Camera* camera);

  void Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) override;
  // Every node record, nested ones included, as the tools read them.
  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;

  // One material per atlas, in list order; the atlases are registered under `name` in the runtime's factory.
  static std::vector<std::shared_ptr<platform::Material>> RegisterAtlases(
      const std::string& name, const std::shared_ptr<platform::Shader>& shader,
      const std::vector<std::pair<Document, std::shared_ptr<platform::Texture2D>>>& atlases);
  static void DestroyMaterials(std::vector<std::shared_ptr<platform::Material>>* materials);

  // The document caches and the provider they belong to.
  static data::RecentCache<Document>& skeletonDocuments();
  static data::RecentCache<Document>& atlasDocuments();
  static std::weak_ptr<ResourceProvider>& cacheProvider();
  static void ResetStatics();

 protected:
  void Awake() override;
};

KESTROVA_RECORD(DragonbonesNode::Description::Interaction::Area, void,
                "Kestrova.Player.Scene2DNodes.DragonbonesNode+Description+Interaction+Area", KESTROVA_FIELD(x),
                KESTROVA_FIELD(y), KESTROVA_FIELD(w), KESTROVA_FIELD(h))
KESTROVA_RECORD(DragonbonesNode::Description::Interaction, void,
                "Kestrova.Player.Scene2DNodes.DragonbonesNode+Description+Interaction", KESTROVA_FIELD(bone),
                KESTROVA_FIELD(limitX), KESTROVA_FIELD(limitY), KESTROVA_FIELD(limitR), KESTROVA_FIELD(wobbleFactor),
                KESTROVA_FIELD(wobbleSpeed), KESTROVA_FIELD(weight), KESTROVA_FIELD(interactRadius),
                KESTROVA_FIELD(interactArea), KESTROVA_FIELD(drawBorder))
KESTROVA_RECORD(DragonbonesNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.DragonbonesNode+Description", KESTROVA_FIELD(path),
                KESTROVA_FIELD(atlasPaths), KESTROVA_FIELD(armature), KESTROVA_FIELD(layer),
                KESTROVA_FIELD(animation), KESTROVA_FIELD(interaction))

}  // namespace scene2dnodes

// Parses JSON text into an object document within the reader's depth and
// memory bounds; logs "JSON parse exception <name>: why" and gives null otherwise.
scene2dnodes::DragonbonesNode::Document ParseJsonDocument(const std::optional<std::string>& text,
                                                          const std::string& name = "");

class DragonbonesDataResource : public TypedResource<scene2dnodes::DragonbonesNode::DataPtr> {
 public:
  using OnData = std::function<void(scene2dnodes::DragonbonesNode::DataPtr)>;

  // paths: the skeleton path, then atlas paths (none, or an empty first one: derived from "_ske.json").
  static void LoadData(const std::vector<std::string>& paths, OnData onData);
  // The image path of a derived atlas: relative to the atlas file's folder, without extension.
  static std::string ImagePath(const std::string& atlasPath, const std::string& imageName);

  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
  void Unload() override;
};

}  // namespace kestrova::player
