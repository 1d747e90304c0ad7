#pragma once
// The breath node type (legacy): animates an image node of the same scene
// object through a breath shader, a height map and two offset vectors driven
// by four sine waves with random phases.
//   BreathNode               the component registering the type's factory
//   BreathNode::Description  its entry in a scene file
//   BreathNodeInstance       the live node: binds its target once, then writes
//                            "_OffsetRG" and "_OffsetBA" every frame

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "nodes/node_records.h"
#include "nodes/composite_node_records.h"
#include "records/record_type.h"
#include "nodes/image_node_instance.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"
#include "scene2d/node.h"
#include "scene2d/node_type.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

namespace scene2dnodes::legacy {

class BreathNode : public scene2d::NodeType<BreathNode> {
 public:
  struct Description : scene2d::NodeDescription {
    NullableText target;
    NullableText heightmap;
    float weightRX = 0.0f;
    float weightRY = 0.0f;
    float speedR = 1.0f;
    float weightGX = 0.0f;
    float weightGY = 0.0f;
    float speedG = 1.0f;
    float weightBX = 0.0f;
    float weightBY = 0.0f;
    float speedB = 1.0f;
    float weightAX = 0.0f;
    float weightAY = 0.0f;
    float speedA = 1.0f;
  };

  void Prepare(IResourceRequests& requests, const scene2d::NodeDescription& description) override;
  static void RegisterRecords() { RegisterNodeRecords(); }
  scene2d::Node* Create(IResourceLookup& lookup, const scene2d::NodeDescription& description,
                        TransformNodeInstance* parent) override;

  // Set by the scene: the breath shader put on the target's sprites.
  std::shared_ptr<platform::Shader> _shader;

};

KESTROVA_RECORD(BreathNode::Description, scene2d::NodeDescription,
                "Kestrova.Player.Scene2DNodes.Legacy.BreathNode+Description", KESTROVA_FIELD(target),
                KESTROVA_FIELD(heightmap), KESTROVA_FIELD(weightRX), KESTROVA_FIELD(weightRY), KESTROVA_FIELD(speedR),
                KESTROVA_FIELD(weightGX), KESTROVA_FIELD(weightGY), KESTROVA_FIELD(speedG), KESTROVA_FIELD(weightBX),
                KESTROVA_FIELD(weightBY), KESTROVA_FIELD(speedB), KESTROVA_FIELD(weightAX), KESTROVA_FIELD(weightAY),
                KESTROVA_FIELD(speedA))

}  // namespace scene2dnodes::legacy

class BreathNodeInstance : public scene2d::Node {
 public:
  using Description = scene2dnodes::legacy::BreathNode::Description;

  // Adds itself to parent's children and binds its target if it exists already.
  BreathNodeInstance(TransformNodeInstance* parent, const Description& description,
                     std::shared_ptr<platform::Texture2D> heightmap, std::shared_ptr<platform::Shader> shader);

  void SetVisible(bool visible) override;
  void Update(float dt) override;

  bool bound() const { return materials_ != nullptr; }
  float time() const { return time_; }
  const glm::vec4& phase() const { return phase_; }
  const glm::vec4& speed() const { return speed_; }

 private:
  void Bind();

  NullableText target_;  // the description's target: all that is read after construction
  TransformNodeInstance* root_ = nullptr;
  std::shared_ptr<ImageNodeInstance::MaterialList> materials_;
  std::shared_ptr<platform::Texture2D> heightmap_;
  std::shared_ptr<platform::Shader> shader_;
  glm::vec4 weightsRG_{0.0f};
  glm::vec4 weightsBA_{0.0f};
  glm::vec4 phase_{0.0f};
  glm::vec4 speed_{0.0f};
  int offsetRGId_ = 0;
  int offsetBAId_ = 0;
  float time_ = 0.0f;
};

}  // namespace kestrova::player
