#pragma once
// Names of the HTTP headers the game server client sends or reads, in their
// declared order.

#include <array>
#include <string_view>

namespace kestrova::api {

struct HeaderNames {
  static constexpr std::string_view XAppVersion = "X-appVersion";
  static constexpr std::string_view XOsType = "X-osType";
  static constexpr std::string_view XVersionCheck = "X-versionCheck";
  static constexpr std::string_view XCountryCode = "X-countryCode";
  static constexpr std::string_view XDeviceName = "X-deviceName";
  static constexpr std::string_view XStatus = "X-Status";
  static constexpr std::string_view XIgnoreError = "X-ignoreError";
  static constexpr std::string_view XReport = "X-report";
  static constexpr std::string_view XReferrer = "X-referrer";
  static constexpr std::string_view XAdid = "X-adid";
  static constexpr std::string_view XAnalytics = "X-analytics";
  static constexpr std::string_view XPackagename = "X-packagename";
  static constexpr std::string_view XAppType = "X-appType";
  static constexpr std::string_view XLangId = "X-langId";
  static constexpr std::string_view XMaintenanceTill = "X-MaintenanceTill";
  static constexpr std::string_view XMaintenanceFb = "X-MaintenanceFb";
  static constexpr std::string_view XMaintenanceVk = "X-MaintenanceVk";

  static constexpr std::array<std::string_view, 17> All = {
      XAppVersion, XOsType,     XVersionCheck, XCountryCode, XDeviceName,      XStatus,
      XIgnoreError, XReport,    XReferrer,     XAdid,        XAnalytics,       XPackagename,
      XAppType,    XLangId,     XMaintenanceTill, XMaintenanceFb, XMaintenanceVk};
};

// The header-name list of one endpoint group: the request headers the client
// fills, in list order.
template <size_t N>
using HeaderNameList = std::array<std::string_view, N>;

// The common list of most groups.
inline constexpr HeaderNameList<2> kAdidAnalyticsHeaders = {HeaderNames::XAdid, HeaderNames::XAnalytics};

}  // namespace kestrova::api
