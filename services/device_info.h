#pragma once
// DeviceInfo: the device's name, its country code and the app's version name,
// as the native helper plugin reports them. An error of the plugin reaches the
// caller.

#include <string>

#include "platform/core/result.h"

namespace kestrova::player {

class DeviceInfo {
 public:
  static platform::Result<std::string> GetDeviceName();
  static platform::Result<std::string> GetCountryCode();
  static platform::Result<std::string> GetAppVersion();
};

}  // namespace kestrova::player
