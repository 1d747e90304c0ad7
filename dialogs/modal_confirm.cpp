/*
 * Fills the yes/no dialog from a request and shows it, the texts and the callback going in before
 * it is made visible.
 */
#include "dialogs/modal_confirm.h"

#include "platform/core/log.h"

namespace kestrova::player::ui {

void ModalConfirm::SetCaption(const std::optional<std::string>& text) {
  if (TextLabel* caption = _caption.get()) {
    caption->SetText(text.value_or(""));
    // A null and an empty caption both switch the label's object off; a caption such as "Quit"
    // switches it back on.
    SetObjectActive(caption->sceneObject(), text && !text->empty());
  }
}

void ModalConfirm::SetMessage(const std::optional<std::string>& text) {
  // Null becomes an empty text, so the message of an earlier request does not linger.
  if (TextLabel* message = _message.get()) message->SetText(text.value_or(""));
}

void ModalConfirm::Start() {
  EnsureLocalized();
  SetVisible(visible());
}

void ModalConfirm::LocalizeLabels() {
  Localize(_confirmText);
  Localize(_cancelText);
}

void ConfirmModalRequest::Show() {
  ModalConfirm* dialog = dialog_.get();
  if (!dialog) {
    platform::Log::Error("ModalConfirm: the confirm dialog is gone, not shown");
    return;
  }
  dialog->SetCaption(title_);
  dialog->SetMessage(message_);
  dialog->onResult = onResult_;
  dialog->SetVisible(true);
}

void ConfirmModalRequest::Hide() {
  if (ModalConfirm* dialog = dialog_.get()) dialog->SetVisible(false);
}

}  // namespace kestrova::player::ui
