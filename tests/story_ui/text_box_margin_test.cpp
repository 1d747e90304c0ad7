// The text-box margin command on the real in-game UI: the box the story moves
// stays where the command put it through layout passes, canvas captures and a
// screen of another size, drawn with the golden font and compared with
// committed goldens.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/story_records.h"
#include "engine/command_timeline.h"
#include "engine/resource_cache.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/graphics_device.h"
#include "platform/gfx/render_texture.h"
#include "platform/text/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"
#include "story_ui/experimental.h"
#include "story_ui/game_ui.h"
#include "story_ui/game_ui_layout.h"
#include "story_ui/game_ui_view.h"
#include "tests/support/golden_font.h"

namespace kestrova::player::ui {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldens = fs::path(KESTROVA_SOURCE_DIR) / "tests" / "fixtures" / "story_ui" / "golden";

class TextBoxMargin : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    platform::GlDeviceOptions options;
    options.width = 360;
    options.height = 640;
    auto made = platform::GlDevice::Create(options);
    if (!made) GTEST_SKIP() << "No headless GL: " << made.error();
    device = std::move(made.value());
    std::shared_ptr<platform::Font> font = test_support::GoldenFont();
    if (!font) GTEST_SKIP() << "The Noto fonts are not installed";
    world = std::make_unique<platform::World>();
    platform::Screen::SetSize(360, 640);
    auto* cam = platform::SceneObject::Create("camera");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<platform::Camera>()->backgroundColor = platform::Color(0.42f, 0.36f, 0.52f, 1);
    GameUILayout layout;
    layout.font = font;
    view = BuildGameUI(layout);
    game = std::make_unique<GameUI>();
    game->SetTextBoxVisible(true);
    game->ShowText("Mira", "The lanterns along the river were lit one by one.");
    world->Step();
    view->_textBox->FinishTyping();
  }
  void TearDown() override {
    game.reset();
    world.reset();
    platform::RenderTexturePool::Clear();
    platform::Font::ResetDefault();
    device.reset();
    platform::Log::SetConsoleEnabled(true);
  }

  // The command through the module, on a timeline of its own.
  void Margin(float value) {
    auto command = std::make_shared<commands::experimental::TextBoxLeftMargin>();
    command->id = "m" + std::to_string(++commands);
    command->startTime = 0;
    command->value = value;
    CommandTimeline timeline;
    ResourceCache lookup;
    ASSERT_TRUE(view->_textBoxMargin->Apply(timeline, command, lookup));
    timeline.Tick(0.1f);
  }
  platform::UiRect* box() const { return platform::RectOf(view->_textBox->sceneObject()); }

  // Frames laid out and drawn into a target of the window's size, as a
  // window of that size would show them.
  platform::Image Frame(int width, int height) {
    platform::Screen::SetSize(width, height);
    auto target = platform::RenderTexture::Create(width, height);
    EXPECT_TRUE(target);
    view->_canvas->targetTexture = target;
    world->Step();
    world->Step();
    platform::GraphicsDevice* gd = platform::GraphicsDevice::Current();
    gd->SetRenderTarget(target.get());
    platform::Image picture = gd->ReadTarget();
    gd->SetRenderTarget(nullptr);
    view->_canvas->targetTexture = nullptr;
    return picture;
  }

  std::unique_ptr<platform::GlDevice> device;
  std::unique_ptr<platform::World> world;
  GameUIView* view = nullptr;
  std::unique_ptr<GameUI> game;
  int commands = 0;
};

TEST_F(TextBoxMargin, TheBoxStaysWhereTheCommandPutsItThroughLayout) {
  const float y = box()->localPosition().y;
  const float z = box()->localPosition().z;
  struct Case {
    float value;
    const char* golden;
  } cases[] = {{0, "text_box_margin_0.png"}, {120, "text_box_margin_120.png"}, {-80, "text_box_margin_-80.png"}};
  for (const Case& c : cases) {
    Margin(c.value);
    const platform::Image picture = Frame(360, 640);
    EXPECT_EQ(box()->localPosition(), glm::vec3(c.value, y, z)) << c.value << " after layout";
    EXPECT_TRUE(platform::MatchGolden(picture, (kGoldens / c.golden).string(), {2, 40})) << c.golden;
  }
}

TEST_F(TextBoxMargin, AWindowResizeAndACaptureKeepTheMargin) {
  Margin(100);
  Frame(360, 640);
  // Landscape: the reference canvas is scaled anew and laid out again.
  const platform::Image wide = Frame(640, 360);
  EXPECT_FLOAT_EQ(box()->localPosition().x, 100);
  EXPECT_TRUE(platform::MatchGolden(wide, (kGoldens / "text_box_margin_resized.png").string(), {2, 40}));

  auto capture = platform::RenderTexture::Create(720, 1280);
  ASSERT_TRUE(capture);
  game->RenderTo(*capture);
  EXPECT_FLOAT_EQ(box()->localPosition().x, 100) << "a capture fits the canvas and lays it out";

  // A later command replaces the margin; it does not add to it.
  Margin(0);
  Frame(640, 360);
  EXPECT_FLOAT_EQ(box()->localPosition().x, 0);
}

}  // namespace
}  // namespace kestrova::player::ui
