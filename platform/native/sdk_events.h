#pragma once
// What the SDK interfaces share: where their events are raised, and the slot
// that holds the process's current instance of each SDK.
//
//   Delivery             when a fake answers: at once, or on the next frame
//   RaiseOnNextFrame     runs an event in the routine phase of the next frame
//   SdkSlot<T>           the current instance of an SDK; null = its default

#include <functional>
#include <memory>
#include <utility>

namespace platform {

enum class Delivery { Now, NextFrame };

// Needs a World; without one the event runs at once.
void RaiseOnNextFrame(std::function<void()> event);

// Runs the event now or on the next frame.
inline void Raise(Delivery delivery, std::function<void()> event) {
  if (!event) return;
  if (delivery == Delivery::Now) {
    event();
  } else {
    RaiseOnNextFrame(std::move(event));
  }
}

template <typename T, typename Default>
class SdkSlot {
 public:
  static std::shared_ptr<T> Get() {
    auto& instance = Instance();
    if (!instance) instance = std::make_shared<Default>();
    return instance;
  }
  static void Set(std::shared_ptr<T> sdk) { Instance() = std::move(sdk); }

 private:
  static std::shared_ptr<T>& Instance() {
    static std::shared_ptr<T> instance;
    return instance;
  }
};

}  // namespace platform
