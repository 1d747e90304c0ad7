#pragma once
// A process-wide slot (a static pointer the pieces read) filled for one
// test's scope and given back as it was found.

#include <utility>

namespace kestrova::test_support {

template <typename T>
class ScopedSlot {
 public:
  ScopedSlot(T& slot, T value) : slot_(slot), previous_(std::exchange(slot, std::move(value))) {}
  ~ScopedSlot() { slot_ = std::move(previous_); }
  ScopedSlot(const ScopedSlot&) = delete;
  ScopedSlot& operator=(const ScopedSlot&) = delete;

 private:
  T& slot_;
  T previous_;
};

}  // namespace kestrova::test_support
