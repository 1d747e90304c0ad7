#pragma once
// Device queries: the machine's memory, the largest texture the drawing device
// takes and whether it can render into a format. Memory is read from the
// system once; tests and tools may set it instead (Reset forgets that).

#include <optional>

#include "platform/render_texture.h"

namespace platform {

class SystemInfo {
 public:
  // Physical memory in MB (MemTotal), 0 when it cannot be read.
  static int systemMemorySize();
  // The current device's largest texture side; the default caps' without a device.
  static int maxTextureSize();
  static bool SupportsRenderTextureFormat(RenderTextureFormat format) { return RenderTexture::SupportsFormat(format); }

  // Pretends the machine has this much memory; nullopt reads the system again.
  static void SetSystemMemorySize(std::optional<int> megabytes) { memoryOverride_ = megabytes; }
  static void Reset() { memoryOverride_.reset(); }

 private:
  static inline std::optional<int> memoryOverride_;
};

}  // namespace platform
