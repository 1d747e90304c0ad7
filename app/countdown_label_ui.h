#pragma once
// CountdownLabelUI: a text label counting down to an absolute moment (UTC
// seconds), shown as HH:MM:SS and refreshed as each whole second turns (a
// screen with a countdown wakes once a second, not more). Because the moment
// is absolute, a label that was hidden shows the right time when it comes back.
// At zero it hides its text and runs onFinished, once per running countdown.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "services/countdown_label.h"
#include "shop/shop_header_ui.h"
#include "dialogs/text_label.h"

namespace kestrova::player::ui {

class CountdownLabelUI : public CountdownLabel, public ICountdownLabel {
 public:
  platform::Ref<TextLabel> _text;
  std::function<void()> onFinished;

  // Whole UTC seconds; only differences are used.
  static int64_t Now();
  // "{0:D2}:{1:D2}:{2:D2}" of the hours (days dropped), minutes and seconds of a span.
  static std::string Format(int32_t seconds);

  void SetRemainingSeconds(int32_t seconds) override;
  int32_t GetRemainingSeconds() const override;
  void SetOnFinished(std::function<void()> action) override { onFinished = std::move(action); }
  void UpdateTimer();

  int64_t expiry() const { return expiry_; }

 protected:
  void OnEnable() override { UpdateTimer(); }

 private:
  platform::Routine Countdown();
  void SetTextVisible(bool visible);

  int64_t expiry_ = 0;  // far in the past: a label never set shows nothing
  int64_t timeLeft_ = 0;
  platform::RoutineHandle running_;
};

}  // namespace kestrova::player::ui
