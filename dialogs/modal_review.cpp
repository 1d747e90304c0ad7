/*
 * Runs a row of star toggles as one rating control. OnStar redraws the whole row from a single
 * index, LitCount reads the rating back from the toggles, and hiding resets it.
 */
#include "dialogs/modal_review.h"

#include "platform/core/log.h"

namespace kestrova::player::ui {

void ModalReview::SetVisible(bool visible) {
  if (!visible) OnStar(-1);
  DialogBase::SetVisible(visible);
}

void ModalReview::OnStar(int index) {
  // Listeners come off first because SetIsOn below may raise onValueChanged, which would re-enter
  // OnStar. They are added again once the row is set. The new toggle value is ignored: tapping lit
  // star 2 lights stars 0 to 2 again.
  for (const auto& star : _stars) {
    if (platform::Toggle* toggle = star.get()) toggle->onValueChanged.RemoveAllListeners();
  }
  for (size_t i = 0; i < _stars.size(); ++i) {
    if (platform::Toggle* toggle = _stars[i].get()) toggle->SetIsOn(static_cast<int>(i) <= index);
  }
  platform::Ref<ModalReview> self(this);
  for (size_t i = 0; i < _stars.size(); ++i) {
    platform::Toggle* toggle = _stars[i].get();
    if (!toggle) continue;
    const int position = static_cast<int>(i);
    toggle->onValueChanged.AddListener([self, position](bool) {
      if (ModalReview* dialog = self.get()) dialog->OnStar(position);
    });
  }
}

int ModalReview::LitCount() const {
  int lit = 0;
  for (const auto& star : _stars) {
    if (platform::Toggle* toggle = star.get(); toggle && toggle->isOn()) ++lit;
  }
  return lit;
}

void ModalReview::Start() {
  OnStar(-1);
  EnsureLocalized();
  SetVisible(visible());
}

void ModalReview::LocalizeLabels() {
  Localize(_caption);
  Localize(_message);
  Localize(_submitText);
  Localize(_cancelText);
}

void ReviewModalRequest::Show() {
  ModalReview* dialog = dialog_.get();
  if (!dialog) {
    platform::Log::Error("ModalReview: the review dialog is gone, not shown");
    return;
  }
  // Set at each Show, since requests sharing this dialog have their own callbacks.
  dialog->onResult = onResult_;
  dialog->SetVisible(true);
}

void ReviewModalRequest::Hide() {
  if (ModalReview* dialog = dialog_.get()) dialog->SetVisible(false);
}

}  // namespace kestrova::player::ui
