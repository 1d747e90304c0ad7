#include "dialogs/modal_not_enough.h"

#include "platform/core/log.h"

namespace kestrova::player::ui {

void ModalNotEnoughRuby::SetMessage(const std::optional<std::string>& text) {
  if (TextLabel* message = _message.get()) message->SetText(text.value_or(""));
}

void ModalNotEnoughRuby::Start() {
  EnsureLocalized();
  SetVisible(visible());
  // A design-time message that is a key follows language changes too; only
  // Start sees it, since every request replaces it.
  if (TextLabel* message = _message.get(); message && LocalizedText::HasKey(message->text())) Localize(_message);
}

void ModalNotEnoughRuby::LocalizeLabels() { Localize(_buttonText); }

void NotEnoughRubyModalRequest::Show() {
  ModalNotEnoughRuby* dialog = dialog_.get();
  if (!dialog) {
    platform::Log::Error("ModalNotEnoughRuby: the dialog is gone, not shown");
    return;
  }
  dialog->SetMessage(message_);
  dialog->onResult = onResult_;
  dialog->SetVisible(true);
}

void NotEnoughRubyModalRequest::Hide() {
  if (ModalNotEnoughRuby* dialog = dialog_.get()) dialog->SetVisible(false);
}

}  // namespace kestrova::player::ui
