#pragma once
// ModalInput: the one-line text prompt. A message, a field that admits only
// letters and decimal digits up to a limit, OK, and close and back buttons
// shown only while the prompt may be dismissed. OK answers the text (empty
// is an answer); close, back and the back key answer null, only when closable.

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/input_field.h"
#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class ModalInput : public DialogBase {
 public:
  using OnResult = std::function<void(std::optional<std::string>)>;

  platform::Ref<platform::InputField> _inputField;
  platform::Ref<TextLabel> _message;
  platform::Ref<TextLabel> _buttonText;
  platform::Ref<platform::SceneObject> _closeBtn;
  platform::Ref<platform::SceneObject> _backBtn;
  OnResult onResult;
  bool closable = true;

  // The field's rule for each typed character: the character, or 0 to refuse it.
  static char32_t ValidateChar(char32_t c);

  void SetMessage(const std::optional<std::string>& text);
  void SetClosable(bool on);
  void OnOK();
  void OnClose();

 protected:
  void Start() override;
  void LocalizeLabels() override;
};

class InputModalRequest : public ModalRequest {
 public:
  InputModalRequest(ModalInput* dialog, std::optional<std::string> message, std::string text, int limit,
                    bool closable, ModalInput::OnResult onResult)
      : dialog_(dialog),
        message_(std::move(message)),
        text_(std::move(text)),
        limit_(limit),
        closable_(closable),
        onResult_(std::move(onResult)) {}

  void Show() override;
  void Hide() override;
  void Back() override;

 private:
  platform::Ref<ModalInput> dialog_;
  std::optional<std::string> message_;
  std::string text_;
  int limit_;
  bool closable_;
  ModalInput::OnResult onResult_;
};

}  // namespace kestrova::player::ui
