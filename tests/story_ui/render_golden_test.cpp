// Chapters read through the real in-game UI on headless GL, one PNG per tap,
// with the real fonts (Debian's Noto Sans, Droid fallback, loaded by path):
// the first text mid-reveal, the choice list with a premium price, the
// backlog opened at its end, the chapter-end dialog and a Japanese-layout
// text compared with committed goldens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/binary_serializer.h"
#include "platform/text/font.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/image.h"
#include "platform/core/log.h"
#include "tools/read_chapter/chapter_renderer.h"
#include "tools/tbsd/tbsd_json.h"
#include "tests/support/golden_font.h"

namespace kestrova::tools {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(KESTROVA_SOURCE_DIR);
const fs::path kGoldens = kSource / "tests" / "fixtures" / "story_ui" / "golden";

class RenderGolden : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestrova-render-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    platform::Log::SetConsoleEnabled(false);
    font = test_support::GoldenFont();
    if (!font) GTEST_SKIP() << "The Noto fonts are not installed";
  }
  void TearDown() override {
    platform::Log::SetConsoleEnabled(true);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // Packs a JSON chapter into the story file format.
  void Pack(const fs::path& json, const std::string& name) {
    std::ifstream in(json, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto value = FromJson(text.str());
    ASSERT_TRUE(value) << json;
    auto bytes = data::BinarySerializer::Serialize(value.value(), data::WriteOptions{});
    ASSERT_TRUE(bytes);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<std::streamsize>(bytes.value().size()));
  }

  // Renders and returns the PNG names in the order they were written.
  std::vector<std::string> Render(ReaderOptions options, RenderOptions render, int* code) {
    options.content = folder.string();
    render.dir = (folder / "out").string();
    render.font = font;
    std::vector<std::string> names;
    std::string errors;
    *code = RenderChapter(
        options, render,
        [&](const std::string& line) {
          if (line.rfind("PNG ", 0) == 0) names.push_back(line.substr(4));
        },
        [&](const std::string& message) { errors += message + "\n"; });
    if (*code != 0) ADD_FAILURE() << errors;
    return names;
  }

  void ExpectGolden(const std::vector<std::string>& names, const std::string& suffix, const std::string& golden) {
    std::string found;
    for (const auto& n : names) {
      if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
        found = n;
        break;
      }
    }
    ASSERT_FALSE(found.empty()) << "no picture ending in " << suffix;
    auto image = platform::LoadPng((folder / "out" / found).string());
    ASSERT_TRUE(image) << image.error();
    platform::GoldenOptions tolerance;
    tolerance.tolerance = 8;
    tolerance.allowedPixels = 64;  // rasteriser rounding along edges
    const platform::Status match = platform::MatchGolden(*image, (kGoldens / golden).string(), tolerance);
    EXPECT_TRUE(match) << match.error();
  }

  fs::path folder;
  std::shared_ptr<platform::Font> font;
};

TEST_F(RenderGolden, ExampleChapterThroughTheInGameUI) {
  Pack(kSource / "examples" / "drama" / "ep1" / "ch1.json", "ch1.tbsd");
  ReaderOptions options;
  options.chapterPath = "ch1.tbsd";
  options.choose = {3};
  options.variables = {{"player", "Mia"}, {"courage", "1"}};
  options.products = {{"coffee", 30}};
  int code = -1;
  const auto names = Render(options, RenderOptions{}, &code);
  if (code == 1 && names.empty()) GTEST_SKIP() << "no headless GL";
  ASSERT_EQ(code, 0);
  // A picture per tap, in reading order.
  const std::vector<std::string> expected{"001-typing.png", "002-text.png",  "003-text.png",
                                          "004-text.png",   "005-backlog.png", "006-choice.png",
                                          "007-text.png",   "008-popup.png", "009-text.png",
                                          "010-text.png",   "011-chapter-end.png"};
  EXPECT_EQ(names, expected);
  // Screenshots are opaque, though the text box and buttons are drawn translucent.
  for (const auto& name : names) {
    auto image = platform::LoadPng((folder / "out" / name).string());
    ASSERT_TRUE(image) << image.error();
    size_t seeThrough = 0;
    for (size_t i = 3; i < image->rgba.size(); i += 4) seeThrough += image->rgba[i] != 255;
    EXPECT_EQ(seeThrough, 0u) << name;
  }
  ExpectGolden(names, "-typing.png", "text_typing.png");
  ExpectGolden(names, "-choice.png", "choice_premium.png");
  ExpectGolden(names, "-backlog.png", "backlog_end.png");
  ExpectGolden(names, "-chapter-end.png", "chapter_end.png");
}

TEST_F(RenderGolden, JapaneseLayoutText) {
  Pack(kSource / "tests" / "fixtures" / "story_ui" / "japanese.json", "jp.tbsd");
  ReaderOptions options;
  options.chapterPath = "jp.tbsd";
  RenderOptions render;
  render.japanese = true;
  int code = -1;
  const auto names = Render(options, render, &code);
  if (code == 1 && names.empty()) GTEST_SKIP() << "no headless GL";
  ASSERT_EQ(code, 0);
  ExpectGolden(names, "-text-jp.png", "text_japanese.png");
}

}  // namespace
}  // namespace kestrova::tools
