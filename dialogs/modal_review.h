#pragma once
// ModalReview: the rating prompt. A row of star toggles; tapping a star
// lights it and every star before it. Submit answers the number lit (0 when
// none was tapped); cancel and the back key answer 0. Each hide clears the
// stars, so every showing starts unrated.

#include <functional>
#include <vector>

#include "platform/ui/toggle.h"
#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class ModalReview : public DialogBase {
 public:
  platform::Ref<TextLabel> _caption;
  platform::Ref<TextLabel> _message;
  platform::Ref<TextLabel> _submitText;
  platform::Ref<TextLabel> _cancelText;
  std::vector<platform::Ref<platform::Toggle>> _stars;
  std::function<void(int)> onResult;

  void SetVisible(bool visible);
  // Lights the stars up to and including index (-1: none) and rewires them.
  void OnStar(int index);
  int LitCount() const;
  void OnOK() { Invoke(onResult, LitCount()); }
  void OnClose() { Invoke(onResult, 0); }

 protected:
  void Start() override;
  void LocalizeLabels() override;
};

class ReviewModalRequest : public ModalRequest {
 public:
  ReviewModalRequest(ModalReview* dialog, std::function<void(int)> onResult)
      : dialog_(dialog), onResult_(std::move(onResult)) {}

  void Show() override;
  void Hide() override;
  void Back() override { Invoke(onResult_, 0); }

 private:
  platform::Ref<ModalReview> dialog_;
  std::function<void(int)> onResult_;
};

}  // namespace kestrova::player::ui
