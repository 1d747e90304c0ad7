#pragma once
// KTX 1.1 containers of one 2D image in a GPU format (S3TC, PVRTC, ETC1,
// ETC2) or a plain 8/16-bit layout, with its mip levels, little-endian only.

#include <cstdint>
#include <span>

#include "content/decode_limits.h"

namespace kestrova::player {

class KtxDecoder {
 public:
  static bool IsKtx(std::span<const std::uint8_t> bytes);
  static TextureResult Load(std::span<const std::uint8_t> bytes);
};

}  // namespace kestrova::player
