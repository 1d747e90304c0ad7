#pragma once
// What the shop folder's screen goldens share: a 360×640 headless GL device
// and the golden font (the test is skipped without either), the language
// table the screen is drawn in, a scaled canvas, and the comparison with the committed
// picture (tests/fixtures/shop/golden/<name>.png; KESTROVA_UPDATE_GOLDEN=1
// rewrites them) within the rasteriser's rounding. JackpotScreenGolden adds a
// started slot machine with four drawn symbols.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/texture.h"
#include "platform/text/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "services/localized_text.h"
#include "shop/jackpot.h"
#include "shop/jackpot_layout.h"
#include "shop/minigames.h"
#include "tests/support/golden_font.h"

namespace kestrova::player::shop_test {

class ScreenGolden : public ::testing::Test {
 protected:
  void SetUp() override { platform::Log::SetConsoleEnabled(false); }
  void TearDown() override {
    LocalizedText::Reset();
    platform::RenderTexturePool::Clear();
    device_.reset();
    platform::Font::ResetDefault();
    platform::Log::SetConsoleEnabled(true);
  }

  // Opens the device and the font and installs the texts; false when the
  // machine has no headless GL or no golden fonts (the test is skipped).
  bool Prepare(const LocalizedText::Table& texts) {
    platform::GlDeviceOptions options;
    options.width = 360;
    options.height = 640;
    auto device = platform::GlDevice::Create(options);
    if (!device) {
      Skip("No headless GL: " + device.error());
      return false;
    }
    device_ = std::move(*device);
    font = test_support::GoldenFont();
    if (!font) {
      Skip("The Noto fonts are not installed");
      return false;
    }
    platform::Font::ResetDefault();
    LocalizedText::Reset();
    LocalizedText::SetI18N(texts);
    return true;
  }

  static void ExpectMatches(const platform::Image& image, const std::string& name) {
    platform::GoldenOptions tolerance;
    tolerance.tolerance = 8;
    tolerance.allowedPixels = 64;  // rasteriser rounding along edges
    const std::string path = std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/shop/golden/" + name + ".png";
    const platform::Status match = platform::MatchGolden(image, path, tolerance);
    EXPECT_TRUE(match) << match.error();
  }

  // The camera over a lilac background, the event system and a canvas that
  // scales the portrait reference size to the screen.
  static platform::SceneObject* ScaledCanvas(const char* name) {
    auto* camera = platform::SceneObject::Create("Camera");
    camera->SetLocalPosition({0, 0, -10});
    camera->AddComponent<platform::Camera>()->backgroundColor = platform::Color(0.42f, 0.36f, 0.52f, 1);
    platform::SceneObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    auto* root = platform::SceneObject::Create(name);
    root->AddComponent<platform::Canvas>();
    auto* scaler = root->AddComponent<platform::CanvasScaler>();
    scaler->uiScaleMode = platform::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {720, 1280};
    return root;
  }

  std::shared_ptr<platform::Font> font;

 private:
  static void Skip(const std::string& why) { GTEST_SKIP() << why; }
  std::unique_ptr<platform::GlDevice> device_;
};

class JackpotScreenGolden : public ScreenGolden {
 protected:
  void SetUp() override {
    ScreenGolden::SetUp();
    prefs_ = std::filesystem::temp_directory_path() /
             ("kestrova-jackpot-golden-" + std::to_string(::getpid()) + ".json");
    platform::Prefs::Open(prefs_.string());
    Minigames::Reset();
  }
  void TearDown() override {
    Minigames::Reset();
    platform::Random::SetSource(nullptr);
    platform::Prefs::Reset();
    std::filesystem::remove(prefs_);
    ScreenGolden::TearDown();
  }

  bool Prepare() {
    return ScreenGolden::Prepare({{"JACKPOT_AVAILABLE", "Tap to spin!"},
                                  {"JACKPOT_UNAVAILABLE", "Come back tomorrow"},
                                  {"JACKPOT_LOSE", "So close!"},
                                  {"JACKPOT_SOUND_ON", "On"},
                                  {"JACKPOT_SOUND_OFF", "Off"}});
  }

  // Four symbols, each a coloured disc with a band across, so each reads
  // apart and its centre and scale show.
  static lisquet::JackpotParts SymbolParts() {
    lisquet::JackpotParts parts;
    parts.names = {"cherry", "lemon", "seven", "heart"};
    parts.symbols = {Symbol("cherry", {220, 40, 60, 255}, {120, 200, 80, 255}),
                     Symbol("lemon", {250, 220, 60, 255}, {250, 250, 250, 255}),
                     Symbol("seven", {60, 110, 230, 255}, {250, 250, 250, 255}),
                     Symbol("heart", {240, 120, 180, 255}, {150, 30, 90, 255})};
    return parts;
  }

  // Builds the machine with the golden font, starts a game whose round wins
  // `points` on the seven, and runs the start fade.
  lisquet::Jackpot* StartMachine(platform::World& world, const lisquet::JackpotParts& parts, int points) {
    lisquet::JackpotLayout layout;
    layout.style.font = font;
    lisquet::Jackpot* machine = lisquet::BuildJackpot(nullptr, parts, layout);
    Minigames::SetPoints(480);
    Minigames::SetAvailable(true);
    Minigames::StartGame(
        "slot", [points](IMinigame::ResultCallback result) { result(points, "seven"); }, [] {}, [] {});
    for (int i = 0; i < 20; ++i) world.Step();  // the start fade
    return machine;
  }

 private:
  static std::shared_ptr<platform::Texture> Symbol(const std::string& name, platform::Color32 disc,
                                                   platform::Color32 band) {
    constexpr int kSize = 64;
    auto texture = platform::Texture2D::Create(kSize, kSize);
    texture->name = name;
    std::vector<platform::Color32> pixels(kSize * kSize, platform::Color32{0, 0, 0, 0});
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
        if (dx * dx + dy * dy > 30.0f * 30.0f) continue;
        pixels[static_cast<size_t>(y * kSize + x)] = (y > 26 && y < 38) ? band : disc;
      }
    }
    EXPECT_TRUE(texture->SetPixels32(pixels));
    EXPECT_TRUE(texture->Apply(false, false));
    return texture;
  }

  std::filesystem::path prefs_;
};

}  // namespace kestrova::player::shop_test
