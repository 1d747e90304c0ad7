/*
 * Answers questions about the device and the install by trying sources in order: configured
 * options, system files and calls, and the locale environment. A missing device name is an error,
 * while a missing country is a successful empty string, so callers have to handle the two
 * differently. The fake returns its fields instead, after counting the call and checking for a
 * scripted failure.
 */
#include "platform/native/native_helper.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/core/application.h"
#include "platform/native/sdk_events.h"

namespace platform {

using NativeHelperSlot = SdkSlot<NativeHelper, LinuxNativeHelper>;

std::shared_ptr<NativeHelper> NativeHelper::Current() { return NativeHelperSlot::Get(); }
void NativeHelper::Set(std::shared_ptr<NativeHelper> helper) { NativeHelperSlot::Set(std::move(helper)); }

namespace {

// Cuts the text to the span between its first and last non-blank characters: for " X1\n" these are
// 1 and 2, giving "X1". Text of blanks alone gives an empty string, which GetDeviceName treats as
// no product name.
std::string Trim(std::string text) {
  const char* space = " \t\r\n";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// For "de_DE.UTF-8@euro" the cut falls at 5, leaving "de_DE", and the part after the underscore is
// "DE". A name such as "C" has no underscore and gives "".
std::string LocaleTerritory(std::string_view localeName) {
  // language[_territory][.codeset][@modifier]
  const size_t end = localeName.find_first_of(".@");
  // With no codeset or modifier `end` is npos, and substr then takes the whole name.
  std::string_view head = localeName.substr(0, end);
  const size_t underscore = head.find('_');
  if (underscore == std::string_view::npos) return {};
  std::string territory(head.substr(underscore + 1));
  // Digits pass too, so "es_419" gives "419"; any other character rejects the whole territory.
  for (char c : territory) {
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9')) return {};
  }
  for (char& c : territory) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return territory;
}

Result<std::string> LinuxNativeHelper::GetDeviceName() {
  std::ifstream in(options_.dmiProductPath);
  if (in) {
    std::string product = Trim(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    if (!product.empty()) return product;
  }
  if (options_.hostName) {
    // A configured but empty host name does not fall back to gethostname(); it leads to the
    // failure below.
    if (!options_.hostName->empty()) return *options_.hostName;
  } else {
    char name[256] = {};
    // The zeroed buffer is one byte longer than the size passed, so the name stays terminated even
    // if it is truncated.
    if (::gethostname(name, sizeof(name) - 1) == 0 && name[0] != '\0') return std::string(name);
  }
  return Result<std::string>::Fail("Device name unknown: no DMI product name and no host name");
}

Result<std::string> LinuxNativeHelper::GetCountryCode() {
  if (options_.localeName) return LocaleTerritory(*options_.localeName);
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty variable decides, even without a territory: LC_ALL=C gives "" although
    // LANG may be en_US.UTF-8.
    if (value && *value) return LocaleTerritory(value);
  }
  return std::string();
}

Result<std::string> LinuxNativeHelper::GetVersionName() { return Application::version(); }

Result<std::string> FakeNativeHelper::Answer(const std::string& method, const std::string& value) {
  // Counted before the failure check, so `calls` includes failed calls.
  ++calls[method];
  if (auto f = failures.find(method); f != failures.end()) return Result<std::string>::Fail(f->second);
  return value;
}

Result<std::optional<std::string>> FakeNativeHelper::GetReferrer() {
  ++calls["getReferrer"];
  if (auto f = failures.find("getReferrer"); f != failures.end()) {
    return Result<std::optional<std::string>>::Fail(f->second);
  }
  return referrer;
}

}  // namespace platform
