/*
 * Forwards each query straight to the current native helper and returns its Result unchanged;
 * nothing is cached, so a later call asks the helper again.
 */
#include "services/device_info.h"

#include "platform/native/native_helper.h"

namespace kestrova::player {

platform::Result<std::string> DeviceInfo::GetDeviceName() { return platform::NativeHelper::Current()->GetDeviceName(); }

platform::Result<std::string> DeviceInfo::GetCountryCode() {
  return platform::NativeHelper::Current()->GetCountryCode();
}

platform::Result<std::string> DeviceInfo::GetAppVersion() { return platform::NativeHelper::Current()->GetVersionName(); }

}  // namespace kestrova::player
