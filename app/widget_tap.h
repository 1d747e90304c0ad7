#pragma once
// WidgetTap: aims a tap at a shown widget the way a reader's finger would.
// It looks over the widget's rect where it lies on screen (and inside the
// clips above it), asks the event system which object would take a click at
// each point, and picks the point nearest the centre of the part where the
// widget itself takes it. When no point does, `why` names the widget and
// what took the tap instead, or says it is not on screen.

#include <string>

#include <glm/vec2.hpp>

namespace platform {
class SceneObject;
}

namespace kestrova::player {

struct TapAim {
  bool reached = false;
  glm::vec2 point{0.0f};  // screen pixels, bottom-left origin
  std::string why;        // when not reached
};

TapAim AimAt(platform::SceneObject* widget);

// "Canvas/Panel/OKButton": the object's names from its root down.
std::string WidgetPath(const platform::SceneObject* object);

// A press and release at one point through the platform's input, as a mouse click.
void QueueTap(glm::vec2 point);

}  // namespace kestrova::player
