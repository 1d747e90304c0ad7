#pragma once
// ToggleGroup: keeps at most one of its toggles on. Toggles join with
// Toggle::SetGroup and are members while they are active and enabled.
// Without allowSwitchOff one toggle stays on: tapping the one that is on does
// nothing, and at Start the first member is switched on when none is.

#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace platform {

class Toggle;

class ToggleGroup : public Behaviour {
 public:
  ToggleGroup() = default;
  ToggleGroup(const ToggleGroup& other) : Behaviour(other), allowSwitchOff(other.allowSwitchOff) {}

  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;  // the members that are on, in joining order
  Toggle* GetFirstActiveToggle() const;
  const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

  // Switches every member off, even without allowSwitchOff.
  void SetAllTogglesOff(bool notify = true);
  // Switches every member but `toggle` off.
  void NotifyToggleOn(Toggle* toggle, bool notify = true);

  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);

 protected:
  void Start() override;

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace platform
