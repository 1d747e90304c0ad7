/*
 * Flips a boolean and keeps its graphic, its listeners and an optional group in step. A click runs
 * through Press and SetIsOn to Set, which may refuse, and otherwise tells the group, the graphic
 * and the listeners in that order. Membership follows enabling: OnEnable registers with the group
 * and OnDisable withdraws.
 */
#include "platform/ui/toggle.h"

#include "platform/core/prefab.h"
#include "platform/ui/toggle_group.h"

namespace platform {

// The copy carries the group reference but not the membership; OnEnable registers it.
Toggle::Toggle(const Toggle& other)
    : Behaviour(other),
      IPointerClickHandler(other),
      interactable(other.interactable),
      graphic(other.graphic),
      onValueChanged(other.onValueChanged),
      isOn_(other.isOn_),
      group_(other.group_) {}

void Toggle::RemapReferences(const RefRemap& remap) {
  remap.Remap(graphic);
  remap.Remap(group_);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get(); old && old != group) old->UnregisterToggle(this);
  group_ = Ref<ToggleGroup>(group);
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(this);
    if (isOn_) group->NotifyToggleOn(this);
  }
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group_.get()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
  ShowState();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  ToggleGroup* g = group_.get();
  const bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
  if (grouped && !on && !g->allowSwitchOff) {
    bool otherOn = false;
    for (Toggle* t : g->ActiveToggles()) otherOn = otherOn || t != this;
    if (!otherOn) return;  // the last one on stays on
  }
  // Stored before the group is told, so listeners of the toggles being switched off already find
  // this one on.
  isOn_ = on;
  if (grouped && on) g->NotifyToggleOn(this, notify);
  ShowState();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowState() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEvent& /*e*/) { Press(); }

void Toggle::Press() {
  if (!interactable || !isActiveAndEnabled()) return;
  SetIsOn(!isOn_);
}

}  // namespace platform
