/*
 * Holds the two steps the image decoders share: checking a size taken from a header, and turning
 * raw level data into a texture. Decoders call CheckImageSize before they allocate or walk levels,
 * and UploadRaw last; both hand back problems as error values with a message.
 */
#include "content/decode_limits.h"

#include <fmt/format.h>

namespace kestrova::player {

platform::Status CheckImageSize(const char* format, std::int64_t width, std::int64_t height,
                                std::uint64_t bytes) {
  if (width <= 0 || height <= 0) {
    return platform::Status::Fail(fmt::format("{}: image size {}x{} is not positive", format, width, height));
  }
  const std::int64_t maxSize = platform::Texture2D::MaxSize();
  // The sides are tested before the bytes, so a caller may pass 0 bytes to check the sides alone
  // and compute the real need afterwards.
  if (width > maxSize || height > maxSize) {
    return platform::Status::Fail(
        fmt::format("{}: image size {}x{} is above the largest texture {}", format, width, height, maxSize));
  }
  if (bytes > kDecodeByteBudget) {
    return platform::Status::Fail(fmt::format("{}: image of {}x{} needs {} bytes, above the budget of {}", format,
                                              width, height, bytes, kDecodeByteBudget));
  }
  return platform::Status::Ok();
}

TextureResult UploadRaw(int width, int height, platform::TextureFormat format, bool mipChain,
                        std::span<const std::uint8_t> data) {
  // The texture reserves its whole layout at once: refuse data that cannot fill it first.
  if (const std::uint64_t top = platform::LevelSize(format, width, height); data.size() < top) {
    return TextureResult::Fail(
        fmt::format("Image of {}x{} needs {} bytes of data, got {}", width, height, top, data.size()));
  }
  auto texture = platform::Texture2D::Create(width, height, format, mipChain);
  if (platform::Status loaded = texture->LoadRaw(data); !loaded) return TextureResult::Fail(loaded.error());
  if (platform::Status applied = texture->Apply(false, true); !applied) {
    return TextureResult::Fail(applied.error());
  }
  return texture;
}

}  // namespace kestrova::player
