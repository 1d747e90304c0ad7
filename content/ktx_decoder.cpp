/*
 * Reads a KTX file, gathers its mip levels into one tightly packed buffer and uploads that. Each
 * level in the file is preceded by its byte count and may have padded rows, so the levels cannot
 * go to the texture as they lie. Load checks the header, the format, the sides and the level count
 * before it allocates the buffer, then copies and packs level by level. Null means declined, as
 * for an unknown format or the other byte order; a failure means the data does not add up.
 */
#include "content/ktx_decoder.h"

#include <fmt/format.h>

#include <cstring>
#include <optional>
#include <vector>

#include "content/byte_cursor.h"

namespace kestrova::player {
namespace {

constexpr std::uint8_t kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
// The value a little-endian file gives when read as little-endian; a big-endian file reads as
// 0x01020304 and is declined.
constexpr std::uint32_t kLittleEndian = 0x04030201;

// The cases are OpenGL internal format numbers. A format added here that has plain pixels also
// needs its size in PlainPixelBytes, or its row padding stays in the data.
std::optional<platform::TextureFormat> FormatOf(std::uint32_t internalFormat) {
  using platform::TextureFormat;
  switch (internalFormat) {
    case 0x1907: return TextureFormat::RGB24;
    case 0x1908: return TextureFormat::RGBA32;
    case 0x8056: return TextureFormat::RGBA4444;
    case 0x83F1: return TextureFormat::DXT1;
    case 0x83F3: return TextureFormat::DXT5;
    case 0x8C00: return TextureFormat::PVRTC_RGB4;
    case 0x8C01: return TextureFormat::PVRTC_RGB2;
    case 0x8C02: return TextureFormat::PVRTC_RGBA4;
    case 0x8C03: return TextureFormat::PVRTC_RGBA2;
    case 0x8D62: return TextureFormat::RGB565;
    case 0x8D64: return TextureFormat::ETC_RGB4;
    case 0x9274: return TextureFormat::ETC2_RGB;
    case 0x9276: return TextureFormat::ETC2_RGBA1;
    case 0x9278: return TextureFormat::ETC2_RGBA8;
    default: return std::nullopt;
  }
}

// Bytes of one pixel for the plain layouts, whose rows KTX pads to 4 bytes; 0 for blocks.
std::uint64_t PlainPixelBytes(platform::TextureFormat format) {
  using platform::TextureFormat;
  switch (format) {
    case TextureFormat::RGB24: return 3;
    case TextureFormat::RGBA32: return 4;
    case TextureFormat::RGBA4444:
    case TextureFormat::RGB565: return 2;
    default: return 0;
  }
}

}  // namespace

bool KtxDecoder::IsKtx(std::span<const std::uint8_t> bytes) {
  // The length test comes first because memcmp reads all 12 bytes.
  return bytes.size() >= sizeof(kIdentifier) && std::memcmp(bytes.data(), kIdentifier, sizeof(kIdentifier)) == 0;
}

TextureResult KtxDecoder::Load(std::span<const std::uint8_t> bytes) {
  if (!IsKtx(bytes)) return TexturePtr();
  ByteCursor in(bytes);
  in.Skip(sizeof(kIdentifier));
  const std::uint32_t endianness = in.U32LE();
  // A file that ends before this field goes on to the cut-short error below instead of being
  // declined.
  if (in.ok() && endianness != kLittleEndian) return TexturePtr();
  in.U32LE();  // glType
  in.U32LE();  // glTypeSize
  in.U32LE();  // glFormat
  const std::uint32_t internalFormat = in.U32LE();
  in.U32LE();  // glBaseInternalFormat
  // Read as signed, so a side of 2^31 or more turns negative and CheckImageSize refuses it.
  const std::int32_t width = in.I32LE();
  const std::int32_t height = in.I32LE();
  in.U32LE();  // pixelDepth
  in.U32LE();  // numberOfArrayElements
  in.U32LE();  // numberOfFaces
  const std::uint32_t levelField = in.U32LE();
  const std::int32_t keyValueBytes = in.I32LE();
  if (!in.ok()) return TextureResult::Fail("KTX: header cut short");
  if (keyValueBytes > 0 && !in.Skip(static_cast<std::uint64_t>(keyValueBytes))) {
    return TextureResult::Fail("KTX: key/value data runs past the end of the file");
  }
  const auto format = FormatOf(internalFormat);
  if (!format) return TexturePtr();

  // Level count 0 stores one level and asks for the rest to be generated;
  // we show the stored level.
  const std::uint32_t levels = levelField == 0 ? 1 : levelField;
  // Called twice on purpose: the sides are checked with 0 bytes first, so that LevelSize is worked
  // out from sides already known to be in range.
  if (platform::Status fits = CheckImageSize("KTX", width, height, 0); !fits) return TextureResult::Fail(fits.error());
  if (platform::Status fits = CheckImageSize("KTX", width, height, platform::LevelSize(*format, width, height)); !fits) {
    return TextureResult::Fail(fits.error());
  }
  // Bounds the loop below as well: a 256x256 image has at most 9 levels, from 256 down to 1.
  if (levels > static_cast<std::uint32_t>(platform::FullMipCount(width, height))) {
    return TextureResult::Fail(fmt::format("KTX: {} mip levels for a {}x{} image", levels, width, height));
  }
  // Each level has a 4-byte size field. Without this check the subtraction in the next step could
  // wrap and ask for a huge buffer.
  if (static_cast<std::uint64_t>(levels) * 4 > in.remaining()) return TextureResult::Fail("KTX: level data cut short");

  std::vector<std::uint8_t> pixels(in.remaining() - static_cast<std::size_t>(levels) * 4);
  const std::uint64_t pixelBytes = PlainPixelBytes(*format);
  std::uint64_t written = 0;
  std::uint64_t w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
  for (std::uint32_t level = 0; level < levels; ++level) {
    const std::uint32_t imageSize = in.U32LE();
    if (!in.ok()) return TextureResult::Fail(fmt::format("KTX: size of level {} missing", level));
    // written never passes pixels.size(), because each level adds at most its own imageSize, so
    // the subtraction cannot wrap.
    if (imageSize > pixels.size() - written) {
      return TextureResult::Fail(fmt::format("KTX: level {} of {} bytes runs past the end of the file", level, imageSize));
    }
    std::uint8_t* dst = pixels.data() + written;
    if (!in.CopyTo(dst, imageSize)) return TextureResult::Fail(fmt::format("KTX: level {} cut short", level));
    std::uint64_t kept = imageSize;
    if (pixelBytes != 0) {
      // Rows in the file are padded to 4 bytes; the texture's rows are not.
      const std::uint64_t row = w * pixelBytes;
      // Rounds up to a multiple of 4: an RGB24 row of 5 pixels is 15 bytes and takes 16 in the
      // file.
      const std::uint64_t padded = (row + 3) & ~std::uint64_t{3};
      if (padded != row) {
        // Checked before rows are moved, as the loop reads up to padded * h bytes of this level.
        if (padded * h > imageSize) {
          return TextureResult::Fail(fmt::format("KTX: level {} holds {} bytes, its rows need {}", level, imageSize,
                                                 padded * h));
        }
        // Row 0 is already in place. Rows move towards the front in rising order, so none is
        // overwritten before it is moved; source and target can overlap, hence memmove.
        for (std::uint64_t k = 1; k < h; ++k) std::memmove(dst + k * row, dst + k * padded, row);
        // The next level starts right after the packed rows and overwrites what the padding left
        // behind.
        kept = row * h;
      }
    }
    written += kept;
    w = std::max<std::uint64_t>(1, w / 2);
    h = std::max<std::uint64_t>(1, h / 2);
  }
  // Passes just the bytes written, since packing can leave unused space at the buffer's end.
  return UploadRaw(width, height, *format, levels > 1, std::span<const std::uint8_t>(pixels.data(), written));
}

}  // namespace kestrova::player
