// The jackpot drawn headless with the real fonts and compared with committed
// pictures (tests/fixtures/shop/golden/<name>.png; KESTROVA_UPDATE_GOLDEN=1
// rewrites them): the machine at rest after its start fade, and the frame
// after a won round's three reels have stopped on the server's symbol.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/render_texture.h"
#include "platform/gfx/texture.h"
#include "platform/text/font.h"
#include "platform/ui/button.h"
#include "services/localized_text.h"
#include "shop/jackpot.h"
#include "shop/jackpot_layout.h"
#include "shop/minigames.h"
#include "tests/support/golden_font.h"

namespace kestrova::player::lisquet {
namespace {

namespace fs = std::filesystem;

const std::string kGoldens = std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/shop/golden/";

// A symbol: a coloured disc with a band across, so each reads apart and its
// centre and scale show.
std::shared_ptr<platform::Texture> Symbol(const std::string& name, platform::Color32 disc, platform::Color32 band) {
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

class JackpotGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    prefs = fs::temp_directory_path() / ("kestrova-jackpot-golden-" + std::to_string(::getpid()) + ".json");
    platform::Prefs::Open(prefs.string());
    Minigames::Reset();
  }
  void TearDown() override {
    Minigames::Reset();
    platform::Random::SetSource(nullptr);
    platform::Prefs::Reset();
    fs::remove(prefs);
    platform::RenderTexturePool::Clear();
    platform::Font::ResetDefault();
    platform::Log::SetConsoleEnabled(true);
  }

  // Builds and starts the machine, runs `play` on it, and compares the frame it leaves.
  void ExpectGolden(const std::string& name, const std::function<void(platform::World&, Jackpot&)>& play) {
    platform::GlDeviceOptions options;
    options.width = 360;
    options.height = 640;
    auto device = platform::GlDevice::Create(options);
    if (!device) GTEST_SKIP() << "No headless GL: " << device.error();
    std::shared_ptr<platform::Font> font = test_support::GoldenFont();
    if (!font) GTEST_SKIP() << "The Noto fonts are not installed";
    LocalizedText::Reset();
    LocalizedText::SetI18N({{"JACKPOT_AVAILABLE", "Tap to spin!"},
                            {"JACKPOT_UNAVAILABLE", "Come back tomorrow"},
                            {"JACKPOT_LOSE", "So close!"},
                            {"JACKPOT_SOUND_ON", "On"},
                            {"JACKPOT_SOUND_OFF", "Off"}});
    platform::Image image;
    {
      platform::World world;
      JackpotParts parts;
      parts.names = {"cherry", "lemon", "seven", "heart"};
      parts.symbols = {Symbol("cherry", {220, 40, 60, 255}, {120, 200, 80, 255}),
                       Symbol("lemon", {250, 220, 60, 255}, {250, 250, 250, 255}),
                       Symbol("seven", {60, 110, 230, 255}, {250, 250, 250, 255}),
                       Symbol("heart", {240, 120, 180, 255}, {150, 30, 90, 255})};
      JackpotLayout layout;
      layout.style.font = font;
      Jackpot* machine = BuildJackpot(nullptr, parts, layout);
      Minigames::SetPoints(480);
      Minigames::SetAvailable(true);
      Minigames::StartGame(
          "slot", [](IMinigame::ResultCallback result) { result(30, "seven"); }, [] {}, [] {});
      for (int i = 0; i < 20; ++i) world.Step();  // the start fade
      play(world, *machine);
      image = platform::CaptureFrames(world, 1);
    }
    LocalizedText::Reset();
    platform::GoldenOptions tolerance;
    tolerance.tolerance = 8;
    tolerance.allowedPixels = 64;  // rasteriser rounding along edges
    const platform::Status match = platform::MatchGolden(image, kGoldens + name + ".png", tolerance);
    EXPECT_TRUE(match) << match.error();
  }

  fs::path prefs;
};

TEST_F(JackpotGolden, AtRestEachReelCentresItsFirstSymbol) {
  ExpectGolden("jackpot_rest", [](platform::World&, Jackpot&) {});
}

TEST_F(JackpotGolden, WonRoundStopsEveryReelOnTheServersSymbol) {
  ExpectGolden("jackpot_stop", [](platform::World& world, Jackpot& machine) {
    platform::Random::SetSource(std::make_unique<platform::ScriptedRandom>(std::vector<double>{0.5, 0.0, 1.0}));
    auto tap = [&] { machine._bkg->sceneObject()->GetComponent<platform::Button>()->Press(); };
    tap();  // spin
    for (int i = 0; i < 15; ++i) world.Step();
    for (int reel = 0; reel < 3; ++reel) {
      tap();  // stop the next reel
      for (int i = 0; i < 15; ++i) world.Step();
    }
    for (int i = 0; i < 45; ++i) world.Step();  // the last reel lands and settles
    ASSERT_EQ(machine.reels().size(), 3u);
    for (const auto& reel : machine.reels()) EXPECT_EQ(reel->target, 2);
  });
}

}  // namespace
}  // namespace kestrova::player::lisquet
