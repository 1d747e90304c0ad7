#include "dialogs/modal_not_enough.h"

#include "platform/core/log.h"

namespace kestrova::player::ui {

void ModalNotEnoughRuby::SetMessage(const std::optional<std::string>& text) {
  messageFromCaller_ = true;
  TextLabel* message = _message.get();
  if (!message) return;
  // Registered, the layout's key would re-text the caller's message on the
  // next language change.
  if (messageRegistered_) {
    LocalizedText::Unregister(message->sceneObject());
    messageRegistered_ = false;
  }
  message->SetText(text.value_or(""));
}

void ModalNotEnoughRuby::Start() {
  EnsureLocalized();
  SetVisible(visible());
  // A layout message that is a key follows language changes too; one a
  // request wrote is the caller's text, never a key.
  if (TextLabel* message = _message.get();
      message && !messageFromCaller_ && LocalizedText::HasKey(message->text())) {
    Localize(_message);
    messageRegistered_ = true;
  }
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
