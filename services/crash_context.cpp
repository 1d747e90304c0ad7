#include "services/crash_context.h"

#include "platform/native/crash_metadata.h"
#include "platform/core/unicode.h"

namespace kestrova::player {

void CrashContext::Set(std::string_view key, const std::optional<std::string>& value) {
  const std::string text = platform::SubstringByCodePoints(value.value_or(std::string()), 0, kMaxValueLength);
  // Crash metadata is best effort: whatever the sink does, the caller goes on.
  try {
    platform::CrashMetadata::SetCustomKey(std::string(key), text);
  } catch (...) {
  }
}

}  // namespace kestrova::player
