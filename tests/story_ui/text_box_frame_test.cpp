// The text box drawn on headless GL and read back: the speaker plate of a
// text shown in the very first frame, before the canvas was ever laid out,
// has the width it has in any later frame; the ready icon that stands from
// the last text does not show beside a new text typing out.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render_texture.h"
#include "platform/text/font.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/ui/palette.h"
#include "story_ui/game_text_ui.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_layout.h"

namespace kestrova::player::ui {
namespace {

bool IsPlate(platform::Color32 p) { return p.r > 200 && p.g > 60 && p.g < 120 && p.b > 100 && p.b < 160; }

// The widest run of plate-coloured pixels on any row of the picture.
int PlateWidth(const platform::Image& picture) {
  int widest = 0;
  for (int y = 0; y < picture.height; ++y) {
    int run = 0;
    for (int x = 0; x < picture.width; ++x) {
      run = IsPlate(picture.At(x, y)) ? run + 1 : 0;
      widest = std::max(widest, run);
    }
  }
  return widest;
}

class TextBoxFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    platform::GlDeviceOptions options;
    options.width = 360;
    options.height = 640;
    auto made = platform::GlDevice::Create(options);
    if (!made) GTEST_SKIP() << "No headless GL: " << made.error();
    device = std::move(made.value());
  }
  void TearDown() override {
    platform::RenderTexturePool::Clear();
    platform::Font::ResetDefault();
    platform::Log::SetConsoleEnabled(true);
  }

  // Builds the in-game UI, shows one text with `speaker` (before any frame
  // when `firstFrame`, else after two) and returns the plate's drawn width
  // once the text has been on screen for a frame.
  int DrawnPlateWidth(const std::string& speaker, bool firstFrame) {
    GameTextUI::speakerMinWidth = 0;
    platform::World world;
    platform::Screen::SetSize(360, 640);
    auto* cam = platform::SceneObject::Create("camera");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<platform::Camera>()->backgroundColor = platform::Color(0, 0, 0, 1);
    GameUILayout layout;
    layout.font = std::make_shared<platform::FixedFont>();
    layout.speakerTextColor = platform::Color(0, 0, 0, 0);  // only the plate counts
    BuildGameUI(layout);
    GameUI ui;
    if (!firstFrame) {
      world.Step();
      world.Step();
    }
    ui.ShowText(speaker, "Good morning.");
    ui.SetTextBoxVisible(true);
    ui.FinishTyping();
    world.Step();
    platform::GraphicsDevice* gd = platform::GraphicsDevice::Current();
    gd->SetRenderTarget(nullptr);
    return PlateWidth(gd->ReadTarget());
  }

  std::unique_ptr<platform::GlDevice> device;
};

// The ready mark is drawn in the palette's gold.
bool IsReadyIcon(platform::Color32 p) {
  const platform::Color gold = platform::palette::kGold;
  const auto near = [](uint8_t v, float f) { return std::abs(static_cast<int>(v) - static_cast<int>(f * 255 + 0.5f)) <= 12; };
  return near(p.r, gold.r) && near(p.g, gold.g) && near(p.b, gold.b);
}

int ReadyIconPixels(const platform::Image& picture) {
  int count = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) count += IsReadyIcon(picture.At(x, y)) ? 1 : 0;
  }
  return count;
}

TEST_F(TextBoxFrame, SpeakerPlateOfTheFirstFrameIsAsWideAsLater) {
  // On the 360 px screen (half the 720 reference): the least width 180 gives
  // 90 px; a name of 16 characters at 15 px plus 2 x 24 padding gives 144 px;
  // the widest plate, 306, gives 153 px.
  struct Case {
    std::string name;
    int width;
  } cases[] = {{"Al", 90}, {"Alexandra Bright", 144}, {std::string(40, 'W'), 153}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int later = DrawnPlateWidth(c.name, false);
    EXPECT_NEAR(later, c.width, 1);
    EXPECT_NEAR(DrawnPlateWidth(c.name, true), later, 1);
  }
}

TEST_F(TextBoxFrame, ReadyIconWaitsForTheNewTextToFinishTyping) {
  platform::World world;
  platform::Screen::SetSize(360, 640);
  auto* cam = platform::SceneObject::Create("camera");
  cam->SetLocalPosition({0, 0, -10});
  cam->AddComponent<platform::Camera>()->backgroundColor = platform::Color(0, 0, 0, 1);
  GameUILayout layout;
  layout.font = std::make_shared<platform::FixedFont>();
  BuildGameUI(layout);
  GameUI ui;
  auto frame = [&] {
    world.Step();
    platform::GraphicsDevice* gd = platform::GraphicsDevice::Current();
    gd->SetRenderTarget(nullptr);
    return ReadyIconPixels(gd->ReadTarget());
  };
  // The last text of a block has ended: the icon is asked for, then the box
  // hides (a new segment) with the request standing.
  ui.ShowText("", "The end of a scene.");
  ui.FinishTyping();
  ui.SetTextBoxVisible(true);
  ui.SetReadyIconVisible(true);
  // The mark is a triangle in a box 26 px wide at half scale: about a fifth of 13 x 13.
  const int icon = frame();
  EXPECT_GT(icon, 13 * 13 / 8) << "the mark is drawn";
  EXPECT_LT(icon, 13 * 13 / 2) << "a triangle, not its whole box";
  ui.SetTextBoxVisible(false);
  frame();

  // The next text comes before the module looks at its ready state again.
  ui.ShowText("", "A new day begins.");
  ui.SetTextBoxVisible(true);
  EXPECT_EQ(frame(), 0) << "typing: a tap finishes the text, it does not go on";
  EXPECT_EQ(frame(), 0);
  ui.SetReadyIconVisible(false);
  EXPECT_EQ(frame(), 0);

  // Asked for again once complete: shows. A request while typing shows once
  // the text has typed out, by the reveal or by a tap.
  ui.FinishTyping();
  ui.SetReadyIconVisible(true);
  EXPECT_NEAR(frame(), icon, 4);
  ui.ShowText("", "Short.");
  EXPECT_EQ(frame(), 0);
  for (int i = 0; i < 5; ++i) frame();  // 6 characters at 100 a second
  EXPECT_TRUE(ui.IsTextComplete());
  EXPECT_NEAR(frame(), icon, 4);
}

}  // namespace
}  // namespace kestrova::player::ui
