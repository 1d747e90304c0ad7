#pragma once
// The video node type: a video file shown as a textured rectangle under the
// parent's anchor for its layer, optionally looped, tinted, and with an alpha
// mask packed beside or below the picture.
//   VideoClipData       the loaded source: the file's bytes or a local location
//   VideoClipResource   loads the bytes (looping videos)
//   VideoFileResource   a local location when the provider has one, else the bytes
//   VideoNode           the component registering the type's factory
//   VideoNodeInstance   the live node, owning its player and display object
//
// The rectangle is built when the player reports the video ready, since its
// size may follow the video's own aspect.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nodes/node_records.h"
#include "nodes/composite_node_records.h"
#include "content/resource_provider.h"
#include "records/record_type.h"
#include "engine/resource.h"
#include "nodes/video_player.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/core/ref.h"
#include "platform/gfx/shader.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

struct VideoClipData {
  BytesPtr data;
  NullableText path;
};

class VideoClipResource : public TypedResource<std::shared_ptr<VideoClipData>> {
 public:
  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
  void Unload() override {}

 protected:
  void LoadBytes(const std::string& path, std::function<void()> onDone);
};

class VideoFileResource : public VideoClipResource {
 public:
  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
};

class VideoNodeInstance : public scene2d::Node {
 public:
  // Adds itself to parent's children; owns the display object and the player.
  VideoNodeInstance(const NullableText& id, TransformNodeInstance* parent, platform::SceneObject* displayObject,
                    std::unique_ptr<IVideoPlayer> player);
  ~VideoNodeInstance() override;

  void SetDepth(float z) override;
  void SetVisible(bool visible) override;
  bool GetBounds(platform::Bounds& bounds) override;
  bool HitTest(glm::vec2 world) override;
  void Destroy() override;

  IVideoPlayer* player() const { return player_.get(); }
  platform::SceneObject* displayObject() const { return displayObject_.get(); }

 private:
  std::unique_ptr<IVideoPlayer> player_;
  platform::Ref<platform::SceneObject> displayObject_;
};

namespace scene2dnodes {

class VideoNode : public scene2d::NodeType<VideoNode> {
 public:
  enum class SeparateAlpha : int32_t { Interleaved = 0, AlphaOnRight = 1, AlphaOnBottom = 2 };

  struct Description : scene2d::NodeDescription {
    NullableText path;
    NullableText layer;
    bool loop = false;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    SeparateAlpha separateAlpha = SeparateAlpha::Interleaved;
  };

  void Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) override;
  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;

  // Builds the rectangle once the player is ready: its size from the video's
  // aspect where w or h is near 0, its texture rectangle cropped for sizes that
  // are not multiples of 16.
  static void OnVideoLoad(const Description& description, IVideoPlayer& player,
                          const std::shared_ptr<platform::Material>& material,
                          platform::SceneObject* displayObject);

  // Set by the scene: the shader every video material is made from.
  std::shared_ptr<platform::Shader> _shader;
  // Set by the scene: makes the player of each video (the media layer's).
  VideoPlayerFactory _playerFactory;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

KESTROVA_ENUM(VideoNode::SeparateAlpha, "Kestrova.Player.Scene2DNodes.VideoNode+SeparateAlpha",
              KESTROVA_ENUMERATOR(Interleaved), KESTROVA_ENUMERATOR(AlphaOnRight), KESTROVA_ENUMERATOR(AlphaOnBottom))
KESTROVA_RECORD(VideoNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.VideoNode+Description", KESTROVA_FIELD(path), KESTROVA_FIELD(layer),
                KESTROVA_FIELD(loop), KESTROVA_FIELD(x), KESTROVA_FIELD(y), KESTROVA_FIELD(w), KESTROVA_FIELD(h),
                KESTROVA_FIELD(r), KESTROVA_FIELD(g), KESTROVA_FIELD(b), KESTROVA_FIELD(a),
                KESTROVA_FIELD(separateAlpha))

}  // namespace scene2dnodes
}  // namespace kestrova::player
