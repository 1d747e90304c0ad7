#pragma once
// The settings panels. They keep no settings: they show what the menu
// controller gives them and report each change through its callbacks.
//
//   GameSettingsUI     sliders "Slider<id>" in the rows of _content, the text-animation toggle
//   UserSettingsUI     the user id (a tap copies it), buttons "Btn<id>" in the rows of _content
//   GeneralSettingsUI  a user panel with an embedded game-settings panel
//
// Rows may hold a "Label" child whose text is a localisation key; each panel
// localises its title and labels once, when it is first loaded.

#include <functional>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/toggle.h"
#include "dialogs/text_label.h"

namespace kestrova::player::ui {

class GameSettingsUI : public platform::Behaviour {
 public:
  enum class SliderID : int { MainVolume = 0, TextBackgroundAlpha = 1, AutoModeSpeed = 2 };
  static const char* Name(SliderID id);

  platform::Ref<TextLabel> _title;
  platform::Ref<platform::SceneObject> _content;
  platform::Ref<platform::Toggle> _textAnimation;  // may be absent

  // Sets every slider of that id (their old listeners hear the change), then
  // routes their changes to onChange only.
  virtual void SetSlider(SliderID id, float value, std::function<void(float)> onChange);
  // Sets the toggle without reporting it to either callback.
  virtual void SetToggle(bool value, std::function<void(bool)> onChange);
  void SetVisible(bool visible) { sceneObject()->SetActive(visible); }
  // Bound in the layout to the toggle's change; silent while the panel is hidden.
  void OnAnimationToggle(bool value);

 protected:
  void Awake() override;

 private:
  std::function<void(bool)> toggleCallback_;
};

class UserSettingsUI : public platform::Behaviour {
 public:
  enum class ButtonID : int { ChangeName = 0, Language = 1 };
  static const char* Name(ButtonID id);
  static constexpr float kPopupSeconds = 1.5f;

  platform::Ref<TextLabel> _title;
  platform::Ref<TextLabel> _userID;
  platform::Ref<platform::SceneObject> _content;
  platform::Ref<platform::SceneObject> _popup;  // the copied-to-clipboard notice

  void SetUserID(const std::string& id);
  // No action hides the button; a missing one is logged.
  void SetButton(ButtonID id, std::function<void()> onClick);
  void SetVisible(bool visible) { sceneObject()->SetActive(visible); }
  // Bound in the layout to the user-id control: copies the id.
  void OnProfile();

  const std::string& userId() const { return userId_; }
  float popupTime() const { return popupTime_; }

 protected:
  void Awake() override;
  void Update() override;
  // The notice fades while it shows.
  platform::WakeTime NextWake() const override {
    return popupTime_ > 0 ? platform::WakeTime::EveryFrame() : platform::WakeTime::Never();
  }

 private:
  void SetPopupAlpha(float alpha);

  std::string userId_;
  float popupTime_ = 0;
};

class GeneralSettingsUI : public UserSettingsUI {
 public:
  platform::Ref<GameSettingsUI> _gameSettings;

  void SetSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onChange) {
    if (_gameSettings) _gameSettings->SetSlider(id, value, std::move(onChange));
  }
  void SetToggle(bool value, std::function<void(bool)> onChange) {
    if (_gameSettings) _gameSettings->SetToggle(value, std::move(onChange));
  }
};

// Localises a panel's title and the "Label" child of each row of content.
void LocalizePanel(TextLabel* title, platform::SceneObject* content);

}  // namespace kestrova::player::ui
