/*
 * Ties a scene object's root node to its optional imposter. Depth goes to both, while updates and
 * visibility go to the node alone. Flip and pop effects sit in separate extra values that are
 * combined with the node's transform each time it is applied.
 */
#include "scene2d/scene_object.h"

#include "scene2d/scene_camera.h"
#include "scene2d/scene_imposter.h"

namespace kestrova::player {

SceneObjectNode::SceneObjectNode(const NullableText& id, TransformNodeInstance* parentNode)
    : TransformNodeInstance(id, parentNode) {}

// The offset is added to what the base call has just written, so that call must come first.
void SceneObjectNode::ApplyPosition() {
  TransformNodeInstance::ApplyPosition();
  for (auto& [name, anchor] : anchors_) {
    if (auto* o = anchor.get()) o->SetLocalPosition(o->localPosition() + extraOffset);
  }
}

// Writes the full product instead of scaling the current value, so repeated calls do not add up:
// scale 2 with extra 0.5 stays at 1.
void SceneObjectNode::ApplyScale() {
  TransformNodeInstance::ApplyScale();
  for (auto& [name, anchor] : anchors_) {
    if (auto* o = anchor.get()) o->SetLocalScale({scaleVector.x * extraScale.x, scaleVector.y * extraScale.y, scaleVector.z});
  }
}

void SceneObjectNode::ResetTransform() {
  TransformNodeInstance::ResetTransform();
  // Re-applied so an object shown again after an out-flip is not left at zero width.
  extraOffset = glm::vec3(0.0f);
  extraScale = glm::vec2(1.0f);
  ApplyPosition();
  ApplyScale();
}

void SceneObjectNode::SetExtraScale(glm::vec2 value) {
  extraScale = value;
  ApplyScale();
}

SceneObject::SceneObject(const std::string& id, SceneCamera* camera)
    : node(new SceneObjectNode(std::string("Object<" + id + ">"), camera)) {}

SceneObject::~SceneObject() {
  // The imposter's node hangs under the same parent, so it is removed while that parent is still
  // reachable through the camera.
  DestroyImposter();
  if (node) {
    node->Destroy();
    // Without a parent nobody else owns the node.
    if (node->parent) {
      node->parent->RemoveChild(node);
    } else {
      delete node;
    }
    node = nullptr;
  }
}

void SceneObject::Update(float dt) {
  if (node) node->Update(dt);
}

platform::WakeTime SceneObject::NextWake() const {
  return node ? node->NextWake() : platform::WakeTime::Never();
}

void SceneObject::Destroy() {
  if (node) node->Destroy();
  DestroyImposter();
}

void SceneObject::DestroyImposter() {
  if (imposter) imposter->Destroy();
  imposter.reset();
}

void SceneObject::SetDepth(float z) {
  if (node) node->SetDepth(z);
  if (imposter && imposter->node) imposter->node->SetDepth(z);
}

bool SceneObject::IsVisible() const { return node && node->active(); }

void SceneObject::SetVisible(bool visible) {
  if (node) node->SetVisible(visible);
}

}  // namespace kestrova::player
