/*
 * Sends each log line to the innermost live LogCapture, if there is one, and to a colored stderr
 * logger unless the console is switched off. Info, Warning and Error all go through Write. The
 * captures form a stack through their previous_ pointers, with g_capture at its top.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace platform {
namespace {

LogCapture* g_capture = nullptr;
bool g_console = true;

spdlog::logger& Console() {
  // Built on first use and only once, since spdlog refuses a second logger of the same name.
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto made = spdlog::stderr_color_mt("kestrova");
    made->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    return made;
  }();
  return *logger;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  // This comes before the console check, so a silenced console still leaves a full capture.
  if (g_capture) g_capture->entries_.push_back({level, std::string(text)});
  if (!g_console) return;
  switch (level) {
    // The text is passed as an argument, not as the format, so braces in it print as they are.
    case LogLevel::Info: Console().info("{}", text); break;
    case LogLevel::Warning: Console().warn("{}", text); break;
    case LogLevel::Error: Console().error("{}", text); break;
  }
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::SetConsoleEnabled(bool enabled) { g_console = enabled; }

LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
// Captures must end in the reverse order of their creation, or g_capture would point at the wrong
// one.
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (const auto& e : entries_)
    if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
  return false;
}

size_t LogCapture::Count(std::string_view fragment) const {
  size_t n = 0;
  // Counts entries, not occurrences: a line holding the fragment twice adds one.
  for (const auto& e : entries_)
    if (e.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace platform
