// The scene drawn headless and read back: layer order, object order, camera
// moves weighted by layer influence, shake, layer colour.
//
// One canvas pixel is 0.1 screen pixels; canvas (0, 0) is the bottom-left screen pixel.

#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "tests/scene2d/scene_fixture.h"

namespace kestrova::player::test {
namespace {

using platform::Color;
using platform::Color32;

::testing::AssertionResult Near(Color32 a, Color32 e, int tolerance = 3) {
  auto d = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)); };
  if (d(a.r, e.r) <= tolerance && d(a.g, e.g) <= tolerance && d(a.b, e.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") expected ("
                                       << int(e.r) << "," << int(e.g) << "," << int(e.b) << ")";
}

const Color32 kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

class SceneRender : public SceneFixture {};

TEST_F(SceneRender, LaterLayersCoverEarlierOnesAndLaterObjectsCoverEarlierOnes) {
  SetScene({{"back", 1.0f}, {"front", 1.0f}},
           {Quad("red", "front", Color(1, 0, 0), 0, 0, 400, 400), Quad("green", "back", Color(0, 1, 0), 0, 0, 600, 600),
            Quad("blue", "front", Color(0, 0, 1), 200, 200, 400, 400)});
  auto push = Cmd<cmd::PushObjectFront>(0.5f);
  push->objectID = "a";
  // "b" is added after "a" but lies on the back layer.
  Play({{"s", {Add(0.0f, "a", "red"), Add(0.0f, "b", "green"), Add(0.0f, "c", "blue"), push}}});
  Frames(1);
  EXPECT_TRUE(Near(Pixel(10, 10), kRed)) << "the front layer covers the back one whatever the object order";
  EXPECT_TRUE(Near(Pixel(50, 10), kGreen));
  EXPECT_TRUE(Near(Pixel(30, 30), kBlue)) << "the later object is in front";
  EXPECT_TRUE(Near(Pixel(65, 65), kBlack));
  Until(0.6f);
  EXPECT_TRUE(Near(Pixel(30, 30), kRed)) << "pushed to the front";
}

TEST_F(SceneRender, PartsOfOneObjectStackInDescriptionOrder) {
  SetScene({{"front", 1.0f}}, {Group("pair", {Quad("under", "front", Color(1, 0, 0), 0, 0, 400, 400),
                                               Quad("over", "front", Color(0, 1, 0), 200, 0, 400, 400)})});
  Play({{"s", {Add(0.0f, "a", "pair")}}});
  Frames(1);
  EXPECT_TRUE(Near(Pixel(10, 10), kRed));
  EXPECT_TRUE(Near(Pixel(30, 10), kGreen));
}

TEST_F(SceneRender, CameraMovesEachLayerByItsInfluence) {
  SetScene({{"far", 0.0f}, {"near", 1.0f}},
           {Quad("still", "far", Color(0, 1, 0), 0, 0, 100, 1280), Quad("moving", "near", Color(1, 0, 0), 300, 0, 100, 1280)});
  auto move = Cmd<cmd::MoveCameraXY>(0.2f);
  move->x = 200;
  Play({{"s", {Add(0.0f, "a", "still"), Add(0.0f, "b", "moving"), move}}});
  Frames(1);
  EXPECT_TRUE(Near(Pixel(35, 64), kRed));
  EXPECT_TRUE(Near(Pixel(15, 64), kBlack));
  Until(0.25f);
  EXPECT_TRUE(Near(Pixel(15, 64), kRed)) << "influence 1 follows the camera by 200 canvas pixels";
  EXPECT_TRUE(Near(Pixel(35, 64), kBlack));
  EXPECT_TRUE(Near(Pixel(5, 64), kGreen)) << "influence 0 keeps the layer still";
}

TEST_F(SceneRender, CameraOnAnObjectCentresAndZoomsOnIt) {
  SetScene({{"front", 1.0f}}, {Quad("dot", "front", Color(1, 0, 0), -50, -50, 100, 100)});
  auto move = Cmd<cmd::MoveCameraID>(0.2f);
  move->targetID = "a";
  auto place = Cmd<cmd::MoveObjectXY>(0.0f);
  place->objectID = "a";
  place->x = 100;
  place->y = 100;
  place->scale = 2;
  Play({{"s", {Add(0.0f, "a", "dot"), place, move}}});
  Until(0.1f);
  EXPECT_TRUE(Near(Pixel(36, 64), kBlack));
  Until(0.25f);
  // The object's origin is at the view centre; the camera zooms by the object's scale on top of it,
  // so the 100-pixel quad spans 400 canvas pixels (40 screen pixels).
  EXPECT_TRUE(Near(Pixel(36, 64), kRed));
  EXPECT_TRUE(Near(Pixel(36 + 18, 64), kRed));
  EXPECT_TRUE(Near(Pixel(36 + 22, 64), kBlack));
}

TEST_F(SceneRender, LayerColourTintsOnlyTheNamedLayers) {
  SetScene({{"a", 1.0f}, {"b", 1.0f}},
           {Quad("left", "a", Color(1, 1, 1), 0, 0, 300, 1280), Quad("right", "b", Color(1, 1, 1), 400, 0, 300, 1280)});
  auto tint = Cmd<cmd::CameraColor>(0.1f);
  tint->layers = {"b", "nowhere"};
  tint->r = 0.5f;
  tint->g = 0.0f;
  tint->b = 1.0f;
  tint->time = 1.0f;
  Play({{"s", {Add(0.0f, "l", "left"), Add(0.0f, "r", "right"), tint}}});
  Until(0.6f);
  Frames(1);
  const Color32 half = Pixel(50, 64);
  EXPECT_NEAR(half.r, 191, 12) << "half way";
  EXPECT_NEAR(half.g, 128, 24);
  Until(1.3f);
  Frames(1);
  EXPECT_TRUE(Near(Pixel(50, 64), {128, 0, 255, 255}));
  EXPECT_TRUE(Near(Pixel(10, 64), {255, 255, 255, 255}));
}

TEST_F(SceneRender, ShakeMovesLayersByInfluenceAndComesToRest) {
  SetScene({{"still", 0.0f}, {"half", 0.5f}, {"full", 1.0f}},
           {Group("all", {Quad("s", "still", Color(1, 1, 1)), Quad("h", "half", Color(1, 1, 1)),
                          Quad("f", "full", Color(1, 1, 1))})});
  // Every draw is the top of the range: the offset is exactly (1 - t) × amount.
  platform::Random::SetSource(std::make_unique<platform::ScriptedRandom>(std::vector<double>{1.0}));
  auto shake = Cmd<cmd::ShakeCamera>(0.1f);
  shake->layers = {"still", "half", "full"};
  shake->amountX = 10;
  shake->time = 1.0f;
  Play({{"s", {Add(0.0f, "x", "all"), shake}}});
  auto x = [&](const std::string& layer) { return scene->sceneCamera->GetAnchor(layer)->localPosition().x; };
  Until(0.6f);
  const float full = x("full");
  EXPECT_GT(full, 3.0f);
  EXPECT_LT(full, 7.0f);
  EXPECT_FLOAT_EQ(x("half"), full * 0.5f);
  EXPECT_FLOAT_EQ(x("still"), 0.0f);
  EXPECT_FLOAT_EQ(scene->sceneCamera->GetAnchor("full")->localPosition().y, 0.0f);
  Until(1.3f);
  EXPECT_NEAR(x("full"), 0.0f, 0.02f) << "the last step leaves (nearly) no offset";
  platform::Random::SetSource(nullptr);
}

}  // namespace
}  // namespace kestrova::player::test

