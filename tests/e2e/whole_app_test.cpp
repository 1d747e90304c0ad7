// The whole app as a reader sees it, against the local game server and its
// texts: a scripted tour through the real input path (the menus' canvas, the
// story's UI and the dialogs drawn together), a picture of each stop matched
// against its committed one (KESTROVA_UPDATE_GOLDEN=1 rewrites them) and the
// screen check run at every stop. Each tour is one run; faults of the server
// bring up its prompts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/golden_image.h"
#include "platform/gfx/image.h"
#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

const std::string kAppGoldens = kGoldens + "app/";

// The shot the script named `name` ("012-shop-rubies.png" for "shop rubies").
fs::path ShotNamed(const fs::path& folder, std::string name) {
  std::replace(name.begin(), name.end(), ' ', '-');
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  fs::path last;
  for (const auto& file : files) {
    const std::string stem = file.stem().string();
    const size_t dash = stem.find('-');
    if (dash != std::string::npos && stem.substr(dash + 1) == name) last = file;
  }
  return last;
}

struct Stop {
  std::string shot;
  std::string steps;  // what leads from the stop before to this one
  int moving = 0;     // pixels of an animation the picture may catch at another phase
};

// One run of the player against a server with the given fault rules.
struct Tour {
  std::string name;
  std::string faults;
  std::vector<Stop> stops;
  friend void PrintTo(const Tour& tour, std::ostream* out) { *out << tour.name; }
};

// From the first screen to the first story text of the first season.
const std::string kToTheStory =
    "wait text Choose your language.\nwait frames 3\npress OK\nwait screen seasons\nwait frames 5\n"
    "tap 360 990\nwait text Your name\npress OK\nwait text Rain taps\nwait frames 30\n";
// A tap on the text box reads on.
const std::string kReadOn = "tap 360 150\n";

std::vector<Tour> Tours() {
  return {
      {"menus",
       "",
       {
           {"language list", "wait text Choose your language.\nwait frames 3\n"},
           {"season list", "press OK\nwait screen seasons\nwait frames 5\n"},
           {"name input", "tap 360 990\nwait text Your name\nwait frames 3\n"},
           {"staged text", "press OK\nwait text Rain taps\nwait frames 30\n"},
           {"main menu", "press =\nwait screen main menu\nwait frames 5\n"},
           {"shop rubies", "press Shop\nwait screen shop\nwait frames 5\n"},
           {"store not available", "press 0.99 EUR\nwait text Store purchases\nwait frames 3\n"},
           {"shop tickets", "press OK\nwait frames 5\npress Tickets\nwait frames 5\n"},
           {"shop exchange", "press Exchange\nwait frames 5\n"},
           // The exchange waits on the server: the dialog comes with its answer.
           {"exchange", "press 5 tickets\nwait text The exchange is complete.\nwait frames 10\n"},
           {"settings",
            "key escape\nwait frames 5\npress X\nwait screen main menu\nwait frames 5\npress Settings\n"
            "wait screen settings\nwait frames 5\n"},
           {"language choice", "press Language\nwait text English\nwait frames 5\n"},
           {"jackpot at rest",
            "key escape\nwait frames 5\npress X\nwait screen main menu\nwait frames 5\npress Lucky slot\n"
            "wait screen minigame\nwait text Tap to spin!\nwait frames 30\n",
            4000},  // the prompt pulses
           // The reels run until the server's outcome is in and a tap stops each.
           {"jackpot spinning", "tap 360 300\nwait frames 12\n", 60000},
           {"jackpot won",
            "wait frames 15\ntap 360 300\nwait frames 15\ntap 360 300\nwait frames 15\ntap 360 300\n"
            "wait frames 15\ntap 360 300\nwait frames 15\ntap 360 300\nwait frames 15\ntap 360 300\n"
            "wait text 10 pts\nwait frames 75\n",
            30000},  // the win's sparkles
           // The round ends with a tap: the won points reach the balance beside the coin.
           {"jackpot after the win", "tap 360 300\nwait text Tap to spin!\nwait frames 10\n", 4000},
       }},
      {"story",
       "",
       {
           {"paid choice", kToTheStory + kReadOn + "wait text What do you say?\nwait frames 40\n"},
           {"popup", "press Smile back\nwait text Ai likes you\nwait frames 10\n", 3000},  // the fountain's spray
           {"backlog", "press OK\nwait text She waves\nwait frames 30\npress Log\nwait text Close\nwait frames 10\n"},
           {"chapter end", "press Close\nwait frames 10\n" + kReadOn + "wait text End of the chapter\nwait frames 10\n"},
           {"quit question", "key escape\nwait frames 10\n"},
           {"episode end review",
            "press Cancel\nwait frames 10\npress Next chapter\nwait text Follow her?\nwait frames 10\npress Cancel\n"
            "wait text You stay behind\nwait frames 30\n" + kReadOn +
                "wait text The end of the first episode\nwait frames 30\n" + kReadOn +
                "wait text Enjoying the stories?\nwait frames 10\n"},
       }},
      {"maintenance",
       R"([{"api": "010001", "nth": 1, "maintenance": {"till": 0}}])",
       {{"maintenance", "wait text Choose your language.\nwait frames 3\npress OK\nwait text under maintenance\nwait frames 5\n"}}},
      // The save upload after the choice fails.
      {"error prompt",
       R"([{"api": "050004", "nth": 1, "http_status": 500}])",
       {{"error prompt",
         kToTheStory + kReadOn + "wait text What do you say?\nwait frames 40\npress Smile back\n"
                                 "wait text Something went wrong\nwait frames 120\n",
         // The answer comes in real time: the rain film and the spray run at another phase.
         30000}}},
  };
}

