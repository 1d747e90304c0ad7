// Scrolling images: the offset follows the time the scene steps, wraps
// around, and the scroll shader moves the drawn texture accordingly.

#include <gtest/gtest.h>

#include "nodes/image_shaders.h"
#include "tests/nodes/node_scene_fixture.h"

namespace kestrova::player::test {
namespace {

using platform::Color;
using platform::Color32;
using ScrollDescription = ImageScrollNode::Description;

// Checks the scroll arithmetic through static functions first, then the same values as they arrive
// in the materials of nodes running in a scene. A scroll node wraps an image node and shares its
// material list; stepping frames advances its clock, and speed times clock, wrapped, becomes the
// offset in the shader. Frame length is not assumed, so the scene tests read the node's own time.
TEST(ImageScrollMath, OffsetIsTheFractionOfTheDistanceTravelled) {
  struct Case {
    float distance, offset;
  };
  // The result lies in [0, 1), also for negative distances: 5.5 * 0.5 = 2.75 gives 0.75, and -0.25
  // counts up from -1 and gives 0.75 too.
  for (const Case& c : {Case{5.5f * 0.5f, 0.75f}, Case{6.0f * 0.5f, 0.0f}, Case{-0.25f, 0.75f}, Case{0.0f, 0.0f},
                        Case{-3.0f, 0.0f}}) {
    EXPECT_FLOAT_EQ(ImageScrollNodeInstance::Wrap(c.distance), c.offset) << c.distance;
  }
}

// Each argument lowers one component by its magnitude, and its sign picks which one. With (0.25,
// -0.5), w becomes 1 - 0.25 = 0.75 and x becomes 1 - 0.5 = 0.5; with the signs swapped, y and z
// are lowered instead.
TEST(ImageScrollMath, PerspectiveAndScaleFactors) {
  EXPECT_EQ(ImageScrollNode::Perspective(0.25f, -0.5f), glm::vec4(0.5f, 1.0f, 1.0f, 0.75f));
  EXPECT_EQ(ImageScrollNode::Perspective(-0.25f, 0.5f), glm::vec4(1.0f, 0.75f, 0.5f, 1.0f));
  EXPECT_EQ(ImageScrollNode::Perspective(0.0f, 0.0f), glm::vec4(1.0f));
  struct Case {
    float in, out;
  };
  // The magnitude is raised to at least 0.001 and the sign is kept, with zero counted as positive,
  // so a scale never reaches 0.
  for (const Case& c : {Case{0.0f, 0.001f}, Case{-0.0004f, -0.001f}, Case{0.001f, 0.001f}, Case{2.0f, 2.0f},
                        Case{-0.5f, -0.5f}}) {
    EXPECT_FLOAT_EQ(ImageScrollNode::ClampScale(c.in), c.out) << c.in;
  }
}

class ImageScrollScene : public NodeScene {};

TEST_F(ImageScrollScene, TextureScrollsAndWrapsAroundOverFrames) {
  // Left half red, right half blue; half a texture width per second.
  WritePng("halves.png", 16, 16, [](int x, int) { return x < 8 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255}; });
  auto d = Image<ScrollDescription>("scroll", "front", 0, 0, 720, 1280, "halves.png");
  d->speedx = 0.5f;
  d->blendMode = ImageNode::BlendMode::HardLight;  // two passes: both sprites scroll
  SetScene({{"front", 1.0f}}, {d});
  Play({{"s", {Add(0.0f, "o", "scroll")}}});
  auto* node = NodeOf<ImageScrollNodeInstance>("o", "scroll");
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->materials()->size(), 2u);
  for (const auto& m : *node->materials()) {
    EXPECT_EQ(m->shader(), scene2dnodes::ImageShaders::Scroll());
    EXPECT_EQ(m->GetVector("_Perspective"), glm::vec4(1.0f));
    EXPECT_EQ(m->GetVector("_Scale"), glm::vec4(1, 1, 0, 0));
  }
  EXPECT_EQ(node->materials(), node->image()->GetMaterials()) << "the image's own list, not a copy";
  EXPECT_EQ(Object("o")->node->FindChild("scroll"), node) << "the scroll node stands in for the image";

