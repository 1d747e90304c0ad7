// Arbitrary bytes as the configuration file and as a legacy variables file:
// reading never crashes, and a configuration that loads gives back texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api/config_strings.h"
#include "data/local_records.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::api::ConfigStrings;
  platform::Log::SetConsoleEnabled(false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  ConfigStrings::Reset();
  if (ConfigStrings::LoadJson(text)) {
    for (size_t i = 0; i < ConfigStrings::kCount; ++i) (void)ConfigStrings::Get(static_cast<ConfigStrings::Id>(i));
  }
  if (auto vars = kestrova::data::LegacyVarsData::FromJson(text)) (void)vars->ToSaveData();
  return 0;
}
