#pragma once
// Limits every image decoder checks before it allocates: sizes are computed in
// 64 bits, capped by the device's largest texture and by a byte budget, so a
// forged header cannot ask for gigabytes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/result.h"
#include "platform/gfx/image.h"
#include "platform/gfx/texture.h"

namespace kestrova::player {

using TexturePtr = std::shared_ptr<platform::Texture2D>;
// A texture, nothing (null: the decoder declines without a message), or the
// error that stopped the decode.
using TextureResult = platform::Result<TexturePtr>;

// Bytes one decoded image may take.
inline constexpr std::uint64_t kDecodeByteBudget = platform::kImageByteBudget;

// Checks a width and height from a header and the bytes they need.
platform::Status CheckImageSize(const char* format, std::int64_t width, std::int64_t height,
                                std::uint64_t bytes);

// Creates, fills and uploads a texture from its whole level layout; the texture
// keeps no CPU copy once uploaded.
TextureResult UploadRaw(int width, int height, platform::TextureFormat format, bool mipChain,
                        std::span<const std::uint8_t> data);

}  // namespace kestrova::player
