#include "app/countdown_label_ui.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/clock.h"
#include "platform/core/scene_object.h"

namespace kestrova::player::ui {

namespace {

// At least two digits, a minus sign before them for a negative part.
std::string TwoDigits(int64_t v) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return v < 0 ? "-" + digits : digits;
}

}  // namespace

int64_t CountdownLabelUI::Now() { return platform::UtcNowSeconds(); }

std::string CountdownLabelUI::Format(int32_t seconds) {
  // Parts of a time span truncate toward zero, like C++ division.
  const int64_t s = seconds;
  return TwoDigits((s / 3600) % 24) + ":" + TwoDigits((s / 60) % 60) + ":" + TwoDigits(s % 60);
}

void CountdownLabelUI::SetRemainingSeconds(int32_t seconds) {
  expiry_ = Now() + seconds;
  UpdateTimer();
}

int32_t CountdownLabelUI::GetRemainingSeconds() const { return static_cast<int32_t>(expiry_ - Now()); }

void CountdownLabelUI::SetTextVisible(bool visible) {
  if (TextLabel* text = _text.get()) text->sceneObject()->SetActive(visible);
}

void CountdownLabelUI::UpdateTimer() {
  if (!sceneObject() || !sceneObject()->activeInHierarchy()) return;  // runs again when enabled
  StopRoutine(running_);
  running_ = {};
  timeLeft_ = expiry_ - Now();
  SetTextVisible(timeLeft_ > 0);
  if (timeLeft_ > 0) running_ = StartRoutine(Countdown());
}

platform::Routine CountdownLabelUI::Countdown() {
  // The whole second the last wait was for.
  int64_t turned = Now();
  while (true) {
    if (timeLeft_ <= 0) {
      SetTextVisible(false);
      running_ = {};
      if (onFinished) {
        auto finished = onFinished;  // the action may replace itself
        finished();
      }
      co_return;
    }
    // The text is whole seconds: nothing changes before the next one turns,
    // so the routine sleeps until then. A clock read at the wake may still be
    // a hair before that second; it counts as turned.
    const double utc = platform::Clock::Current().UtcNow();
    const bool early = static_cast<double>(turned) > utc && static_cast<double>(turned) - utc < 0.01;
    timeLeft_ = expiry_ - (early ? turned : Now());
    if (TextLabel* text = _text.get()) text->SetText(Format(static_cast<int32_t>(timeLeft_)));
    const double next = early ? static_cast<double>(turned) + 1.0 : std::floor(utc) + 1.0;
    turned = static_cast<int64_t>(next);
    co_await platform::WaitForRealSeconds{next - utc};
  }
}

}  // namespace kestrova::player::ui
