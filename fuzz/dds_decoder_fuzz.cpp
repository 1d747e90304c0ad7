// Decodes arbitrary bytes as a DDS file, with no, one or all top levels skipped.

#include "content/dds_decoder.h"
#include "fuzz/texture_decode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrova::player;
  const int skippedLevels = int(size % 3) - 1;
  return CheckTextureDecode(data, size, [skippedLevels](std::span<const std::uint8_t> bytes) {
    return DdsDecoder::Load(bytes, skippedLevels);
  });
}
