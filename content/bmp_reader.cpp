/*
 * Decodes a bitmap held in memory into colours with rows stored bottom first. Read walks one
 * ByteCursor through the headers, masks and palette, rejects sizes and format pairs it does not
 * handle, then seeks to the pixel data and checks that enough is left before allocating.
 * Run-length data goes through DecodeRle; other rows are unpacked by bit depth, with Channel
 * scaling masked fields to eight bits. A last pass settles pictures whose alpha is all zero.
 * Failures come back as a Result with a message.
 */
#include "content/bmp_reader.h"

#include <fmt/format.h>

#include <bit>
#include <algorithm>
#include <cstdlib>

#include "content/byte_cursor.h"
#include "content/decode_limits.h"

namespace kestrova::player {
namespace {

using platform::Color32;
using R = platform::Result<BmpImage>;

// Ceiling on picture size against the data left: 100 bytes admit at most 25600 pixels.
constexpr std::uint64_t kRlePixelsPerByte = 256;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One colour field of a packed pixel, widened to 0..255. Mask 0x7C00 gives shift 10 and max 31, so
// a field of 16 becomes 16 * 255 / 31 = 131.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = (std::uint64_t{1} << std::popcount(m)) - 1;
  }
  std::uint8_t Of(std::uint32_t px, std::uint8_t none) const {
    // Must come before the division: an empty mask leaves max at 0.
    if (mask == 0) return none;
    return static_cast<std::uint8_t>(((px & mask) >> shift) * 255 / max);
  }
};

// Decodes RLE8/RLE4 straight into colours, rows bottom first: a buffer of
// indices beside the picture would add a byte a pixel to its peak. Pixels the
// runs skip keep the colour of palette index 0.
template <typename ColorOf>
platform::Status DecodeRle(ByteCursor& in, int width, int height, bool four, bool topDown, const ColorOf& colorOf,
                           std::vector<Color32>& pixels) {
  const Color32 zero = colorOf(0);
  std::fill(pixels.begin(), pixels.end(), zero);
  std::int64_t x = 0, y = 0;  // y counts stored rows
  auto put = [&](std::uint8_t index) {
    // Pixels outside the picture are dropped while x still advances, so an overlong run cannot
    // write out of bounds.
    if (x < width && y < height) {
      const std::int64_t row = topDown ? height - 1 - y : y;
      pixels[static_cast<std::size_t>(row * width + x)] = colorOf(index);
    }
    ++x;
  };
  while (true) {
    const std::uint8_t count = in.U8();
    const std::uint8_t value = in.U8();
    if (!in.ok()) return platform::Status::Fail("BMP: run-length data cut short");
    if (count > 0) {
      // Four-bit runs alternate the two halves, high first: count 3 with value 0x12 puts 1, 2, 1.
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return platform::Status::Ok();
    } else if (value == 2) {
      // Moves on by columns and stored rows without drawing. A read past the end adds 0 and is
      // caught by the check on the next pair.
      x += in.U8();
      y += in.U8();
    } else {
      // Literal runs are padded to an even length: five 4-bit pixels take 3 bytes and one of
      // padding.
      const std::uint64_t bytes = four ? (value + 1) / 2 : value;
      auto run = in.Bytes(bytes + (bytes & 1));
      if (!in.ok()) return platform::Status::Fail("BMP: run-length data cut short");
      for (int i = 0; i < value; ++i) put(four ? ((i & 1) ? (run[i / 2] & 0x0F) : (run[i / 2] >> 4)) : run[i]);
    }
    // A line end after the last row leaves y equal to height, which still lets the end marker be
    // read.
    if (y > height) return platform::Status::Ok();
  }
}

}  // namespace

