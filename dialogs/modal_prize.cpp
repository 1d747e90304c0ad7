/*
 * Writes a request's caption, message and OK action into the prize dialog before making it
 * visible, and hides it again on Hide.
 */
#include "dialogs/modal_prize.h"

#include "platform/core/log.h"

namespace kestrova::player::ui {

void ModalPrize::SetCaption(const std::optional<std::string>& text) {
  if (TextLabel* caption = _caption.get()) {
    caption->SetText(text.value_or(""));
    // Null and empty captions both hide the line.
    SetObjectActive(caption->sceneObject(), text && !text->empty());
  }
}

void ModalPrize::SetMessage(const std::optional<std::string>& text) {
  // A null message clears the label rather than leaving the last prize's text.
  if (TextLabel* message = _message.get()) message->SetText(text.value_or(""));
}

void ModalPrize::Start() {
  SetVisible(visible());
  Localize(_buttonText);
}

void PrizeModalRequest::Show() {
  ModalPrize* dialog = dialog_.get();
  if (!dialog) {
    platform::Log::Error("ModalPrize: the prize dialog is gone, not shown");
    return;
  }
  dialog->SetCaption(caption_);
  dialog->SetMessage(message_);
  // A copy is assigned, so the request keeps its action and can be shown again.
  dialog->onOK = onOK_;
  dialog->SetVisible(true);
}

void PrizeModalRequest::Hide() {
  if (ModalPrize* dialog = dialog_.get()) dialog->SetVisible(false);
}

}  // namespace kestrova::player::ui
