#pragma once
// Toggle: an on/off switch that flips when clicked while interactable.
//
// onValueChanged fires only when isOn really changes, with the new state;
// SetIsOnWithoutNotify changes it silently. A toggle in a ToggleGroup is
// exclusive: switching it on switches the group's other toggles off (each
// firing its own event), and when the group does not allow switching off,
// the last toggle on stays on. The optional `graphic` (a check mark) is shown
// only while the toggle is on (from the first frame, when set after enabling).

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/core/ref.h"
#include "platform/core/ui_event.h"

namespace platform {

class ToggleGroup;

class Toggle : public Behaviour, public IPointerClickHandler {
 public:
  Toggle() = default;
  Toggle(const Toggle& other);

  bool interactable = true;
  Ref<Graphic> graphic;  // shown while on
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  ToggleGroup* group() const { return group_.get(); }
  // Joins (or with null leaves) a group; an on toggle joining switches the others off.
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEvent& e) override;
  // Flips it from code, as a tap would (nothing while not interactable).
  void Press();

 protected:
  void OnEnable() override;
  void Start() override { ShowState(); }
  void OnDisable() override;
  void RemapReferences(const RefRemap& remap) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowState();

  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace platform
