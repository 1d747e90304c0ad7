#pragma once
// Temporary render textures for off-screen pictures of the scene (transition
// captures, object imposters): taken from the engine's pool with a size capped
// for the device and, when asked or when memory is short, a 16-bit format.

#include <cstdint>
#include <memory>

#include "platform/gfx/render_texture.h"

namespace kestrova::player {

class RenderTextureUtil {
 public:
  // The long side is capped at the device's largest texture, at most 2048, or
  // 1024 below kLowMemoryMB whatever the device takes.
  static constexpr int kMaxSize = 2048;
  static constexpr int kLowMemoryMaxSize = 1024;
  static constexpr int kLowMemoryMB = 1900;

  // A pooled texture of the fitted size (aspect kept), without depth buffer or
  // antialiasing. lowPrecision (or low memory without keepPrecisionOnLowMemory)
  // picks ARGB 4-4-4-4 when withAlpha, else RGB 5-6-5; the default format when
  // the device cannot render into it.
  static std::shared_ptr<platform::RenderTexture> Create(int32_t width, int32_t height, bool lowPrecision,
                                                         bool keepPrecisionOnLowMemory, bool withAlpha);
  // Back to the pool; null is ignored.
  static void Release(const std::shared_ptr<platform::RenderTexture>& texture);

  struct Size {
    int32_t width;
    int32_t height;
    friend bool operator==(const Size&, const Size&) = default;
  };
  // The size Create asks the pool for, under the given limit.
  static Size Fit(int32_t width, int32_t height, int32_t limit);
  // The limit on this device.
  static int32_t SizeLimit();
  static platform::RenderTextureFormat ChooseFormat(bool lowPrecision, bool keepPrecisionOnLowMemory,
                                                    bool withAlpha);
};

}  // namespace kestrova::player
