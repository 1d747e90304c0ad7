#pragma once
// Textures that cameras and blits draw into, and the pool of temporary ones.

#include <memory>
#include <vector>

#include "platform/gfx/texture.h"

namespace platform {

enum class RenderTextureFormat { Default, RGB565, ARGB4444, ARGBHalf };

class RenderTexture : public Texture {
 public:
  static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 0,
                                               RenderTextureFormat format = RenderTextureFormat::Default,
                                               bool linear = false);
  ~RenderTexture() override;

  int depthBits() const { return depthBits_; }
  RenderTextureFormat format() const { return format_; }
  bool linear() const { return linear_; }

  // The target a camera or blit draws into when none is given; nullptr = screen.
  static RenderTexture* active();
  static void SetActive(RenderTexture* target);

  // Whether the current device can draw into the format (16-bit ones may fall back).
  static bool SupportsFormat(RenderTextureFormat format);

 private:
  RenderTexture(int width, int height, int depthBits, RenderTextureFormat format, bool linear);
  int depthBits_;
  RenderTextureFormat format_;
  bool linear_;
};

// Temporary render textures reused by size and format. Largest side capped.
class RenderTexturePool {
 public:
  static std::shared_ptr<RenderTexture> Get(int width, int height, int depthBits = 0,
                                            RenderTextureFormat format = RenderTextureFormat::Default,
                                            bool linear = false, int antiAliasing = 1);
  // Hands a texture back; nullptr is ignored.
  static void Release(const std::shared_ptr<RenderTexture>& texture);
  // Frees every free texture (between tests, on low memory).
  static void Clear();
  static int maxSize();
  static void SetMaxSize(int size);
  static size_t freeCount();
  static size_t inUseCount();
};

}  // namespace platform
