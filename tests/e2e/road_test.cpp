// The player from its first screen to a second chapter against the local game
// server: the transcript of the whole road is committed, and so are pictures
// of the screens a reader passes, and the screen check runs at every state
// (autoplay taps through the real input path). KESTROVA_UPDATE_GOLDEN=1
// rewrites the transcript and the pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/core/log.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/image.h"
#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : lines)
    if (line.rfind(prefix, 0) != 0) out.push_back(line);
  return out;
}

// The first shot of each kind ("003-dialog-your-name.png" is of kind "dialog-your-name").
std::map<std::string, fs::path> FirstShots(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::map<std::string, fs::path> first;
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    const size_t dash = name.find('-');
    if (dash != std::string::npos) first.emplace(name.substr(dash + 1), file);
  }
  return first;
}

class RoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
    folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    if (!HasFailure() && !folder.empty()) fs::remove_all(folder);
  }
  fs::path folder;
};

TEST_F(RoadTest, FromTheLanguageListToTheSecondChapter) {
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  PlayerResult run =
      RunPlayer(server.origin(), folder / "data", folder / "run", "--autoplay 2 --frames 6000 --check-screens");
  EXPECT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");
  // The screen check at every state the road shows: a CHECK line per fault.
  for (const auto& line : run.transcript) EXPECT_NE(line.rfind("CHECK ", 0), 0u) << line;

  const auto lines = run.transcript;
  const fs::path golden = kGoldens + "road.transcript";
  if (UpdateGoldens() || !fs::exists(golden)) {
    fs::create_directories(kGoldens);
    std::ofstream out(golden);
    for (const auto& line : lines) out << line << "\n";
  }
  // A save is written a moment after what it keeps, so its place among the
  // other lines depends on the machine's speed; only its order against the
  // story's ends is fixed: each end is saved before the story goes on.
  EXPECT_EQ(Without(Without(lines, "SHOT "), "SAVE "), Without(Without(ReadLines(golden), "SHOT "), "SAVE "));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "CHAPTER_END" && lines[i] != "EPISODE_END") continue;
    size_t next = i + 1;
    while (next < lines.size() && lines[next].rfind("SAVE ", 0) != 0 && lines[next].rfind("TEXT ", 0) != 0) ++next;
    EXPECT_TRUE(next < lines.size() && lines[next].rfind("SAVE ", 0) == 0)
        << lines[i] << " (line " << i + 1 << ") is not saved before the story goes on";
  }

  // The road passes these screens; each matches its committed picture.
  const auto shots = FirstShots(run.shots);
  platform::GoldenOptions tolerance;
  tolerance.tolerance = 8;
  tolerance.allowedPixels = 400 + kTouchBurstPixels;  // glyph edges, a touch burst
  for (const char* kind : {"language-list", "seasons", "loading", "text-rain-taps-on-the", "chapter-end"}) {
    SCOPED_TRACE(kind);
    auto it = shots.find(kind);
    ASSERT_NE(it, shots.end()) << "no picture of the " << kind << " screen";
    auto image = platform::LoadPng(it->second.string());
    ASSERT_TRUE(image) << image.error();
    const platform::Status match = platform::MatchGolden(image.value(), kGoldens + kind + ".png", tolerance);
    EXPECT_TRUE(match) << match.error();
  }
}

TEST_F(RoadTest, ASaveOnDiskResumesAtTheSavedText) {
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty());
  // Closed mid-chapter, at the text after the choice.
  std::ofstream(folder / "stop.taps") << "wait text You're sweet\nquit\n";
  PlayerResult first = RunPlayer(server.origin(), folder / "data", folder / "first",
                                 "--autoplay 1 --taps " + Quote((folder / "stop.taps").string()));
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(std::count(first.transcript.begin(), first.transcript.end(), "CHAPTER_END"), 0)
      << "the first run reached the chapter's end";

  PlayerResult second = RunPlayer(server.origin(), folder / "data", folder / "second", "--autoplay 1 --frames 3000");
  ASSERT_EQ(second.status, 0);
  std::vector<std::string> resumed;
  for (const auto& line : second.transcript)
    if (line.rfind("TEXT ", 0) == 0) resumed.push_back(line);
  ASSERT_FALSE(resumed.empty());
  EXPECT_EQ(resumed.front(), "TEXT Ai|You're sweet, Alex.");
  // Nothing asked twice: no language list, no name, no choice already taken.
  EXPECT_EQ(std::count_if(second.transcript.begin(), second.transcript.end(),
                          [](const std::string& l) { return l.rfind("SCREEN language list", 0) == 0; }),
            0);
  EXPECT_NE(std::find(second.transcript.begin(), second.transcript.end(), "CHAPTER_END"), second.transcript.end());
}

TEST_F(RoadTest, AKilledPlayerLosesAtMostTheLastDebounce) {
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty());
  const pid_t player = SpawnPlayer(server.origin(), folder / "data", folder / "first", {"--autoplay", "1"});
  // Killed once the choice is taken, while the texts after it are still being read.
  const bool reached = WaitForLine(folder / "first" / "transcript.txt", "TEXT Ai|You're sweet, Alex.", 60);
  kill(player, SIGKILL);
  WaitExit(player);
  ASSERT_TRUE(reached) << "the first run never reached the text after the choice";
  // Autoplay taps on at full speed; on a busy machine the kill can land after the chapter's end.
  const auto killed = ReadLines(folder / "first" / "transcript.txt");
  if (std::find(killed.begin(), killed.end(), "CHAPTER_END") != killed.end())
    GTEST_SKIP() << "the kill came after the chapter's end";

  PlayerResult second = RunPlayer(server.origin(), folder / "data", folder / "second", "--autoplay 1 --frames 3000");
  ASSERT_EQ(second.status, 0);
  std::vector<std::string> resumed;
  for (const auto& line : second.transcript)
    if (line.rfind("TEXT ", 0) == 0) resumed.push_back(line);
  ASSERT_FALSE(resumed.empty());
  // The choice is written at once; the texts after it are debounced.
  EXPECT_TRUE(resumed.front() == "TEXT Ai|You're sweet, Alex." || resumed.front() == "TEXT |She waves from the door.")
      << resumed.front();
}

TEST_F(RoadTest, TheServerDownAtStartShowsThePromptAndOkGoesOnOnceItIsUp) {
  const int port = FreePort();
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  const pid_t player = SpawnPlayer(origin, folder / "data", folder / "run", {"--autoplay", "1", "--frames", "20000"});
  const bool prompted = WaitForLine(folder / "run" / "transcript.txt", "DIALOG Something went wrong", 60);
  DevServerProcess server(folder / "server", "", port);
  const int status = WaitExit(player);
  ASSERT_TRUE(prompted) << "no error prompt while the server was down";
  ASSERT_FALSE(server.origin().empty());
  EXPECT_EQ(status, 0) << "see " << (folder / "run" / "player.log");
  const auto lines = ReadLines(folder / "run" / "transcript.txt");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CHAPTER_END"), lines.end());
}

}  // namespace
}  // namespace kestrova::e2e
