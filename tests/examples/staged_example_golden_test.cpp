// The example drama's chapters staged with their 2D scenes under the in-game
// UI, headless, a picture every frame, with the real fonts (Debian's Noto
// Sans, Droid fallback) at a small screen size; chosen frames compared with
// committed goldens: a frame per kind of scene command the example uses, each
// scene transition half-way, the fountain at a few frames and the video's
// first frames. KESTROVA_UPDATE_GOLDEN=1 writes them anew.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/binary_serializer.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/image.h"
#include "platform/text/font.h"
#include "tests/support/golden_font.h"
#include "tools/read_chapter/chapter_renderer.h"
#include "tools/tbsd/tbsd_json.h"

namespace kestrova::tools {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(KESTROVA_SOURCE_DIR);
const fs::path kContent = fs::path(KESTROVA_EXAMPLE_CONTENT);
const fs::path kGoldens = kSource / "tests" / "fixtures" / "examples" / "golden";

constexpr int kWidth = 180, kHeight = 320;

// One golden: a picture of a run, by frame (from the chapter's first) or by
// what the reader's tap showed ("popup": the popup once its texts are in).
struct Shot {
  std::string picture;
  const char* golden;
  Shot(int frame, const char* golden) : picture(fmt::format("frame{:05d}", frame)), golden(golden) {}
  Shot(const char* tap, const char* golden) : picture(tap), golden(golden) {}
};

// One run of a chapter.
struct ChapterRun {
  const char* name;
  const char* chapter;  // in the content
  const char* scene;
  std::vector<int> choose;
  std::vector<Shot> shots;
};

class StagedExample : public testing::Test {
 protected:
  void SetUp() override {
    font = test_support::GoldenFont();
    if (!font) GTEST_SKIP() << "The Noto fonts are not installed";
    if (!fs::exists(kContent / "drama.tbsd")) GTEST_SKIP() << "the example content is not built";
    std::string pattern = (fs::temp_directory_path() / "kestrova-staged-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    fs::copy(kContent, folder / "content", fs::copy_options::recursive);
    platform::Log::SetConsoleEnabled(false);
  }
  void TearDown() override {
    platform::Log::SetConsoleEnabled(true);
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }

  // Packs an edited copy of a JSON source of the example into the content, under `name`.
  void Pack(const fs::path& json, const std::string& name, const std::function<void(nlohmann::ordered_json&)>& edit) {
    std::ifstream in(json, std::ios::binary);
    nlohmann::ordered_json source = nlohmann::ordered_json::parse(in);
    edit(source);
    auto value = FromJson(source.dump());
    ASSERT_TRUE(value) << json;
    auto bytes = data::BinarySerializer::Serialize(value.value(), data::WriteOptions{});
    ASSERT_TRUE(bytes);
    std::ofstream(folder / "content" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<std::streamsize>(bytes.value().size()));
  }

  void Play(const ChapterRun& run) {
    SCOPED_TRACE(run.name);
    ReaderOptions options;
    options.content = (folder / "content").string();
    options.chapterPath = run.chapter;
    options.choose = run.choose;
    options.variables = {{"player", "Mia"}};
    options.products = {{"coffee", 30}};
    options.maxFrames = 30 * 60;
    RenderOptions render;
    render.dir = (folder / run.name).string();
    render.font = font;
    render.scene = run.scene;
    render.every = 1;
    render.width = kWidth;
    render.height = kHeight;
    // The fountain's particles and the breath's phases draw from the shared generator.
    platform::Random::InitState(7);
    std::map<std::string, std::string> pictures;  // "frame00012" or "popup" -> its file
    std::string errors;
    const int code = RenderChapter(
        options, render,
        [&](const std::string& line) {
          // "PNG 012-frame00011.png"
          if (line.rfind("PNG ", 0) != 0 || line.size() < 12) return;
          pictures.emplace(line.substr(8, line.size() - 12), line.substr(4));
        },
        [&](const std::string& message) { errors += message + "\n"; });
    if (code == 1 && pictures.empty()) GTEST_SKIP() << "no headless GL: " << errors;
    ASSERT_EQ(code, 0) << errors;
    for (const Shot& shot : run.shots) {
      SCOPED_TRACE(shot.golden);
      auto it = pictures.find(shot.picture);
      ASSERT_NE(it, pictures.end()) << "no picture " << shot.picture;
      auto image = platform::LoadPng((folder / run.name / it->second).string());
      ASSERT_TRUE(image) << image.error();
      // The screen shows colours only; the alpha the read-back keeps from
      // transparent draws is not what a reader sees.
      for (size_t i = 3; i < image->rgba.size(); i += 4) image->rgba[i] = 255;
      platform::GoldenOptions tolerance;
      tolerance.tolerance = 8;
      tolerance.allowedPixels = 64;  // rasteriser rounding along edges
      const platform::Status match =
          platform::MatchGolden(*image, (kGoldens / (std::string(shot.golden) + ".png")).string(), tolerance);
      EXPECT_TRUE(match) << match.error();
    }
  }

  fs::path folder;
  std::shared_ptr<platform::Font> font;
};

// The first chapter's scene without its video, whose later frames depend on
// how fast the decoder runs (its first frame has a test of its own).
void StillScene(nlohmann::ordered_json& scene) {
  auto& descriptions = scene["descriptions"];
  for (auto it = descriptions.begin(); it != descriptions.end(); ++it) {
    if ((*it)["id"] == "tv") {
      descriptions.erase(it);
      return;
    }
  }
  ADD_FAILURE() << "the scene has no video";
}

// The first chapter, smiling back: the scene fades in, is set up (images in
// groups with their blend modes, the scrolling sky, the text node, the
// breathing plant, the fountain), the camera zooms in (the far sign fading
// by the camera's scale), the mood variant turns from happy to sad,
// and a popup opens.
TEST_F(StagedExample, FirstChapterSmilingBack) {
  Pack(kSource / "examples" / "drama" / "ep1" / "ch1_scene.json", "ep1/ch1_still.tbsd", StillScene);
  Play({"smile", "ep1/ch1.tbsd", "ep1/ch1_still.tbsd", {1},
        {{11, "ch1_fade_in_midway"},
         {14, "ch1_fountain_early"},
         {18, "ch1_set_up"},
         {26, "ch1_camera_zoom_midway"},
         {32, "ch1_zoomed_far_sign_faded_variant_happy"},
         {39, "ch1_variant_sad"},
         {"popup", "ch1_popup"},
         {57, "ch1_fountain_late"}}});
}

// Buying her a coffee: the heart sequence, then the good ending's blend
// transition with the camera colour on the back and middle layers.
TEST_F(StagedExample, FirstChapterBuyingACoffee) {
  Pack(kSource / "examples" / "drama" / "ep1" / "ch1_scene.json", "ep1/ch1_still.tbsd", StillScene);
  Play({"coffee", "ep1/ch1.tbsd", "ep1/ch1_still.tbsd", {2}, {{45, "ch1_sequence_hearts"}, {65, "ch1_blend_midway_camera_colour"}}});
}

// The video alone on the first chapter's first text: its first frame is the
// first picture it shows.
TEST_F(StagedExample, TheVideosFirstFrame) {
  Pack(kSource / "examples" / "drama" / "ep1" / "ch1.json", "ep1/tv.tbsd", [](nlohmann::ordered_json& chapter) {
    auto& states = chapter["states"];
    auto& first = states.front()["commands"];
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (const auto& command : first) {
      const std::string id = command["id"];
      if (id == "st-tv-s1" || id == "st-tv-at-s1" || id == "t1" || id == "w1") kept.push_back(command);
    }
    ASSERT_EQ(kept.size(), 4u);
    kept.back()["nextID"] = states.back()["id"];
    first = kept;
    states = nlohmann::ordered_json::array({states.front(), states.back()});
  });
  Play({"video", "ep1/tv.tbsd", "ep1/ch1_scene.tbsd", {}, {{1, "ch1_video_first_frame"}}});
}

// The second chapter following her: mask, page curl, zoom and shader
// transitions half-way.
TEST_F(StagedExample, SecondChapterFollowingHer) {
  Play({"follow", "ep1/ch2.tbsd", "ep1/ch2_scene.tbsd", {},
        {{6, "ch2_mask_midway"}, {20, "ch2_page_curl_midway"}, {85, "ch2_zoom_midway"}, {99, "ch2_swirl_midway"}}});
}

// Staying behind: the water-drop transition half-way (the reader answers yes,
// so this copy swaps the popup's answers).
TEST_F(StagedExample, SecondChapterStayingBehind) {
  Pack(kSource / "examples" / "drama" / "ep1" / "ch2.json", "ep1/ch2_stay.tbsd", [](nlohmann::ordered_json& chapter) {
    bool swapped = false;
    for (auto& state : chapter["states"]) {
      for (auto& command : state["commands"]) {
        if (!command.contains("nextYesID")) continue;
        std::swap(command["nextYesID"], command["nextNoID"]);
        swapped = true;
      }
    }
    ASSERT_TRUE(swapped);
  });
  Play({"stay", "ep1/ch2_stay.tbsd", "ep1/ch2_scene.tbsd", {}, {{18, "ch2_water_drop_midway"}}});
}

}  // namespace
}  // namespace kestrova::tools
