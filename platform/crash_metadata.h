#pragma once
// Crash metadata: key-value pairs attached to a crash report.
//
//   CrashMetadata::SetCustomKey(key, value)   forwarded to the installed sink
//   CrashSink                                 interface; RecordingCrashSink keeps the map (default, tests)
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

class CrashMetadata {
 public:
  static void SetCustomKey(const std::string& key, const std::string& value);
  static void SetSink(std::shared_ptr<CrashSink> sink);  // null = a fresh recording sink
  static CrashSink& sink();
  static void Reset() { SetSink(nullptr); }
};

}  // namespace platform
