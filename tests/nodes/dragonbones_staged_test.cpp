// The example drama's armature character on the staged scene: read_chapter
// plays a chapter with its scene file under the in-game UI, headless, and the
// character's pixels are looked for in the PNG of the first text it shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"

namespace kestrova::player::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 360, kHeight = 640;          // the shot; the scene's canvas is 720 x 1280
constexpr platform::Color32 kDress{217, 87, 122, 255};  // the dress of the atlas page, #d9577a

struct Found {
  int count = 0;
  double meanX = 0;
  int lowestRow = -1;  // from the top of the picture
};

// Dress-coloured pixels of the scene above the text box (the speaker plate is pink too).
Found FindDress(const platform::Image& shot) {
  Found f;
  double sumX = 0;
  for (int y = 0; y < shot.height; ++y) {
    const int fromTop = shot.height - 1 - y;
    if (fromTop > shot.height * 68 / 100) continue;
    for (int x = 0; x < shot.width; ++x) {
      const platform::Color32 c = shot.At(x, y);
      if (std::abs(c.r - kDress.r) > 12 || std::abs(c.g - kDress.g) > 12 || std::abs(c.b - kDress.b) > 12) continue;
      ++f.count;
      sumX += x;
      f.lowestRow = std::max(f.lowestRow, fromTop);
    }
  }
  if (f.count > 0) f.meanX = sumX / f.count;
  return f;
}

TEST(DragonbonesStaged, TheExampleCharacterStandsWhereTheChapterPutsIt) {
  const std::string tool = KESTROVA_READ_CHAPTER;
  const std::string content = KESTROVA_BINARY_DIR "/examples/content";
  if (!fs::exists(tool) || !fs::exists(content + "/chars/ai_ske.json")) GTEST_SKIP() << "read_chapter or the example is not built";
  if (!platform::GlDevice::Create({}).ok()) GTEST_SKIP() << "No headless GL";
  struct Case {
    const char* chapter;
    float x, y;  // where the chapter moves the character: its feet, in canvas units (y up)
  };
  // The café's first scene (the character alone) and the next season's (both characters).
  const Case cases[] = {{"ep1/ch1", 470, 420}, {"ep2/ch1", 470, 420}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    const fs::path dir = fs::temp_directory_path() / ("kestrova-staged-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = "'" + tool + "' --content '" + content + "' " + c.chapter + ".tbsd --scene " +
                                c.chapter + "_scene.tbsd --size " + std::to_string(kWidth) + "x" +
                                std::to_string(kHeight) + " --render '" + dir.string() + "' > '" +
                                (dir / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " (output in " << dir << ")";
    fs::path first;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 9 && name.compare(name.size() - 9, 9, "-text.png") == 0 && (first.empty() || entry.path() < first)) {
        first = entry.path();
      }
    }
    ASSERT_FALSE(first.empty()) << "no text shot in " << dir;
    auto shot = platform::LoadPng(first.string());
    ASSERT_TRUE(shot.ok()) << shot.error();
    ASSERT_EQ(shot.value().width, kWidth);
    const Found dress = FindDress(shot.value());
    // A 128 x 176 dress at half size, minus its slanted sides, the shade down
    // its right side, its collar, belt and hem, and the arm in front.
    EXPECT_GT(dress.count, 1600) << "the character's dress is not on screen in " << first;
    EXPECT_NEAR(dress.meanX, c.x * kWidth / 720.0, 12) << first;
    EXPECT_NEAR(dress.lowestRow, (1280 - c.y) * kHeight / 1280.0, 6) << "its feet stand where it was moved to, " << first;
    if (!HasFailure()) fs::remove_all(dir);  // kept for a look otherwise
  }
}

}  // namespace
}  // namespace kestrova::player::test
