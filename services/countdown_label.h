#pragma once
// What a widget needs of a countdown label (the menus' label that counts down
// to an absolute expiry and runs an action at zero). The label itself lives
// with the menus; widgets here see only this.

#include <cstdint>
#include <functional>

namespace kestrova::player::ui {

class ICountdownLabel {
 public:
  virtual ~ICountdownLabel() = default;
  virtual void SetRemainingSeconds(int32_t seconds) = 0;
  virtual int32_t GetRemainingSeconds() const = 0;  // negative once the time is up
  virtual void SetOnFinished(std::function<void()> action) = 0;
};

}  // namespace kestrova::player::ui
