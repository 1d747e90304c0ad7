#pragma once
// Scrollbar: a handle of a fraction `size` of its track, at `value` 0..1
// (0 at the start of `direction`: left, right, bottom or top).
//
// The track is the handle's parent rect (else the scrollbar's own rect).
// Dragging the handle moves it with the finger; pressing the track beside the
// handle moves one page (one handle size) towards the press. numberOfSteps > 1
// snaps the value to that many evenly spaced stops. Setting the value fires
// onValueChanged only on a change; SetValueWithoutNotify never does.

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"
#include "platform/core/ref.h"
#include "platform/core/ui_event.h"
#include "platform/ui/ui_rect.h"

namespace platform {

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Scrollbar : public Behaviour, public IPointerDownHandler, public IDragHandler {
 public:
  Scrollbar() = default;
  Scrollbar(const Scrollbar& other);

  bool interactable = true;
  Ref<UiRect> handleRect;
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return size_; }
  void SetSize(float s);
  int numberOfSteps() const { return steps_; }
  void SetNumberOfSteps(int steps);
  ScrollbarDirection direction() const { return direction_; }
  void SetDirection(ScrollbarDirection d);

  void OnPointerDown(PointerEvent& e) override;
  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;

 protected:
  void OnEnable() override { UpdateVisuals(); }
  void RemapReferences(const RefRemap& remap) override;

 private:
  void Set(float v, bool notify);
  float Snap(float v) const;
  void UpdateVisuals();
  UiRect* Track() const;
  int axis() const;
  bool reversed() const;
  // The pointer along the track axis as a fraction 0..1 of the track, in direction order.
  float TrackFraction(glm::vec2 screen) const;

  float value_ = 0.0f;
  float size_ = 0.2f;
  int steps_ = 0;
  ScrollbarDirection direction_ = ScrollbarDirection::LeftToRight;
  bool gripped_ = false;
  float grip_ = 0.0f;  // pointer minus handle start, as a track fraction
};

}  // namespace platform
