// Reads arbitrary bytes as a bitmap, with and without forced alpha: an image
// has exactly one colour per pixel, anything else is an error; no crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "content/bmp_reader.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrova::player;
  platform::Log::SetConsoleEnabled(false);
  for (bool forceAlpha : {false, true}) {
    BmpReader reader;
    reader.forceAlphaReadWhenPossible = forceAlpha;
    auto image = reader.Read(std::span<const std::uint8_t>(data, size));
    if (!image) continue;
    const BmpImage& bmp = image.value();
    if (bmp.width <= 0 || bmp.height <= 0) std::abort();
    if (bmp.pixels.size() != std::size_t(bmp.width) * std::size_t(bmp.height)) std::abort();
  }
  return 0;
}
