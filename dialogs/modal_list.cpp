/*
 * Builds the option rows and turns the selected one into the dialog's answer. A request passes its
 * options to ModalList, which keeps a copy and has OptionPicker create a row for each. A tap
 * changes only the picker's index; OnOK later looks that index up in the dialog's copy. Both lists
 * must therefore stay in the same order, which ModalList::SetOptions ensures by setting them
 * together.
 */
#include "dialogs/modal_list.h"

#include "platform/ui/button.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"

namespace kestrova::player::ui {

// ---- the option list

void OptionPicker::SetOptions(const std::vector<std::string>& options) {
  for (const auto& row : rows_) {
    if (platform::SceneObject* o = row.get()) {
      o->SetActive(false);
      o->Destroy();
    }
  }
  rows_.clear();
  texts_ = options;
  platform::SceneObject* self = sceneObject();
  // Three rows of 72 with gaps of 12 give 3 * 84 - 12 = 240, the last row having no gap after it.
  // With no options the total is -12, but the loop does not run and nothing uses it.
  const float total = static_cast<float>(options.size()) * (rowHeight + rowGap) - rowGap;
  for (size_t i = 0; i < options.size(); ++i) {
    auto* row = platform::SceneObject::Create("Option" + std::to_string(i));
    row->SetParent(self, false);
    platform::UiRect* rect = row->AddComponent<platform::UiRect>();
    // The row spans the parent's width and hangs from its vertical middle, so the positions below
    // are offsets from the centre.
    rect->SetAnchors({0, 0.5f}, {1, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta({0, rowHeight});
    // For the total of 240 above, the row centres lie at 84, 0 and -84: the first option is on top
    // and the block is centred.
    rect->SetAnchoredPosition({0, total / 2 - rowHeight / 2 - static_cast<float>(i) * (rowHeight + rowGap)});
    row->AddComponent<platform::UiImage>()->SetColor(rowColor);
    if (roundCorners) roundCorners(row, rowRadius);
    // The click handler holds a Ref and checks it, so a tap after the picker is gone does nothing.
    platform::Ref<OptionPicker> picker(this);
    const int index = static_cast<int>(i);
    row->AddComponent<platform::Button>()->onClick.AddLayoutListener([picker, index] {
      if (OptionPicker* p = picker.get()) p->SetValue(index);
    });
    auto* textObject = platform::SceneObject::Create("Text");
    textObject->SetParent(row, false);
    platform::UiRect* textRect = textObject->AddComponent<platform::UiRect>();
    textRect->SetAnchors({0, 0}, {1, 1});
    textRect->SetSizeDelta({0, 0});
    auto* label = textObject->AddComponent<platform::Text>();
    if (font) label->SetFont(font);
    platform::TextSettings settings;
    settings.fontSize = fontSize;
    settings.color = textColor;
    settings.alignment = platform::TextAnchor::MiddleCenter;
    label->SetSettings(settings);
    label->SetText(options[i]);
    // Keeps the label from taking the tap meant for the row's button beneath it.
    label->raycastTarget = false;
    rows_.emplace_back(row);
  }
  // The kept index may lie past a shorter list: with index 4 and three options no row is
  // highlighted.
  Highlight();
}

void OptionPicker::SetValue(int index) {
  value_ = index;
  Highlight();
}

// The reference points into texts_ and is good only until the next SetOptions; an index out of
// range gives a static empty string instead.
const std::string& OptionPicker::optionText(int index) const {
  static const std::string none;
  return index >= 0 && index < static_cast<int>(texts_.size()) ? texts_[static_cast<size_t>(index)] : none;
}

void OptionPicker::Highlight() {
  for (size_t i = 0; i < rows_.size(); ++i) {
    platform::SceneObject* row = rows_[i].get();
    // A missing row is skipped but keeps its place, so the indexes of the others still match
    // value_.
    if (!row) continue;
    const bool selected = static_cast<int>(i) == value_;
    if (auto* image = row->GetComponent<platform::UiImage>()) image->SetColor(selected ? selectedColor : rowColor);
    // Finds the label by the name SetOptions gave it; the two must change together.
    if (platform::SceneObject* text = row->FindChild("Text"))
      if (auto* label = text->GetComponent<platform::Text>()) label->SetColor(selected ? selectedTextColor : textColor);
  }
}

// ---- the dialog

void ModalList::SetMessage(const std::optional<std::string>& text) {
  if (TextLabel* message = _message.get()) message->SetText(text.value_or(""));
}

void ModalList::SetOptions(const std::vector<std::string>& list) {
  options = list;
  if (OptionPicker* picker = _dropDown.get()) picker->SetOptions(list);
}

void ModalList::SetClosable(bool on) {
  closable = on;
  SetObjectActive(_closeBtn.get(), on);
  SetObjectActive(_backBtn.get(), on);
}

void ModalList::OnOK() {
  if (!onResult) return;
  // Without a picker the index is -1, which fails the range check and answers null. With options
  // "A" and "B", index 1 answers "B" and index 2 answers null.
  const int index = _dropDown ? _dropDown->value() : -1;
  std::optional<std::string> answer;
  if (index >= 0 && index < static_cast<int>(options.size())) answer = options[static_cast<size_t>(index)];
  Invoke(onResult, answer);
}

void ModalList::OnClose() {
  if (closable && onResult) Invoke(onResult, std::optional<std::string>());
}

void ModalList::Start() {
  EnsureLocalized();
  SetVisible(visible());
}

void ModalList::LocalizeLabels() { Localize(_buttonText); }

void ListModalRequest::Show() {
  ModalList* dialog = dialog_.get();
  if (!dialog) {
    platform::Log::Error("ModalList: the list dialog is gone, not shown");
    return;
  }
  dialog->SetMessage(message_);
  dialog->SetOptions(options_);
  dialog->SetClosable(closable_);
  dialog->onResult = onResult_;
  dialog->SetVisible(true);
}

void ListModalRequest::Hide() {
  if (ModalList* dialog = dialog_.get()) dialog->SetVisible(false);
}

void ListModalRequest::Back() {
  if (closable_ && onResult_) Invoke(onResult_, std::optional<std::string>());
}

}  // namespace kestrova::player::ui
