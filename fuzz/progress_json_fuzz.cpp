// The server's progress texts: a save point's JSON and the older variables
// JSON. Whatever reads as a save point writes back to text that reads to the
// same save point; nothing crashes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "api/save_data_json.h"
#include "data/local_records.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto point = kestrova::api::SavePointText::Read(text)) {
    auto again = kestrova::api::SavePointText::Read(point->Write());
    if (!again || !(*again == *point)) std::abort();
  }
  if (auto vars = kestrova::data::LegacyVarsData::FromJson(text)) {
    if (!vars->ToSaveData()) std::abort();
  }
  return 0;
}
