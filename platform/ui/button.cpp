/*
 * Routes pointer clicks through Press, so both obey the same checks.
 */
#include "platform/ui/button.h"

namespace platform {

void Button::OnPointerClick(PointerEvent& /*e*/) { Press(); }

void Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

}  // namespace platform
