// The whole texture dispatch on arbitrary bytes: the format told from the
// first bytes, the JPEG marker walk, then whichever decoder takes it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "content/texture_resource.h"
#include "fuzz/texture_decode_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::player::TextureResource;
  using kestrova::player::TextureResult;
  const std::span<const std::uint8_t> bytes(data, size);
  int width = 0, height = 0;
  (void)TextureResource::GetResolution(bytes, width, height);
  return kestrova::player::CheckTextureDecode(data, size, [](std::span<const std::uint8_t> b) -> TextureResult {
    return TextureResource::Decode(b, "fuzz");
  });
}
