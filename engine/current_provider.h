#pragma once
// The engine compares the identity of the process-wide content provider
// between two segment preparations: the same provider lets the new resource
// set take over the old set's assets. The content layer, which owns the
// provider, installs how to read it; until then there is none.

#include <functional>
#include <memory>

namespace kestrova::player {

class CurrentProvider {
 public:
  using Getter = std::function<std::shared_ptr<const void>()>;

  static void Install(Getter getter) { getter_() = std::move(getter); }
  static std::shared_ptr<const void> Get() { return getter_() ? getter_()() : nullptr; }

 private:
  static Getter& getter_() {
    static Getter getter;
    return getter;
  }
};

}  // namespace kestrova::player
