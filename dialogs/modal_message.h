#pragma once
// ModalMessage: caption, message and one OK button. It serves two requests:
// a message (ModalUI::ShowMessage) and a prize announcement (its own dialog
// object, see modal_prize.h). OK and the back key both call the request's
// action; closing is the host's job.

#include <functional>
#include <optional>
#include <string>

#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class ModalMessage : public DialogBase {
 public:
  platform::Ref<TextLabel> _message;
  platform::Ref<TextLabel> _caption;
  platform::Ref<TextLabel> _buttonText;
  std::function<void()> onOK;

  // The caption line is hidden while the caption is empty.
  void SetCaption(const std::optional<std::string>& text);
  void SetMessage(const std::optional<std::string>& text);
  void OnOK() { Invoke(onOK); }

 protected:
  void Start() override;
  void LocalizeLabels() override;
};

class MessageModalRequest : public ModalRequest {
 public:
  MessageModalRequest(ModalMessage* dialog, std::optional<std::string> caption, std::optional<std::string> message,
                      std::function<void()> onOK)
      : MessageModalRequest("message", dialog, std::move(caption), std::move(message), std::move(onOK)) {}

  void Show() override;
  void Hide() override;
  void Back() override { Invoke(onOK_); }

 protected:
  // what: the dialog's name in the error logged when it is gone.
  MessageModalRequest(const char* what, ModalMessage* dialog, std::optional<std::string> caption,
                      std::optional<std::string> message, std::function<void()> onOK)
      : what_(what),
        dialog_(dialog),
        caption_(std::move(caption)),
        message_(std::move(message)),
        onOK_(std::move(onOK)) {}

 private:
  const char* what_;
  platform::Ref<ModalMessage> dialog_;
  std::optional<std::string> caption_;
  std::optional<std::string> message_;
  std::function<void()> onOK_;
};

}  // namespace kestrova::player::ui
