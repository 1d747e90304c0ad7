/*
 * Switches the button between its ready and waiting looks and passes presses on once the counter
 * reads zero.
 */
#include "services/video_ads_btn_ui.h"

namespace kestrova::player::ui {

void VideoAdsBtnUI::Timer(int32_t seconds) {
  if (_counter) {
    _counter->SetRemainingSeconds(seconds);
    platform::Ref<platform::SceneObject> on = _on;
    // Captures a Ref to the ready look, not the button itself, and does nothing if that object is
    // gone when the wait ends.
    _counter->SetOnFinished([on] {
      if (on.alive()) on->SetActive(true);
    });
  }
  if (_on.alive()) _on->SetActive(seconds < 1);
  if (_off.alive()) _off->SetActive(seconds > 0);
}

void VideoAdsBtnUI::SetVisible(bool visible) {
  if (sceneObject()) sceneObject()->SetActive(visible);
}

void VideoAdsBtnUI::OnPressed() {
  if (!_counter || _counter->GetRemainingSeconds() > 0) return;
  if (pressedAction) pressedAction();
}

}  // namespace kestrova::player::ui
