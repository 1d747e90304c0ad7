#include "story_ui/question_ui.h"

#include "platform/ui/button.h"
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

void QuestionChoiceUI::OnClick() {
  auto action = onChoice;  // the action may clear the list, and this option with it
  if (action) action();
}

void QuestionChoiceUI::RemapReferences(const platform::RefRemap& remap) {
  remap.Remap(_priceText);
  remap.Remap(_choiceText);
}

std::string QuestionUI::OptionText(const std::string& text) const {
  if (!japanese || _jpCharsPerLine <= 0) return text;
  RichTextReveal reveal(text);
  return NoBreakSpaces::Replace(TextWrap::Wrap(reveal.GetPlainText(), _jpCharsPerLine));
}

void QuestionUI::Add(const std::string& source, int price, std::function<void()> onChoice) {
  const std::string text = OptionText(source);
  QuestionChoiceUI* templ = price > 0 ? _premiumChoiceTemplate.get() : _choiceTemplate.get();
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
    button->onClick.AddListener([ref] {
      if (QuestionChoiceUI* o = ref.get()) o->OnClick();
    });
  }
  options.emplace_back(option);
  option->SetPrice(std::to_string(price));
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
