/*
 * Splits the yes/no prompt in two: a dialog that holds the widgets, and a request that holds one
 * prompt's texts and callback. Show copies the request's data into the dialog, whose buttons then
 * call that copy of the callback. The back key goes through the request instead.
 */
#pragma once
// ModalConfirm: the yes/no dialog. Confirm answers true; cancel and the back
// key answer false. The host's wrapper closes the entry before passing it on.

#include <functional>
#include <optional>
#include <string>

#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class ModalConfirm : public DialogBase {
 public:
  platform::Ref<TextLabel> _message;
  platform::Ref<TextLabel> _caption;
  platform::Ref<TextLabel> _confirmText;
  platform::Ref<TextLabel> _cancelText;
  std::function<void(bool)> onResult;

  void SetCaption(const std::optional<std::string>& text);
  void SetMessage(const std::optional<std::string>& text);
  void OnOK() { Invoke(onResult, true); }
  void OnCancel() { Invoke(onResult, false); }

 protected:
  void Start() override;
  void LocalizeLabels() override;
};

class ConfirmModalRequest : public ModalRequest {
 public:
  ConfirmModalRequest(ModalConfirm* dialog, std::optional<std::string> title, std::optional<std::string> message,
                      std::function<void(bool)> onResult)
      : dialog_(dialog), title_(std::move(title)), message_(std::move(message)), onResult_(std::move(onResult)) {}

  void Show() override;
  void Hide() override;
  // Uses the request's own callback, so it answers even if the dialog is gone.
  void Back() override { Invoke(onResult_, false); }

 private:
  // Show and Hide call get() each time and check for null, since the dialog can go away before the
  // request does.
  platform::Ref<ModalConfirm> dialog_;
  std::optional<std::string> title_;
  std::optional<std::string> message_;
  std::function<void(bool)> onResult_;
};

}  // namespace kestrova::player::ui
