#pragma once
// The check every texture decoder's fuzz target makes: whatever the bytes,
// the decode gives a texture within the decode limits, nothing, or an error;
// no crash, and no texture outlives the call.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "content/decode_limits.h"
#include "platform/core/log.h"
#include "platform/gfx/texture.h"

namespace kestrova::player {

template <typename Decode>
int CheckTextureDecode(const uint8_t* data, size_t size, Decode decode) {
  platform::Log::SetConsoleEnabled(false);
  const int live = platform::Texture::LiveCount();
  {
    TextureResult result = decode(std::span<const std::uint8_t>(data, size));
    if (result.ok() && result.value()) {
      const TexturePtr& texture = result.value();
      if (texture->width() <= 0 || texture->height() <= 0) std::abort();
      if (std::uint64_t(texture->width()) * std::uint64_t(texture->height()) > 2 * kDecodeByteBudget) std::abort();
    }
  }
  if (platform::Texture::LiveCount() != live) std::abort();
  return 0;
}

}  // namespace kestrova::player
