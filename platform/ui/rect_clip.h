#pragma once
// RectClip: graphics below its object draw only inside its rect (a scroll
// view's viewport). Nested clips intersect. Clipping cuts the axis-aligned
// quads a graphic draws (their uvs follow), drops quads left empty, and keeps
// taps on the clipped-away parts from hitting the graphic. Rotated quads are
// kept whole when they overlap the clip.

#include <optional>

#include <glm/vec2.hpp>

#include "platform/core/behaviour.h"

namespace platform {

class Graphic;
class SceneObject;

struct ClipArea {
  glm::vec2 min{0.0f}, max{0.0f};  // world space
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectClip : public Behaviour {
 public:
  // The intersection of the clips above (and on) an object, or none.
  static std::optional<ClipArea> AreaFor(const SceneObject* object);
};

}  // namespace platform