platform::Result<BmpImage> BmpReader::Read(std::span<const std::uint8_t> bytes) const {
  ByteCursor in(bytes);
  if (!MatchesAt(bytes, 0, "BM")) return R::Fail("BMP: not a bitmap");
  // MatchesAt did not move the cursor, so this skips the signature too and lands on the offset
  // field at byte 10.
  in.Skip(10);
  const std::uint32_t dataOffset = in.U32LE();
  const std::uint32_t headerSize = in.U32LE();
  if (!in.ok()) return R::Fail("BMP: header cut short");

  std::int64_t width = 0, height = 0;
  std::uint32_t bitCount = 0, compression = kRgb, colorsUsed = 0;
  std::uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
  std::uint32_t paletteEntry = 4;
  if (headerSize == 12) {
    width = in.U16LE();
    height = static_cast<std::int16_t>(in.U16LE());
    in.U16LE();
    bitCount = in.U16LE();
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
    width = in.I32LE();
    height = in.I32LE();
    in.U16LE();  // planes
    bitCount = in.U16LE();
    compression = in.U32LE();
    in.Skip(12);  // image size, resolution
    colorsUsed = in.U32LE();
    in.U32LE();  // important colours
    const bool bitFields = compression == kBitFields || compression == kAlphaBitFields;
    if (headerSize > 40 || bitFields) {
      rMask = in.U32LE();
      gMask = in.U32LE();
      bMask = in.U32LE();
    }
    if (headerSize > 52 || (headerSize == 40 && compression == kAlphaBitFields)) aMask = in.U32LE();
    // Masks in a larger header count only with bit-field compression; zeroing them lets the
    // defaults further down apply.
    if (!bitFields) rMask = gMask = bMask = aMask = 0;
  } else {
    return R::Fail(fmt::format("BMP: header of {} bytes is not supported", headerSize));
  }
  if (!in.ok()) return R::Fail("BMP: header cut short");

  const bool topDown = height < 0;
  // Held in 64 bits, so even the lowest 32-bit height can be negated.
  if (topDown) height = -height;
  if (platform::Status fits = CheckImageSize("BMP", width, height, 0); !fits) return R::Fail(fits.error());
  if (platform::Status fits = CheckImageSize("BMP", width, height, std::uint64_t(width) * height * 4); !fits) {
    return R::Fail(fits.error());
  }
  const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
  if (!paletted && bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return R::Fail(fmt::format("BMP: {} bits a pixel is not supported", bitCount));
  }
  const bool rle = compression == kRle8 || compression == kRle4;
  if ((compression == kRle8 && bitCount != 8) || (compression == kRle4 && bitCount != 4) ||
      (compression != kRgb && !rle && compression != kBitFields && compression != kAlphaBitFields) ||
      ((compression == kBitFields || compression == kAlphaBitFields) && bitCount != 16 && bitCount != 32)) {
    return R::Fail(fmt::format("BMP: compression {} with {} bits a pixel is not supported", compression, bitCount));
  }

  // Palette right after the headers (and the masks an info header carries behind it).
  std::vector<Color32> palette;
  bool paletteAlpha = false;
  if (paletted) {
    // Zero means the full table, 16 entries for 4 bits. The cap bounds the loop whatever the
    // header claims.
    std::uint64_t count = colorsUsed ? colorsUsed : (std::uint64_t{1} << bitCount);
    if (count > 256) count = 256;
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t b = in.U8(), g = in.U8(), r = in.U8();
      std::uint8_t a = 255;
      if (paletteEntry == 4) {
        const std::uint8_t fourth = in.U8();
        if (forceAlphaReadWhenPossible) {
          a = fourth;
          paletteAlpha = true;
        }
      }
      palette.push_back({r, g, b, a});
    }
    if (!in.ok()) return R::Fail("BMP: palette cut short");
  }

  if (!rle) {
    if (bitCount == 16 && rMask == 0 && gMask == 0 && bMask == 0) {
      rMask = 0x7C00, gMask = 0x3E0, bMask = 0x1F;
    } else if (bitCount == 32 && rMask == 0 && gMask == 0 && bMask == 0) {
      rMask = 0xFF0000, gMask = 0xFF00, bMask = 0xFF;
    }
  }
  // Shifting a 32-bit value by 32 is undefined, hence the separate case.
  const std::uint32_t depthBits = bitCount >= 32 ? 0xFFFFFFFFu : ((1u << bitCount) - 1);
  if ((bitCount == 16 || bitCount == 32) && aMask == 0 && forceAlphaReadWhenPossible) {
    // With the default 16-bit masks this leaves 0x8000, a one-bit alpha.
    aMask = ~(rMask | gMask | bMask) & depthBits;
  }

  // The pixel data must be able to fill the picture before it is reserved:
  // uncompressed rows all there, run-length data at its best ratio (255 pixels
  // in two bytes) with room to spare for skips.
  if (!in.Seek(dataOffset)) return R::Fail("BMP: pixel data offset past the end of the file");
  // Rows are padded to four bytes: 5 pixels at 24 bits need 15 bytes and take 16.
  const std::uint64_t stride = ((std::uint64_t(width) * bitCount + 31) / 32) * 4;
  if (rle) {
    if (std::uint64_t(width) * height > std::uint64_t(in.remaining()) * kRlePixelsPerByte) {
      return R::Fail(fmt::format("BMP: {} bytes of run-length data cannot fill {}x{} pixels", in.remaining(), width,
                                 height));
    }
  } else if (stride * std::uint64_t(height) > in.remaining()) {
    return R::Fail(fmt::format("BMP: pixel data cut short ({} of {} bytes)", in.remaining(), stride * height));
  }

  BmpImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<std::size_t>(width) * height);

  auto fromPalette = [&](std::uint32_t index) {
    // Pixel data may name an index the palette lacks; it becomes opaque black.
    return index < palette.size() ? palette[index] : Color32{0, 0, 0, 255};
  };
  bool alphaChannel = paletteAlpha;
  if (rle) {
    if (platform::Status s =
            DecodeRle(in, image.width, image.height, compression == kRle4, topDown, fromPalette, image.pixels);
        !s) {
      return R::Fail(s.error());
    }
  } else {
    const Channel r(rMask), g(gMask), b(bMask), a(aMask);
    alphaChannel = alphaChannel || aMask != 0;
    for (std::int64_t y = 0; y < height; ++y) {
      // The size check above guarantees a full row here, which the unchecked row indexing below
      // relies on.
      auto row = in.Bytes(stride);
      // The first stored row of a top-down file lands last: with height 3, y = 0 goes to row 2.
      Color32* out = &image.pixels[static_cast<std::size_t>((topDown ? height - 1 - y : y) * width)];
      for (std::int64_t x = 0; x < width; ++x) {
        switch (bitCount) {
          // The leftmost pixel is the high bit: x = 10 reads byte 1 shifted right by 5.
          case 1: out[x] = fromPalette((row[x / 8] >> (7 - x % 8)) & 1); break;
          case 4: out[x] = fromPalette((row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F); break;
          case 8: out[x] = fromPalette(row[x]); break;
          case 24: out[x] = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255}; break;
          default: {
            const std::uint32_t px = bitCount == 16 ? PeekU16LE(row, x * 2) : PeekU32LE(row, x * 4);
            out[x] = {r.Of(px, 0), g.Of(px, 0), b.Of(px, 0), a.Of(px, 255)};
          }
        }
      }
    }
  }
  // Writers fill unused alpha bits with zeros; a picture with no alpha at all
  // other than 0 is taken as opaque rather than shown invisible.
  if (alphaChannel) {
    bool anyAlpha = false;
    for (const Color32& c : image.pixels) anyAlpha = anyAlpha || c.a != 0;
    // A single pixel with nonzero alpha keeps all values as read.
    if (!anyAlpha) {
      for (Color32& c : image.pixels) c.a = 255;
    }
  }
  return image;
}

}  // namespace kestrova::player
