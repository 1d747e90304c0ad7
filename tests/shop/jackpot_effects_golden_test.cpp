// The jackpot's moving parts drawn headless with the golden font and
// compared with committed pictures: the reels mid-spin, a win with its coins
// from the particle runtime, and the lose text mid-turn.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "particles/bundle_data.h"
#include "particles/particle_effect_system.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"
#include "shop/jackpot.h"
#include "tests/shop/golden_fixture.h"

namespace kestrova::player::lisquet {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(KESTROVA_SOURCE_DIR);

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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

class JackpotEffectsGolden : public shop_test::JackpotScreenGolden {
 protected:
  // Builds and starts the machine with a round of `points`, runs `play` on it
  // and compares the frame it leaves.
  void ExpectGolden(const std::string& name, int points,
                    const std::function<void(platform::World&, Jackpot&)>& play) {
    if (!Prepare()) return;
    platform::Image image;
    {
      platform::World world;
      auto* sceneCamera = platform::SceneObject::Create("scene camera");
      sceneCamera->SetLocalPosition({0, 0, -10});
      sceneCamera->AddComponent<platform::Camera>()->backgroundColor = platform::Color(0, 0, 0, 1);
      JackpotParts parts = SymbolParts();
      parts.particles = Bundle();
      ASSERT_NE(parts.particles, nullptr);
      parts.coinsEmitter = "fountain";
      parts.starsEmitter = "sparkle";
      Jackpot* machine = StartMachine(world, parts, points);
      play(world, *machine);
      image = platform::CaptureFrames(world, 1);
    }
    ExpectMatches(image, name);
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
