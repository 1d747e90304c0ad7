#pragma once
// One entry of the scene's object table: the unit scene commands show, hide,
// move, recolour, reorder and make clickable. It draws nothing itself; its
// root node (SceneObjectNode, a child of the camera node) holds the nodes
// built from its description. PlaceholderDescription stands for a
// description id that the scene's table lacks (nothing is built for it).

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "data/story_records.h"
#include "platform/core/color.h"
#include "scene2d/transform_node_instance.h"

namespace kestrova::player {

class SceneCamera;
class SceneImposter;

// An object's root: its extra scale and offset (driven by flip and pop
// transitions) are applied on top of the node transform on every anchor.
class SceneObjectNode : public TransformNodeInstance {
 public:
  SceneObjectNode(const NullableText& id, TransformNodeInstance* parent);

  void ApplyPosition() override;
  void ApplyScale() override;
  // Resets the transform, then clears the extras without re-applying them.
  void ResetTransform() override;

  void SetExtraScale(glm::vec2 value);
  glm::vec2 GetExtraScale() const { return extraScale; }

  glm::vec2 extraScale{1.0f, 1.0f};
  glm::vec3 extraOffset{0.0f};
};

struct PlaceholderDescription : scene2d::NodeDescription {
  explicit PlaceholderDescription(NullableText forId) { id = std::move(forId); }
};

class SceneObject {
 public:
  SceneObject(const std::string& id, SceneCamera* camera);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  void Update(float dt);
  platform::WakeTime NextWake() const;
  // Empties the node (hidden, no children, no anchors) and drops the imposter; the object stays usable.
  void Destroy();
  void SetDepth(float z);
  bool IsVisible() const;
  void SetVisible(bool visible);
  void DestroyImposter();

  scene2d::Variables variables;
  SceneObjectNode* node = nullptr;  // owned by the camera node's children
  std::shared_ptr<scene2d::NodeDescription> description;
  int32_t orderKey = 0;
  std::optional<commands::scene2d::MoveObjectXY> lastMove;
  platform::Color color = platform::Color::White();
  platform::Color baseColor = platform::Color::White();
  float saturation = 1.0f;
  float baseSaturation = 1.0f;
  NullableText clickNextID;
  std::unique_ptr<SceneImposter> imposter;
  std::vector<std::shared_ptr<commands::scene2d::SetObjectVars>> varCommands;
};

}  // namespace kestrova::player
