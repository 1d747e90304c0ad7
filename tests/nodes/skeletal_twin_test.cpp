// Two characters built from the same skeleton files: the layer colour and
// saturation of one stay off the other, in both skeleton formats.

#include <gtest/gtest.h>

#include <functional>

#include "tests/nodes/skeletal_fixture.h"

namespace kestrova::player::test::skeletal {
namespace {

using platform::Color32;

// One row of the parameter table: how to build the node, how to reach its materials once it
// exists, and two probe points with the colours expected there untinted. The two functions hide
// the concrete node type, so one test body serves both skeleton formats.
struct Twin {
  const char* name;
  std::function<DescriptionPtr()> node;
  std::function<std::vector<std::shared_ptr<platform::Material>>(scene2d::Node*)> materials;
  // Two points of the character, as screen x offsets from its origin, and their colours.
  int x1, y1;
  Color32 c1;
  int x2, y2;
  Color32 c2;
};

class SkeletalTwins : public SkeletalScene, public ::testing::WithParamInterface<Twin> {
 public:
  // "a" left and "b" right of the centre, each built from "hero".
  void ShowTwins(DescriptionPtr node, std::vector<CommandPtr> more) {
    SetScene({{"front", 1.0f}}, {Group("hero", {std::move(node)})});
    std::vector<CommandPtr> commands;
    for (const auto& [id, x] : {std::pair{"a", kLeft}, std::pair{"b", kRight}}) {
      commands.push_back(Add(0.0f, id, "hero"));
      auto place = Cmd<cmd::MoveObjectXY>(0.0f);
      place->objectID = id;
      // Canvas units are ten to a screen pixel: origin 18 becomes canvas x 180 and 54 becomes 540.
      // The y of 640 likewise puts the origin on row 64.
      place->x = static_cast<float>(x) * 10.0f;
      place->y = 640;
      commands.push_back(place);
    }
    // Appended after the adds, so that a tint at time 0 follows the command that creates its
    // object in the list.
    for (auto& c : more) commands.push_back(c);
    Play({{"s", commands}});
    Frames(1);
  }
  // The same grey goes to r, g and b, so the tint darkens without shifting the hue; any greying
  // comes from the saturation alone.
  static CommandPtr Tint(float t, const char* object, float grey, float saturation) {
    auto c = Cmd<cmd::SetObjectColor>(t);
    c->objectID = object;
    c->r = c->g = c->b = grey;
    c->saturation = saturation;
    return c;
  }
  scene2d::Node* NodeIn(const std::string& object) {
    auto* o = Object(object);
    // Looks for the fixed id "twin", so each description in the parameter table has to carry it. A
    // missing object gives null, which the test's assertion catches.
    return o ? o->node->FindNode("twin") : nullptr;
  }
  static constexpr int kLeft = 18, kRight = 54;  // screen x of the two origins
};

// Integer halves, so 255 becomes 127. Alpha is set to 255 because the tint is expected to leave
// the pixel opaque.
Color32 Half(Color32 c) {
  return {static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2), static_cast<uint8_t>(c.b / 2), 255};
}

TEST_P(SkeletalTwins, ATintedCharacterLeavesItsTwinsColoursAlone) {
  const Twin& twin = GetParam();
  // Halved, then also greyed from half a second on.
  ShowTwins(twin.node(), {Tint(0.0f, "a", 0.5f, 1.0f), Tint(0.5f, "a", 0.5f, 0.0f)});
  scene2d::Node* a = NodeIn("a");
  scene2d::Node* b = NodeIn("b");
  ASSERT_TRUE(a && b);
  const auto ma = twin.materials(a), mb = twin.materials(b);
  ASSERT_EQ(ma.size(), mb.size());
  ASSERT_FALSE(ma.empty());
  for (size_t i = 0; i < ma.size(); ++i) {
    // A shared material would carry the tint of "a" over to "b"; a shared texture does no harm, as
    // the tint is not written into it.
    EXPECT_NE(ma[i].get(), mb[i].get()) << "each draws with its own material";
    EXPECT_EQ(ma[i]->mainTexture().get(), mb[i]->mainTexture().get()) << "and the same page texture";
  }

  EXPECT_TRUE(Near(Pixel(kLeft + twin.x1, twin.y1), Half(twin.c1)));
  EXPECT_TRUE(Near(Pixel(kLeft + twin.x2, twin.y2), Half(twin.c2)));
  EXPECT_TRUE(Near(Pixel(kRight + twin.x1, twin.y1), twin.c1)) << "the twin keeps its colours";
  EXPECT_TRUE(Near(Pixel(kRight + twin.x2, twin.y2), twin.c2));

  // Moves past the second tint at 0.5, which keeps the grey level at 0.5 and only drops the
  // saturation to 0.
  Until(0.6f);
  Frames(1);
  const Color32 grey = Pixel(kLeft + twin.x1, twin.y1);
  EXPECT_NEAR(grey.r, grey.g, 3) << "greyed";
  EXPECT_NEAR(grey.g, grey.b, 3);
  // A black pixel would also have equal channels, so this rules out a character that has simply
  // vanished.
  EXPECT_GT(grey.r, 10);
  EXPECT_TRUE(Near(Pixel(kRight + twin.x1, twin.y1), twin.c1)) << "the twin keeps its saturation";
  EXPECT_TRUE(Near(Pixel(kRight + twin.x2, twin.y2), twin.c2));
  for (const auto& m : mb) EXPECT_FALSE(m->IsKeywordEnabled("SATURATION"));
}

INSTANTIATE_TEST_SUITE_P(
    BothFormats, SkeletalTwins,
    ::testing::Values(
        Twin{"Spine",
             [] {
               auto d = std::make_shared<scene2dnodes::SpineNode::Description>();
               d->id = "twin";
               d->path = "s/hero.json";
               d->atlasPath = "s/hero.atlas";
               d->layer = "front";
               return DescriptionPtr(d);
             },
             [](scene2d::Node* n) { return dynamic_cast<SpineNodeInstance&>(*n).materials; },
             -6, 64, {255, 255, 0, 255}, 8, 64, {0, 255, 255, 255}},
        Twin{"Armature", [] { return DescriptionPtr(SkeletalScene::Armature("twin")); },
             [](scene2d::Node* n) { return dynamic_cast<DragonbonesNodeInstance&>(*n).materials; },
             -6, 64, {255, 0, 0, 255}, 6, 58, {0, 255, 0, 255}}),
    [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrova::player::test::skeletal
