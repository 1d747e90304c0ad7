// Reads arbitrary bytes as story files: never crashes, never allocates past
// the format's limits, and whatever the untyped reader accepts writes back to
// a file that reads and writes again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/binary_serializer.h"
#include "data/story_data_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::data::BinarySerializer;
  using kestrova::data::StoryDataLoader;
  std::span<const uint8_t> bytes(data, size);

  (void)StoryDataLoader::LoadChapter(data, size);
  (void)StoryDataLoader::LoadScene2DData(data, size);

  auto value = BinarySerializer::DeserializeUntyped(bytes);
  if (!value) return 0;
  kestrova::data::WriteOptions options;
  options.compression = kestrova::data::Compression::None;
  auto first = BinarySerializer::Serialize(*value, options);
  if (!first) return 0;  // e.g. more than 127 types, or one name with two member lists
  auto again = BinarySerializer::DeserializeUntyped(first.value());
  if (!again) std::abort();
  auto second = BinarySerializer::Serialize(*again, options);
  if (!second || second.value() != first.value()) std::abort();
  return 0;
}
