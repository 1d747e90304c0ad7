#include "story_ui/game_text_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/core/time.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"
#include "story_ui/content.h"
#include "story_ui/text_wrap.h"

namespace kestrova::player::ui {

namespace {

void SetActive(platform::SceneObject* object, bool active) {
  if (object && object->activeSelf() != active) object->SetActive(active);
}

float WidthOf(platform::SceneObject* object) {
  return object ? platform::RectOf(object)->rect().width : 0.0f;
}

}  // namespace

float NamePlate::PreferredWidth() const {
  const platform::Text* name = label.get();
  return (name ? name->preferredWidth() : 0.0f) + paddingLeft + paddingRight;
}

void NamePlate::SetLayout() {
  if (platform::SceneObject* object = sceneObject()) platform::RectOf(object)->SetSizeWithCurrentAnchors(0, PreferredWidth());
}

platform::Text* GameTextUI::activeText() const {
  if (platform::Text* jp = _textJp.get(); jp && jp->sceneObject()->activeSelf()) return jp;
  return _text.get();
}

void GameTextUI::Show(const std::string& text) {
  if (platform::Text* label = activeText()) label->SetText(text);
}

void GameTextUI::SetText(const std::string& source) {
  reveal.reset();
  if (source.empty()) {
    Show("");
    ShowReadyIcon();
    return;
  }
  std::string text = source;
  auto made = std::make_unique<RichTextReveal>(source);
  if (IsJapaneseLayout()) {
    platform::Text* jp = _textJp.get();
    text = TextWrap::Wrap(made->GetPlainText(), _jpCharsPerLine);
    made = std::make_unique<RichTextReveal>(text);
    if (jpReferenceWidth < 0.001f) {
      std::string line;
      for (int i = 0; i < _jpCharsPerLine; ++i) line += "\xE3\x81\x82";  // U+3042
      jp->SetText(line);
      jp->SetFontSize(16);
      jpReferenceWidth = jp->preferredWidth();
    }
    // The rect follows the canvas, which may not have been laid out yet
    // (a text shown in the first frame).
    if (platform::Canvas* canvas = jp->canvas()) canvas->Rebuild();
    platform::UiRect* rect = platform::RectOf(jp->sceneObject());
    rect->RebuildLayoutNow();
    const int size = jpReferenceWidth >= 0.001f ? static_cast<int>(rect->rect().width * 16.0f / jpReferenceWidth) : 0;
    if (size >= 1) jp->SetFontSize(size);
  }
  if (!UseTypeAnimation || charsPerSecond <= 0) {
    Show(text);
    ShowReadyIcon();
    return;
  }
  Show("");
  reveal = std::move(made);
  revealTime = 0;
  ShowReadyIcon();
}

void GameTextUI::Tick(double dt) {
  if (!reveal) return;
  revealTime += dt;
  // The small allowance keeps summed frame times (1/30 s each) from landing a
  // hair below a whole character, which would cost an extra frame.
  const int count = static_cast<int>(std::floor(revealTime * charsPerSecond + 1e-6));
  Show(reveal->GetText(std::min(count, reveal->visibleLength())));
  if (count >= reveal->visibleLength()) {
    reveal.reset();
    ShowReadyIcon();
  }
}

void GameTextUI::Update() { Tick(platform::Time::deltaTime()); }

bool GameTextUI::FinishTyping() {
  if (!reveal) return false;
  Show(reveal->GetText(reveal->visibleLength()));
  reveal.reset();
  ShowReadyIcon();
  return true;
}

void GameTextUI::SetSpeaker(const std::string& name) {
  platform::SceneObject* box = _speakerBox.get();
  if (name.empty()) {
    SetActive(box, false);
    return;
  }
  if (platform::Text* speaker = _speaker.get()) speaker->SetText(NoBreakSpaces::Replace(name));
  SetActive(box, true);
  FitSpeakerBox();
}

void GameTextUI::FitSpeakerBox() {
  platform::UiImage* bg = _speakerBg.get();
  platform::Text* speaker = _speaker.get();
  if (!bg || !speaker) return;
  if (!speakerFitter) speakerFitter = bg->sceneObject()->GetComponent<NamePlate>();
  platform::UiRect* plate = platform::RectOf(bg->sceneObject());
  // Before the layout pass below, which lets the fitter size the plate to the name.
  if (speakerMinWidth <= 0) speakerMinWidth = plate->rect().width;
  // The box's width and the plate's height follow the canvas, which has not
  // been laid out when the first text comes in the first frame.
  if (platform::Canvas* canvas = speaker->canvas()) canvas->Rebuild();
  speaker->SetResizeTextForBestFit(false);
  speaker->SetFontSize(speaker->resizeTextMaxSize());
  NamePlate* fitter = speakerFitter.get();
  const float height = plate->rect().height;
  const float padding = fitter ? fitter->paddingLeft + fitter->paddingRight : 0.0f;
  const float width = speaker->preferredWidth() + padding;
  const float maxWidth = WidthOf(_speakerBox.get());
  float chosen = width;
  bool fit = false;
  if (width > maxWidth) {
    chosen = maxWidth;
  } else if (width < speakerMinWidth) {
    chosen = speakerMinWidth;
  } else {
    fit = true;
  }
  if (fitter) fitter->SetEnabled(fit);
  if (!fit) {
    plate->SetSizeWithCurrentAnchors(0, chosen);
    plate->SetSizeWithCurrentAnchors(1, height);
    speaker->SetResizeTextForBestFit(true);
  } else if (!fitter) {
    plate->SetSizeWithCurrentAnchors(0, chosen);
  }
}

void GameTextUI::SetBackgroundAlpha(float alpha) {
  backgroundAlpha = std::clamp(alpha, 0.0f, 1.0f);
  for (platform::UiImage* image : {_textBg.get(), _speakerBg.get()}) {
    if (!image) continue;
    platform::Color c = image->color();
    c.a = backgroundAlpha;
    image->SetColor(c);
  }
}

void GameTextUI::SetVisible(bool visible) {
  platform::SceneObject* object = sceneObject();
  if (!object) return;
  if (object->activeSelf() && !visible) FinishTyping();
  SetActive(object, visible);
}

void GameTextUI::SetAutoButtons(bool on) {
  SetActive(_autoOnBtn.get(), on);
  SetActive(_autoOffBtn.get(), !on);
}

void GameTextUI::SetReadyIconVisible(bool visible) {
  readyIconWanted_ = visible;
  ShowReadyIcon();
}

// The story module's request can lag a new text by a frame (it stands from the
// end of the last text while the box is hidden): never beside a text typing out.
void GameTextUI::ShowReadyIcon() { SetActive(_readyIcon.get(), readyIconWanted_ && !reveal); }

void GameTextUI::OnAutoBtn() {
  platform::SceneObject* off = _autoOffBtn.get();
  Engine::SetTextMode(off && off->activeSelf(), true, true);
}

void GameTextUI::OnCloseBtn() {
  if (!Engine::IsLive()) return;
  if (Content* content = platform::World::Current().FindFirst<Content>()) content->Pause();
}

void GameTextUI::SetJapaneseLayout(bool on) {
  SetActive(_textJp ? _textJp->sceneObject() : nullptr, on);
  SetActive(_text ? _text->sceneObject() : nullptr, !on);
}

bool GameTextUI::IsJapaneseLayout() const {
  const platform::Text* jp = _textJp.get();
  return jp && jp->sceneObject()->activeSelf();
}

}  // namespace kestrova::player::ui
