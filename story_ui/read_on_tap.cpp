/*
 * Turns a pointer click into a story tap through Engine::RequestTap.
 */
#include "story_ui/read_on_tap.h"

#include "engine/engine.h"

namespace kestrova::player::ui {

void ReadOnTap::OnPointerClick(platform::PointerEvent& /*e*/) { Engine::RequestTap(); }

}  // namespace kestrova::player::ui
