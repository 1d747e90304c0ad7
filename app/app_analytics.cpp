#include "app/app_analytics.h"

#include "platform/core/log.h"
#include "services/device_info.h"

namespace kestrova::player {
namespace {

// A text the helper could not give goes out as none, and says why once.
api::String OrNone(const platform::Result<std::string>& text, const char* what) {
  if (text) return text.value();
  platform::Log::Warning(std::string("device information: no ") + what + ": " + text.error());
  return std::nullopt;
}

}  // namespace

void AppAnalytics::TrackMetric(const std::string& key, const std::vector<std::string>& values) {
  analytics_.TrackMetric(key, std::vector<std::optional<std::string>>(values.begin(), values.end()));
}

api::String AppDeviceInfo::GetAppVersion() { return OrNone(DeviceInfo::GetAppVersion(), "app version"); }
api::String AppDeviceInfo::GetDeviceName() { return OrNone(DeviceInfo::GetDeviceName(), "device name"); }
api::String AppDeviceInfo::GetCountryCode() { return OrNone(DeviceInfo::GetCountryCode(), "country code"); }

}  // namespace kestrova::player
