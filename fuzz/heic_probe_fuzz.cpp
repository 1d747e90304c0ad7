// Probes arbitrary bytes as a HEIC picture, which is always refused.

#include "content/heic_decoder.h"
#include "fuzz/texture_decode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrova::player;
  return CheckTextureDecode(data, size, [](std::span<const std::uint8_t> bytes) { return HeicDecoder::Load(bytes); });
}
