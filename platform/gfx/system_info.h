#pragma once
// Device queries: the machine's memory, the largest texture the drawing device
// takes, whether it can render into a format, and the graphics API it draws
// with. Memory is read from the system once; tests and tools may set it and the
// graphics API instead (Reset forgets that).

#include <optional>

#include "platform/gfx/render_texture.h"

namespace platform {

enum class GraphicsDeviceType { Null, OpenGLES2, OpenGLES3, Vulkan };

class SystemInfo {
 public:
  // Physical memory in MB (MemTotal), 0 when it cannot be read.
  static int systemMemorySize();
  // The current device's largest texture side; the default caps' without a device.
  static int maxTextureSize();
  static bool SupportsRenderTextureFormat(RenderTextureFormat format) { return RenderTexture::SupportsFormat(format); }
  // Our GL device is OpenGL ES 3; no device (or the recording one) is Null.
  static GraphicsDeviceType graphicsDeviceType();

  // Pretends the machine has this much memory; nullopt reads the system again.
  static void SetSystemMemorySize(std::optional<int> megabytes) { memoryOverride_ = megabytes; }
  // Pretends the device draws with this API; nullopt detects it again.
  static void SetGraphicsDeviceType(std::optional<GraphicsDeviceType> type) { graphicsOverride_ = type; }
  static void Reset() {
    memoryOverride_.reset();
    graphicsOverride_.reset();
  }

 private:
  static inline std::optional<int> memoryOverride_;
  static inline std::optional<GraphicsDeviceType> graphicsOverride_;
};

}  // namespace platform
