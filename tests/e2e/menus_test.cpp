// The menus' bonus roads in the whole app against the local game server:
// the minigame opened from the main menu and spun once, and a rewarded video
// (the stand-in ad SDK) that earns points. Each run is scripted to the first
// story text and then through the menus; the server's account file tells
// what it granted.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

// From the first screen to the first story text of the first season.
const char* kToTheStory =
    "wait text Choose your language.\n"
    "press English\n"
    "press OK\n"
    "wait screen seasons\n"
    "wait frames 5\n"
    "tap 360 990\n"  // the first season's tile
    "wait text Your name\n"
    "press OK\n"
    "wait text Rain taps\n";

bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

nlohmann::json Account(const fs::path& state) {
  std::ifstream in(state);
  nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  return json.is_discarded() ? nlohmann::json::object() : json;
}

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
    folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    if (!HasFailure() && !folder.empty() && !std::getenv("KESTROVA_KEEP_E2E")) fs::remove_all(folder);
  }
  fs::path folder;
};

TEST_F(MenusTest, TheMinigameOpensFromTheMainMenuAndSpinsOnce) {
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  std::ofstream(folder / "spin.taps") << kToTheStory
                                      << "press =\n"
                                         "wait screen main menu\n"
                                         "press Lucky slot\n"
                                         "wait screen minigame\n"
                                         "wait text Tap to spin!\n"
                                         "wait frames 30\n"  // the start fade
                                         "shot minigame\n"
                                         "tap 360 300\n"  // spin
                                         // One tap a reel once the server's outcome is in; taps
                                         // before it and during the win effect are ignored.
                                         "wait frames 15\ntap 360 300\n"
                                         "wait frames 15\ntap 360 300\n"
                                         "wait frames 15\ntap 360 300\n"
                                         "wait frames 15\ntap 360 300\n"
                                         "wait frames 15\ntap 360 300\n"
                                         "wait frames 15\ntap 360 300\n"
                                         "wait text pts\n"
                                         "wait frames 60\n"
                                         "shot minigame won\n"
                                         "wait frames 150\n"  // the rest of the win
                                         "tap 360 300\n"      // closes the round
                                         "wait text You got 10 points\n"
                                         "wait frames 5\n"
                                         "press OK\n"
                                         "wait frames 5\n"
                                         "press X\n"
                                         "wait screen story\n"
                                         "quit\n";
  PlayerResult run = RunPlayer(server.origin(), folder / "data", folder / "run",
                               "--taps " + Quote((folder / "spin.taps").string()));
  ASSERT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");
  EXPECT_TRUE(Has(run.transcript, "SCREEN minigame"));
  EXPECT_TRUE(Has(run.transcript, "DIALOG You got 10 points"));
  EXPECT_TRUE(fs::exists(run.shots / "minigame-won.png") || Has(run.transcript, "SHOT "));
  server.Stop();
  const nlohmann::json account = Account(folder / "server" / "state.json");
  EXPECT_EQ(account.value("point", -1), 10) << account.dump();
  EXPECT_EQ(account["counts"].value("spins", 0), 1) << account.dump();
}

TEST_F(MenusTest, ARewardedVideoEarnsThePointsItOffers) {
  DevServerProcess server(folder / "server");
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  std::ofstream(folder / "video.taps") << kToTheStory
                                       << "press Watch a video\n"
                                          "wait text Watch a video for 5 points?\n"
                                          "press OK\n"
                                          "wait text You got 5 points\n"
                                          "wait frames 5\n"
                                          "press OK\n"
                                          "wait frames 5\n"
                                          "quit\n";
  PlayerResult run = RunPlayer(server.origin(), folder / "data", folder / "run",
                               "--stand-in-ads 4 --taps " + Quote((folder / "video.taps").string()));
  ASSERT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");
  const auto ad = std::find(run.transcript.begin(), run.transcript.end(), "AD rewardedVideo");
  ASSERT_NE(ad, run.transcript.end()) << "no ad was shown";
  EXPECT_TRUE(std::any_of(ad, run.transcript.end(),
                          [](const std::string& l) { return l.rfind("DIALOG You got 5 points", 0) == 0; }))
      << "the points come after the ad";
  server.Stop();
  const nlohmann::json account = Account(folder / "server" / "state.json");
  EXPECT_EQ(account.value("point", -1), 5) << account.dump();
  EXPECT_EQ(account["counts"].value("video_bonuses", 0), 1) << account.dump();
}

}  // namespace
}  // namespace kestrova::e2e
