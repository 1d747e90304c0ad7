#pragma once
// Slider: a value between minValue and maxValue, shown by a fill rect and a
// handle rect, set by pressing and dragging along its track.
//
// The track is the handle's parent rect (else the fill's parent, else the
// slider's own rect). Pressing on the handle keeps the grip where the finger
// took it; pressing elsewhere on the track jumps there. wholeNumbers rounds
// the value. Setting the value (also through a changed range) fires
// onValueChanged only when the value changes; SetValueWithoutNotify never does.

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"
#include "platform/core/ref.h"
#include "platform/core/ui_event.h"
#include "platform/ui/ui_rect.h"

namespace platform {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Behaviour, public IPointerDownHandler, public IDragHandler {
 public:
  Slider() = default;
  Slider(const Slider& other);

  bool interactable = true;
  Ref<UiRect> fillRect;
  Ref<UiRect> handleRect;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool w);
  SliderDirection direction() const { return direction_; }
  void SetDirection(SliderDirection d);

  void OnPointerDown(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;

 protected:
  void OnEnable() override { UpdateVisuals(); }
  void RemapReferences(const RefRemap& remap) override;

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  UiRect* Track() const;
  void DragTo(glm::vec2 screen);

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  float value_ = 0.0f;
  bool wholeNumbers_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  float grip_ = 0.0f;  // pointer minus handle centre along the axis, in track units
};

}  // namespace platform
