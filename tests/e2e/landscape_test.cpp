// A drama whose orientation is landscape, played against the local game
// server: the app starts upright, the screen turns to 16:9 when the chapter
// plays and the story is staged across it (its text compared with a committed
// picture), the menu bar's button reachable on it; the portrait example's
// story is upright.
// KESTROVA_UPDATE_GOLDEN=1 rewrites the picture.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gfx/golden_image.h"
#include "platform/gfx/image.h"
#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

// The first shot whose name ("004-text-the-terrace-looks-out.png") holds `kind`.
fs::path FirstShot(const fs::path& folder, const std::string& kind) {
  // A folder that does not exist leaves the list empty, so the result is an empty path; callers
  // test for that before they load anything.
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  // The directory iterator gives no set order. Names start with a zero-padded number, so sorting
  // by path puts "004-..." before "012-..." and the first match is the earliest shot.
  std::sort(files.begin(), files.end());
  for (const auto& file : files)
    if (file.filename().string().find(kind) != std::string::npos) return file;
  return {};
}

struct Size {
  int width, height;
};

// A picture that cannot be loaded comes back as 0 by 0, which equals no expected size, so the
// caller's comparison fails instead of reading a missing image.
Size ShotSize(const fs::path& shot) {
  auto image = platform::LoadPng(shot.string());
  return image ? Size{image->width, image->height} : Size{0, 0};
}

TEST(LandscapeTest, ALandscapeDramaTurnsTheScreenAndAPortraitOneIsUprightAgain) {
  if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
  const fs::path folder = TempFolder("landscape");
  {
    // Port 0 and empty faults add no arguments; they are only spelled out to reach the fourth one,
    // the landscape content. The enclosing block ends this server before the portrait one starts.
    DevServerProcess server(folder / "server", "", 0, fs::path(KESTROVA_BINARY_DIR) / "examples" / "landscape");
    ASSERT_FALSE(server.origin().empty()) << "the server did not start";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the player is started on it.
    std::ofstream(folder / "wide.taps") << "wait text Choose your language.\n"
                                           "wait frames 3\n"
                                           "press OK\n"
                                           "wait text Your name\n"
                                           "press OK\n"
                                           "wait text The terrace looks out\n"
                                           "wait frames 30\n"
                                           "tap 640 100\n"
                                           "wait text Wide enough\n"
                                           "wait frames 30\n"
                                           // The menu bar's button is on the wide screen too.
                                           "press =\n"
                                           "wait screen main menu\n"
                                           "quit\n";
    // RunPlayer puts the extra arguments into a shell command as they are, so the script's path
    // has to be quoted here.
    PlayerResult run = RunPlayer(server.origin(), folder / "wide-data", folder / "wide",
                                 "--frames 3000 --taps " + Quote((folder / "wide.taps").string()));
    ASSERT_EQ(run.status, 0) << "see " << (folder / "wide" / "player.log");

    const fs::path languages = FirstShot(run.shots, "language-list");
    const fs::path text = FirstShot(run.shots, "text-the-terrace-looks-out");
    const fs::path next = FirstShot(run.shots, "text-wide-enough");
    // Checked before the sizes, so a shot that was never taken is reported as missing rather than
    // as a wrong size.
    ASSERT_FALSE(languages.empty() || text.empty() || next.empty()) << "shots missing in " << run.shots;
    // The cases point at the three paths above, which outlive the loop. Together they pin the
    // turn: 720 by 1280 at the language list, 1280 by 720 once the story shows.
    struct Case {
      const fs::path* shot;
      int width, height;
    } cases[] = {{&languages, 720, 1280}, {&text, 1280, 720}, {&next, 1280, 720}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.shot->filename().string());
      const Size size = ShotSize(*c.shot);
      EXPECT_EQ(size.width, c.width);
      EXPECT_EQ(size.height, c.height);
    }
    auto image = platform::LoadPng(text.string());
    // The value is only there when loading succeeded, so this has to stop the test before
    // image.value() is used below.
    ASSERT_TRUE(image) << image.error();
    const std::string golden = kGoldens + "landscape-text.png";
    platform::GoldenOptions tolerance;
    tolerance.tolerance = 8;
    // 400 + 1200 allows 1600 differing pixels out of 1280 * 720 = 921600, under 0.2 percent, so a
    // story staged in the wrong place still fails.
    tolerance.allowedPixels = 400 + kTouchBurstPixels;  // glyph edges, a touch burst
    const platform::Status match = platform::MatchGolden(image.value(), golden, tolerance);
    EXPECT_TRUE(match) << match.error();
  }

  // The portrait example (an app of its own, so its own data).
  DevServerProcess server(folder / "portrait");
  ASSERT_FALSE(server.origin().empty()) << "the server did not start";
  // This road differs from the landscape script: it passes the seasons screen and taps a tile
  // there before the name prompt. The tap's x of 360 is the middle of the 720 wide upright screen.
  std::ofstream(folder / "tall.taps") << "wait text Choose your language.\n"
                                         "wait frames 3\n"
                                         "press OK\n"
                                         "wait screen seasons\n"
                                         "wait frames 5\n"
                                         "tap 360 990\n"
                                         "wait text Your name\n"
                                         "press OK\n"
                                         "wait text Rain taps\n"
                                         "wait frames 30\n"
                                         "quit\n";
  PlayerResult run = RunPlayer(server.origin(), folder / "tall-data", folder / "tall",
                               "--frames 3000 --taps " + Quote((folder / "tall.taps").string()));
  ASSERT_EQ(run.status, 0) << "see " << (folder / "tall" / "player.log");
  const fs::path text = FirstShot(run.shots, "text-rain-taps");
  ASSERT_FALSE(text.empty()) << "no story shot in " << run.shots;
  const Size size = ShotSize(text);
  EXPECT_EQ(size.width, 720);
  EXPECT_EQ(size.height, 1280);
  // A failed EXPECT gets this far and a failed ASSERT returns earlier; either way the folder
  // stays, with the logs and shots that the messages point to.
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrova::e2e
