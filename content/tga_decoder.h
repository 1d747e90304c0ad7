#pragma once
// Truevision TGA: true-colour 24 and 32-bit pictures, raw or run-length
// encoded, either vertical origin. The file has no signature; the header's
// colour-map fields and depth are the test.

#include <cstdint>
#include <span>
#include <vector>

#include "content/decode_limits.h"

namespace kestrova::player {

class TgaDecoder {
 public:
  static constexpr int kHeaderSize = 18;

  struct Header {
    int idLength = 0;
    int colorMapType = 0;
    int imageType = 0;
    int firstColorMapEntry = 0;
    int colorMapLength = 0;
    int colorMapEntrySize = 0;
    int xOrigin = 0;
    int yOrigin = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int descriptor = 0;
    std::span<const std::uint8_t> bytes;

    // Needs at least kHeaderSize bytes.
    static Header Parse(std::span<const std::uint8_t> bytes);
    bool IsValid() const;
    bool IsRunLength() const { return imageType >= 9 && imageType <= 11; }
    // Bytes of the stored pixels: width * height * depth / 8.
    std::uint64_t PixelBytes() const;
    // Writes the pixels as stored into `out`, which holds PixelBytes() bytes;
    // on success every one of them is written.
    platform::Status ReadPixels(std::span<std::uint8_t> out) const;
  };

  static bool IsTga(std::span<const std::uint8_t> bytes);
  static TextureResult Load(std::span<const std::uint8_t> bytes);
};

}  // namespace kestrova::player
