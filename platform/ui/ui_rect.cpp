/*
 * Computes a rect's size and place from anchors, which are fractions of the parent's area, plus
 * fixed offsets, in a space whose origin is the pivot. Reading size() climbs through the parents
 * on demand. Layout setters store their field and call Changed, which at once places this rect and
 * the rects below it, handing areas down. Turns about x and y are kept in turn_ and enter through
 * turnedLocalMatrix, which the hit test uses when a rect in the chain is turned.
 */
#include "platform/ui/ui_rect.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/scene_object.h"

namespace platform {

namespace {

void ParentArea(const UiRect& r, glm::vec2& min, glm::vec2& size) {
  if (UiRect* parent = r.parentRect()) {
    const Rect pr = parent->rect();
    min = {pr.x, pr.y};
    size = {pr.width, pr.height};
  } else {
    // A rect without a parent rect gets an empty area at the origin, so its size is sizeDelta_ and
    // its layout position anchoredPosition_, whatever its anchors.
    min = glm::vec2(0.0f);
    size = glm::vec2(0.0f);
  }
}

}  // namespace

UiRect* RectOf(SceneObject* object) {
  if (!object) return nullptr;
  if (UiRect* r = object->GetComponent<UiRect>()) return r;
  return object->AddComponent<UiRect>();
}

UiRect* UiRect::parentRect() const {
  SceneObject* object = sceneObject();
  if (!object || !object->parent()) return nullptr;
  // Looks one level up: a parent object without a rect makes this rect a root, even if a rect sits
  // higher.
  return object->parent()->GetComponent<UiRect>();
}

glm::vec2 UiRect::size() const {
  glm::vec2 pmin, psize;
  ParentArea(*this, pmin, psize);
  return SizeWithin(psize);
}

// Anchors 0 and 1 in a parent 200 wide with a sizeDelta_ of -20 give 180; where the anchors
// coincide, sizeDelta_ is the size itself.
glm::vec2 UiRect::SizeWithin(glm::vec2 parentSize) const { return (anchorMax_ - anchorMin_) * parentSize + sizeDelta_; }

glm::vec2 UiRect::PositionWithin(glm::vec2 parentMin, glm::vec2 parentSize) const {
  const glm::vec2 amin = parentMin + anchorMin_ * parentSize;
  const glm::vec2 amax = parentMin + anchorMax_ * parentSize;
  // For a parent starting at -100 and 200 wide, anchors 0.25 and 0.75 lie at -50 and 50; pivot 0.5
  // and an anchored position of 10 put the pivot at 10.
  return amin + (amax - amin) * pivot_ + anchoredPosition_;
}

Rect UiRect::rect() const {
  const glm::vec2 s = size();
  return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

glm::vec3 UiRect::localPosition() const {
  return sceneObject() ? sceneObject()->localPosition() : glm::vec3(0.0f);
}

void UiRect::SetLocalScale(const glm::vec3& s) {
  if (sceneObject()) sceneObject()->SetLocalScale(s);
  hasChanged = true;
}

glm::vec3 UiRect::localScale() const { return sceneObject() ? sceneObject()->localScale() : glm::vec3(1.0f); }

void UiRect::SetLocalEulerAngles(const glm::vec3& e) {
  if (sceneObject()) sceneObject()->SetLocalEulerAngles(e);
  turn_ = {e.x, e.y};
  hasChanged = true;
}

glm::vec3 UiRect::localEulerAngles() const {
  return {turn_.x, turn_.y, sceneObject() ? sceneObject()->localAngle() : 0.0f};
}

void UiRect::SetTurn(glm::vec2 degrees) {
  turn_ = degrees;
  hasChanged = true;
}

glm::mat4 UiRect::turnedLocalMatrix() const {
  glm::mat4 m = sceneObject() ? sceneObject()->localMatrix() : glm::mat4(1.0f);
  if (!turned()) return m;
  const glm::vec2 r = glm::radians(turn_);
  // glm::rotate multiplies on the right, so a point is turned about x first, then about y, then
  // carried by the object's own matrix.
  m = glm::rotate(m, r.y, glm::vec3(0, 1, 0));
  return glm::rotate(m, r.x, glm::vec3(1, 0, 0));
}

void UiRect::SetAnchorMin(glm::vec2 v) {
  anchorMin_ = v;
  Changed();
}
void UiRect::SetAnchorMax(glm::vec2 v) {
  anchorMax_ = v;
  Changed();
}
void UiRect::SetAnchors(glm::vec2 min, glm::vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
  Changed();
}
void UiRect::SetAnchoredPosition(glm::vec2 v) {
  anchoredPosition_ = v;
  Changed();
}
void UiRect::SetSizeDelta(glm::vec2 v) {
  sizeDelta_ = v;
  Changed();
}
void UiRect::SetMargin(glm::vec2 v) {
  margin_ = v;
  Changed();
}
void UiRect::SetPivot(glm::vec2 v) {
  pivot_ = v;
  Changed();
}

// Moving a corner keeps the other corner where it is.
void UiRect::SetOffsetMin(glm::vec2 v) {
  const glm::vec2 d = v - offsetMin();
  sizeDelta_ -= d;
  // With pivot 0.25 and d = 10 the size loses 10 and the pivot moves 7.5: the near edge shifts by
  // 7.5 + 2.5 = 10, the far edge by 7.5 - 7.5 = 0.
  anchoredPosition_ += d * (glm::vec2(1.0f) - pivot_);
  Changed();
}

void UiRect::SetOffsetMax(glm::vec2 v) {
  const glm::vec2 d = v - offsetMax();
  sizeDelta_ += d;
  anchoredPosition_ += d * pivot_;
  Changed();
}

void UiRect::SetSizeWithCurrentAnchors(int axis, float value) {
  glm::vec2 pmin, psize;
  ParentArea(*this, pmin, psize);
  const int a = axis == 0 ? 0 : 1;
  // This is SizeWithin solved for sizeDelta_: 150 wanted in a parent 200 wide with anchors 0.5
  // apart gives 150 - 100 = 50.
  sizeDelta_[a] = value - (anchorMax_[a] - anchorMin_[a]) * psize[a];
  Changed();
}

void UiRect::GetWorldCorners(glm::vec3 out[4]) const {
  const Rect r = rect();
  const glm::vec3 local[4] = {{r.x, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0},
                              {r.x + r.width, r.y, 0}};
  SceneObject* object = sceneObject();
  const glm::mat4 m = object ? object->localToWorld() : glm::mat4(1.0f);
  for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(local[i], 1.0f));
}

bool UiRect::ContainsWorldPoint(glm::vec2 world) const {
  SceneObject* object = sceneObject();
  if (!object) return false;
  glm::vec3 local = object->WorldToLocal(glm::vec3(world, 0.0f));
  // A turned rect (or one under a turned parent) is hit where the line of
  // sight through the point meets its plane.
  bool turnedChain = false;
  for (const UiRect* r = this; r && !turnedChain; r = r->parentRect()) turnedChain = r->turned();
  if (turnedChain) {
    glm::mat4 m(1.0f);
    std::vector<const UiRect*> chain;
    for (const UiRect* r = this; r; r = r->parentRect()) chain.push_back(r);
    SceneObject* top = chain.back()->sceneObject()->parent();
    if (top) m = top->localToWorld();
    // Goes from the outermost rect inwards, so the product maps this rect's space to the world.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * (*it)->turnedLocalMatrix();
    const glm::mat4 inv = glm::inverse(m);
    const glm::vec3 a(inv * glm::vec4(world, 0.0f, 1.0f));
    // The w of 0 makes this a direction, which translation leaves alone.
    const glm::vec3 b(inv * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    if (std::abs(b.z) < 1e-6f) return false;  // edge-on
    // Slides along the line of sight until z is 0: with a.z = 3 and b.z = 0.5 it steps back 6
    // times b.
    local = a - b * (a.z / b.z);
  }
  const Rect r = rect();
  return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

void UiRect::Changed() {
  hasChanged = true;
  RebuildLayoutNow();
}

glm::vec2 UiRect::layoutPosition() const {
  glm::vec2 pmin, psize;
  ParentArea(*this, pmin, psize);
  return PositionWithin(pmin, psize);
}

void UiRect::Place(glm::vec2 parentMin, glm::vec2 parentSize) {
  SceneObject* object = sceneObject();
  if (!object) return;
  // margin_ shifts the placed object but changes neither its size nor layoutPosition().
  const glm::vec2 p = PositionWithin(parentMin, parentSize) + margin_;
  const glm::vec2 s = SizeWithin(parentSize);
  // A stretched rect changes size with its parent without a setter call of its own; this
  // comparison notices it.
  if (s != lastSize_) {
    lastSize_ = s;
    hasChanged = true;
  }
  const glm::vec3 old = object->localPosition();
  if (old.x != p.x || old.y != p.y) {
    object->SetLocalPosition({p.x, p.y, old.z});
    hasChanged = true;
  }
}

void UiRect::RebuildLayoutNow() {
  glm::vec2 pmin, psize;
  ParentArea(*this, pmin, psize);
  SceneObject* object = sceneObject();
  RebuildWithin(pmin, psize, object && object->GetComponent<UiRect>() == this);
}

// Top down, each rect handing its own area to its children: finding a
// parent's area from the root again for every rect costs the tree's depth each.
// Children take the area of their object's first rect: this one, but for an
// object holding two (`first` false).
void UiRect::RebuildWithin(glm::vec2 parentMin, glm::vec2 parentSize, bool first) {
  Place(parentMin, parentSize);
  SceneObject* object = sceneObject();
  if (!object) return;
  const glm::vec2 s = SizeWithin(parentSize);
  const glm::vec2 mine(-pivot_.x * s.x, -pivot_.y * s.y);
  for (int i = 0; i < object->childCount(); ++i) {
    UiRect* c = object->child(i)->GetComponent<UiRect>();
    // The walk ends at a child without a rect. Rects further down have no parentRect() there, so
    // they do not depend on this area.
    if (!c) continue;
    if (first) {
      c->RebuildWithin(mine, s, true);
    } else {
      c->RebuildLayoutNow();
    }
  }
}

}  // namespace platform
