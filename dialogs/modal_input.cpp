/*
 * Runs the text prompt: a request loads the message, limit, starting text and closable flag into
 * the dialog, shows it and activates the field. Typed characters pass through ValidateChar, which
 * Start installs on the field. An answer is an optional string, where null means dismissed and an
 * empty string is a real answer.
 */
#include "dialogs/modal_input.h"

#include "platform/core/log.h"
#include "platform/core/unicode.h"

namespace kestrova::player::ui {

char32_t ModalInput::ValidateChar(char32_t c) {
  // One UTF-16 unit at a time in the original rule: nothing past the BMP.
  if (c > 0xFFFF) return 0;
  // 'A', 'é' and '7' come back unchanged; a space, '_' or a combining mark falls to the default
  // and is refused.
  switch (platform::GeneralCategoryOf(c)) {
    case platform::GeneralCategory::UppercaseLetter:
    case platform::GeneralCategory::LowercaseLetter:
    case platform::GeneralCategory::TitlecaseLetter:
    case platform::GeneralCategory::ModifierLetter:
    case platform::GeneralCategory::OtherLetter:
    case platform::GeneralCategory::DecimalDigit:
      return c;
    default:
      return 0;
  }
}

void ModalInput::SetMessage(const std::optional<std::string>& text) {
  if (TextLabel* message = _message.get()) message->SetText(text.value_or(""));
}

void ModalInput::SetClosable(bool on) {
  closable = on;
  SetObjectActive(_closeBtn.get(), on);
  SetObjectActive(_backBtn.get(), on);
}

void ModalInput::OnOK() {
  if (!onResult) return;
  platform::InputField* field = _inputField.get();
  // With the field gone the answer is an empty string, not null, so the caller still sees OK.
  Invoke(onResult, std::optional<std::string>(field ? field->text() : std::string()));
}

void ModalInput::OnClose() {
  if (closable && onResult) Invoke(onResult, std::optional<std::string>());
}

void ModalInput::LocalizeLabels() { Localize(_buttonText); }

void ModalInput::Start() {
  EnsureLocalized();
  SetVisible(visible());
  if (platform::InputField* field = _inputField.get()) {
    // The lambda captures nothing, so the field holds no pointer back to this dialog.
    field->onValidateInput = [](const std::string&, int, char32_t added) { return ValidateChar(added); };
  }
}

void InputModalRequest::Show() {
  ModalInput* dialog = dialog_.get();
  if (!dialog) {
    platform::Log::Error("ModalInput: the input dialog is gone, not shown");
    return;
  }
  dialog->SetMessage(message_);
  if (platform::InputField* field = dialog->_inputField.get()) {
    // The limit is set first, so this request's limit is in place when its text arrives.
    field->SetCharacterLimit(limit_);
    field->SetText(text_);
  }
  dialog->SetClosable(closable_);
  dialog->onResult = onResult_;
  dialog->SetVisible(true);
  // Ready to type, the caret after the text, as a keyboard would show it.
  if (platform::InputField* field = dialog->_inputField.get()) field->ActivateInputField();
}

void InputModalRequest::Hide() {
  if (ModalInput* dialog = dialog_.get()) dialog->SetVisible(false);
}

void InputModalRequest::Back() {
  // Checks the request's own flag and callback, so the back key obeys the same rule as OnClose
  // without needing the dialog.
  if (closable_ && onResult_) Invoke(onResult_, std::optional<std::string>());
}

}  // namespace kestrova::player::ui
