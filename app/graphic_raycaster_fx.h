#pragma once
// GraphicRaycasterFX: a canvas's graphic raycaster that also spawns a touch
// effect where each new press lands: the first raycast that sees a newer
// click time copies the template under the raycaster, on its layer, and plays
// it. Copies remove themselves (the template decides how); none are pooled.

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace kestrova::player::ui {

// What the raycaster starts on a copy of the template.
class TouchEffect : public platform::Behaviour {
 public:
  virtual void Play() = 0;
};

class GraphicRaycasterFX : public platform::GraphicRaycaster {
 public:
  platform::Ref<platform::SceneObject> touchEffect;
  bool touchEffectEnabled = true;

  void Raycast(platform::PointerEvent& e, std::vector<platform::RaycastHit>& out) override;

  double lastClickTime() const { return lastClickTime_; }

 private:
  double lastClickTime_ = 0;
};

}  // namespace kestrova::player::ui
