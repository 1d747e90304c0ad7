#pragma once
// UiRect: the rectangle of a UI object inside its parent's rectangle.
//
// The anchors (fractions of the parent rect) give a reference area; the
// anchored position moves the pivot from the anchors' pivot-weighted point and
// the size delta adds to the anchors' span. offsetMin/offsetMax are the same
// values seen as the distances of the lower-left and upper-right corners from
// their anchors. A rect without a UiRect parent (a canvas root) is sizeDelta
// big. Layout writes the pivot's place, plus the margin, into the object's
// local position; rotation and the three-axis scale stay the object's own.
// The margin is an offset of the object's own that layout, canvas fits and
// screen resizes keep: a story can move a laid-out box without the next
// layout pass putting it back.
//
// hasChanged is set by the toolkit whenever the rect or its placement changes
// and cleared only by callers.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/behaviour.h"
#include "platform/gfx/sprite.h"

namespace platform {

class SceneObject;

class UiRect : public Behaviour {
 public:
  glm::vec2 anchorMin() const { return anchorMin_; }
  glm::vec2 anchorMax() const { return anchorMax_; }
  glm::vec2 anchoredPosition() const { return anchoredPosition_; }
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  glm::vec2 pivot() const { return pivot_; }
  glm::vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
  glm::vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

  void SetAnchorMin(glm::vec2 v);
  void SetAnchorMax(glm::vec2 v);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  void SetAnchoredPosition(glm::vec2 v);
  void SetSizeDelta(glm::vec2 v);
  void SetPivot(glm::vec2 v);
  void SetOffsetMin(glm::vec2 v);
  void SetOffsetMax(glm::vec2 v);
  glm::vec2 margin() const { return margin_; }
  void SetMargin(glm::vec2 v);
  // Where layout puts the pivot without the margin, in the parent's frame.
  glm::vec2 layoutPosition() const;
  // Sets the size along one axis (0 = x, 1 = y) whatever the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // In the object's own frame: the pivot is the origin.
  Rect rect() const;
  glm::vec2 size() const;

  // Local position, scale and rotation are the object's transform.
  glm::vec3 localPosition() const;
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 localScale() const;
  // z turns the object itself; x and y turn the rect (and what it holds)
  // about its pivot out of the canvas plane, drawn by the canvas in
  // perspective: a card turning, not a squeeze.
  void SetLocalEulerAngles(const glm::vec3& e);
  glm::vec3 localEulerAngles() const;
  glm::vec2 turn() const { return turn_; }  // degrees about x, then y
  void SetTurn(glm::vec2 degrees);
  bool turned() const { return turn_.x != 0.0f || turn_.y != 0.0f; }
  // The object's local matrix with the turn applied first.
  glm::mat4 turnedLocalMatrix() const;

  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(glm::vec3 out[4]) const;
  // True when the world point (seen along z) lies inside the rect, turned
  // rects included (their perspective is not taken into account).
  bool ContainsWorldPoint(glm::vec2 world) const;

  bool hasChanged = true;

  // The UiRect of the parent object, or null.
  UiRect* parentRect() const;

  // Places this rect and every descendant rect now.
  void RebuildLayoutNow();

 private:
  void Changed();
  // Within the parent's rect: its corner and size.
  glm::vec2 SizeWithin(glm::vec2 parentSize) const;
  glm::vec2 PositionWithin(glm::vec2 parentMin, glm::vec2 parentSize) const;
  void Place(glm::vec2 parentMin, glm::vec2 parentSize);
  void RebuildWithin(glm::vec2 parentMin, glm::vec2 parentSize, bool first);

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 margin_{0.0f};
  glm::vec2 turn_{0.0f};
  glm::vec2 lastSize_{-1.0f};
};

// The rect of an object, added when missing.
UiRect* RectOf(SceneObject* object);

}  // namespace platform