  // Replace hard light by plain drawing for the pixel checks.
  for (const auto& m : *node->materials()) {
    // With plain blending, opaque texels and equal offsets, the second pass repeats the picture of
    // the first, so the pixels show the texture's own colours.
    m->DisableKeyword("BLEND_HARD_LIGHT");
    m->DisableKeyword("BLEND_HARD_LIGHT2");
    m->SetInt("_SrcBlend", 5);
    m->SetInt("_DstBlend", 10);
    m->SetInt("_BlendOp", 0);
  }
  Frames(1);
  const float t0 = node->time();
  EXPECT_NEAR((*node->materials())[1]->GetVector("_Offset").x, ImageScrollNodeInstance::Wrap(t0 * 0.5f), 1e-6);
  // Step on until the texture moved by half its width, then by a whole one.
  while (node->time() < 1.0f) Frames(1);
  const float ox = (*node->materials())[0]->GetVector("_Offset").x;
  // At 1 second the distance is 0.5. The tolerance of 0.02 allows the last frame to overshoot by
  // 0.04 seconds.
  EXPECT_NEAR(ox, 0.5f, 0.02f);
  EXPECT_TRUE(Close(Pixel(18, 64), To32(0, 0, 1))) << "at offset 0.5 the halves have swapped";
  EXPECT_TRUE(Close(Pixel(54, 64), To32(1, 0, 0)));
  while (node->time() < 2.0f) Frames(1);
  // The distance is now 1.0 or slightly more. Without wrapping the offset would be at least 1, so
  // a value below 0.05 shows the wrap.
  EXPECT_LT((*node->materials())[0]->GetVector("_Offset").x, 0.05f) << "wrapped around";
  EXPECT_TRUE(Close(Pixel(18, 64), To32(1, 0, 0)));
  EXPECT_TRUE(Close(Pixel(54, 64), To32(0, 0, 1)));
}

TEST_F(ImageScrollScene, HiddenScrollPausesAndLayerColourDoesNotReachIt) {
  auto d = Image<ScrollDescription>("scroll", "front", 0, 0, 100, 100);
  d->speedy = 1.0f;
  d->scalex = 0.0f;
  d->perspx = 0.25f;
  d->perspy = -0.5f;
  SetScene({{"front", 1.0f}}, {d});
  auto tint = Cmd<cmd::SetObjectColor>(0.0f);
  tint->objectID = "o";
  tint->r = 0.25f;
  tint->saturation = 0.0f;
  Play({{"s", {Add(0.0f, "o", "scroll"), tint}}});
  Frames(3);
  auto* node = NodeOf<ImageScrollNodeInstance>("o", "scroll");
  ASSERT_NE(node, nullptr);
  auto& m = *(*node->materials())[0];
  EXPECT_EQ(m.GetVector("_Scale"), glm::vec4(0.001f, 1, 0, 0));
  EXPECT_EQ(m.GetVector("_Perspective"), glm::vec4(0.5f, 1, 1, 0.75f));
  EXPECT_EQ(m.color(), Color(1, 1, 1, 1));
  EXPECT_FALSE(m.IsKeywordEnabled("SATURATION"));
  EXPECT_EQ(node->GetLayers(), std::vector<std::string>{"front"});
  EXPECT_TRUE(node->HitTest({-3.55f, -6.35f}));

  // Hides the object's root and not the scroll node itself, so the node has to take its ancestors'
  // visibility into account.
  Object("o")->node->SetVisible(false);
  const float paused = node->time();
  Frames(3);
  EXPECT_FLOAT_EQ(node->time(), paused) << "an ancestor hidden: the clock stops";
  node->SetDepth(-2.0f);
  EXPECT_FLOAT_EQ(node->image()->imageObject()->localPosition().z, -2.0f);
}

// The registry is keyed by the exact class: the image type never takes a scroll description.
TEST_F(ImageScrollScene, ScrollDescriptionsNeedTheirOwnNodeType) {
  scrolls->sceneObject()->SetActive(false);
  SetScene({{"front", 1.0f}}, {Image<ScrollDescription>("scroll", "front", 0, 0, 720, 1280)});
  Play({{"s", {Add(0.0f, "o", "scroll")}}});
  Frames(1);
  EXPECT_EQ(Object("o")->node->FindChild("scroll"), nullptr);
  // The description covers the whole canvas, so a black centre pixel means that nothing was drawn
  // for it.
  EXPECT_TRUE(Close(Pixel(36, 64), To32(0, 0, 0)));
}

}  // namespace
}  // namespace kestrova::player::test
