// Every gallery page rendered headless matches its committed picture
// (tests/fixtures/platform/gallery/<family>.png; KESTROVA_UPDATE_GOLDEN=1 rewrites them).

#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/golden_image.h"
#include "platform/core/log.h"
#include "tools/ui_gallery/gallery.h"

namespace platform {
namespace {

TEST(UiGallery, EveryPageMatchesItsGolden) {
  Log::SetConsoleEnabled(false);
  ASSERT_FALSE(kestrova::ui_gallery::Pages().empty());
  // The families are named by hand because the loop below visits just what Pages() returns and
  // would not notice a page that had vanished from it.
  for (const char* family : {"buttons", "toggles", "slider", "input_field", "dropdown", "scroll_list", "rich_text",
                             "latin_japanese", "best_fit"}) {
    EXPECT_NE(kestrova::ui_gallery::FindPage(family), nullptr) << family;
  }
  for (const kestrova::ui_gallery::Page& page : kestrova::ui_gallery::Pages()) {
    // Adds the family to failure messages, since the same checks run for several pages.
    SCOPED_TRACE(page.family);
    auto image = kestrova::ui_gallery::RenderPage(page);
    if (!image) GTEST_SKIP() << "No headless GL: " << image.error();
    EXPECT_EQ(image->width, page.width);
    EXPECT_EQ(image->height, page.height);
    const std::string golden =
        std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/platform/gallery/" + page.family + ".png";
    // Glyph edges may shift a little between font builds.
    GoldenOptions options;
    options.tolerance = 8;
    // The allowance grows with the page, one pixel in 500: a 640x480 page has 307200 pixels and
    // may differ in 614. Integer division rounds down, so a page under 500 pixels gets none.
    options.allowedPixels = static_cast<size_t>(page.width * page.height / 500);
    const Status match = MatchGolden(*image, golden, options);
    EXPECT_TRUE(match.ok()) << match.error();
  }
  Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace platform
