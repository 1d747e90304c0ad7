#pragma once
// ModalPrize: announces a prize with a caption, a message and OK. OK and
// the back key both call the request's action; closing is the host's job.

#include <functional>
#include <optional>
#include <string>

#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class ModalPrize : public DialogBase {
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
};

class PrizeModalRequest : public ModalRequest {
 public:
  PrizeModalRequest(ModalPrize* dialog, std::optional<std::string> caption, std::optional<std::string> message,
                    std::function<void()> onOK)
      : dialog_(dialog), caption_(std::move(caption)), message_(std::move(message)), onOK_(std::move(onOK)) {}

  void Show() override;
  void Hide() override;
  void Back() override { Invoke(onOK_); }

 private:
  platform::Ref<ModalPrize> dialog_;
  std::optional<std::string> caption_;
  std::optional<std::string> message_;
  std::function<void()> onOK_;
};

}  // namespace kestrova::player::ui
