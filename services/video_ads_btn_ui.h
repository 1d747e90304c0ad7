#pragma once
// VideoAdsBtnUI: the main menu's rewarded-video button. `_on` shows when an ad
// can be watched, `_off` while the button waits for `_counter` to run out;
// pressing it does something only once the countdown is over.

#include <cstdint>
#include <functional>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "services/countdown_label.h"

namespace kestrova::player::ui {

class VideoAdsBtnUI : public platform::Behaviour {
 public:
  // Set by the layout.
  platform::Ref<platform::SceneObject> _on;
  platform::Ref<platform::SceneObject> _off;
  ICountdownLabel* _counter = nullptr;  // a widget of the same screen
  // Set by the menu root.
  std::function<void()> pressedAction;

  // Starts the wait of `seconds` and picks the look.
  void Timer(int32_t seconds);
  void SetVisible(bool visible);
  void OnPressed();
};

}  // namespace kestrova::player::ui
