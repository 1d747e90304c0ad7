#include "engine/command.h"

#include "platform/core/guid.h"

namespace kestrova::player {

namespace {
thread_local Command::DeferIds* deferring = nullptr;
}

std::string Command::NewId() {
  if (deferring) {
    ++deferring->calls;
    return DeferIds::kDeferredId;
  }
  return platform::NewGuidString();
}

CommandText Command::NewIdText() {
  if (deferring) {
    ++deferring->calls;
    return CommandText::Static(DeferIds::kDeferredId);
  }
  return CommandText(platform::NewGuidString());
}

Command::DeferIds::DeferIds() : previous_(deferring) { deferring = this; }
Command::DeferIds::~DeferIds() { deferring = previous_; }

}  // namespace kestrova::player
