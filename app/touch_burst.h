#pragma once
// TouchBurst: the touch effect of the menus' and dialogs' canvases: a ring of
// small dots flying out from the press and fading, drawn by the canvas its
// copy sits on. The copy removes itself once the dots are gone.

#include <vector>

#include "app/graphic_raycaster_fx.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player::ui {

class TouchBurst : public TouchEffect {
 public:
  int count = 8;
  float radius = 40;        // canvas units the dots travel
  float dotSize = 12;       // at the start; they shrink to half
  float lifetime = 0.4f;    // seconds
  platform::Color color{1.0f, 0.78f, 0.3f, 0.9f};  // warm gold, seen on light and dark plates

  void Play() override;
  bool playing() const { return age_ >= 0; }

 protected:
  void Update() override;
  platform::WakeTime NextWake() const override {
    return playing() ? platform::WakeTime::EveryFrame() : platform::WakeTime::Never();
  }

 private:
  void Place(float t);

  std::vector<platform::Ref<platform::UiImage>> dots_;
  float age_ = -1;
};

// Puts the touch-effect raycaster on a canvas in place of its plain one, with
// a hidden burst template under it.
GraphicRaycasterFX* UseTouchEffect(platform::SceneObject* canvas);

}  // namespace kestrova::player::ui
