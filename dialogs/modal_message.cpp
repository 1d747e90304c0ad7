/*
 * Loads a request's caption, message and OK action into the dialog and then shows it; the same
 * code serves requests that differ only in the name they log.
 */
#include "dialogs/modal_message.h"

#include "platform/core/log.h"

namespace kestrova::player::ui {

void ModalMessage::SetCaption(const std::optional<std::string>& text) {
  if (TextLabel* caption = _caption.get()) {
    caption->SetText(text.value_or(""));
    // The object is switched both ways, so a caption hidden by one request returns with the next
    // that has one.
    SetObjectActive(caption->sceneObject(), text && !text->empty());
  }
}

void ModalMessage::SetMessage(const std::optional<std::string>& text) {
  if (TextLabel* message = _message.get()) message->SetText(text.value_or(""));
}

void ModalMessage::Start() {
  EnsureLocalized();
  SetVisible(visible());
}

void ModalMessage::LocalizeLabels() { Localize(_buttonText); }

void MessageModalRequest::Show() {
  ModalMessage* dialog = dialog_.get();
  if (!dialog) {
    // The std::string is needed because two C strings cannot be joined with +.
    platform::Log::Error(std::string("ModalMessage: the ") + what_ + " dialog is gone, not shown");
    return;
  }
  dialog->SetCaption(caption_);
  dialog->SetMessage(message_);
  dialog->onOK = onOK_;
  dialog->SetVisible(true);
}

void MessageModalRequest::Hide() {
  if (ModalMessage* dialog = dialog_.get()) dialog->SetVisible(false);
}

}  // namespace kestrova::player::ui
