// Image nodes built by the scene from descriptions and drawn headless:
// blend modes against a known background, tint and saturation, textures from
// the folder provider, pixel-exact taps, and the material hand-over that other
// node types rely on.

#include <gtest/gtest.h>

#include "nodes/image_shaders.h"
#include "tests/nodes/node_scene_fixture.h"

namespace kestrova::player::test {
namespace {

using platform::Color;
using platform::Color32;
using BlendMode = ImageNode::BlendMode;

// Builds image nodes through the scene: a test hands descriptions to SetScene, starts timed
// commands with Play and steps frames before it reads pixels or node state. NodeOf gives null when
// no node was built, so the tests assert on the pointer before using it. Descriptions use canvas
// units and Pixel uses screen pixels ten times as large, while HitTest and GetBounds use world
// units. Writing to a material from GetMaterials changes the node's own state.
class ImageNodeScene : public NodeScene {};

// Source (0.6, 0.4, 0.2) over background (0.5, 0.25, 0.75): the modes the
// blend state can draw exactly on an 8-bit target, by their textbook formulas.
TEST_F(ImageNodeScene, BlendModesCombineWithTheBackgroundByTheirFormulas) {
  struct Case {
    BlendMode mode;
    Color32 expected;
  };
  // Worked by hand from source s and background b. Screen gives 1 - 0.4 * 0.5 = 0.8 in red. Linear
  // dodge adds 0.6 + 0.5 = 1.1, which clamps to 1.0. Hard light multiplies where s is below one
  // half, 2 * 0.4 * 0.25 = 0.2 in green, and screens above it, 1 - 2 * 0.4 * 0.5 = 0.6 in red.
  // Linear light is b + 2s - 1, so blue is 0.75 + 0.4 - 1 = 0.15.
  const Case cases[] = {
      {BlendMode::Normal, To32(0.6f, 0.4f, 0.2f)},
      {BlendMode::Darken, To32(0.5f, 0.25f, 0.2f)},
      {BlendMode::Multiply, To32(0.3f, 0.1f, 0.15f)},
      {BlendMode::Lighten, To32(0.6f, 0.4f, 0.75f)},
      {BlendMode::Screen, To32(0.8f, 0.55f, 0.8f)},
      {BlendMode::LinearDodge, To32(1.0f, 0.65f, 0.95f)},
      {BlendMode::HardLight, To32(0.6f, 0.2f, 0.3f)},
      {BlendMode::LinearLight, To32(0.7f, 0.05f, 0.15f)},
  };
  std::vector<DescriptionPtr> descriptions{Quad("bg", "back", Color(0.5f, 0.25f, 0.75f), 0, 0, 720, 1280)};
  std::vector<CommandPtr> commands{Add(0.0f, "bg", "bg")};
  int i = 0;
  for (const Case& c : cases) {
    const std::string id = "img" + std::to_string(i);
    // Eight columns of 90 fill the canvas width of 720 exactly. A ninth case needs narrower
    // columns and a new pixel step in the check below.
    auto d = Image(id, "front", 90.0f * static_cast<float>(i), 0, 90, 1280);
    d->blendMode = c.mode;
    d->r = 0.6f;
    d->g = 0.4f;
    d->b = 0.2f;
    descriptions.push_back(d);
    commands.push_back(Add(0.0f, "o" + std::to_string(i), id));
    ++i;
  }
  SetScene({{"back", 1.0f}, {"front", 1.0f}}, descriptions);
  Play({{"s", commands}});
  Frames(1);
  for (int k = 0; k < i; ++k) {
    // A column is 9 screen pixels wide, so 9 * k + 4 is its middle: 4 for the first case, 67 for
    // the last. Reading there keeps the neighbouring mode's edge out of the comparison.
    EXPECT_TRUE(Close(Pixel(9 * k + 4, 64), cases[k].expected, 4)) << "blend mode " << static_cast<int>(cases[k].mode);
  }
}

// Keywords and blend state per mode, and the second copy of the two-pass modes.
TEST_F(ImageNodeScene, EachModeSetsItsKeywordsBlendStateAndSecondPass) {
  struct Pass {
    std::vector<std::string> keywords;
    int src, dst, op;
  };
  struct Case {
    int mode;
    std::optional<Pass> main;  // none: shader defaults, nothing set
    std::optional<Pass> second;
  };
  // Modes 9 to 13 draw in two passes and expect a second material. For 14 and -1 the node must
  // still be built, with one material left at the shader's defaults.
  const Case cases[] = {
      {0, Pass{{}, 5, 10, 0}, std::nullopt},
      {1, Pass{{"BLEND_DARKEN"}, 1, 1, 3}, std::nullopt},
      {2, Pass{{"BLEND_MULTIPLY"}, 2, 10, 0}, std::nullopt},
      {3, Pass{{"BLEND_COLOR_BURN"}, 1, 6, 0}, std::nullopt},
      {4, Pass{{"BLEND_LINEAR_BURN"}, 1, 1, 0}, std::nullopt},
      {5, Pass{{"BLEND_LIGHTEN"}, 1, 1, 4}, std::nullopt},
      {6, Pass{{"BLEND_MULTIPLY"}, 1, 6, 0}, std::nullopt},
      {7, Pass{{"BLEND_COLOR_DODGE"}, 2, 0, 0}, std::nullopt},
      {8, Pass{{}, 5, 1, 0}, std::nullopt},
      {9, Pass{{"BLEND_OVERLAY"}, 2, 2, 0}, Pass{{"BLEND_OVERLAY2"}, 2, 0, 0}},
      {10, Pass{{"BLEND_SOFT_LIGHT"}, 2, 2, 0}, Pass{{"BLEND_SOFT_LIGHT2"}, 2, 0, 0}},
      {11, Pass{{"BLEND_HARD_LIGHT"}, 1, 1, 0}, Pass{{"BLEND_HARD_LIGHT2"}, 2, 0, 0}},
      {12, Pass{{"BLEND_VIVID_LIGHT"}, 2, 0, 0}, Pass{{"BLEND_VIVID_LIGHT2"}, 1, 6, 0}},
      {13, Pass{{"BLEND_LINEAR_LIGHT"}, 1, 1, 0}, Pass{{"BLEND_LINEAR_LIGHT2"}, 1, 1, 2}},
      {14, std::nullopt, std::nullopt},
      {-1, std::nullopt, std::nullopt},
  };
  // Set before the nodes are created. The second-pass child is expected at z = -0.002, the same
  // distance with the sign reversed.
  images->_blendZOffset = 0.002f;
  std::vector<DescriptionPtr> descriptions;
  std::vector<CommandPtr> commands;
  for (const Case& c : cases) {
    auto d = Image("m" + std::to_string(c.mode), "front", 0, 0, 10, 10);
    d->blendMode = static_cast<BlendMode>(c.mode);
    descriptions.push_back(d);
    commands.push_back(Add(0.0f, "o" + std::to_string(c.mode), *d->id));
  }
  SetScene({{"front", 1.0f}}, descriptions);
  Play({{"s", commands}});
  auto expectPass = [](const platform::Material& m, const std::optional<Pass>& p) {
    if (!p) {
      EXPECT_TRUE(m.keywords().empty());
      EXPECT_EQ(m.GetInt("_SrcBlend"), 5) << "the shader's default";
      return;
    }
    EXPECT_EQ(m.keywords(), p->keywords);
    EXPECT_EQ(m.GetInt("_SrcBlend"), p->src);
    EXPECT_EQ(m.GetInt("_DstBlend"), p->dst);
    EXPECT_EQ(m.GetInt("_BlendOp"), p->op);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string id = "m" + std::to_string(c.mode);
    auto* node = NodeOf<ImageNodeInstance>("o" + std::to_string(c.mode), id);
    ASSERT_NE(node, nullptr);
    auto materials = node->GetMaterials();
    EXPECT_EQ(materials, node->GetMaterials()) << "one list object until the shader changes";
    // This must be an ASSERT, because the code below indexes element 1 when a second pass is
    // expected.
    ASSERT_EQ(materials->size(), c.second ? 2u : 1u);
    expectPass(*(*materials)[0], c.main);
    platform::SceneObject* image = node->imageObject();
    // The second pass is drawn by a child of the image object, so a single-pass mode must leave
    // that object without children.
    ASSERT_EQ(image->childCount(), c.second ? 1 : 0);
    if (c.second) {
      expectPass(*(*materials)[1], c.second);
      EXPECT_EQ(image->child(0)->name, id + "_add_blend");
      EXPECT_FLOAT_EQ(image->child(0)->localPosition().z, -0.002f);
      EXPECT_EQ(image->child(0)->layer(), image->layer());
    }
  }
}

// The description's colour, the object's recolour command and saturation reach the drawn image.
TEST_F(ImageNodeScene, ObjectColourAndSaturationTintTheImage) {
  auto d = Image("red", "front", 0, 0, 720, 1280);
  d->g = 0.0f;
  d->b = 0.0f;
  SetScene({{"front", 1.0f}}, {d});
  // The two commands are due at 0.5 and 1.0 seconds. Waiting until 0.6 and 1.1 leaves room for the
  // command to run and a frame to be drawn with it.
  auto grey = Cmd<cmd::SetObjectColor>(0.5f);
  grey->objectID = "o";
  grey->saturation = 0.0f;
  auto half = Cmd<cmd::SetObjectColor>(1.0f);
  half->objectID = "o";
  half->r = 0.5f;
  Play({{"s", {Add(0.0f, "o", "red"), grey, half}}});
  Frames(1);
  auto* node = NodeOf<ImageNodeInstance>("o", "red");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(Close(Pixel(36, 64), To32(1, 0, 0)));
  EXPECT_FALSE(node->saturationEnabled()) << "saturation 1 leaves the keyword off";
  Until(0.6f);
  // Grey is the luma of the tint: 0.299 * 1 + 0.587 * 0 + 0.114 * 0 = 0.299, the same in all three
  // channels.
  EXPECT_TRUE(Close(Pixel(36, 64), To32(0.299f, 0.299f, 0.299f)))
      << "saturation 0 gives the grey of the description's colour";
  EXPECT_TRUE(node->saturationEnabled());
  Until(1.1f);
  // The second command sets no saturation, and the pure red shows that full saturation is back
  // instead of the earlier 0. Its colour multiplies the description's, so green and blue stay 0.
  EXPECT_TRUE(Close(Pixel(36, 64), To32(0.5f, 0, 0)));
  EXPECT_TRUE((*node->GetMaterials())[0]->IsKeywordEnabled("SATURATION")) << "never switched off again";
}

// A layer tint replaces red, green and blue but leaves the alpha found in the material, so it
// cannot undo a fade that another node type has written there.
TEST_F(ImageNodeScene, LayerColourKeepsEachMaterialsAlphaAndIgnoresOtherLayers) {
  SetScene({{"front", 1.0f}}, {Image("i", "front", 0, 0, 100, 100)});
  Play({{"s", {Add(0.0f, "o", "i")}}});
  auto* node = NodeOf<ImageNodeInstance>("o", "i");
  ASSERT_NE(node, nullptr);
  auto& m = *(*node->GetMaterials())[0];
  m.SetColor(Color(1, 1, 1, 0.25f));  // as a camera-alpha effect would
  node->SetLayerColor("front", Color(0.5f, 1, 1, 0.5f), 1.0f);
  EXPECT_EQ(m.color(), Color(0.5f, 1, 1, 0.25f));
  node->SetLayerColor("back", Color(0, 0, 0, 1), 0.0f);
  EXPECT_EQ(m.color(), Color(0.5f, 1, 1, 0.25f));
  EXPECT_FALSE(node->saturationEnabled());
  EXPECT_FALSE(m.IsKeywordEnabled("SATURATION"));
}

// A texture read from the folder: a transparent left half and an opaque green right half.
TEST_F(ImageNodeScene, FolderTextureIsDrawnAndTapsHitOnlyItsOpaquePixels) {
  WritePng("half.png", 16, 16, [](int x, int) {
    return x < 8 ? Color32{255, 0, 0, 0} : Color32{0, 255, 0, 255};
  });
  // The image with the missing file would cover the whole canvas, so the black pixels checked
  // below also show that it was not drawn.
  SetScene({{"front", 1.0f}}, {Image("pic", "front", 100, 200, 400, 400, "half.png"),
                               Image("gone", "front", 0, 0, 720, 1280, "missing.png")});
  Play({{"s", {Add(0.0f, "o", "pic"), Add(0.0f, "m", "gone")}}});
  Frames(1);
  auto* node = NodeOf<ImageNodeInstance>("o", "pic");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(NodeOf<ImageNodeInstance>("m", "gone"), nullptr) << "no texture, no node";
  EXPECT_TRUE(Close(Pixel(40, 40), To32(0, 1, 0))) << "opaque half at canvas (300..500, 200..600)";
  EXPECT_TRUE(Close(Pixel(20, 40), To32(0, 0, 0))) << "transparent half, and nothing of the missing image";
  EXPECT_TRUE(Close(Pixel(60, 100), To32(0, 0, 0)));
  for (const auto& e : logs.entries()) EXPECT_NE(e.level, platform::LogLevel::Error) << e.text;

  // World points: one canvas pixel is 0.01 world units, canvas (360, 640) is the origin.
  auto world = [](float cx, float cy) { return glm::vec2((cx - 360.0f) * 0.01f, (cy - 640.0f) * 0.01f); };
  // Canvas x 400 falls on texture column (400 - 100) / 400 * 16 = 12, in the opaque half. Canvas x
  // 200 falls on column 4, where alpha is 0.
  EXPECT_TRUE(node->HitTest(world(400, 400)));
  EXPECT_FALSE(node->HitTest(world(200, 400))) << "alpha 0 is a miss";
  EXPECT_FALSE(node->HitTest(world(600, 400))) << "outside the rectangle";
  platform::Bounds box;
  EXPECT_TRUE(node->GetBounds(box));
  EXPECT_NEAR(box.min().x, world(100, 200).x, 1e-4);
  EXPECT_NEAR(box.max().y, world(500, 600).y, 1e-4);
  node->SetVisible(false);
  EXPECT_FALSE(node->GetBounds(box)) << "hidden";
  EXPECT_NEAR(box.max().x, world(500, 600).x, 1e-4) << "the box is still written";
}

// The hit test has to undo the mirroring and the rotation to find the texel under the tap. The tap
// points are read back from the drawn frame, so the test needs no second copy of the transform
// maths.
TEST_F(ImageNodeScene, TapOnAFlippedAndRotatedImageFindsTheDrawnTexel) {
  // Green in the texture's left half only.
  WritePng("left.png", 16, 16, [](int x, int) {
    return x < 8 ? Color32{0, 255, 0, 255} : Color32{0, 0, 0, 0};
  });
  SetScene({{"front", 1.0f}}, {Image("pic", "front", 400, 700, 200, 200, "left.png")});
  Play({{"s", {Add(0.0f, "o", "pic")}}});
  auto* node = NodeOf<ImageNodeInstance>("o", "pic");
  ASSERT_NE(node, nullptr);
  platform::SceneObject* image = node->imageObject();
  // Mirror the image about its own left edge and rotate it a quarter turn.
  image->SetLocalScale({-image->localScale().x, image->localScale().y, 1});
  image->SetLocalAngle(90.0f);
  Frames(1);
  // Read back where the texture's left half landed and tap there.
  int greenX = -1, greenY = -1, clearX = -1, clearY = -1;
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      const Color32 p = Pixel(x, y);
      // Rows run from the bottom up, so this keeps the lowest green pixel, the leftmost one in its
      // row.
      if (p.g > 200 && greenX < 0) greenX = x, greenY = y;
    }
  }
  ASSERT_GE(greenX, 0) << "the green half is drawn somewhere";
  platform::Bounds box;
  ASSERT_TRUE(node->GetBounds(box));
  auto toWorld = [&](int x, int y) {
    // Centre of a screen pixel in world units: a pixel is 0.1 wide and the origin lies 3.6 and 6.4
    // from the bottom-left corner. Pixel x 36 gives 36.5 * 0.1 - 3.6 = 0.05.
    return glm::vec2((static_cast<float>(x) + 0.5f) * 0.1f - 3.6f, (static_cast<float>(y) + 0.5f) * 0.1f - 6.4f);
  };
  for (int y = 0; y < kScreenH && clearX < 0; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      const glm::vec2 w = toWorld(x, y);
      // The margin of half a screen pixel keeps the point off the border of the box. A miss here
      // must then come from the texel's alpha and not from the rectangle.
      const bool inBox = w.x > box.min().x + 0.05f && w.x < box.max().x - 0.05f && w.y > box.min().y + 0.05f &&
                         w.y < box.max().y - 0.05f;
      if (inBox && Pixel(x, y).g < 20) {
        clearX = x, clearY = y;
        break;
      }
    }
  }
  ASSERT_GE(clearX, 0);
  EXPECT_TRUE(node->HitTest(toWorld(greenX + 1, greenY + 1)));
  EXPECT_FALSE(node->HitTest(toWorld(clearX, clearY)));
}

