#include "content/webp_decoder.h"

#include <webp/decode.h>


#include "content/byte_cursor.h"

namespace kestrova::player {

bool WebpDecoder::IsWebp(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 16 && MatchesAt(bytes, 0, "RIFF") && MatchesAt(bytes, 8, "WEBP");
}

bool WebpDecoder::ReadSize(std::span<const std::uint8_t> b, int& width, int& height) {
  width = height = 0;
  const std::uint64_t length = b.size();
  for (std::uint64_t o = 12; o + 8 < length;) {
    const std::uint64_t size = PeekU32LE(b, o + 4);
    if (MatchesAt(b, o, "VP8L") && o + 12 < length) {
      width = 1 + (b[o + 9] + (b[o + 10] & 0x3F) * 256);
      height = 1 + (b[o + 10] >> 6) + b[o + 11] * 4 + (b[o + 12] & 0x0F) * 1024;
      return true;
    }
    if (MatchesAt(b, o, "VP8 ") && o + 17 < length) {
      width = b[o + 14] + (b[o + 15] & 0x3F) * 256;
      height = b[o + 16] + (b[o + 17] & 0x3F) * 256;
      if (width > 0 && height != 0) return true;
      width = height = 0;
      return false;
    }
    o += 8 + size + (size & 1);
  }
  return false;
}

TextureResult WebpDecoder::Load(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return TexturePtr();
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return TextureResult::Fail("WebP: the decoder library does not match its headers");
  // libwebp's own header checks come first, so a forged size over a bitstream
  // it refuses never gets its buffer.
  if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK) return TexturePtr();
  if (config.input.has_animation) return TexturePtr();
  const int width = config.input.width;
  const int height = config.input.height;
  const std::uint64_t size = std::uint64_t(width) * std::uint64_t(height) * 4;
  if (platform::Status fits = CheckImageSize("WebP", width, height, size); !fits) return TextureResult::Fail(fits.error());
  // The library allocates the picture itself, only once the bitstream's own
  // headers (transforms, codes) have been read, and writes the rows bottom
  // first, as textures take them.
  config.output.colorspace = MODE_RGBA;
  config.options.flip = 1;
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  struct Release {
    WebPDecBuffer* buffer;
    ~Release() { WebPFreeDecBuffer(buffer); }
  } release{&config.output};
  const WebPRGBABuffer& rgba = config.output.u.RGBA;
  // The flip is done through the stride while decoding and undone after, so
  // the block holds the bottom row first at the plain stride.
  if (status != VP8_STATUS_OK || rgba.rgba == nullptr || config.output.width != width ||
      config.output.height != height || rgba.stride != width * 4 || rgba.size < size) {
    return TexturePtr();
  }
  return UploadRaw(width, height, platform::TextureFormat::RGBA32, false,
                   std::span<const std::uint8_t>(rgba.rgba, static_cast<std::size_t>(size)));
}

}  // namespace kestrova::player
