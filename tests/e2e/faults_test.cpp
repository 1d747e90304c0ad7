// The player meets server faults on its road: each ends in its prompt, and
// once the fault has cleared the reader is back on the road. Faults come from
// the local server's fault rules (a rule with "nth" hits one request only).

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

// The chapter-end dialog came up (its picture is taken once it shows).
bool ChapterEndShown(const std::vector<std::string>& lines) {
  for (const auto& line : lines)
    if (line.rfind("SHOT ", 0) == 0 && line.find("-chapter-end.png") != std::string::npos) return true;
  return false;
}

class FaultsTest : public ::testing::Test {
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

// Maintenance and a refused app version block the app for the run: the prompt
// comes back after every OK (autoplay gives up on its third showing, status 3).
// Started again once the server takes the app, it plays the chapter.
TEST_F(FaultsTest, MaintenanceAndForcedUpdateBlockUntilTheServerTakesTheAppAgain) {
  struct Case {
    const char* name;
    const char* rule;
    const char* prompt;
  } cases[] = {
      {"maintenance", R"([{"api": "010001", "nth": 1, "maintenance": {"till": 0}}])",
       "DIALOG Sorry, We are under maintenance.|[OK]"},
      {"forced update", R"([{"api": "010001", "nth": 1, "x_status": "3"}])",
       "DIALOG Seems like you are using an older app version."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path here = folder / c.name;
    DevServerProcess server(here / "server", c.rule);
    ASSERT_FALSE(server.origin().empty());
    PlayerResult blocked = RunPlayer(server.origin(), here / "data", here / "first", "--autoplay 1 --frames 6000");
    EXPECT_EQ(blocked.status, 3) << "see " << (here / "first" / "player.log");
    EXPECT_TRUE(HasLine(blocked.transcript, c.prompt)) << "see " << (here / "first" / "transcript.txt");
    EXPECT_FALSE(HasLine(blocked.transcript, "SCREEN seasons"));

    PlayerResult again = RunPlayer(server.origin(), here / "data", here / "second", "--autoplay 1 --frames 6000");
    EXPECT_EQ(again.status, 0) << "see " << (here / "second" / "player.log");
    EXPECT_FALSE(HasLine(again.transcript, c.prompt));
    EXPECT_TRUE(ChapterEndShown(again.transcript));
  }
}

// The save upload after the choice gets a 500: one error prompt shows over
// the story (one OK answers it), and after it the chapter goes on to its end.
TEST_F(FaultsTest, AServerErrorInTheMiddleOfAChapterShowsThePromptAndReadingGoesOn) {
  DevServerProcess server(folder / "server", R"([{"api": "050004", "nth": 1, "http_status": 500}])");
  ASSERT_FALSE(server.origin().empty());
  PlayerResult run = RunPlayer(server.origin(), folder / "data", folder / "run", "--autoplay 1 --frames 6000");
  ASSERT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");
  const int chose = FindLine(run.transcript, "CHOSE 1");
  const int prompt = FindLine(run.transcript, "DIALOG Something went wrong. Please try again later.|[OK]");
  const int end = FindLine(run.transcript, "CHAPTER_END");
  ASSERT_GE(chose, 0);
  ASSERT_GT(prompt, chose) << "no error prompt after the choice";
  EXPECT_EQ(std::count_if(run.transcript.begin(), run.transcript.end(),
                          [](const std::string& l) { return l.rfind("DIALOG Something went wrong", 0) == 0; }),
            1)
      << "see " << (folder / "run" / "transcript.txt");
  EXPECT_GT(end, prompt);
  EXPECT_TRUE(ChapterEndShown(run.transcript));
}

// The chapter end cannot be reported: no busy indicator waits for ever; the
// prompt offers a retry or the menus. Back at the menus the save still holds
// the chapter end, so the next run, with the server well, reports it.
TEST_F(FaultsTest, AChapterEndReportThatFailsLeadsBackToTheMenusWithTheSaveKept) {
  const std::string prompt = "DIALOG Something went wrong. Please try again later.|[Cancel]|[OK]";
  {
    DevServerProcess server(folder / "server", R"([{"api": "050017", "http_status": 500}])");
    ASSERT_FALSE(server.origin().empty());
    // The prompt is held a few frames so the transcript tells it.
    std::ofstream(folder / "leave.taps")
        << "wait text Something went wrong\nwait frames 5\npress Cancel\nwait screen main menu\nquit\n";
    PlayerResult run = RunPlayer(server.origin(), folder / "data", folder / "first",
                                 "--autoplay 1 --frames 6000 --taps " + Quote((folder / "leave.taps").string()));
    EXPECT_EQ(run.status, 0) << "see " << (folder / "first" / "player.log");
    const int end = FindLine(run.transcript, "CHAPTER_END");
    const int asked = FindLine(run.transcript, prompt);
    ASSERT_GE(end, 0);
    EXPECT_GT(asked, end) << "see " << (folder / "first" / "transcript.txt");
    EXPECT_GT(FindLine(run.transcript, "SCREEN main menu"), asked);
    EXPECT_FALSE(ChapterEndShown(run.transcript));
  }
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty());
  PlayerResult again = RunPlayer(server.origin(), folder / "data", folder / "second", "--autoplay 1 --frames 6000");
  EXPECT_EQ(again.status, 0) << "see " << (folder / "second" / "player.log");
  EXPECT_FALSE(HasLine(again.transcript, "TEXT ")) << "the chapter was read again";
  EXPECT_TRUE(ChapterEndShown(again.transcript));
  EXPECT_FALSE(HasLine(again.transcript, prompt));
}

// A broken scene file: the error's OK tries the load once more; when that
// fails too the reader is back on the episode list, and the log names the
// file and why it did not read.
TEST_F(FaultsTest, ABrokenSceneFileIsRetriedOnceThenLeadsBackToTheEpisodeList) {
  const fs::path content = folder / "content";
  fs::copy(DevServerProcess::ExampleContent(), content, fs::copy_options::recursive);
  std::ofstream(content / "ep1" / "ch1_scene.tbsd", std::ios::binary | std::ios::trunc) << "not a scene file";
  DevServerProcess server(folder / "server", "", 0, content);
  ASSERT_FALSE(server.origin().empty());
  std::ofstream(folder / "broken.taps") << "wait screen language list\nwait frames 3\npress OK\n"
                                           "wait screen seasons\nwait frames 3\ntap 360 990\n"
                                           "wait text Something went wrong\nwait frames 3\npress OK\nwait frames 10\n"
                                           "wait text Something went wrong\nwait frames 3\npress OK\n"
                                           "wait frames 10\nwait screen seasons\n";
  PlayerResult run =
      RunPlayer(server.origin(), folder / "data", folder / "run", "--taps " + Quote((folder / "broken.taps").string()));
  EXPECT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");
  const int first = FindLine(run.transcript, "DIALOG Something went wrong");
  ASSERT_GE(first, 0) << "see " << (folder / "run" / "transcript.txt");
  int seasons = -1;
  for (size_t i = static_cast<size_t>(first); i < run.transcript.size(); ++i)
    if (run.transcript[i] == "SCREEN seasons") seasons = static_cast<int>(i);
  EXPECT_GT(seasons, first) << "not back on the episode list";
  std::ifstream in(folder / "run" / "player.log");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("StoryDataLoader: ep1/ch1_scene.tbsd: "), std::string::npos);
  EXPECT_NE(log.find("scene data load error: ep1/ch1_scene.tbsd"), std::string::npos);
}

// A purchase the server refuses every time leaves its choice up: autoplay
// takes another option after a while and the chapter ends, where it used to
// wait for ever on the option it would not take twice.
TEST_F(FaultsTest, AFailedPurchaseLeavesAutoplayToTakeAnotherOption) {
  DevServerProcess server(folder / "server", R"([{"api": "080002", "http_status": 500}])");
  ASSERT_FALSE(server.origin().empty());
  PlayerResult run =
      RunPlayer(server.origin(), folder / "data", folder / "run", "--autoplay 1 --last-option-first --frames 6000");
  EXPECT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");
  const int premium = FindLine(run.transcript, "CHOSE 2");
  const int other = FindLine(run.transcript, "CHOSE 1");
  EXPECT_GE(premium, 0);
  EXPECT_GT(other, premium) << "see " << (folder / "run" / "transcript.txt");
  EXPECT_TRUE(HasLine(run.transcript, "CHAPTER_END"));
}

}  // namespace
}  // namespace kestrova::e2e
