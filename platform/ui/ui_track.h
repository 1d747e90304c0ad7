#pragma once
// Where a screen point falls along a rect, for widgets dragged along a track.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace platform {

// The point's place along one axis (0 = x, 1 = y) of the rect: 0 at its
// left/bottom edge, 1 at its right/top edge, unclamped. 0 for an empty rect.
inline float RectFraction(const UiRect& rect, glm::vec2 screen, int axis) {
  SceneObject* object = rect.sceneObject();
  if (!object) return 0.0f;
  const glm::vec3 local = object->WorldToLocal(glm::vec3(screen, 0.0f));
  const Rect r = rect.rect();
  const float start = axis == 0 ? r.x : r.y;
  const float length = axis == 0 ? r.width : r.height;
  if (!(length > 0.0f)) return 0.0f;
  return ((axis == 0 ? local.x : local.y) - start) / length;
}

// The centre of `inner` as a fraction of `track` along one axis.
inline float CentreFraction(const UiRect& track, const UiRect& inner, int axis) {
  SceneObject* object = inner.sceneObject();
  if (!object) return 0.0f;
  const Rect r = inner.rect();
  const glm::vec3 centre = object->LocalToWorld(glm::vec3(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f));
  return RectFraction(track, glm::vec2(centre), axis);
}

}  // namespace platform
