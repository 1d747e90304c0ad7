// The jackpot's moving parts drawn headless with the golden font and
// compared with committed pictures (tests/fixtures/shop/golden/<name>.png;
// KESTROVA_UPDATE_GOLDEN=1 rewrites them): the reels mid-spin, a win with its
// coins from the particle runtime, and the lose text mid-turn.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "particles/bundle_data.h"
#include "particles/particle_effect_system.h"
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
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"
#include "services/localized_text.h"
#include "shop/jackpot.h"
#include "shop/jackpot_layout.h"
#include "shop/minigames.h"
#include "tests/support/golden_font.h"

namespace kestrova::player::lisquet {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(KESTROVA_SOURCE_DIR);
const fs::path kGoldens = kSource / "tests" / "fixtures" / "shop" / "golden";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A symbol: a coloured disc with a band across, so each reads apart.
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

// The particle fixture bundle with its atlas picture.
std::shared_ptr<particles::ParticleBundle> Bundle() {
  const fs::path dir = kSource / "tests" / "fixtures" / "particles";
  auto bundle = particles::ParseBundleData(Read(dir / "fountain.json"));
  auto atlas = particles::ParseAtlasData(Read(dir / "fountain_atlas.json"));
  if (!bundle || !atlas) return nullptr;
  const std::string png = Read(dir / "fountain.png");
  auto texture = platform::Texture2D::Create(2, 2);
  if (!texture->LoadImage({reinterpret_cast<const uint8_t*>(png.data()), png.size()})) return nullptr;
  return std::make_shared<particles::ParticleBundle>(std::make_shared<const particles::BundleData>(*bundle),
                                                     std::make_shared<const particles::AtlasData>(*atlas), texture);
}

class JackpotEffectsGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    prefs = fs::temp_directory_path() / ("kestrova-jackpot-fx-" + std::to_string(::getpid()) + ".json");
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
    LocalizedText::Reset();
    platform::Log::SetConsoleEnabled(true);
  }

  // Builds and starts the machine with a round of `points`, runs `play` on it
  // and compares the frame it leaves.
  void ExpectGolden(const std::string& name, int points,
                    const std::function<void(platform::World&, Jackpot&)>& play) {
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
      auto* sceneCamera = platform::SceneObject::Create("scene camera");
      sceneCamera->SetLocalPosition({0, 0, -10});
      sceneCamera->AddComponent<platform::Camera>()->backgroundColor = platform::Color(0, 0, 0, 1);
      JackpotParts parts;
      parts.names = {"cherry", "lemon", "seven", "heart"};
      parts.symbols = {Symbol("cherry", {220, 40, 60, 255}, {120, 200, 80, 255}),
                       Symbol("lemon", {250, 220, 60, 255}, {250, 250, 250, 255}),
                       Symbol("seven", {60, 110, 230, 255}, {250, 250, 250, 255}),
                       Symbol("heart", {240, 120, 180, 255}, {150, 30, 90, 255})};
      parts.particles = Bundle();
      ASSERT_NE(parts.particles, nullptr);
      parts.coinsEmitter = "fountain";
      parts.starsEmitter = "sparkle";
      JackpotLayout layout;
      layout.style.font = font;
      Jackpot* machine = BuildJackpot(nullptr, parts, layout);
      Minigames::SetPoints(480);
      Minigames::SetAvailable(true);
      Minigames::StartGame(
          "slot", [points](IMinigame::ResultCallback result) { result(points, "seven"); }, [] {}, [] {});
      for (int i = 0; i < 20; ++i) world.Step();  // the start fade
      play(world, *machine);
      image = platform::CaptureFrames(world, 1);
    }
    platform::GoldenOptions tolerance;
    tolerance.tolerance = 8;
    tolerance.allowedPixels = 64;  // rasteriser rounding along edges
    const platform::Status match = platform::MatchGolden(image, (kGoldens / (name + ".png")).string(), tolerance);
    EXPECT_TRUE(match) << match.error();
  }

  static void Tap(Jackpot& machine) { machine._bkg->sceneObject()->GetComponent<platform::Button>()->Press(); }
  static void Frames(platform::World& world, int n) {
    for (int i = 0; i < n; ++i) world.Step();
  }
  // Spin, stop the three reels and wait for the last to land.
  static void Round(platform::World& world, Jackpot& machine) {
    Tap(machine);
    Frames(world, 3);
    for (int reel = 0; reel < 3; ++reel) Tap(machine);
    Frames(world, 52);
    ASSERT_EQ(machine.phase(), JackpotPhase::Result);
  }

  fs::path prefs;
};

TEST_F(JackpotEffectsGolden, ReelsMidSpin) {
  ExpectGolden("jackpot_spin", 30, [](platform::World& world, Jackpot& machine) {
    platform::Random::SetSource(std::make_unique<platform::ScriptedRandom>(std::vector<double>{0.5, 0.0, 1.0}));
    Tap(machine);
    Frames(world, 10);
    ASSERT_EQ(machine.phase(), JackpotPhase::StopReel1);
    std::vector<float> before;
    for (const auto& reel : machine.reels()) before.push_back(reel->position());
    Frames(world, 1);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NE(machine.reels()[i]->position(), before[i]) << "reel " << i;
  });
}

TEST_F(JackpotEffectsGolden, WinWithItsCoins) {
  ExpectGolden("jackpot_win_particles", 30, [](platform::World& world, Jackpot& machine) {
    platform::Random::InitState(7);
    Round(world, machine);
    Frames(world, 195);  // 6.5 s: the coins burst from the chest
    ASSERT_TRUE(machine._coins->playing());
    EXPECT_GT(machine._coins->effect()->particles().size(), 20u);
  });
}

TEST_F(JackpotEffectsGolden, LoseTextMidTurn) {
  ExpectGolden("jackpot_lose_turn", 0, [](platform::World& world, Jackpot& machine) {
    platform::Random::InitState(7);
    Round(world, machine);
    Frames(world, 4);  // a little into the 3 s turn
    const float turn = machine.loseTextTurn();
    EXPECT_GT(turn, 30);
    EXPECT_LT(turn, 80);
    EXPECT_FLOAT_EQ(platform::RectOf(machine._loseText->sceneObject())->turn().y, turn);
  });
}

}  // namespace
}  // namespace kestrova::player::lisquet
