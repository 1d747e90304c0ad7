#pragma once
// The engine log: Info/Warning/Error over spdlog, plus a capturing sink so tests
// can check the exact texts the system logs.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Console output can be silenced (tests, benchmarks); capture is independent of it.
  static void SetConsoleEnabled(bool enabled);
};

// Records every log line while alive; only one capture is active at a time
// (the newest one), and the previous one is restored when it goes away.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear() { entries_.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> entries_;
  LogCapture* previous_ = nullptr;
};

}  // namespace platform
