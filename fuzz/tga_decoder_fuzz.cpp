// Decodes arbitrary bytes as a TGA picture.
// Every outcome is a texture within the decode limits, nothing, or an
// error; no crash, and no texture outlives the call.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "content/tga_decoder.h"
#include "platform/log.h"
#include "platform/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrova::player;
  platform::Log::SetConsoleEnabled(false);
  const int live = platform::Texture::LiveCount();
  {
    std::span<const std::uint8_t> bytes(data, size);
    TextureResult result = TgaDecoder::Load(bytes);
    if (result.ok() && result.value()) {
      const TexturePtr& texture = result.value();
      if (texture->width() <= 0 || texture->height() <= 0) std::abort();
      if (std::uint64_t(texture->width()) * std::uint64_t(texture->height()) > 2 * kDecodeByteBudget) std::abort();
    }
  }
  if (platform::Texture::LiveCount() != live) std::abort();
  return 0;
}
