#pragma once
// Button: invokes onClick when clicked while interactable.

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"
#include "platform/core/ui_event.h"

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
