#pragma once
// Crash metadata: key-value pairs attached to a crash report.
//
//   CrashMetadata::SetCustomKey(key, value)   forwarded to the installed sink
//   CrashSink                                 interface; RecordingCrashSink keeps the map (default, tests)
//   FileCrashSink                             Linux: writes the keys to a file when the process
//                                             dies of a fatal signal (async-signal-safe)
//   CrashMetadata::SetSink / Reset

#include <map>
#include <memory>
#include <string>

namespace platform {

class CrashSink {
 public:
  virtual ~CrashSink() = default;
  virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
};

class RecordingCrashSink : public CrashSink {
 public:
  void SetCustomKey(const std::string& key, const std::string& value) override { keys[key] = value; }
  std::map<std::string, std::string> keys;
};

// Keeps "key=value" lines in a ready buffer; Install() hooks SIGSEGV, SIGBUS,
// SIGILL, SIGFPE and SIGABRT, whose handler writes the buffer to the file with
// plain open/write and then lets the signal end the process as before.
// One instance may be installed at a time.
class FileCrashSink : public CrashSink {
 public:
  explicit FileCrashSink(std::string path);
  ~FileCrashSink() override;
  void SetCustomKey(const std::string& key, const std::string& value) override;
  void Install();
  const std::string& text() const { return text_; }
  // What the signal handler does; callable directly to test the file.
  void WriteNow() const;

 private:
  void Rebuild();
  std::string path_;
  std::map<std::string, std::string> keys_;
  std::string text_;
  bool installed_ = false;
};

class CrashMetadata {
 public:
  static void SetCustomKey(const std::string& key, const std::string& value);
  static void SetSink(std::shared_ptr<CrashSink> sink);  // null = a fresh recording sink
  static CrashSink& sink();
  static void Reset() { SetSink(nullptr); }
};

}  // namespace platform
