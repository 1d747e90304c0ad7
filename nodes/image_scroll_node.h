#pragma once
// The image scroll node type: an image whose texture moves across its
// rectangle at a constant speed, drawn with the scroll shader. The image is
// made by an image node type and taken over: its materials get the scroll
// shader with the perspective factors and texture scale fixed at creation.
//   ImageScrollNode               the component registering the type's factory
//   ImageScrollNode::Description  its entry in a scene file
//   ImageScrollNodeInstance       the live node, standing in for the image node

#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "nodes/node_records.h"
#include "nodes/image_node_records.h"
#include "records/record_type.h"
#include "nodes/image_node.h"
#include "nodes/image_node_instance.h"
#include "platform/gfx/shader.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class ImageScrollNodeInstance : public scene2d::Node {
 public:
  // Adds itself to parent's children; owns the image node, which is in no child list.
  ImageScrollNodeInstance(const NullableText& id, std::unique_ptr<ImageNodeInstance> image,
                          TransformNodeInstance* parent, std::shared_ptr<ImageNodeInstance::MaterialList> materials,
                          float speedx, float speedy);

  void SetDepth(float z) override;
  void SetVisible(bool visible) override;
  bool GetBounds(platform::Bounds& bounds) override;
  bool HitTest(glm::vec2 world) override;
  std::optional<std::vector<std::string>> GetLayers() override;
  // Moves "_Offset" to the fraction of the distance travelled so far.
  void Update(float dt) override;
  void Destroy() override;

  ImageNodeInstance* image() const { return image_.get(); }
  const std::shared_ptr<ImageNodeInstance::MaterialList>& materials() const { return materials_; }
  float time() const { return time_; }

  // The offset for a travelled distance: its fractional part, within 0..1.
  static float Wrap(float distance);

 private:
  std::unique_ptr<ImageNodeInstance> image_;
  std::shared_ptr<ImageNodeInstance::MaterialList> materials_;
  glm::vec2 speed_;
  int offsetId_;
  float time_ = 0.0f;
};

namespace scene2dnodes {

class ImageScrollNode : public scene2d::NodeType<ImageScrollNode> {
 public:
  struct Description : ImageNode::Description {
    float speedx = 0.0f;
    float speedy = 0.0f;
    float perspx = 0.0f;
    float perspy = 0.0f;
    float scalex = 1.0f;
    float scaley = 1.0f;
  };

  void Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) override;
  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;

  // "_Perspective" for the two perspective amounts.
  static glm::vec4 Perspective(float perspx, float perspy);
  // A texture scale kept at least 0.001 away from 0, its sign kept.
  static float ClampScale(float s);

  // Set by the scene: the scroll shader (the built-in one when unset) and the image node type.
  std::shared_ptr<platform::Shader> _shader;
  ImageNode* _imageNode = nullptr;

};

KESTROVA_RECORD(ImageScrollNode::Description, ImageNode::Description,
                "Kestrova.Player.Scene2DNodes.ImageScrollNode+Description", KESTROVA_FIELD(speedx),
                KESTROVA_FIELD(speedy), KESTROVA_FIELD(perspx), KESTROVA_FIELD(perspy), KESTROVA_FIELD(scalex),
                KESTROVA_FIELD(scaley))

}  // namespace scene2dnodes
}  // namespace kestrova::player
