/*
 * Implements the scene tree's nodes: placement, parent and child links, components and layers.
 * Only local position, angle and scale are stored; world values are computed on each request by
 * walking up the parents, so moving a parent needs no update of its children. Changes to activity,
 * parent or components are passed to the World, which also carries out destruction later.
 */
#include "platform/core/scene_object.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {
namespace {

struct Placement {
  glm::vec3 position;
  float angle;
  glm::vec3 scale;
};

// Splits a 2D affine matrix (z rotation, scale, x flip) into its parts.
Placement Decompose(const glm::mat4& m) {
  Placement p;
  p.position = glm::vec3(m[3]);
  const glm::vec2 col0(m[0]), col1(m[1]);
  float sx = glm::length(col0);
  const float sy = glm::length(col1);
  const float det = col0.x * col1.y - col0.y * col1.x;
  // A negative determinant means the matrix mirrors, and the flip is put on x. Scale (-2, 3)
  // without rotation gives columns (-2, 0) and (0, 3) and determinant -6, so sx becomes -2 and the
  // angle 0. A flip on y comes back as a flip on x plus a half turn.
  if (det < 0.0f) sx = -sx;
  // Dividing by the signed sx takes the flip out of the angle; a zero x scale has no direction, so
  // the angle is 0.
  p.angle = sx != 0.0f ? glm::degrees(std::atan2(col0.y / sx, col0.x / sx)) : 0.0f;
  p.scale = glm::vec3(sx, sy, m[2][2]);
  return p;
}

}  // namespace

SceneObject* SceneObject::Create(std::string name) { return World::Current().CreateObject(std::move(name)); }

SceneObject::SceneObject(World& world, std::string objectName) : name(std::move(objectName)), world_(&world) {}

// Deletes the components only; child objects are not freed here.
SceneObject::~SceneObject() {
  for (Behaviour* c : components_) delete c;
}

// The component gets its object and kind before the World sees it. On an object already being
// destroyed it is marked for destruction as well and is not synced.
Behaviour* SceneObject::Attach(Behaviour* component, const Behaviour::Kind* kind) {
  component->object_ = this;
  component->kind_ = kind;
  components_.push_back(component);
  world_->Register(component);
  if (destroying_) {
    world_->MarkDestroy(component);
    return component;
  }
  world_->Sync(component);
  return component;
}

// Changes just this object's own flag; RefreshHierarchy lets the World act on the change for the
// subtree.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->RefreshHierarchy(this);
}

SceneObject* SceneObject::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
  for (SceneObject* c : children_)
    if (c->name == childName) return c;
  return nullptr;
}

int SceneObject::siblingIndex() const {
  if (!parent_) return 0;
  const auto& list = parent_->children_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  // Removed first, so the index counts positions among the siblings without this object. Moving A
  // to 1 in A, B, C gives B, A, C, and an index of 9 is clamped to 2, the last place.
  list.erase(std::find(list.begin(), list.end(), this));
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // IsChildOf is true for the object itself too. A cycle would make the walks up the parents
  // endless.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("SetParent: an object cannot become a child of itself or of its own subtree");
    return;
  }
  assert(!newParent || newParent->world_ == world_);
  // Has to be taken before the parent changes, since it is computed through the current parent.
  const glm::mat4 world = localToWorld();
  if (parent_) {
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    // Expresses the old world placement in the new parent's space: with an unrotated, unscaled
    // parent at x = 10, an object at world x = 12 gets local x = 2. Skew from a rotated child
    // under an unevenly scaled parent can't be held in these three values and is dropped.
    const Placement p = Decompose(parent_ ? parent_->worldToLocal() * world : world);
    localPosition_ = p.position;
    localAngle_ = p.angle;
    localScale_ = p.scale;
  }
  world_->RefreshHierarchy(this);
  if (parent_ && parent_->destroying_) world_->MarkDestroy(this);  // goes with its new parent
}

// Points are scaled first, then rotated, then moved, so the scale acts along the object's own
// axes.
glm::mat4 SceneObject::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
  if (localAngle_ != 0.0f) m = glm::rotate(m, glm::radians(localAngle_), glm::vec3(0.0f, 0.0f, 1.0f));
  return glm::scale(m, localScale_);
}

glm::mat4 SceneObject::localToWorld() const {
  glm::mat4 m = localMatrix();
  // Each ancestor is multiplied on the left, so a point passes through the nearest parent first
  // and the top object last.
  for (const SceneObject* o = parent_; o; o = o->parent_) m = o->localMatrix() * m;
  return m;
}

// The inverse exists only if no scale up the chain is zero.
glm::mat4 SceneObject::worldToLocal() const { return glm::inverse(localToWorld()); }

glm::vec3 SceneObject::LocalToWorld(const glm::vec3& p) const { return glm::vec3(localToWorld() * glm::vec4(p, 1.0f)); }

glm::vec3 SceneObject::WorldToLocal(const glm::vec3& p) const { return glm::vec3(worldToLocal() * glm::vec4(p, 1.0f)); }

glm::vec3 SceneObject::LocalToWorldVector(const glm::vec3& v) const {
  // With w = 0 the translation drops out, while rotation and scale still apply.
  return glm::vec3(localToWorld() * glm::vec4(v, 0.0f));
}

void SceneObject::SetPosition(const glm::vec3& world) {
  localPosition_ = parent_ ? parent_->WorldToLocal(world) : world;
}

float SceneObject::angle() const { return Decompose(localToWorld()).angle; }

void SceneObject::SetAngle(float degrees) { localAngle_ = degrees - (parent_ ? parent_->angle() : 0.0f); }

// Read back from the combined matrix, so y is never negative and mirroring shows as a negative x.
glm::vec3 SceneObject::lossyScale() const { return Decompose(localToWorld()).scale; }

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("SetLayer: layer " + std::to_string(layer) + " is outside 0-31");
    return;
  }
  layer_ = layer;
}

void SceneObject::SetLayerRecursive(int layer) {
  if (layer < 0 || layer > 31) {
    // Returns before the recursion, which would otherwise log the same error for each object in
    // the subtree.
    SetLayer(layer);  // logs once
    return;
  }
  SetLayer(layer);
  for (SceneObject* c : children_) c->SetLayerRecursive(layer);
}

void SceneObject::Destroy() { world_->MarkDestroy(this); }

}  // namespace platform
