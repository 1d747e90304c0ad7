// The short local time of a locale as ICU writes it (an English AM/PM after a
// narrow no-break space), and the locale chosen by a test going back to the
// system's on reset.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/locale.h"
#include "platform/reset.h"

namespace platform {
namespace {

TEST(LocaleShortTime, EachLocaleWritesItsOwnPattern) {
  struct Case {
    const char* locale;
    int hour, minute;
    const char* text;
  };
  const Case cases[] = {
      {"en_US", 21, 5, "9:05\u202fPM"}, {"en_US", 0, 30, "12:30\u202fAM"}, {"de_DE", 21, 5, "21:05"},
      {"ru_RU", 7, 45, "07:45"},        {"ja_JP", 21, 5, "21:05"},         {"en_GB", 9, 5, "09:05"},
  };
  for (const Case& c : cases) {
    Locale::Set(c.locale);
    LocalDateTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 30;
    t.hour = c.hour;
    t.minute = c.minute;
    EXPECT_EQ(Locale::ShortTime(t), c.text) << c.locale;
  }
  ResetPlatformState();
}

TEST(LocaleShortTime, ResetGoesBackToTheSystemLocale) {
  const std::string system = Locale::Current();
  Locale::Set("de_DE");
  EXPECT_EQ(Locale::Current(), "de_DE");
  ResetPlatformState();
  EXPECT_EQ(Locale::Current(), system);
  EXPECT_FALSE(system.empty());
}

}  // namespace
}  // namespace platform
