/*
 * Keeps a number inside a range and mirrors it as anchors on two rects, so that layout moves the
 * fill and the handle. Changes to the value go through Set, which clamps, moves the rects and then
 * notifies. Pointer events travel the other way: a screen point becomes a fraction of the track,
 * then a value. A press stores a grip that the following drags subtract, so the press has to come
 * before its drags.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/prefab.h"
#include "platform/ui/ui_track.h"

namespace platform {

namespace {

int AxisOf(SliderDirection d) {
  return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
bool Reversed(SliderDirection d) {
  return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}

}  // namespace

// grip_ is left out, so a copy starts without a grip even while its source is being dragged.
Slider::Slider(const Slider& other)
    : Behaviour(other),
      IPointerDownHandler(other),
      IDragHandler(other),
      interactable(other.interactable),
      fillRect(other.fillRect),
      handleRect(other.handleRect),
      onValueChanged(other.onValueChanged),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      value_(other.value_),
      wholeNumbers_(other.wholeNumbers_),
      direction_(other.direction_) {}

void Slider::RemapReferences(const RefRemap& remap) {
  remap.Remap(fillRect);
  remap.Remap(handleRect);
}

float Slider::Clamp(float v) const {
  const float lo = std::min(minValue_, maxValue_);
  const float hi = std::max(minValue_, maxValue_);
  // NaN would pass through std::clamp and, being unequal to itself, count as a change on every
  // Set.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (minValue_ == maxValue_) return 0.0f;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
  if (std::isnan(n)) return;
  SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::SetMinValue(float v) {
  if (v == minValue_) return;
  minValue_ = v;
  SetValue(value_);
  // Set returns early while the value still fits, yet its fraction moves: with value 5 in 0..10,
  // raising the minimum to 2 takes it from 0.5 to 0.375.
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  if (v == maxValue_) return;
  maxValue_ = v;
  SetValue(value_);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool w) {
  if (w == wholeNumbers_) return;
  wholeNumbers_ = w;
  SetValue(value_);
  UpdateVisuals();
}

void Slider::SetDirection(SliderDirection d) {
  direction_ = d;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const int axis = AxisOf(direction_);
  const bool reversed = Reversed(direction_);
  const float n = normalizedValue();
  if (UiRect* fill = fillRect.get()) {
    glm::vec2 min(0.0f), max(1.0f);
    // At n = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed.
    if (reversed) min[axis] = 1.0f - n;
    else max[axis] = n;
    // SetAnchors rebuilds the rect's layout at once, so unchanged anchors are skipped.
    if (fill->anchorMin() != min || fill->anchorMax() != max) fill->SetAnchors(min, max);
  }
  if (UiRect* handle = handleRect.get()) {
    glm::vec2 min(0.0f), max(1.0f);
    min[axis] = max[axis] = reversed ? 1.0f - n : n;
    if (handle->anchorMin() != min || handle->anchorMax() != max) handle->SetAnchors(min, max);
  }
}

UiRect* Slider::Track() const {
  for (UiRect* part : {handleRect.get(), fillRect.get()}) {
    if (part && part->parentRect()) return part->parentRect();
  }
  return sceneObject() ? sceneObject()->GetComponent<UiRect>() : nullptr;
}

void Slider::OnPointerDown(PointerEvent& e) {
  if (!interactable) return;
  grip_ = 0.0f;
  UiRect* track = Track();
  UiRect* handle = handleRect.get();
  if (track && handle && handle->ContainsWorldPoint(e.position)) {
    const int axis = AxisOf(direction_);
    // Pressing at 0.55 on a handle centred at 0.5 gives 0.05; DragTo takes it off again and lands
    // back on 0.5.
    grip_ = RectFraction(*track, e.position, axis) - CentreFraction(*track, *handle, axis);
  }
  DragTo(e.position);
}

void Slider::OnDrag(PointerEvent& e) {
  if (interactable) DragTo(e.position);
}

void Slider::DragTo(glm::vec2 screen) {
  UiRect* track = Track();
  if (!track) return;
  const float f = RectFraction(*track, screen, AxisOf(direction_)) - grip_;
  SetNormalizedValue(Reversed(direction_) ? 1.0f - f : f);
}

}  // namespace platform
