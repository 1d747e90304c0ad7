// The machine's pictures drawn in code: the glow is round and soft (no square
// edge to turn), every icon the server may name has a symbol of its own, the
// chests are pictures, and the built machine uses them.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>

#include "platform/core/prefs.h"
#include "platform/core/world.h"
#include "platform/gfx/sprite.h"
#include "platform/ui/palette.h"
#include "platform/ui/ui_rect.h"
#include "shop/jackpot.h"
#include "shop/jackpot_art.h"
#include "shop/jackpot_layout.h"
#include "shop/minigames.h"

namespace kestrova::player::lisquet {
namespace {

TEST(JackpotArtTest, GlowIsOpaqueInTheMiddleAndClearAlongItsSquaresEdge) {
  auto glow = JackpotArt::Glow(64);
  ASSERT_EQ(glow->width(), 64);
  EXPECT_GT(glow->GetPixel(32, 32).a, 0.7f);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {63, 63}, {0, 32}, {32, 63}, {63, 0}, {8, 8}})
    EXPECT_EQ(glow->GetPixel(x, y).a, 0.0f) << x << "," << y;
  // Soft: it fades between the middle and the rim rather than stopping.
  const float half = glow->GetPixel(48, 32).a;
  EXPECT_GT(half, 0.05f);
  EXPECT_LT(half, glow->GetPixel(32, 32).a);
}

TEST(JackpotArtTest, EveryServerIconHasItsOwnSymbol) {
  const auto symbols = JackpotArt::Symbols(32);
  const auto& names = JackpotArt::IconNames();
  EXPECT_EQ(names, (std::vector<std::string>{"cherry", "heart", "lemon", "rabbit", "tarvane", "kun", "chan", "seven"}));
  ASSERT_EQ(symbols.size(), names.size());
  std::set<std::string> looks;
  for (size_t i = 0; i < symbols.size(); ++i) {
    auto* texture = dynamic_cast<platform::Texture2D*>(symbols[i].get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, names[i]);
    std::string look;
    int opaque = 0;
    for (int y = 0; y < 32; y += 2)
      for (int x = 0; x < 32; x += 2) {
        const platform::Color c = texture->GetPixel(x, y);
        opaque += c.a > 0.5f;
        look += std::to_string(static_cast<int>(c.r * 7)) + std::to_string(static_cast<int>(c.a * 3));
      }
    EXPECT_GT(opaque, 20) << names[i];
    looks.insert(look);
  }
  EXPECT_EQ(looks.size(), symbols.size()) << "two symbols look the same";
}

// The chest a win opens is a picture, not the square of its rect: clear past
// its outline, and the open one dark inside where the prize shows.
TEST(JackpotArtTest, ChestsAreDrawnClearAroundAndTheOpenOneDarkInside) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "closed");
    auto picture = std::dynamic_pointer_cast<platform::Texture2D>(JackpotArt::Chest(open, platform::palette::kWood, 64));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name, open ? "ChestOpened" : "ChestClosed");
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {63, 0}, {0, 63}, {63, 63}})
      EXPECT_EQ(picture->GetPixel(x, y).a, 0.0f) << x << "," << y;
    EXPECT_EQ(picture->GetPixel(32, 8).a, 1.0f) << "the chest's front";
    const platform::Color middle = picture->GetPixel(20, 40);
    EXPECT_EQ(middle.a, 1.0f);
    if (open) {
      EXPECT_LT(middle.r + middle.g + middle.b, 0.6f) << "the inside, under the won points";
    } else {
      EXPECT_GT(middle.r + middle.g + middle.b, 0.9f) << "wood";
    }
  }
}

TEST(JackpotArtTest, BuiltMachineTurnsTheGlowPictureAndGivesTheSoundButtonRoom) {
  Minigames::Reset();
  const std::string prefs = "/tmp/kestrova-jackpot-art-" + std::to_string(::getpid()) + ".json";
  platform::Prefs::Open(prefs);
  {
    platform::World world;
    JackpotParts parts;
    parts.symbols = JackpotArt::Symbols(16);
    parts.names = JackpotArt::IconNames();
    JackpotLayout layout;
    Jackpot* machine = BuildJackpot(nullptr, parts, layout);
    for (platform::UiImage* glow : {machine->_glow0.get(), machine->_glow1.get(), machine->_glow2.get(),
                                    machine->_glow3.get()}) {
      ASSERT_TRUE(glow->sprite());
      EXPECT_EQ(glow->sprite()->texture()->name, "JackpotGlow");
    }
    for (auto [chest, name] : {std::pair{machine->_chestClosed.get(), "ChestClosed"},
                               std::pair{machine->_chestOpened.get(), "ChestOpened"}}) {
      ASSERT_TRUE(chest->sprite()) << name;
      EXPECT_EQ(chest->sprite()->texture()->name, name);
      EXPECT_EQ(chest->color(), platform::Color::White()) << "the picture keeps its own colours";
    }
    const glm::vec2 sound = platform::RectOf(machine->_muteBtn->sceneObject())->sizeDelta();
    EXPECT_GE(sound.x, 2 * sound.y) << "room for a word, not a square";
  }
  Minigames::Reset();
  platform::Prefs::Reset();
  ::unlink(prefs.c_str());
}

}  // namespace
}  // namespace kestrova::player::lisquet
