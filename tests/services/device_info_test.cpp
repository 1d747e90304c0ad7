// DeviceInfo on Linux (DMI product name or host name, locale territory, app
// version) and CrashContext: its keys, the missing value and the length cut.

#include <gtest/gtest.h>

#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/application.h"
#include "platform/native/crash_metadata.h"
#include "platform/native/native_helper.h"
#include "services/crash_context.h"
#include "services/device_info.h"
#include "services_fixture.h"

namespace kestrova::player {
namespace {

class DeviceInfoTest : public testing::ServicesTest {
 protected:
  std::string WriteDmi(const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("kestrova-dmi-" + std::to_string(::getpid()) + "-" + std::to_string(++files_));
    std::ofstream(path) << text;
    written_.push_back(path);
    return path.string();
  }
  void TearDown() override {
    for (const auto& p : written_) std::filesystem::remove(p);
    ServicesTest::TearDown();
  }

 private:
  int files_ = 0;
  std::vector<std::filesystem::path> written_;
};

TEST_F(DeviceInfoTest, DeviceNameFromDmiElseHostName) {
  struct Case {
    const char* name;
    std::optional<std::string> dmi;  // none = no such file
    std::optional<std::string> host;
    std::optional<std::string> expected;  // none = an error
  } cases[] = {
      {"product name, trimmed", "  Inspiron 15 \n", "box", "Inspiron 15"},
      {"blank product name", " \n", "box", "box"},
      {"no DMI", std::nullopt, "box", "box"},
      {"nothing known", std::nullopt, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::LinuxNativeHelper::Options options;
    options.dmiProductPath = c.dmi ? WriteDmi(*c.dmi) : "/nonexistent/product_name";
    options.hostName = c.host;
    platform::NativeHelper::Set(std::make_shared<platform::LinuxNativeHelper>(options));
    auto name = DeviceInfo::GetDeviceName();
    ASSERT_EQ(name.ok(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(*name, *c.expected);
    }
  }

  // The machine's own answer: some name, never an error on a machine with a host name.
  platform::NativeHelper::Reset();
  auto own = DeviceInfo::GetDeviceName();
  ASSERT_TRUE(own);
  EXPECT_FALSE(own->empty());
}

TEST_F(DeviceInfoTest, CountryCodeIsTheLocaleTerritory) {
  struct Case {
    const char* locale;
    const char* country;
  } cases[] = {
      {"en_US.UTF-8", "US"}, {"pt_BR", "BR"},    {"de_DE@euro", "DE"}, {"sr_RS.UTF-8@latin", "RS"},
      {"ja", ""},            {"C", ""},          {"C.UTF-8", ""},     {"fr_ca", "CA"},
      {"", ""},              {"en_U$S.UTF-8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    platform::LinuxNativeHelper::Options options;
    options.localeName = c.locale;
    platform::NativeHelper::Set(std::make_shared<platform::LinuxNativeHelper>(options));
    auto country = DeviceInfo::GetCountryCode();
    ASSERT_TRUE(country);
    EXPECT_EQ(*country, c.country);
  }
}

TEST_F(DeviceInfoTest, CountryCodeFollowsTheEnvironment) {
  const char* saved[3] = {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
  const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  ::unsetenv("LC_ALL");
  ::setenv("LC_MESSAGES", "", 1);
  ::setenv("LANG", "it_IT.UTF-8", 1);
  EXPECT_EQ(*DeviceInfo::GetCountryCode(), "IT");
  ::setenv("LC_ALL", "nl_BE.UTF-8", 1);
  EXPECT_EQ(*DeviceInfo::GetCountryCode(), "BE");
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) ::setenv(names[i], keep[i].c_str(), 1); else ::unsetenv(names[i]);
  }
}

TEST_F(DeviceInfoTest, AppVersionAndPluginErrors) {
  platform::Application::Configure({"2.7.1", "kestrova-player", false});
  EXPECT_EQ(*DeviceInfo::GetAppVersion(), "2.7.1");

  auto fake = std::make_shared<platform::FakeNativeHelper>();
  fake->failures["getCountryCode"] = "class not found";
  platform::NativeHelper::Set(fake);
  EXPECT_EQ(*DeviceInfo::GetDeviceName(), "Test Device");
  auto country = DeviceInfo::GetCountryCode();
  ASSERT_FALSE(country);
  EXPECT_EQ(country.error(), "class not found");
}

TEST_F(DeviceInfoTest, CrashContextKeysAndValues) {
  struct Setter {
    void (*set)(const std::optional<std::string>&);
    const char* key;
  } setters[] = {
      {CrashContext::SetAd, "ad"},       {CrashContext::SetMessagingStatus, "messaging"},
      {CrashContext::SetPlayGames, "gpg"}, {CrashContext::SetUserId, "userID"},
      {CrashContext::SetSuspend, "suspend"}, {CrashContext::SetUi, "ui"},
  };
  for (const Setter& s : setters) {
    s.set("v-" + std::string(s.key));
    EXPECT_EQ(CrashKey(s.key), "v-" + std::string(s.key));
  }

  std::string accented;
  for (int i = 0; i < 1025; ++i) accented += "é";
  struct Case {
    const char* name;
    std::optional<std::string> value;
    std::string stored;
  } cases[] = {
      {"missing", std::nullopt, ""},
      {"1024 kept whole", std::string(1024, 'a'), std::string(1024, 'a')},
      {"1025 cut", std::string(1025, 'b'), std::string(1024, 'b')},
      {"2000 cut", std::string(2000, 'c'), std::string(1024, 'c')},
      {"cut by characters", accented, accented.substr(0, 2048)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrashContext::Set("buildID", c.value);
    EXPECT_EQ(CrashKey("buildID"), c.stored);
  }
}

TEST_F(DeviceInfoTest, CrashFacilityThatThrowsLeavesTheCallerAlone) {
  struct ThrowingSink : platform::CrashSink {
    void SetCustomKey(const std::string&, const std::string&) override { throw std::runtime_error("sink down"); }
  };
  platform::CrashMetadata::SetSink(std::make_shared<ThrowingSink>());
  EXPECT_NO_THROW(CrashContext::SetUi("menu"));
}

}  // namespace
}  // namespace kestrova::player
