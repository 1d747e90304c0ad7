// Capturing the in-game UI into a texture on headless GL: typing is finished
// first and stays finished, the picture holds the whole text, and the canvas
// draws to the screen again afterwards.

#include <gtest/gtest.h>

#include "platform/gfx/camera.h"
#include "platform/text/font.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/graphics_device.h"
#include "platform/core/log.h"
#include "platform/gfx/render_texture.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_layout.h"

namespace kestrova::player::ui {
namespace {

TEST(GameUICapture, FinishesTypingAndDrawsTheWholeTextIntoTheTarget) {
  platform::Log::SetConsoleEnabled(false);
  platform::GlDeviceOptions options;
  options.width = 360;
  options.height = 640;
  auto device = platform::GlDevice::Create(options);
  if (!device) GTEST_SKIP() << "No headless GL: " << device.error();
  {
    platform::World world;
    platform::Screen::SetSize(360, 640);
    auto* cam = platform::SceneObject::Create("camera");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<platform::Camera>()->backgroundColor = platform::Color(0, 0, 0, 1);
    GameUILayout layout;
    layout.font = std::make_shared<platform::FixedFont>();
    layout.boxColor = platform::Color(0, 0, 1, 1);  // text glyphs show white on blue
    GameUIView* view = BuildGameUI(layout);
    GameUI ui;
    ui.SetTextBoxVisible(true);
    ui.ShowText("", std::string(40, 'M'));
    world.Step();
    ASSERT_FALSE(ui.IsTextComplete());

    auto target = platform::RenderTexture::Create(720, 1280);
    ASSERT_TRUE(target);
    EXPECT_EQ(ui.GetCaptureOrder(), static_cast<int>(view->_canvas->camera()->depth));
    ui.RenderTo(*target);
    EXPECT_TRUE(ui.IsTextComplete());
    world.Step();
    EXPECT_TRUE(ui.IsTextComplete()) << "the reveal does not resume";
    EXPECT_EQ(view->_canvas->targetTexture, nullptr) << "back to the screen";

    // The 40th character sits 48 + 39 * 15 px from the left (size 30, 15 px a
    // character) on the first line, whose glyphs rise 21 px from a baseline
    // 232 px above the bottom: white in the capture, transparent mid-reveal.
    platform::GraphicsDevice* gd = platform::GraphicsDevice::Current();
    gd->SetRenderTarget(target.get());
    const platform::Image picture = gd->ReadTarget();
    gd->SetRenderTarget(nullptr);
    ASSERT_EQ(picture.width, 720);
    int white = 0;
    const int x = 48 + 39 * 15 + 5;
    for (int y = 226; y < 260; ++y) {
      const platform::Color32 p = picture.At(x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
    }
    EXPECT_GT(white, 5) << "the last character was drawn";
  }
  platform::RenderTexturePool::Clear();
  platform::Font::ResetDefault();
  platform::Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace kestrova::player::ui
