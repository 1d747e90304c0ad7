/*
 * Routes crash keys to one process-wide sink, which is never null.
 */
#include "platform/crash_metadata.h"

namespace platform {
namespace {

std::shared_ptr<CrashSink>& Installed() {
  // Built on first use, so a key set during another file's static initialisation still finds a
  // sink.
  static std::shared_ptr<CrashSink> sink = std::make_shared<RecordingCrashSink>();
  return sink;
}

}  // namespace

void CrashMetadata::SetCustomKey(const std::string& key, const std::string& value) {
  Installed()->SetCustomKey(key, value);
}

void CrashMetadata::SetSink(std::shared_ptr<CrashSink> sink) {
  Installed() = sink ? std::move(sink) : std::make_shared<RecordingCrashSink>();
}

CrashSink& CrashMetadata::sink() { return *Installed(); }

}  // namespace platform
