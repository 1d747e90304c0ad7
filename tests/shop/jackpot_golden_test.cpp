// The jackpot drawn headless with the real fonts and compared with committed
// pictures: the machine at rest after its start fade, and the frame after a
// won round's three reels have stopped on the server's symbol.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/button.h"
#include "shop/jackpot.h"
#include "tests/shop/golden_fixture.h"

namespace kestrova::player::lisquet {
namespace {

class JackpotGolden : public shop_test::JackpotScreenGolden {
 protected:
  // Builds and starts the machine, runs `play` on it, and compares the frame it leaves.
  void ExpectGolden(const std::string& name, const std::function<void(platform::World&, Jackpot&)>& play) {
    if (!Prepare()) return;
    platform::Image image;
    {
      platform::World world;
      Jackpot* machine = StartMachine(world, SymbolParts(), 30);
      play(world, *machine);
      image = platform::CaptureFrames(world, 1);
    }
    ExpectMatches(image, name);
  }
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
