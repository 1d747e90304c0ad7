/*
 * Forwards crash keys to one installed sink, and lets a file-backed sink write them out from a
 * fatal-signal handler. That sink formats its text ahead of time and publishes raw pointers to it
 * through atomics, so the handler has only to open, write and close.
 */
#include "platform/native/crash_metadata.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

std::shared_ptr<CrashSink>& Installed() {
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

// The reference is good only while that sink stays installed; SetSink may destroy it.
CrashSink& CrashMetadata::sink() { return *Installed(); }

}  // namespace platform
// ---------------------------------------------------------------- FileCrashSink

namespace platform {
namespace {

// Read by the signal handler: both point into the installed sink's strings.
std::atomic<const char*> g_crashPath{nullptr};
std::atomic<const char*> g_crashText{nullptr};
std::atomic<size_t> g_crashSize{0};
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void WriteCrashFile() {
  const char* path = g_crashPath.load();
  const char* text = g_crashText.load();
  if (!path || !text) return;
  // O_TRUNC discards an earlier report at this path, so the file holds the latest one.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  size_t left = g_crashSize.load();
  // write may take fewer bytes than asked: with 100 left and 60 written, the loop continues at
  // byte 60 with 40 left.
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) break;
    text += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

void OnFatalSignal(int signal) {
  WriteCrashFile();
  ::signal(signal, SIG_DFL);  // then die of the same signal
  ::raise(signal);
}

}  // namespace

FileCrashSink::FileCrashSink(std::string path) : path_(std::move(path)) {}

FileCrashSink::~FileCrashSink() {
  // A sink that was never installed must leave the handlers and pointers alone, as they may belong
  // to another instance.
  if (!installed_) return;
  for (int s : kFatalSignals) ::signal(s, SIG_DFL);
  g_crashText.store(nullptr);
  g_crashPath.store(nullptr);
}

void FileCrashSink::SetCustomKey(const std::string& key, const std::string& value) {
  keys_[key] = value;
  Rebuild();
}

void FileCrashSink::Rebuild() {
  std::string text;
  for (const auto& [k, v] : keys_) {
    text += k;
    text += '=';
    for (char c : v) text += (c == '\n' || c == '\r') ? ' ' : c;  // one line per key
    text += '\n';
  }
  // Swap in the new text before the old one is freed, so a handler never reads freed memory.
  std::string old = std::move(text_);
  text_ = std::move(text);
  if (installed_) {
    // Zero comes first so that a handler starting between these stores does not pair the new
    // pointer with the old, perhaps longer, size.
    g_crashSize.store(0);
    g_crashText.store(text_.c_str());
    g_crashSize.store(text_.size());
  }
}

void FileCrashSink::Install() {
  installed_ = true;
  // The pointers are published before the handlers are hooked, so the first signal already finds a
  // path and text.
  g_crashPath.store(path_.c_str());
  g_crashText.store(text_.c_str());
  g_crashSize.store(text_.size());
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kFatalSignals) ::sigaction(s, &action, nullptr);
}

void FileCrashSink::WriteNow() const {
  if (!installed_) return;
  WriteCrashFile();
}

}  // namespace platform
