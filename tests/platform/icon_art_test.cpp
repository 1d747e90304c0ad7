// The built-in icons drawn in code: each shape sits inside its square with a
// clear margin, marks that point do so the right way up, and the tint colours
// what is drawn.

#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/texture.h"
#include "platform/ui/icon_art.h"

namespace platform {
namespace {

const std::vector<Icon> kIcons{Icon::Continue, Icon::Gem,   Icon::Ticket, Icon::Coin, Icon::Speaker,
                               Icon::SpeakerOff, Icon::Close, Icon::Back,   Icon::Menu};

TEST(IconArtTest, EveryIconCoversItsMiddleAndLeavesItsEdgesClear) {
  for (Icon icon : kIcons) {
    const auto sprite = IconArt::Draw(icon, 32);
    auto* texture = dynamic_cast<Texture2D*>(sprite->texture().get());
    ASSERT_NE(texture, nullptr);
    int covered = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const float a = texture->GetPixel(x, y).a;
        if (a > 0.5f) ++covered;
        if (x == 0 || y == 0 || x == 31 || y == 31) {
          EXPECT_EQ(a, 0.0f) << static_cast<int>(icon) << " at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(covered, 32 * 32 / 10) << static_cast<int>(icon);
    EXPECT_GT(IconArt::Shade(icon, 0.0f, 0.0f) + IconArt::Shade(icon, 0.1f, 0.44f), 0.0f) << static_cast<int>(icon);
  }
}

TEST(IconArtTest, PointingMarksPointTheWayTheyMean) {
  // Continue points down: wide at the top, a point at the bottom.
  EXPECT_GT(IconArt::Shade(Icon::Continue, 0.6f, 0.35f), 0.0f);
  EXPECT_EQ(IconArt::Shade(Icon::Continue, 0.6f, -0.35f), 0.0f);
  // Back points left: the arrow's head is at the left end.
  EXPECT_GT(IconArt::Shade(Icon::Back, -0.3f, 0.25f), 0.0f);
  EXPECT_EQ(IconArt::Shade(Icon::Back, 0.3f, 0.25f), 0.0f);
  // The drawn rows run bottom-up, as y does: the continue mark's wide top is at the texture's top.
  const auto sprite = IconArt::Draw(Icon::Continue, 32);
  auto* texture = dynamic_cast<Texture2D*>(sprite->texture().get());
  ASSERT_NE(texture, nullptr);
  EXPECT_GT(texture->GetPixel(24, 20).a, 0.5f);
  EXPECT_EQ(texture->GetPixel(24, 10).a, 0.0f);
}

TEST(IconArtTest, TintColoursTheShapeAndItsFacetsStayDistinct) {
  const Color tint(1.0f, 0.5f, 0.0f, 1.0f);
  const auto sprite = IconArt::Draw(Icon::Ticket, 64, tint);
  auto* texture = dynamic_cast<Texture2D*>(sprite->texture().get());
  ASSERT_NE(texture, nullptr);
  const Color middle = texture->GetPixel(40, 32);  // the ticket's face, full light
  EXPECT_NEAR(middle.r, 1.0f, 0.01f);
  EXPECT_NEAR(middle.g, 0.5f, 0.01f);
  EXPECT_NEAR(middle.b, 0.0f, 0.01f);
  EXPECT_NEAR(middle.a, 1.0f, 0.01f);
  // The gem's two lower facets differ in light, so it reads as cut.
  EXPECT_NE(IconArt::Shade(Icon::Gem, -0.3f, -0.2f), IconArt::Shade(Icon::Gem, 0.3f, -0.2f));
}

}  // namespace
}  // namespace platform
