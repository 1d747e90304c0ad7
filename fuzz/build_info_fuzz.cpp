// Arbitrary bytes as the bundled build information: reading never crashes and
// always leaves crash keys that are texts.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/build_info.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  kestrova::player::BuildInfo::InitializeFrom(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
