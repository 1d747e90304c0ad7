// Screens off the autoplayed road, reached by a scripted reader and matched
// against committed pictures (KESTROVA_UPDATE_GOLDEN=1 rewrites them): the
// download of a chapter's assets under way, the main menu over the story and
// the episode choice opened from it.

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/gfx/golden_image.h"
#include "platform/gfx/image.h"
#include "tests/e2e/player_run.h"

namespace kestrova::e2e {
namespace {

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The last shot of a kind ("012-seasons.png" is of kind "seasons"), in order.
fs::path LastShot(const fs::path& folder, const std::string& kind) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  fs::path last;
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    const size_t dash = name.find('-');
    if (dash != std::string::npos && name.substr(dash + 1) == kind) last = file;
  }
  return last;
}

TEST(ScreensTest, DownloadMainMenuAndEpisodeChoiceMatchTheirPictures) {
  if (!DevServerProcess::Available()) GTEST_SKIP() << "no dev_server at " << DevServerProcess::Binary();
  const fs::path folder = TempFolder("DownloadMainMenuAndEpisodeChoiceMatchTheirPictures");

  // The example drama whose first chapter needs two files of 300 kB; the
  // server holds back the second for a while (within the wait of 1800 fast
  // headless frames), so the bar stands at half.
  const fs::path content = folder / "content";
  fs::copy(DevServerProcess::ExampleContent(), content, fs::copy_options::recursive);
  fs::create_directories(content / "extra");
  for (const char* name : {"a.bin", "b.bin"}) {
    std::string bytes(300 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + name[0]) & 0xff);
    std::ofstream(content / "extra" / name, std::ios::binary) << bytes;
  }
  nlohmann::json drama =
      nlohmann::json::parse(std::ifstream(std::string(KESTROVA_SOURCE_DIR) + "/examples/drama/drama.json"));
  drama["episodes"][0]["chapters"][0]["assets"] = {"extra/a.bin", "extra/b.bin"};
  std::ofstream(folder / "drama.json") << drama.dump(1);
  ASSERT_TRUE(Shell(std::string(KESTROVA_BINARY_DIR) + "/tools/tbsd/tbsd pack " + Quote((folder / "drama.json").string()) +
                    " " + Quote((content / "drama.tbsd").string()) + " >/dev/null"));
  DevServerProcess server(folder / "server", R"([{"api": "content:extra/b.bin", "nth": 1, "stall": 1.5}])", 0, content);
  ASSERT_FALSE(server.origin().empty());

  std::ofstream(folder / "reader.taps") << "wait screen language list\n"
                                           "wait frames 3\n"
                                           "press OK\n"
                                           "wait screen seasons\n"
                                           "wait frames 3\n"
                                           "tap 360 990\n"  // the first season's item
                                           "wait screen download\n"
                                           "wait text Your name\n"
                                           "wait frames 3\n"
                                           "press OK\n"
                                           "wait text Rain taps\n"
                                           "wait frames 10\n"
                                           "press =\n"
                                           "wait screen main menu\n"
                                           "wait frames 5\n"
                                           "press Seasons\n"
                                           "wait frames 5\n"
                                           "quit\n";
  PlayerResult run =
      RunPlayer(server.origin(), folder / "data", folder / "run", "--taps " + Quote((folder / "reader.taps").string()));
  ASSERT_EQ(run.status, 0) << "see " << (folder / "run" / "player.log");
  ASSERT_TRUE(HasLine(run.transcript, "SCREEN download")) << "see " << (folder / "run" / "transcript.txt");

  platform::GoldenOptions tolerance;
  tolerance.tolerance = 8;
  tolerance.allowedPixels = 400 + kTouchBurstPixels;  // glyph edges, a touch burst
  const std::pair<const char*, const char*> screens[] = {
      {"download", "download"}, {"main-menu", "main-menu"}, {"seasons", "episode-choice"}};
  for (const auto& [kind, golden] : screens) {
    SCOPED_TRACE(kind);
    const fs::path shot = LastShot(run.shots, kind);
    ASSERT_FALSE(shot.empty()) << "no picture of the " << kind << " screen";
    auto image = platform::LoadPng(shot.string());
    ASSERT_TRUE(image) << image.error();
    const platform::Status match = platform::MatchGolden(image.value(), kGoldens + golden + ".png", tolerance);
    EXPECT_TRUE(match) << match.error();
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrova::e2e
