#pragma once
// DirectDraw Surface files with the classic 124-byte header: DXT1, DXT5 and a
// few plain layouts, one 2D image with or without its mip levels. Level data
// goes to the texture as stored (only one layout swaps red and blue).

#include <cstdint>
#include <span>
#include <string_view>

#include "content/decode_limits.h"

namespace kestrova::player {

class DdsDecoder {
 public:
  static bool IsDds(std::span<const std::uint8_t> bytes);
  // skip: top mip levels to leave out; negative means none.
  static TextureResult Load(std::span<const std::uint8_t> bytes, int skip);
  // The first four bytes equal the code's characters; bytes holds at least four.
  static bool MatchesCode(std::span<const std::uint8_t> bytes, std::string_view code);
};

}  // namespace kestrova::player
