/*
 * Builds the list of story options by cloning a template for each one, and shortens labels that
 * overflow. Add sets up the clone and stores it in options; a tap then goes from its button
 * through OnClick to onChoice. Cutting waits for LateUpdate, because FitText needs the label's
 * rect. Clear also hides the whole list and Add does not show it again, so that is left to a
 * SetVisible call.
 */
#include "story_ui/question_ui.h"

#include <algorithm>
#include <vector>

#include "platform/core/unicode.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/log.h"
#include "platform/core/prefab.h"
#include "story_ui/rich_text_reveal.h"
#include "story_ui/text_wrap.h"

namespace kestrova::player::ui {

void QuestionChoiceUI::SetText(const std::string& text) {
  if (platform::Text* label = _choiceText.get()) label->SetText(text);
  if (platform::SceneObject* object = sceneObject(); object && !object->activeSelf()) object->SetActive(true);
}

void QuestionChoiceUI::SetPrice(const std::string& priceText) {
  if (platform::Text* label = _priceText.get()) label->SetText(priceText);
}

// Switching an option off overwrites its price label. Switching it on again restores the button
// and the opacity but not the price, so the caller must follow with SetPrice.
void QuestionChoiceUI::SetAvailable(bool available) {
  available_ = available;
  if (auto* button = sceneObject()->GetComponent<platform::Button>()) button->interactable = available;
  if (platform::Text* label = _choiceText.get()) {
    platform::Color color = label->color();
    color.a = available ? 1.0f : 0.45f;
    label->SetColor(color);
  }
  if (!available) SetPrice("\u2026");
}

void QuestionChoiceUI::LateUpdate() { FitText(); }

// Cuts the text at the last code point that fits, with "…" after it. Runs
// after the layout pass has given the label its rect.
void QuestionChoiceUI::FitText() {
  platform::Text* label = _choiceText.get();
  // fitted_ holds the text after cutting, so a shortened label is not cut again, while a new text
  // differs from it and is checked.
  if (!label || label->text() == fitted_) return;
  platform::UiRect* rect = platform::RectOf(label->sceneObject());
  // Leaves fitted_ alone, so a label without a usable rect is tried again on a later LateUpdate.
  if (!rect || rect->rect().width <= 0 || rect->rect().height <= 0) return;
  if (label->layout().truncated) {
    RichTextReveal reveal(label->text());
    const std::vector<char32_t> plain = platform::CodePoints(reveal.GetPlainText());
    const std::vector<platform::LaidOutGlyph>& glyphs = label->layout().glyphs;
    // Starts at the last glyph laid out: with 40 code points and a last glyph index of 24, keep
    // starts at 25. The glyph list is read only here, before SetText changes the layout.
    size_t keep = glyphs.empty() ? 0 : std::min(plain.size(), glyphs.back().index + 1);
    while (true) {
      // Drops spaces before the ellipsis, so "Go to " becomes "Go to…".
      size_t end = keep;
      while (end > 0 && platform::IsWhiteSpace(plain[end - 1])) --end;
      std::string cut;
      for (size_t i = 0; i < end; ++i) platform::AppendUtf8(cut, plain[i]);
      cut += "\u2026";
      label->SetText(cut);
      // The added "…" can itself overflow, so each pass checks the new layout and gives up one
      // more code point. At keep == 0 only "…" is left and the loop ends.
      if (keep == 0 || !label->layout().truncated) break;
      --keep;
    }
  }
  fitted_ = label->text();
}

void QuestionChoiceUI::OnClick() {
  // The button is already switched off for such an option; this check also covers direct calls to
  // OnClick.
  if (!available_) {
    platform::Log::Info("QuestionUI: the option \"" + (_choiceText ? _choiceText->text() : std::string()) +
                        "\" is not available yet");
    return;
  }
  auto action = onChoice;  // the action may clear the list, and this option with it
  if (action) action();
}

void QuestionChoiceUI::RemapReferences(const platform::RefRemap& remap) {
  remap.Remap(_priceText);
  remap.Remap(_choiceText);
}

std::string QuestionUI::OptionText(const std::string& text) const {
  if (!japanese || _jpCharsPerLine <= 0) return text;
  // Tags are removed here because Wrap would count them as characters and could break a line
  // inside one. No-break spaces then leave the label no space to break at besides Wrap's own
  // breaks.
  RichTextReveal reveal(text);
  return NoBreakSpaces::Replace(TextWrap::Wrap(reveal.GetPlainText(), _jpCharsPerLine));
}

void QuestionUI::Add(const std::string& source, int price, std::function<void()> onChoice, bool available) {
  const std::string text = OptionText(source);
  QuestionChoiceUI* templ = price > 0 || !available ? _premiumChoiceTemplate.get() : _choiceTemplate.get();
  platform::SceneObject* content = _content.get();
  if (!templ || !content) {
    platform::Log::Error("QuestionUI: no option template or list to add the option to: " + text);
    return;
  }
  platform::SceneObject* made = platform::Instantiate(*templ->sceneObject(), content);
  auto* option = made->GetComponent<QuestionChoiceUI>();
  option->SetText(text);
  option->onChoice = std::move(onChoice);
  if (auto* button = made->GetComponent<platform::Button>()) {
    platform::Ref<QuestionChoiceUI> ref(option);
    button->onClick.RemoveAllListeners();
    // The listener holds a Ref and looks it up on each click, so a click after the option is gone
    // does nothing.
    button->onClick.AddListener([ref] {
      if (QuestionChoiceUI* o = ref.get()) o->OnClick();
    });
  }
  options.emplace_back(option);
  option->SetPrice(std::to_string(price));
  // Must follow SetPrice: it replaces the number just written with "…".
  if (!available) option->SetAvailable(false);
}

void QuestionUI::Clear() {
  for (const auto& option : options) {
    if (QuestionChoiceUI* o = option.get()) {
      o->sceneObject()->SetActive(false);
      o->sceneObject()->Destroy();
    }
  }
  options.clear();
  SetVisible(false);
}

void QuestionUI::SetVisible(bool visible) {
  if (platform::SceneObject* object = sceneObject(); object && object->activeSelf() != visible) object->SetActive(visible);
}

}  // namespace kestrova::player::ui