TEST_F(ImageNodeScene, PlainImageCoversItsSizeAndMakesTheWhiteTextureClamp) {
  // The white texture is shared and may already clamp, so it starts from Repeat. Otherwise the
  // check below could pass without the node having changed anything.
  platform::Texture::White()->SetWrapMode(platform::TextureWrapMode::Repeat);
  auto d = Image("plain", "front", 0, 0, 360, 640);
  d->r = 0;
  d->b = 0;
  SetScene({{"front", 1.0f}}, {d, Image("nolayer", "", 0, 0, 720, 1280)});
  Play({{"s", {Add(0.0f, "o", "plain"), Add(0.0f, "n", "nolayer")}}});
  Frames(1);
  EXPECT_TRUE(Close(Pixel(10, 10), To32(0, 1, 0)));
  EXPECT_TRUE(Close(Pixel(40, 70), To32(0, 0, 0))) << "360 x 640 canvas pixels, no more";
  EXPECT_EQ(NodeOf<ImageNodeInstance>("n", "nolayer"), nullptr);
  EXPECT_EQ(platform::Texture::White()->wrapMode(), platform::TextureWrapMode::Clamp);
  auto* node = NodeOf<ImageNodeInstance>("o", "plain");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetLayers(), std::vector<std::string>{"front"});
  EXPECT_TRUE(node->HitTest({-3.5f, -6.3f})) << "anywhere inside a plain image";
}

