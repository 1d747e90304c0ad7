#pragma once
// WebP pictures (lossy or lossless, simple or extended): libwebp reads the
// bitstream's headers and decodes into a buffer it allocates only once they
// are read. ReadSize gives the size from the RIFF chunks without decoding.

#include <cstdint>
#include <span>

#include "content/decode_limits.h"

namespace kestrova::player {

class WebpDecoder {
 public:
  static bool IsWebp(std::span<const std::uint8_t> bytes);
  static TextureResult Load(std::span<const std::uint8_t> bytes);
  static bool ReadSize(std::span<const std::uint8_t> bytes, int& width, int& height);
};

}  // namespace kestrova::player
