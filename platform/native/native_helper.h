#pragma once
// The maker's native helper plugin: what the device and the install say about
// themselves. Every call may fail; the error reaches the caller.
//
//   NativeHelper         interface; Current() / Set() / Reset()
//   LinuxNativeHelper    device name = DMI product name, else the host name;
//                        country = the territory of the user's locale;
//                        version = Application::version(); referrer from configuration
//                        (the default instance)
//   FakeNativeHelper     scripted answers, counted calls
//   LocaleTerritory()    "US" from "en_US.UTF-8"; "" when the name has none

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace platform {

class NativeHelper {
 public:
  virtual ~NativeHelper() = default;
  virtual Result<std::string> GetDeviceName() = 0;
  virtual Result<std::string> GetCountryCode() = 0;
  virtual Result<std::string> GetVersionName() = 0;
  // none when the install carries no referrer
  virtual Result<std::optional<std::string>> GetReferrer() = 0;

  static std::shared_ptr<NativeHelper> Current();
  static void Set(std::shared_ptr<NativeHelper> helper);  // null = a fresh LinuxNativeHelper
  static void Reset() { Set(nullptr); }
};

std::string LocaleTerritory(std::string_view localeName);

class LinuxNativeHelper : public NativeHelper {
 public:
  struct Options {
    std::string dmiProductPath = "/sys/class/dmi/id/product_name";
    std::optional<std::string> hostName;    // none = gethostname()
    std::optional<std::string> localeName;  // none = LC_ALL, LC_MESSAGES, then LANG
    std::optional<std::string> referrer;    // from configuration
  };
  LinuxNativeHelper() = default;
  explicit LinuxNativeHelper(Options options) : options_(std::move(options)) {}

  Result<std::string> GetDeviceName() override;
  Result<std::string> GetCountryCode() override;
  Result<std::string> GetVersionName() override;
  Result<std::optional<std::string>> GetReferrer() override { return options_.referrer; }

 private:
  Options options_;
};

class FakeNativeHelper : public NativeHelper {
 public:
  Result<std::string> GetDeviceName() override { return Answer("getDeviceName", deviceName); }
  Result<std::string> GetCountryCode() override { return Answer("getCountryCode", countryCode); }
  Result<std::string> GetVersionName() override { return Answer("versionName", versionName); }
  Result<std::optional<std::string>> GetReferrer() override;

  std::string deviceName = "Test Device";
  std::string countryCode = "US";
  std::string versionName = "1.0.0";
  std::optional<std::string> referrer;
  std::map<std::string, std::string> failures;  // "getDeviceName", ... -> error text
  std::map<std::string, int> calls;

 private:
  Result<std::string> Answer(const std::string& method, const std::string& value);
};

}  // namespace platform