class WholeAppTest : public ::testing::TestWithParam<Tour> {};

TEST_P(WholeAppTest, EveryStopOfATourMatchesItsPictureAndPassesTheScreenCheck) {
  if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
  const Tour& tour = GetParam();
  const fs::path folder = TempFolder("WholeAppTest-" + tour.name);
  DevServerProcess server(folder / "server", tour.faults);
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  {
    std::ofstream taps(folder / "tour.taps");
    for (const Stop& stop : tour.stops) taps << stop.steps << "shot " << stop.shot << "\n";
    taps << "quit\n";
  }
  PlayerResult run = RunPlayer(server.origin(), folder / "data", folder / "run",
                               "--check-screens --taps " + Quote((folder / "tour.taps").string()));
  EXPECT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");
  for (const std::string& line : run.transcript) EXPECT_NE(line.rfind("CHECK ", 0), 0u) << line;

  platform::GoldenOptions tolerance;
  tolerance.tolerance = 8;
  tolerance.allowedPixels = 400 + kTouchBurstPixels;  // glyph edges, a touch burst
  for (const Stop& stop : tour.stops) {
    SCOPED_TRACE(stop.shot);
    const fs::path shot = ShotNamed(run.shots, stop.shot);
    ASSERT_FALSE(shot.empty()) << "no picture of " << stop.shot << "; see " << (folder / "run" / "player.log");
    auto image = platform::LoadPng(shot.string());
    ASSERT_TRUE(image) << image.error();
    std::string name = stop.shot;
    std::replace(name.begin(), name.end(), ' ', '-');
    const std::string golden = kAppGoldens + name + ".png";
    if (UpdateGoldens()) {
      fs::create_directories(kAppGoldens);
      fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
      continue;
    }
    platform::GoldenOptions options = tolerance;
    options.allowedPixels += stop.moving;
    const platform::Status match = platform::MatchGolden(image.value(), golden, options);
    EXPECT_TRUE(match) << match.error();
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

std::string TourName(const ::testing::TestParamInfo<Tour>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Tours, WholeAppTest, ::testing::ValuesIn(Tours()), TourName);

}  // namespace
}  // namespace kestrova::e2e
