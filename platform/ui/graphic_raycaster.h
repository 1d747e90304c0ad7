#pragma once
// GraphicRaycaster: finds the raycast-target graphics of its canvas under a
// pointer, topmost first. Subclass and override Raycast to change what is hit.

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"

namespace platform {

class Canvas;

class GraphicRaycaster : public Behaviour {
 public:
  virtual void Raycast(PointerEvent& e, std::vector<RaycastHit>& out);
  Canvas* canvas() const;
};

}  // namespace platform
