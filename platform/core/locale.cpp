/*
 * Picks the locale name and formats a calendar time with ICU in that locale's short style. A name
 * given to Set wins over the system's, which is read from the environment on first need and then
 * kept. ShortTime turns the calendar fields into seconds since 1970 as if they were GMT and has
 * ICU format them in GMT, so the hour comes out as given.
 */
#include "platform/core/locale.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

std::string SystemLocale() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string name(value);
    name = name.substr(0, name.find_first_of(".@"));  // "de_DE.UTF-8" -> "de_DE"
    // A plain C or POSIX setting ends the search instead of trying the next variable: LC_ALL=C
    // with LANG=de_DE gives "en_US".
    if (name.empty() || name == "C" || name == "POSIX") break;
    return name;
  }
  return "en_US";
}

std::string& Chosen() {
  static std::string name;
  return name;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 2000-03-01 has era 5 and doe 0: 5 * 146097 - 719468 = 11017.
  return era * 146097 + doe - 719468;
}

}  // namespace

const std::string& Locale::Current() {
  static std::string system;
  if (!Chosen().empty()) return Chosen();
  if (system.empty()) system = SystemLocale();
  return system;
}

void Locale::Set(std::string name) { Chosen() = std::move(name); }

std::string Locale::ShortTime(const LocalDateTime& local) {
  const int64_t seconds = DaysFromCivil(local.year, local.month, local.day) * 86400 + local.hour * 3600 +
                          local.minute * 60 + local.second;
  // A locale ICU lacks falls back to its root pattern rather than failing.
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(Current().c_str())));
  if (!format) {
    char text[8];
    // The remainders keep each number within three characters, sign included, so the text and its
    // terminator fit in 8 bytes.
    std::snprintf(text, sizeof text, "%02d:%02d", local.hour % 100, local.minute % 100);
    return text;
  }
  // The fields are local already: format them in GMT so no zone shifts them.
  format->setTimeZone(*icu::TimeZone::getGMT());
  icu::UnicodeString out;
  // UDate counts milliseconds, hence the factor.
  format->format(static_cast<UDate>(seconds) * 1000.0, out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

}  // namespace platform
