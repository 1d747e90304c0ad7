/*
 * Checks that keys set before a fatal signal reach the crash file, that the default sink keeps
 * them in memory, and that turning the screen swaps its size. The state is static, so the tests
 * reset it around their use; the crash runs in a forked child.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/native/crash_metadata.h"
#include "platform/core/files.h"
#include "platform/core/screen.h"
#include "temp_dir.h"

namespace platform {
namespace {

TEST(CrashMetadata, FatalSignalWritesTheKeysToTheCrashFile) {
  TempDir dir;
  const std::string path = dir / "crash.txt";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child dies by the signal, while the parent waits for it before reading the file.
  if (child == 0) {
    auto sink = std::make_shared<FileCrashSink>(path);
    sink->Install();
    CrashMetadata::SetSink(sink);
    CrashMetadata::SetCustomKey("app_version", "1.2.3");
    CrashMetadata::SetCustomKey("chapter", "ep1\nch2");  // kept on one line
    CrashMetadata::SetCustomKey("app_version", "1.2.4");
    ::raise(SIGABRT);
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  auto text = Files::ReadAllText(path);
  ASSERT_TRUE(text.ok());
  // Setting app_version again replaced its value but kept its place.
  EXPECT_EQ(*text, "app_version=1.2.4\nchapter=ep1 ch2\n");
}

TEST(CrashMetadata, DefaultSinkRecords) {
  CrashMetadata::Reset();
  CrashMetadata::SetCustomKey("k", "v");
  // The cast holds because Reset has just put the default sink back.
  auto& sink = static_cast<RecordingCrashSink&>(CrashMetadata::sink());
  EXPECT_EQ(sink.keys.at("k"), "v");
  CrashMetadata::Reset();
}

TEST(Screen, OrientationChangeSwapsTheSize) {
  Screen::Reset();
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);
  Screen::SetOrientation(ScreenOrientation::LandscapeRight);  // still landscape
  EXPECT_EQ(Screen::width(), 1920);
  Screen::SetOrientation(ScreenOrientation::Portrait);
  EXPECT_EQ(Screen::width(), 1080);
  Screen::Reset();
}

}  // namespace
}  // namespace platform
