/*
 * Reads a DDS header, maps its pixel format to a texture format and uploads the levels that remain
 * after skipping the top ones. Load goes strictly forward: header fields, format choice, size
 * check, level offset, optional red and blue swap, upload. A null texture means the file is
 * declined as not this decoder's kind, while a failure means it was recognised but is cut short,
 * inconsistent or unsupported.
 */
#include "content/dds_decoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "content/byte_cursor.h"

namespace kestrova::player {
namespace {

// Same value as kLuminance, but a bit of another word: this one is tested in the header's flags,
// the others below in the pixel format's flags.
constexpr std::uint32_t kMipMapCount = 0x20000;
constexpr std::uint32_t kAlphaPixels = 0x1;
constexpr std::uint32_t kAlpha = 0x2;
constexpr std::uint32_t kFourCC = 0x4;
constexpr std::uint32_t kRgb = 0x40;
constexpr std::uint32_t kLuminance = 0x20000;
// The 4-byte magic plus the 124-byte header; level data starts here.
constexpr std::uint64_t kHeaderEnd = 128;

struct PixelFormat {
  std::uint32_t flags = 0;
  std::uint32_t fourCC = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t r = 0, g = 0, b = 0, a = 0;
};

// Undoes Code for error messages, lowest byte first: 0x30315844 gives "DX10". Unprintable bytes
// become '?', so a damaged header cannot put control characters in the message.
std::string CodeText(std::uint32_t code) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

// Packs the characters as a little-endian read would see them: "DXT1" is 0x31545844. The array
// type makes a literal of another length fail to compile.
constexpr std::uint32_t Code(const char (&s)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[0])) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[3])) << 24);
}

}  // namespace

bool DdsDecoder::MatchesCode(std::span<const std::uint8_t> bytes, std::string_view code) {
  if (bytes.size() < 4 || code.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (bytes[i] != static_cast<std::uint8_t>(code[i])) return false;
  }
  return true;
}

bool DdsDecoder::IsDds(std::span<const std::uint8_t> bytes) { return MatchesCode(bytes, "DDS "); }

