#pragma once
// GameTextUI: the story's text box. A speaker name plate, the text area with
// a typewriter reveal at a fixed rate of visible characters per second
// (whatever the frame rate), a second text object for the Japanese layout
// (wrapped by hand, font sized so a set number of full-width characters fill
// a line), a ready icon (never shown while a text types), the auto button
// pair and a close button.
//
// NamePlate sizes the speaker plate to its name while it is enabled; the text
// box turns it off to pin the plate at its least or widest width.

#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/layout_element.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_image.h"
#include "story_ui/rich_text_reveal.h"
#include "platform/ui/text.h"

namespace kestrova::player::ui {

class NamePlate : public platform::Behaviour, public platform::LayoutController {
 public:
  platform::Ref<platform::Text> label;
  float paddingLeft = 0;
  float paddingRight = 0;

  float PreferredWidth() const;
  void SetLayout() override;  // width = the name's preferred width + paddings
};

class GameTextUI : public platform::Behaviour {
 public:
  // ---- scene fields
  platform::Ref<platform::SceneObject> _speakerBox;
  platform::Ref<platform::UiImage> _textBg;
  platform::Ref<platform::UiImage> _speakerBg;
  platform::Ref<platform::Text> _speaker;
  platform::Ref<platform::Text> _text;
  platform::Ref<platform::Text> _textJp;
  int _jpCharsPerLine = 18;
  platform::Ref<platform::SceneObject> _autoOnBtn;
  platform::Ref<platform::SceneObject> _autoOffBtn;
  platform::Ref<platform::SceneObject> _readyIcon;
  bool UseTypeAnimation = true;

  // ---- run-time state
  float charsPerSecond = 100;
  float jpReferenceWidth = 0;
  float backgroundAlpha = 1;
  double revealTime = 0;
  std::unique_ptr<RichTextReveal> reveal;  // null: no text typing
  platform::Ref<NamePlate> speakerFitter;
  static inline float speakerMinWidth = 0;  // shared by every text box

  void SetSpeaker(const std::string& name);
  void SetText(const std::string& text);
  bool FinishTyping();
  bool IsJapaneseLayout() const;
  void SetJapaneseLayout(bool on);
  void SetVisible(bool visible);
  void SetBackgroundAlpha(float alpha);
  void SetAutoButtons(bool on);
  void SetReadyIconVisible(bool visible);
  void OnAutoBtn();
  void OnCloseBtn();

  // One reveal step of dt seconds (Update runs it with the frame time).
  void Tick(double dt);
  // Typing needs every frame; a revealed text needs none.
  platform::WakeTime NextWake() const override {
    return reveal ? platform::WakeTime::EveryFrame() : platform::WakeTime::Never();
  }
  // The text object in use: _textJp in the Japanese layout, else _text.
  platform::Text* activeText() const;

 protected:
  void Update() override;

 private:
  void FitSpeakerBox();
  void Show(const std::string& text);
  void ShowReadyIcon();

  bool readyIconWanted_ = false;
};

}  // namespace kestrova::player::ui