namespace kestrova::player::test {
namespace {

TEST_F(SceneRender, AnImposterShowsTheCapturedObjectWhereItWasDrawn) {
  auto* impObject = platform::SceneObject::Create("imposter camera");
  impObject->SetLocalPosition({0, 0, -100});
  impObject->SetLayer(5);
  auto* impCam = impObject->AddComponent<platform::Camera>();
  impCam->orthographicSize = 6.4f;
  impCam->cullingMask = 1u << 5;
  impCam->backgroundColor = platform::Color(0, 0, 0, 0);
  impCam->SetEnabled(false);
  mainCamera->cullingMask = ~(1u << 5);
  scene->_imposterRenderCamera = impCam;
  // A material that simply draws the captured picture.
  scene->_objectFadeShader = platform::Shader::Find("Sprites/Default");
  SetScene({{"l", 1.0f}}, {Quad("box", "l", Color(1, 0, 0), 100, 200, 200, 300)});
  auto fade = Cmd<cmd::ObjectTransition>(0.1f);
  fade->objectID = "a";
  fade->time = 1.0f;
  Play({{"s", {Add(0.0f, "a", "box"), fade}}});
  Until(0.5f);
  Frames(1);
  ASSERT_NE(Object("a")->imposter, nullptr);
  EXPECT_FALSE(QuadOf("a", "box")->visible());
  // The box covers screen pixels 10..30 × 20..50.
  EXPECT_TRUE(Near(Pixel(20, 35), kRed));
  EXPECT_TRUE(Near(Pixel(11, 21), kRed));
  EXPECT_TRUE(Near(Pixel(29, 49), kRed));
  EXPECT_TRUE(Near(Pixel(8, 35), kBlack));
  EXPECT_TRUE(Near(Pixel(32, 35), kBlack));
  EXPECT_TRUE(Near(Pixel(20, 52), kBlack));
  Until(1.3f);
  Frames(1);
  EXPECT_EQ(Object("a")->imposter, nullptr);
  EXPECT_TRUE(Near(Pixel(20, 35), kRed)) << "the object itself again";
}

}  // namespace
}  // namespace kestrova::player::test

