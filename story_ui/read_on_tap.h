#pragma once
// ReadOnTap: a click on this object (and on what it holds that has no
// handler of its own) is a tap on the story, as a press on the scene is:
// it finishes the text's reveal or reads on. The text box carries it, so a
// reader who taps the box, not the picture above it, is not stuck.

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"

namespace kestrova::player::ui {

class ReadOnTap : public platform::Behaviour, public platform::IPointerClickHandler {
 public:
  void OnPointerClick(platform::PointerEvent& e) override;
};

}  // namespace kestrova::player::ui
