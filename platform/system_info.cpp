/*
 * Names the kind of drawing device in use: a set override wins, then a current GlDevice gives
 * OpenGLES3, and anything else, no device included, gives Null.
 */
#include "platform/system_info.h"

#include "platform/gl_device.h"

namespace platform {

namespace {
std::optional<GraphicsDeviceType> g_override;
}

GraphicsDeviceType SystemInfo::graphicsDeviceType() {
  if (g_override) return *g_override;
  if (dynamic_cast<GlDevice*>(GraphicsDevice::Current())) return GraphicsDeviceType::OpenGLES3;
  return GraphicsDeviceType::Null;
}

void SystemInfo::SetGraphicsDeviceType(std::optional<GraphicsDeviceType> type) { g_override = type; }

void SystemInfo::Reset() { g_override.reset(); }

}  // namespace platform
