/*
 * Makes command ids: a fresh GUID, or the counted placeholder while a DeferIds is active on the
 * calling thread.
 */
#include "engine/command.h"

#include "platform/core/guid.h"

namespace kestrova::player {

std::string Command::NewId() {
  if (DeferIds* deferring = DeferIds::current_) {
    ++deferring->calls;
    return DeferIds::kDeferredId;
  }
  return platform::NewGuidString();
}

CommandText Command::NewGuidText() { return CommandText(platform::NewGuidString()); }

}  // namespace kestrova::player
