#pragma once
// The node type of skeletons in the skeleton-JSON-plus-text-atlas format:
//   SpineSkeletonResource  loads skeleton data from a skeleton file, an atlas file and its page images
//   SpineNode              the component: factory of SpineNode::Description
//   SpineNodeInstance      the live node: one skeleton object under its layer anchor; skins,
//                          track-0 posing and per-track plays

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nodes/node_records.h"
#include "records/record_type.h"
#include "engine/resource.h"
#include "platform/gfx/material.h"
#include "platform/core/ref.h"
#include "platform/gfx/shader.h"
#include "skeletal/skeleton_spine.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class SpineSkeletonResource : public TypedResource<std::shared_ptr<kestrova::skeletal::spine::SkeletonData>> {
 public:
  using OnData = std::function<void(std::shared_ptr<kestrova::skeletal::spine::SkeletonData>)>;

  // The shader of every page material built afterwards; set by the node type's Prepare.
  static std::shared_ptr<platform::Shader>& shader();
  // The page files of an atlas text: lines ending in ".png", trimmed, relative to the atlas's folder.
  static std::vector<std::string> PagePaths(const std::string& atlasText, const std::string& atlasPath);
  // keyParts: skeleton path, atlas path.
  static void LoadData(const std::vector<std::string>& keyParts, OnData onData);

  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
  void Unload() override;
};

namespace scene2dnodes {

class SpineNode : public scene2d::NodeType<SpineNode> {
 public:
  // Every node record, nested ones included, as the tools read them.
  static void RegisterRecords() { RegisterNodeRecords(); }
  struct Description : scene2d::NodeDescription {
    NullableText path;
    NullableText atlasPath;
    NullableText layer;
    NullableText skin;
    NullableText animation;
  };
  static constexpr int32_t kKeepCount = 3;

  std::shared_ptr<platform::Shader> _shader;

  void Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) override;
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;
};

KESTROVA_RECORD(SpineNode::Description, scene2d::NodeDescription, "Kestrova.Player.Scene2DNodes.SpineNode+Description",
                KESTROVA_FIELD(path), KESTROVA_FIELD(atlasPath), KESTROVA_FIELD(layer), KESTROVA_FIELD(skin),
                KESTROVA_FIELD(animation))

}  // namespace scene2dnodes

class SpineNodeInstance : public scene2d::Node {
 public:
  SpineNodeInstance(TransformNodeInstance* parent, kestrova::skeletal::spine::SkeletonAnimation* skeleton,
                    std::vector<std::shared_ptr<platform::Material>> materials,
                    const scene2dnodes::SpineNode::Description& description);

  void SetDepth(float z) override;
  void SetVisible(bool visible) override;
  void SetLayerColor(const std::string& layer, const platform::Color& color, float saturation) override;
  // Track 0: t < 0 loops; 0..1 poses a frozen entry at that fraction.
  void Animate(const std::string& animation, float t) override;
  bool GetBounds(platform::Bounds& bounds) override;
  bool HitTest(glm::vec2 world) override;
  std::optional<std::vector<std::string>> GetLayers() override;
  void Destroy() override;

  void SetSkin(const std::string& skin);
  // Plays on a track, crossfading over mix; weight is not used.
  void Animate(const std::string& animation, int track, float weight, float speed, float mix, bool loop);

  platform::Ref<kestrova::skeletal::spine::SkeletonAnimation> skeleton;  // null once its object is gone
  kestrova::skeletal::spine::TrackEntry* currentEntry = nullptr;
  scene2dnodes::SpineNode::Description description;  // a copy: scene data may be replaced
  bool saturationEnabled = false;
  std::vector<std::shared_ptr<platform::Material>> materials;

 private:
  bool HasAnimation(const std::string& name) const;
};

}  // namespace kestrova::player
