#pragma once
// Button: invokes onClick when clicked while interactable.

#include "platform/behaviour.h"
#include "platform/event_system.h"
#include "platform/ui_event.h"

namespace platform {

class Button : public Behaviour, public IPointerClickHandler {
 public:
  bool interactable = true;
  UiEvent<> onClick;

  void OnPointerClick(PointerEvent& e) override;
  // Clicks it from code, as a tap would.
  void Press();
};

}  // namespace platform