TextureResult DdsDecoder::Load(std::span<const std::uint8_t> bytes, int skip) {
  using platform::TextureFormat;
  ByteCursor in(bytes);
  if (!MatchesCode(in.Bytes(4), "DDS ")) return TexturePtr();
  // A different header size is declined quietly; ok() tells that case from a file that ends inside
  // the field.
  if (in.U32LE() != 124) return in.ok() ? TextureResult(TexturePtr()) : TextureResult::Fail("DDS: header cut short");
  const std::uint32_t flags = in.U32LE();
  const std::uint32_t height = in.U32LE();
  const std::uint32_t width = in.U32LE();
  in.U32LE();  // pitch or linear size
  in.U32LE();  // depth
  const std::uint32_t mipMapCount = in.U32LE();
  in.Skip(11 * 4);
  PixelFormat pf;
  in.U32LE();  // pixel format size
  pf.flags = in.U32LE();
  pf.fourCC = in.U32LE();
  pf.bitCount = in.U32LE();
  pf.r = in.U32LE();
  pf.g = in.U32LE();
  pf.b = in.U32LE();
  pf.a = in.U32LE();
  in.Skip(5 * 4);
  if (!in.ok()) return TextureResult::Fail("DDS: header cut short");

  const std::uint32_t levelCount = (flags & kMipMapCount) ? mipMapCount : 1;
  TextureFormat format;
  bool blocks = false;
  std::uint64_t blockSize = 0;
  // Masks apply to the pixel read as a little-endian number, so a red mask of 0xFF means red is
  // the first byte in the file.
  const bool rgbOrder = pf.r == 0xFF && pf.g == 0xFF00 && pf.b == 0xFF0000;
  const bool bgrOrder = pf.r == 0xFF0000 && pf.g == 0xFF00 && pf.b == 0xFF;
  if (pf.flags & kFourCC) {
    if (pf.fourCC == Code("DXT1")) {
      format = TextureFormat::DXT1;
      blockSize = 8;
    } else if (pf.fourCC == Code("DXT5")) {
      format = TextureFormat::DXT5;
      blockSize = 16;
    } else {
      // Any other code would be uploaded as the wrong pixels.
      return TextureResult::Fail(fmt::format("DDS: compression \"{}\" is not supported", CodeText(pf.fourCC)));
    }
    blocks = true;
  } else if ((pf.flags & kRgb) && (rgbOrder || bgrOrder)) {
    format = (pf.flags & kAlphaPixels) ? TextureFormat::RGBA32 : TextureFormat::RGB24;
  } else if ((pf.flags & kRgb) && pf.r == 0xF800 && pf.g == 0x7E0 && pf.b == 0x1F) {
    format = TextureFormat::RGB565;
  } else if ((pf.flags & kRgb) && (pf.flags & kAlphaPixels) && pf.r == 0xF00 && pf.g == 0xF0 && pf.b == 0xF &&
             pf.a == 0xF000) {
    format = TextureFormat::ARGB4444;
  } else if ((pf.flags & kRgb) && (pf.flags & kAlphaPixels) && pf.r == 0xF000 && pf.g == 0xF0 && pf.b == 0xF00 &&
             pf.a == 0xF) {
    format = TextureFormat::RGBA4444;
  } else if (!(pf.flags & kRgb) && (((pf.flags & kAlpha) != 0) != ((pf.flags & kLuminance) != 0))) {
    format = TextureFormat::Alpha8;
  } else {
    return TexturePtr();
  }

  // The plain layouts hold whole bytes a pixel, as the format they map to.
  const std::uint64_t bpp = pf.bitCount / 8;
  if (!blocks && (pf.bitCount % 8 != 0 || bpp == 0)) {
    return TextureResult::Fail(fmt::format("DDS: bit count {} does not fit its pixel format", pf.bitCount));
  }
  // Blocks cover 4x4 pixels and partial ones count whole: a 5x5 DXT1 image takes 2 * 2 * 8 = 32
  // bytes.
  const std::uint64_t topBytes =
      blocks ? ((std::uint64_t{width} + 3) / 4) * ((std::uint64_t{height} + 3) / 4) * blockSize
             : std::uint64_t{width} * height * bpp;
  if (platform::Status fits = CheckImageSize("DDS", width, height, topBytes); !fits) {
    return TextureResult::Fail(fits.error());
  }
  // Must come before the subtraction below, where a count of 0 would wrap to 4294967295.
  if (levelCount == 0 && (flags & kMipMapCount)) {
    return TextureResult::Fail("DDS: mip level count is 0");
  }

  std::uint64_t w = width, h = height, offset = kHeaderEnd;
  // At least one level is kept: skipping 10 of 3 levels skips 2, and a negative skip counts as 0.
  const std::uint32_t k = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(skip, 0)), levelCount - 1);
  for (std::uint32_t i = 0; i < k; ++i) {
    // Levels lie one after another, largest first. For an 8x8 DXT1 file with one level skipped,
    // the offset moves from 128 to 160 and the size becomes 4x4.
    offset += blocks ? ((w + 3) / 4) * ((h + 3) / 4) * blockSize : w * h * bpp;
    w = std::max<std::uint64_t>(1, w / 2);
    h = std::max<std::uint64_t>(1, h / 2);
  }
  if (!in.Seek(offset)) return TextureResult::Fail("DDS: file ends before its level data");
  // The levels go to the texture straight from the file; only a red/blue swap needs a copy.
  std::span<const std::uint8_t> data = bytes.subspan(static_cast<std::size_t>(offset));
  std::vector<std::uint8_t> swapped;
  // The swap touches the third byte of a pixel, hence the test for 3 bytes. The copy has to live
  // until the upload is done, since data then points into it.
  if (!blocks && bgrOrder && bpp >= 3) {
    swapped.assign(data.begin(), data.end());
    for (std::size_t i = 0; i + bpp <= swapped.size(); i += bpp) std::swap(swapped[i], swapped[i + 2]);
    data = swapped;
  }

  const int limit = platform::Texture2D::masterTextureLimit();
  // The limit is lifted for this upload when it would leave both sides of a block texture off the
  // 4-pixel grid: 12x12 with a limit of 1 gives 6x6. The setting is shared, so it is put back
  // below, after a failed upload too.
  if (limit > 0 && blocks && ((w >> limit) % 4 != 0) && ((h >> limit) % 4 != 0)) {
    platform::Texture2D::SetMasterTextureLimit(0);
  }
  TextureResult result =
      UploadRaw(static_cast<int>(w), static_cast<int>(h), format, levelCount > 1, data);
  if (platform::Texture2D::masterTextureLimit() != limit) platform::Texture2D::SetMasterTextureLimit(limit);
  return result;
}

}  // namespace kestrova::player
