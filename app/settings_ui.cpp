/*
 * Connects sliders, a toggle and buttons to the callbacks it is given, and runs a short notice
 * after the user id is copied. Sliders and buttons are found by child names built from an enum's
 * Name, so those strings must match the layout. The notice is driven by popupTime_ alone:
 * OnProfile fills it, Update drains it, and SetPopupAlpha uses the seconds left directly as
 * opacity.
 */
#include "app/settings_ui.h"

#include <memory>

#include "platform/ui/button.h"
#include "platform/core/clipboard.h"
#include "platform/core/log.h"
#include "platform/ui/slider.h"
#include "platform/core/time.h"
#include "platform/ui/ui_image.h"
#include "services/localized_text.h"

namespace kestrova::player::ui {

void LocalizePanel(TextLabel* title, platform::SceneObject* content) {
  LocalizedText::Localize(title);
  // Without content the title is still localised; below, rows that have no "Label" are passed
  // over.
  if (!content) return;
  for (int i = 0; i < content->childCount(); ++i) {
    platform::SceneObject* label = content->child(i)->FindChild("Label");
    if (label) LocalizedText::Localize(label->GetComponent<TextLabel>());
  }
}

const char* GameSettingsUI::Name(SliderID id) {
  switch (id) {
    case SliderID::MainVolume: return "MainVolume";
    case SliderID::TextBackgroundAlpha: return "TextBackgroundAlpha";
    case SliderID::AutoModeSpeed: return "AutoModeSpeed";
  }
  return "";
}

void GameSettingsUI::Awake() { LocalizePanel(_title.get(), _content.get()); }

void GameSettingsUI::SetSlider(SliderID id, float value, std::function<void(float)> onChange) {
  platform::SceneObject* content = _content.get();
  if (!content) return;
  // MainVolume looks for children named "SliderMainVolume".
  const std::string name = std::string("Slider") + Name(id);
  // One listener shared by every slider wired in this call.
  auto shared = std::make_shared<std::function<void(float)>>(std::move(onChange));
  for (int i = 0; i < content->childCount(); ++i) {
    platform::SceneObject* object = content->child(i)->FindChild(name);
    platform::Slider* slider = object ? object->GetComponent<platform::Slider>() : nullptr;
    if (!slider) continue;
    slider->SetValue(value);  // an earlier call's listener still hears this
    // Cleared after SetValue and before the new listener is added, so onChange is not told the
    // value it was set up with.
    slider->onValueChanged.RemoveAllListeners();
    // An empty onChange is allowed: the listener then does nothing, where calling an empty
    // std::function would throw.
    slider->onValueChanged.AddListener([shared](float v) {
      if (*shared) (*shared)(v);
    });
  }
}

void GameSettingsUI::SetToggle(bool value, std::function<void(bool)> onChange) {
  // Emptied before SetIsOn, so that a change event reaching OnAnimationToggle finds no callback;
  // the new one is stored only after the toggle has its value.
  toggleCallback_ = nullptr;
  if (platform::Toggle* toggle = _textAnimation.get()) toggle->SetIsOn(value);
  toggleCallback_ = std::move(onChange);
}

void GameSettingsUI::OnAnimationToggle(bool value) {
  if (sceneObject()->activeInHierarchy() && toggleCallback_) toggleCallback_(value);
}

const char* UserSettingsUI::Name(ButtonID id) {
  switch (id) {
    case ButtonID::ChangeName: return "ChangeName";
    case ButtonID::Language: return "Language";
  }
  return "";
}

void UserSettingsUI::Awake() { LocalizePanel(_title.get(), _content.get()); }

void UserSettingsUI::SetUserID(const std::string& id) {
  // Kept apart from the label's text, so the clipboard gets "42" and not "UserID: 42".
  userId_ = id;
  if (TextLabel* label = _userID.get()) label->SetText("UserID: " + id);
}

void UserSettingsUI::SetButton(ButtonID id, std::function<void()> onClick) {
  const std::string name = std::string("Btn") + Name(id);
  platform::SceneObject* row = _content ? _content->FindChild(name) : nullptr;
  if (!row) {
    platform::Log::Warning("Button " + name + " not found");
    return;
  }
  if (!onClick) {
    // The old listeners stay on the hidden button and are cleared when it is next given an action.
    row->SetActive(false);
    return;
  }
  row->SetActive(true);
  if (auto* button = row->GetComponent<platform::Button>()) {
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(onClick));
  }
}

void UserSettingsUI::OnProfile() {
  platform::Clipboard::SetText(userId_);
  // A second tap while the notice shows starts its time again from the full length.
  popupTime_ = kPopupSeconds;
  if (platform::SceneObject* popup = _popup.get()) popup->SetActive(true);
  SetPopupAlpha(popupTime_);
}

void UserSettingsUI::Update() {
  if (popupTime_ <= 0) return;
  // The last step may pass zero: 0.02 left less a frame of 0.03 gives -0.01, which hides the
  // popup, and from then on the check above returns at once.
  popupTime_ -= platform::Time::deltaTime();
  if (popupTime_ <= 0) {
    if (platform::SceneObject* popup = _popup.get()) popup->SetActive(false);
  }
  SetPopupAlpha(popupTime_);
}

void UserSettingsUI::SetPopupAlpha(float alpha) {
  platform::SceneObject* popup = _popup.get();
  if (!popup) return;
  // Above 1 draws opaque, so the notice holds for half a second, then fades.
  if (auto* image = popup->GetComponent<platform::UiImage>()) {
    platform::Color c = image->color();
    c.a = alpha;
    image->SetColor(c);
  }
  for (int i = 0; i < popup->childCount(); ++i) {
    if (auto* text = popup->child(i)->GetComponentInChildren<TextLabel>(true)) {
      platform::Color c = text->color();
      c.a = alpha;
      text->SetColor(c);
      // Only the first label found fades with the background.
      break;
    }
  }
}

}  // namespace kestrova::player::ui
