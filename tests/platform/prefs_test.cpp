/*
 * Checks that preferences survive a save and reopen, that unusable files or numbers fall back to
 * the caller's default, and that the file and its folder get the right place and mode. Prefs and
 * Application hold static state, so tests point them at a temporary folder and reset them
 * afterwards. Opening the same path again stands in for a program restart, because it drops the
 * values held in memory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "temp_dir.h"

namespace platform {
namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { Prefs::Open(dir_ / "prefs.json"); }
  // Runs before dir_ is destroyed, so the static store lets go of the path while the folder still
  // exists.
  void TearDown() override { Prefs::Reset(); }
  TempDir dir_;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
  Prefs::SetInt("ep_count", 12);
  Prefs::SetString("uuid", "0123456789abcdef0123456789abcdef");
  Prefs::SetFloat("volume", 0.25f);
  Prefs::SetInt("jackpot.mute", 1);
  Prefs::DeleteKey("jackpot.mute");
  ASSERT_TRUE(Prefs::Save().ok());

  Prefs::Open(dir_ / "prefs.json");  // a new run reads the file again
  EXPECT_EQ(Prefs::GetInt("ep_count"), 12);
  EXPECT_EQ(Prefs::GetString("uuid"), "0123456789abcdef0123456789abcdef");
  EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_FALSE(Prefs::HasKey("jackpot.mute"));
  EXPECT_EQ(Prefs::GetInt("missing", -3), -3);
  EXPECT_EQ(Prefs::GetInt("uuid", 5), 5);  // wrong type gives the default
  EXPECT_EQ(Prefs::GetString("ep_count", "d"), "d");
  EXPECT_FALSE(Files::FileExists(dir_ / "prefs.json.tmp"));
}

TEST_F(PrefsTest, BadFilesGiveDefaultsAWarningAndAreKeptAside) {
  const struct {
    const char* name;
    // A std::string with an explicit length, because the garbage case starts with a zero byte that
    // would end a C string at once. Its 13 bytes are the 12 written ones plus the literal's
    // terminator.
    std::string content;
  } cases[] = {
      {"torn", "{\n  \"ep_count\": 12,\n  \"uu"},
      {"garbage", std::string("\x00\xff\x13 not json", 13)},
      {"not an object", "[1, 2, 3]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Files::WriteAllText(dir_ / "prefs.json", c.content).ok());
    Prefs::Open(dir_ / "prefs.json");
    // Capturing starts after Open, yet the warning is expected in it: the file is parsed at the
    // first Get, not by Open.
    LogCapture capture;
    EXPECT_EQ(Prefs::GetInt("ep_count", 7), 7);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "starting from defaults"));
    auto aside = Files::ReadAllText(dir_ / "prefs.json.corrupt");
    ASSERT_TRUE(aside.ok());
    EXPECT_EQ(*aside, c.content);
    EXPECT_FALSE(Files::FileExists(dir_ / "prefs.json"));

    Prefs::SetInt("ep_count", 3);  // and a later save works again
    ASSERT_TRUE(Prefs::Save().ok());
    Prefs::Open(dir_ / "prefs.json");
    EXPECT_EQ(Prefs::GetInt("ep_count"), 3);
  }
}

TEST_F(PrefsTest, OutOfRangeNumbersGiveTheDefault) {
  // 1e300 is beyond the largest float, about 3.4e38, and 99999999999 is beyond the largest 32-bit
  // int, 2147483647. Both are valid JSON, so only the conversion can reject them.
  ASSERT_TRUE(Files::WriteAllText(dir_ / "prefs.json", R"({"big": 1e300, "huge": 99999999999, "ok": 2.5})").ok());
  Prefs::Open(dir_ / "prefs.json");
  EXPECT_EQ(Prefs::GetFloat("big", -1.0f), -1.0f);
  EXPECT_EQ(Prefs::GetInt("huge", -1), -1);
  EXPECT_EQ(Prefs::GetFloat("ok"), 2.5f);
}

TEST_F(PrefsTest, FailedSaveKeepsThePreviousFile) {
  Prefs::SetInt("ep_count", 1);
  ASSERT_TRUE(Prefs::Save().ok());
  // A directory in the way makes opening that name for writing fail even for root, whom plain
  // permission bits would not stop.
  ASSERT_EQ(::mkdir((dir_ / "prefs.json.tmp").c_str(), 0700), 0);  // the temporary name cannot be made
  Prefs::SetInt("ep_count", 2);
  LogCapture capture;
  EXPECT_FALSE(Prefs::Save().ok());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Prefs:"));
  EXPECT_EQ(Prefs::GetInt("ep_count"), 2);  // memory keeps the new value
  Prefs::Open(dir_ / "prefs.json");
  EXPECT_EQ(Prefs::GetInt("ep_count"), 1);  // disk keeps the last good one
}

// The settings hold the account: the file is the user's only, also one written
// before with a wider mode or over a stale temporary copy, and so is the data folder.
TEST(PrefsLocation, TheSettingsFileAndTheDataFolderAreTheUsersOnly) {
  TempDir dir;
  const std::string data = dir / "data";
  ::umask(022);
  Application::SetPersistentDataPath(data);
  Prefs::Reset();
  ASSERT_TRUE(Files::WriteAllText(Prefs::path(), "{}").ok());
  ::chmod(Prefs::path().c_str(), 0644);
  ASSERT_TRUE(Files::WriteAllText(Prefs::path() + ".tmp", "").ok());
  ::chmod((Prefs::path() + ".tmp").c_str(), 0666);
  // The save has to narrow existing modes. Rewriting a file keeps its mode, so the 0666 temporary
  // copy would stay 0666 if only the creation mode were given.
  Prefs::SetString("uuid", "someone");
  ASSERT_TRUE(Prefs::Save().ok());
  struct stat st {};
  ASSERT_EQ(::stat(Prefs::path().c_str(), &st), 0);
  // The mask drops the file type bits. With a umask of 022, ordinary creation would leave 0644
  // here and 0755 on the folder.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  Application::Reset();
  Prefs::Reset();
}

TEST(PrefsLocation, DefaultsToTheDataFolderFromTheEnvironment) {
  TempDir dir;
  ::setenv("KESTROVA_DATA_DIR", (dir / "data").c_str(), 1);
  // The reset comes after the variable is set, so that the path is worked out again from the
  // environment.
  Application::Reset();
  Prefs::Reset();
  EXPECT_EQ(Application::persistentDataPath(), dir / "data");
  EXPECT_TRUE(Files::DirectoryExists(dir / "data"));
  EXPECT_EQ(Prefs::path(), dir / "data/prefs.json");
  Application::SetPersistentDataPath(dir / "flag");  // the command-line flag wins
  EXPECT_EQ(Application::persistentDataPath(), dir / "flag");
  ::unsetenv("KESTROVA_DATA_DIR");
  ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  Application::Reset();
  EXPECT_EQ(Application::persistentDataPath(), dir / "xdg/kestrova-player");
  ::unsetenv("XDG_DATA_HOME");
  Application::Reset();
  Prefs::Reset();
}

}  // namespace
}  // namespace platform
