#pragma once
// ModalList: the pick-one dialog. A message, a list of options (one is
// selected; the pick survives shows and requests), OK, and close and back
// buttons shown only while the request may be dismissed. OK answers the
// selected option's text (null when the selection is outside the options);
// close, back and the back key answer null, and only when closable.
//
// OptionPicker is the dialog's option list: one row per option, the selected
// row highlighted, a tap on a row selecting it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/ui/palette.h"
#include "platform/text/font.h"
#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class OptionPicker : public platform::Behaviour {
 public:
  float rowHeight = 72;
  float rowGap = 12;
  int fontSize = 30;
  platform::Color rowColor = platform::palette::kPaperShade;
  platform::Color selectedColor = platform::palette::kAccent;
  platform::Color textColor = platform::palette::kInk;
  platform::Color selectedTextColor = platform::palette::kOnDark;  // light on the selected row's colour
  std::shared_ptr<platform::Font> font;
  // Rounds each new row's plate when set (the layout's hook), with rowRadius.
  std::function<void(platform::SceneObject*, float radius)> roundCorners;
  float rowRadius = 0;

  // New rows for these texts; the selected index is kept.
  void SetOptions(const std::vector<std::string>& options);
  int value() const { return value_; }
  void SetValue(int index);
  int optionCount() const { return static_cast<int>(rows_.size()); }
  const std::string& optionText(int index) const;

 private:
  void Highlight();
  std::vector<platform::Ref<platform::SceneObject>> rows_;
  std::vector<std::string> texts_;
  int value_ = 0;
};

class ModalList : public DialogBase {
 public:
  using OnResult = std::function<void(std::optional<std::string>)>;

  platform::Ref<OptionPicker> _dropDown;
  platform::Ref<TextLabel> _message;
  platform::Ref<TextLabel> _buttonText;
  platform::Ref<platform::SceneObject> _closeBtn;
  platform::Ref<platform::SceneObject> _backBtn;
  OnResult onResult;
  bool closable = true;
  std::vector<std::string> options;

  void SetMessage(const std::optional<std::string>& text);
  void SetOptions(const std::vector<std::string>& list);
  void SetClosable(bool on);
  void OnOK();
  void OnClose();

 protected:
  void Start() override;
  void LocalizeLabels() override;
};

class ListModalRequest : public ModalRequest {
 public:
  ListModalRequest(ModalList* dialog, std::optional<std::string> message, std::vector<std::string> options,
                   bool closable, ModalList::OnResult onResult)
      : dialog_(dialog),
        message_(std::move(message)),
        options_(std::move(options)),
        closable_(closable),
        onResult_(std::move(onResult)) {}

  void Show() override;
  void Hide() override;
  void Back() override;

 private:
  platform::Ref<ModalList> dialog_;
  std::optional<std::string> message_;
  std::vector<std::string> options_;
  bool closable_;
  ModalList::OnResult onResult_;
};

}  // namespace kestrova::player::ui
