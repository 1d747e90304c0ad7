/*
 * Turns a value and a handle size into the handle's anchors on its track, and presses and drags
 * back into a value. Pointer positions become track fractions in direction order, so paging and
 * dragging need no case for reversed bars. Changes to the value go through Set, which snaps,
 * redraws and then notifies if asked.
 */
#include "platform/ui/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/prefab.h"
#include "platform/ui/ui_track.h"

namespace platform {

Scrollbar::Scrollbar(const Scrollbar& other)
    : Behaviour(other),
      IPointerDownHandler(other),
      IDragHandler(other),
      interactable(other.interactable),
      handleRect(other.handleRect),
      onValueChanged(other.onValueChanged),
      value_(other.value_),
      size_(other.size_),
      steps_(other.steps_),
      direction_(other.direction_) {}

void Scrollbar::RemapReferences(const RefRemap& remap) { remap.Remap(handleRect); }

int Scrollbar::axis() const {
  return direction_ == ScrollbarDirection::LeftToRight || direction_ == ScrollbarDirection::RightToLeft ? 0 : 1;
}

bool Scrollbar::reversed() const {
  return direction_ == ScrollbarDirection::RightToLeft || direction_ == ScrollbarDirection::TopToBottom;
}

float Scrollbar::Snap(float v) const {
  // std::clamp would let a NaN through, so it becomes 0 first.
  if (std::isnan(v)) v = 0.0f;
  v = std::clamp(v, 0.0f, 1.0f);
  // With 5 steps the stops are 0.25 apart: 0.6 becomes round(2.4) / 4 = 0.5.
  if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
  return v;
}

void Scrollbar::Set(float v, bool notify) {
  v = Snap(v);
  // Compared after snapping, so a drag between two stops fires nothing.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
  if (std::isnan(s)) return;
  s = std::clamp(s, 0.0f, 1.0f);
  if (s == size_) return;
  size_ = s;
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
  steps_ = std::max(steps, 0);
  // Snaps the current value to the new stops and notifies listeners if that moves it.
  SetValue(value_);
  UpdateVisuals();
}

void Scrollbar::SetDirection(ScrollbarDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  UiRect* handle = handleRect.get();
  if (!handle) return;
  const int a = axis();
  // The handle travels only the part of the track it doesn't cover. Value 0.25 and size 0.2 give
  // 0.2..0.4, or 0.6..0.8 when reversed.
  const float start = value_ * (1.0f - size_);
  glm::vec2 min(0.0f), max(1.0f);
  if (reversed()) {
    min[a] = 1.0f - start - size_;
    max[a] = 1.0f - start;
  } else {
    min[a] = start;
    max[a] = start + size_;
  }
  if (handle->anchorMin() != min || handle->anchorMax() != max) handle->SetAnchors(min, max);
}

UiRect* Scrollbar::Track() const {
  if (UiRect* handle = handleRect.get(); handle && handle->parentRect()) return handle->parentRect();
  return sceneObject() ? sceneObject()->GetComponent<UiRect>() : nullptr;
}

float Scrollbar::TrackFraction(glm::vec2 screen) const {
  UiRect* track = Track();
  if (!track) return 0.0f;
  const float f = RectFraction(*track, screen, axis());
  return reversed() ? 1.0f - f : f;
}

void Scrollbar::OnPointerDown(PointerEvent& e) {
  gripped_ = false;
  if (!interactable || !Track()) return;
  const float f = TrackFraction(e.position);
  const float start = value_ * (1.0f - size_);
  if (f >= start && f <= start + size_) {
    gripped_ = true;
    // Remembers where the handle was caught, so it doesn't jump under the finger.
    grip_ = f - start;
    return;
  }
  // Beside the handle: one page towards the press.
  if (size_ >= 1.0f) return;
  // One handle length in value units: size 0.2 gives 0.2 / 0.8 = 0.25, which moves the handle by
  // 0.2 of the track.
  const float page = size_ / (1.0f - size_);
  SetValue(f < start ? value_ - page : value_ + page);
}

void Scrollbar::OnBeginDrag(PointerEvent& e) {
  if (gripped_) return;
  // A drag that began beside the handle grips it at its middle.
  gripped_ = true;
  grip_ = size_ * 0.5f;
  (void)e;
}

void Scrollbar::OnDrag(PointerEvent& e) {
  // A full-size handle has no travel, and the division below would be by zero.
  if (!interactable || !gripped_ || size_ >= 1.0f) return;
  const float start = TrackFraction(e.position) - grip_;
  SetValue(start / (1.0f - size_));
}

}  // namespace platform
