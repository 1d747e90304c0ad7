/*
 * Answers from the operating system and the current device, with overrides winning for memory and
 * graphics API.
 */
#include "platform/gfx/system_info.h"

#include <unistd.h>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/graphics_device.h"

namespace platform {
namespace {

int ReadSystemMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  // Widened before multiplying because long may have 32 bits; 1048576 pages of 4096 bytes give
  // 4096.
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

}  // namespace

int SystemInfo::systemMemorySize() {
  if (memoryOverride_) return *memoryOverride_;
  // Measured on the first call without an override; a failed read's 0 is kept too.
  static const int measured = ReadSystemMemory();
  return measured;
}

int SystemInfo::maxTextureSize() {
  const GraphicsDevice* device = GraphicsDevice::Current();
  return device ? device->caps().maxTextureSize : DeviceCaps{}.maxTextureSize;
}

GraphicsDeviceType SystemInfo::graphicsDeviceType() {
  if (graphicsOverride_) return *graphicsOverride_;
  if (dynamic_cast<GlDevice*>(GraphicsDevice::Current())) return GraphicsDeviceType::OpenGLES3;
  return GraphicsDeviceType::Null;
}

}  // namespace platform