// ReplaceShader makes a new material list and carries over what defines the blend mode. Colour and
// saturation values return to the new shader's defaults, so a caller that wants to keep a tint has
// to write it again, and material lists fetched earlier are out of date.
TEST_F(ImageNodeScene, ReplaceShaderKeepsKeywordsAndBlendStateButNotValues) {
  auto d = Image("i", "front", 0, 0, 100, 100);
  d->blendMode = BlendMode::Overlay;
  SetScene({{"front", 1.0f}}, {d});
  Play({{"s", {Add(0.0f, "o", "i")}}});
  auto* node = NodeOf<ImageNodeInstance>("o", "i");
  ASSERT_NE(node, nullptr);
  // Saturation 0 switches the keyword on and the grey is not the default colour, so there is both
  // state to keep and state to lose.
  node->SetLayerColor("front", Color(0.5f, 0.5f, 0.5f, 1), 0.0f);
  auto before = node->GetMaterials();
  auto shader = scene2dnodes::ImageShaders::Scroll();
  node->ReplaceShader(shader);
  auto after = node->GetMaterials();
  ASSERT_NE(before, after);
  ASSERT_EQ(after->size(), 2u);
  EXPECT_EQ((*after)[0]->shader(), shader);
  EXPECT_EQ((*after)[0]->keywords(), (std::vector<std::string>{"BLEND_OVERLAY", "SATURATION"}));
  EXPECT_EQ((*after)[1]->keywords(), (std::vector<std::string>{"BLEND_OVERLAY2", "SATURATION"}));
  EXPECT_EQ((*after)[1]->GetInt("_DstBlend"), 0);
  EXPECT_EQ((*after)[0]->color(), Color(1, 1, 1, 1)) << "the new shader's default colour";
  EXPECT_FLOAT_EQ((*after)[0]->GetFloat("_Saturation"), 1.0f);
  EXPECT_TRUE(node->saturationEnabled());
}

}  // namespace
}  // namespace kestrova::player::test
