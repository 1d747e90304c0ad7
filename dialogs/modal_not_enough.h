#pragma once
// ModalNotEnoughRuby / ModalNotEnoughTicket: a price cannot be paid. A
// message and one button: the button answers true, the back key false. The
// ticket dialog is the same behaviour under its own name, so a layout can
// hold both with different fixed texts. A layout message that is a key
// follows language changes until a request writes its own message, which
// then stays as the caller wrote it.

#include <functional>
#include <optional>
#include <string>

#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class ModalNotEnoughRuby : public DialogBase {
 public:
  platform::Ref<TextLabel> _message;
  platform::Ref<TextLabel> _buttonText;
  std::function<void(bool)> onResult;

  void SetMessage(const std::optional<std::string>& text);
  void OnOK() { Invoke(onResult, true); }

 protected:
  void Start() override;
  void LocalizeLabels() override;

 private:
  bool messageFromCaller_ = false;
  bool messageRegistered_ = false;
};

class ModalNotEnoughTicket : public ModalNotEnoughRuby {};

class NotEnoughRubyModalRequest : public ModalRequest {
 public:
  NotEnoughRubyModalRequest(ModalNotEnoughRuby* dialog, std::optional<std::string> message,
                            std::function<void(bool)> onResult)
      : dialog_(dialog), message_(std::move(message)), onResult_(std::move(onResult)) {}

  void Show() override;
  void Hide() override;
  void Back() override { Invoke(onResult_, false); }

 private:
  platform::Ref<ModalNotEnoughRuby> dialog_;
  std::optional<std::string> message_;
  std::function<void(bool)> onResult_;
};

}  // namespace kestrova::player::ui
