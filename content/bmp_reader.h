#pragma once
// Windows bitmaps: core and info headers (up to version 5), 1, 4, 8, 16, 24 and
// 32 bits a pixel, uncompressed, run-length (RLE8, RLE4) or with bit masks.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/result.h"

namespace kestrova::player {

struct BmpImage {
  int width = 0;
  int height = 0;
  std::vector<platform::Color32> pixels;  // rows bottom first
};

class BmpReader {
 public:
  // With forced alpha, the bits the colour masks leave free are the alpha mask
  // and palette entries keep their fourth byte as alpha.
  bool forceAlphaReadWhenPossible = false;

  platform::Result<BmpImage> Read(std::span<const std::uint8_t> bytes) const;
};

}  // namespace kestrova::player