namespace kestrova::player::test {
namespace {

// Without a fade shader given to the scene, every material transition draws
// the captured object with a built-in shader, half-way as half of it: never
// the fallback's magenta.
TEST_F(SceneRender, MaterialTransitionsDrawTheCaptureWithBuiltInShaders) {
  using Type = cmd::ObjectTransition::Type;
  struct Case {
    Type type;
    const char* name;
    // At half-way, the red of the box's left and right quarters: 0 hidden,
    // 1 half-transparent, 2 whole.
    int left, right;
  };
  const Case cases[] = {{Type::Fade, "fade", 1, 1},
                        {Type::Blur, "blur", 1, 1},
                        {Type::WipeLeft, "wipe from the left", 2, 0},
                        {Type::WipeRight, "wipe from the right", 0, 2}};
  auto* impObject = platform::SceneObject::Create("imposter camera");
  impObject->SetLocalPosition({0, 0, -100});
  impObject->SetLayer(5);
  auto* impCam = impObject->AddComponent<platform::Camera>();
  impCam->orthographicSize = 6.4f;
  impCam->cullingMask = 1u << 5;
  impCam->backgroundColor = platform::Color(0, 0, 0, 0);
  impCam->SetEnabled(false);
  mainCamera->cullingMask = ~(1u << 5);
  scene->_imposterRenderCamera = impCam;
  SetScene({{"l", 1.0f}}, {Quad("box", "l", Color(1, 0, 0), 100, 200, 200, 300)});
  std::vector<CommandPtr> commands{Add(0.0f, "a", "box")};
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto c = Cmd<cmd::ObjectTransition>(0.1f + 2.0f * static_cast<float>(i));
    c->objectID = "a";
    c->type = cases[i].type;
    c->time = 1.0f;
    commands.push_back(c);
  }
  Play({{"s", commands}});
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    Until(0.6f + 2.0f * static_cast<float>(i));
    Frames(1);
    ASSERT_NE(Object("a")->imposter, nullptr);
    // The box covers screen pixels 10..30 × 20..50.
    for (auto [x, shown] : {std::pair{13, cases[i].left}, std::pair{27, cases[i].right}}) {
      const Color32 p = Pixel(x, 35);
      EXPECT_LT(p.b, 20) << "no magenta at x " << x;
      EXPECT_LT(p.g, 20) << x;
      if (shown == 0) {
        EXPECT_LT(p.r, 20) << x;
      }
      if (shown == 1) {
        EXPECT_TRUE(p.r > 60 && p.r < 200) << "half of it at x " << x << ": " << int(p.r);
      }
      if (shown == 2) {
        EXPECT_GT(p.r, 230) << x;
      }
    }
  }
}

}  // namespace
}  // namespace kestrova::player::test
