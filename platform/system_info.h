#pragma once
// Device queries that platform-specific backends choose by.
//
//   SystemInfo::graphicsDeviceType()   the API the current device draws with; tests may set it

#include <optional>

namespace platform {

enum class GraphicsDeviceType { Null, OpenGLES2, OpenGLES3, Vulkan };

class SystemInfo {
 public:
  // Our GL device is OpenGL ES 3; no device (or the recording one) is Null.
  static GraphicsDeviceType graphicsDeviceType();
  static void SetGraphicsDeviceType(std::optional<GraphicsDeviceType> type);  // none = as detected
  static void Reset();
};

}  // namespace platform
