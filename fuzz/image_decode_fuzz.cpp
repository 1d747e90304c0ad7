// Reads arbitrary bytes as PNG and as JPEG: a picture within the size limits,
// or an error; never a crash, never a buffer reserved past the byte budget.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (auto decode : {&platform::DecodePng, &platform::DecodeJpeg}) {
    auto image = decode(data, size);
    if (!image) continue;
    if (image->width <= 0 || image->height <= 0 || image->width > platform::kImageMaxSide ||
        image->height > platform::kImageMaxSide) {
      std::abort();
    }
    if (image->rgba.size() != std::size_t(image->width) * std::size_t(image->height) * 4) std::abort();
  }
  return 0;
}
