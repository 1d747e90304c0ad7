/*
 * Holds its members as references that may die, skipping dead ones when reading and dropping them
 * as toggles join or leave. A toggle that goes on calls NotifyToggleOn, which clears the others.
 * Loops that fire events run over a copy of the list.
 */
#include "platform/ui/toggle_group.h"

#include <algorithm>

#include "platform/ui/toggle.h"

namespace platform {

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (const Ref<Toggle>& t : toggles_) {
    if (t.alive() && t->isOn()) on.push_back(t.get());
  }
  return on;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (const Ref<Toggle>& t : toggles_) {
    if (t.alive() && t->isOn()) return t.get();
  }
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool allowed = allowSwitchOff;
  // Toggle::Set would otherwise refuse to switch off the last one on; the caller's setting is put
  // back afterwards.
  allowSwitchOff = true;
  const auto members = toggles_;  // listeners may change the membership
  for (const Ref<Toggle>& t : members) {
    if (t.alive()) t->Set(false, notify);
  }
  allowSwitchOff = allowed;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  const auto members = toggles_;
  for (const Ref<Toggle>& t : members) {
    // The state is read again at each step, so a member that a listener has already switched off
    // fires no second event.
    if (t.alive() && t.get() != toggle && t->isOn()) {
      // Another member is on, so switching this one off is always allowed.
      t->isOn_ = false;
      t->ShowState();
      if (notify) t->onValueChanged.Invoke(false);
    }
  }
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (!toggle) return;
  for (const Ref<Toggle>& t : toggles_) {
    // SetGroup may be called again with the same group; a second entry is refused here.
    if (t.get() == toggle) return;
  }
  std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t.alive(); });
  toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t.alive() || t.get() == toggle; });
}

void ToggleGroup::Start() {
  if (allowSwitchOff || AnyTogglesOn() || toggles_.empty()) return;
  if (toggles_.front().alive()) toggles_.front()->SetIsOn(true);
}

}  // namespace platform
