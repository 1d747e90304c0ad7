#pragma once
// Locale: the reader's locale name (ICU form, "en_US"), injectable for tests;
// by default the system's (LC_ALL, LC_TIME or LANG; "en_US" for C/POSIX).
//
//   Locale::Current() / Set(name) / Reset()
//   Locale::ShortTime(local)   the locale's short time ("9:05 PM", "21:05")

#include <string>

#include "platform/core/clock.h"

namespace platform {

class Locale {
 public:
  static const std::string& Current();
  static void Set(std::string name);  // empty = the system's
  static void Reset() { Set(std::string()); }
  // The short time pattern of the current locale applied to a local calendar
  // time. ICU puts U+202F (narrow no-break space) before an English AM/PM.
  static std::string ShortTime(const LocalDateTime& local);
};

}  // namespace platform
