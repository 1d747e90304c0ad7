#pragma once
// Helpers shared by the dialog components: visibility through the dialog's
// own object, labels localised from the key the layout typed into them, and
// callbacks invoked through a copy (the call may re-show the dialog for a
// lower entry, which replaces the stored callback while it runs).

#include <functional>
#include <string>
#include <utility>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "services/localized_text.h"
#include "dialogs/text_label.h"

namespace kestrova::player::ui {

inline void SetObjectActive(platform::SceneObject* object, bool active) {
  if (object && object->activeSelf() != active) object->SetActive(active);
}

inline void Localize(const platform::Ref<TextLabel>& label) { LocalizedText::Localize(label.get()); }

// The label on a button's child object named "Text".
inline void LocalizeButton(const platform::Ref<platform::SceneObject>& button) {
  platform::SceneObject* object = button.get();
  if (!object) return;
  if (platform::SceneObject* text = object->FindChild("Text")) LocalizedText::Localize(text->GetComponent<TextLabel>());
}

template <typename... Args>
void Invoke(const std::function<void(Args...)>& callback, Args... args) {
  auto copy = callback;
  if (copy) copy(args...);
}

// Who hears of each dialog a layout builds and each one shown, by the dialog
// object's name (its kind); nobody when empty.
struct DialogWatch {
  std::function<void(const std::string&)> built, shown;
  static DialogWatch& Get() {
    static DialogWatch watch;
    return watch;
  }
};

class DialogBase : public platform::Behaviour {
 public:
  bool visible() const { return visible_; }
  void SetVisible(bool visible) {
    visible_ = visible;
    SetObjectActive(sceneObject(), visible);
    if (visible && sceneObject()) Invoke<const std::string&>(DialogWatch::Get().shown, sceneObject()->name);
    // Shown in the middle of a frame, the dialog starts only next frame: its
    // labels get their texts now, before this frame draws them.
    if (visible) EnsureLocalized();
  }

 protected:
  // Localises the labels whose keys the layout typed in; runs once, on Start or
  // on the first show, whichever comes first.
  virtual void LocalizeLabels() {}
  void EnsureLocalized() {
    if (localized_) return;
    localized_ = true;
    LocalizeLabels();
  }

 private:
  bool visible_ = false;
  bool localized_ = false;
};

}  // namespace kestrova::player::ui
