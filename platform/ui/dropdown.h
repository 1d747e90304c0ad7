#pragma once
// Dropdown: shows the option at `value` in its caption and, when tapped, opens
// a list of all options to pick from.
//
// The list is a copy of `templateRect` (kept inactive) placed where the
// template sits under the dropdown and drawn above everything on its canvas.
// Inside the template, the object holding `itemText` and a Toggle is the
// item: it is copied once per option into the item's parent, one item height
// apart, with the current option's toggle on. Tapping an item picks it and
// closes the list; tapping anywhere else closes it too.
//
// `value` is kept when the options change, so it may point past the end of a
// shorter list (the caption then shows nothing); setting it clamps it into
// the options. onValueChanged fires only when the value changes.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/ui/event_system.h"
#include "platform/core/ref.h"
#include "platform/gfx/sprite.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/core/ui_event.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"

namespace platform {

class Dropdown : public Behaviour, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };

  Dropdown() = default;
  Dropdown(const Dropdown& other);

  bool interactable = true;
  Ref<Text> captionText;
  Ref<UiImage> captionImage;
  Ref<UiRect> templateRect;
  Ref<Text> itemText;
  Ref<UiImage> itemImage;
  UiEvent<int> onValueChanged;

  const std::vector<OptionData>& options() const { return options_; }
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& options);

  int value() const { return value_; }
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  // Shows options[value] in the caption.
  void RefreshShownValue();

  void Show();
  void Hide();
  bool isExpanded() const { return list_.alive(); }
  // The open list's items, in option order (empty while closed).
  std::vector<Toggle*> items() const;

  void OnPointerClick(PointerEvent& e) override;

 protected:
  void OnEnable() override { RefreshShownValue(); }
  void OnDisable() override { Hide(); }
  void RemapReferences(const RefRemap& remap) override;

 private:
  void Set(int v, bool notify);
  void Pick(int index);

  std::vector<OptionData> options_;
  int value_ = 0;
  Ref<SceneObject> list_;
  Ref<SceneObject> blocker_;
  std::vector<Ref<Toggle>> items_;
};

}  // namespace platform
