// The UI gallery's pages rendered by the tool and compared with committed
// pictures (tests/fixtures/platform/ui_gallery/; KESTROVA_UPDATE_GOLDEN=1
// rewrites them). Glyph edges may differ by a step of antialiasing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/golden_image.h"
#include "platform/image.h"
#include "tests/platform/temp_dir.h"

namespace platform {
namespace {

class UiGalleryGoldenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UiGalleryGoldenTest, PageMatchesItsGolden) {
  const std::string family = GetParam();
  TempDir dir;
  const std::string command = std::string(KESTROVA_BINARY_DIR) + "/tools/ui_gallery/ui_gallery --out '" +
                              dir.path() + "' --page " + family + " > '" + (dir / "log") + "' 2>&1";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ifstream in(dir / "log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a machine without a GL context is a reason to skip; anything else fails.
    if (log.find("No headless GL") != std::string::npos) GTEST_SKIP() << log;
    FAIL() << command << " failed:\n" << log;
  }
  auto frame = LoadPng(dir / (family + ".png"));
  ASSERT_TRUE(frame) << frame.error();
  GoldenOptions options;
  options.tolerance = 8;
  options.allowedPixels = 40;
  const std::string golden =
      std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/platform/ui_gallery/" + family + ".png";
  const Status match = MatchGolden(*frame, golden, options);
  EXPECT_TRUE(match) << match.error();
}

INSTANTIATE_TEST_SUITE_P(TextFamilies, UiGalleryGoldenTest, ::testing::Values("rich_text", "latin_japanese", "best_fit"));

}  // namespace
}  // namespace platform
