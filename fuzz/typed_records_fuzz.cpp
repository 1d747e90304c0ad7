// Arbitrary bytes as a save, the settings and a scene file, read as the player
// reads them: file-store bytes unwrapped first when they are that, then the
// typed read. Whatever reads writes back to bytes that read again; no crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "data/local_records.h"
#include "data/local_user_settings.h"
#include "data/story_records.h"
#include "platform/core/log.h"

namespace {

using kestrova::data::BinarySerializer;

template <typename T>
void ReadAs(std::span<const std::uint8_t> bytes) {
  kestrova::data::ReadOptions options;
  options.typeFactory = [](const std::string&) { return kestrova::records::RecordInstance::Make<T>(); };
  auto value = BinarySerializer::DeserializeRecord<T>(bytes, options);
  if (!value) return;
  auto written = BinarySerializer::Serialize(value);
  if (!written) return;
  if (!BinarySerializer::DeserializeRecord<T>(*written, options)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  kestrova::data::EnsureLocalRecords();
  std::span<const std::uint8_t> bytes(data, size);
  std::vector<std::uint8_t> plain;
  if (auto unwrapped = kestrova::data::FileStore::Unwrap(bytes)) {
    plain = std::move(*unwrapped);
    bytes = plain;
  }
  ReadAs<kestrova::data::LocalSaveData>(bytes);
  ReadAs<kestrova::player::lisquet::LocalUserSettings>(bytes);
  ReadAs<kestrova::player::drama::Scene2DData>(bytes);
  return 0;
}
