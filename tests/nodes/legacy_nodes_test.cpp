// The legacy breath and camera alpha node types on image nodes of the same
// scene object: the breath offsets at fixed times, the binding rules, and the
// camera alpha's mapping from camera zoom to the images' alpha.

#include <gtest/gtest.h>

#include <cmath>

#include "nodes/breath_node.h"
#include "nodes/camera_alpha_node.h"
#include "nodes/image_shaders.h"
#include "nodes/transform_node.h"
#include "tests/nodes/node_scene_fixture.h"

namespace kestrova::player::test {
namespace {

using scene2dnodes::TransformNode;
using scene2dnodes::legacy::BreathNode;
using scene2dnodes::legacy::CameraAlphaNode;

// Runs breath and camera alpha nodes beside the image nodes they act on, inside a transform group
// that makes them siblings under one scene object. Both name their targets by node id and write
// into the target's materials: camera alpha sets the colour's alpha from the camera scale, breath
// swaps the shader and updates offset vectors. When a target is looked up matters, so the order of
// children in a group is part of what is tested.
std::shared_ptr<TransformNode::Description> TransformGroup(std::string id, std::vector<DescriptionPtr> children) {
  auto d = std::make_shared<TransformNode::Description>();
  d->id = std::move(id);
  d->children = std::move(children);
  return d;
}

// The arguments form two reference points, (from, alphaFrom) and (to, alphaTo), and the alpha is
// interpolated between them.
std::shared_ptr<CameraAlphaNode::Description> Fade(std::string id, std::vector<std::string> targets, float from,
                                                   float alphaFrom, float to, float alphaTo) {
  auto d = std::make_shared<CameraAlphaNode::Description>();
  d->id = std::move(id);
  d->targets = std::move(targets);
  d->scaleFrom = from;
  d->scaleAlphaFrom = alphaFrom;
  d->scaleTo = to;
  d->scaleAlphaTo = alphaTo;
  return d;
}

// Uses the height map that SetUp writes. Weights and speeds keep their defaults unless the test
// sets them.
std::shared_ptr<BreathNode::Description> Breath(std::string id, std::string target) {
  auto d = std::make_shared<BreathNode::Description>();
  d->id = std::move(id);
  d->target = std::move(target);
  d->heightmap = "height.png";
  return d;
}

class LegacyNodes : public NodeScene {
 protected:
  void SetUp() override {
    NodeScene::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so it has to be checked
    // here before the folder and the node types are used.
    if (IsSkipped()) return;
    WritePng("white.png", 4, 4, [](int, int) { return platform::Color32{255, 255, 255, 255}; });
    WritePng("height.png", 4, 4, [](int x, int) { return platform::Color32{uint8_t(x * 60), 0, 0, 255}; });
    auto* types = platform::SceneObject::Create("legacy types");
    types->AddComponent<TransformNode>();
    breaths = types->AddComponent<BreathNode>();
    breaths->_shader = platform::Shader::Find("Sprites/Default");
    fades = types->AddComponent<CameraAlphaNode>();
  }
  std::shared_ptr<ImageNode::Description> White(std::string id) {
    return Image(std::move(id), "front", 0, 0, 100, 100, "white.png");
  }
  float AlphaOf(ImageNodeInstance* image) { return image->GetMaterials()->front()->color().a; }
  // The parent of the object's root node plays the camera, and its scale is the zoom. Object "a"
  // must already be in the scene.
  TransformNodeInstance* Camera() { return Object("a")->node->parent; }

  BreathNode* breaths = nullptr;
  CameraAlphaNode* fades = nullptr;
};

TEST_F(LegacyNodes, CameraAlphaFollowsTheZoomBetweenItsReferencePoints) {
  struct Case {
    const char* name;
    float from, alphaFrom, to, alphaTo;
    std::vector<std::pair<float, float>> scaleToAlpha;
  };
  // The zoom is held to the range between the reference points, then the alpha is interpolated. In
  // the first case scale 1.5 is halfway from 1 to 2, so alpha is 1 + 0.5 * (0 - 1) = 0.5, while
  // 0.8 and 3 take the end values 1 and 0. With equal points there is no range to divide by:
  // scales above take alphaTo, scales below alphaFrom.
  const Case cases[] = {
      {"rising zoom fades out", 1, 1, 2, 0, {{1.5f, 0.5f}, {1, 1}, {0.8f, 1}, {2, 0}, {3, 0}}},
      {"reference points reversed", 2, 0, 1, 1, {{1.5f, 0.5f}, {3, 0}, {0.5f, 1}}},
      {"equal reference points", 1, 0.25f, 1, 0.75f, {{1.2f, 0.75f}, {0.8f, 0.25f}}},
      {"nothing given: transparent", 0, 0, 0, 0, {{0.5f, 0}, {2, 0}}},
      {"alpha is not clamped", 1, 0, 2, 2, {{3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetScene({{"front", 1.0f}}, {TransformGroup("g", {White("img"), Fade("fade", {"img"}, c.from, c.alphaFrom, c.to, c.alphaTo)})});
    Play({{"s", {Add(0.0f, "a", "g")}}});
    Frames(1);
    auto* image = NodeOf<ImageNodeInstance>("a", "img");
    ASSERT_NE(image, nullptr);
    for (auto [scale, alpha] : c.scaleToAlpha) {
      // The alpha is written while the scene steps, so a frame has to pass between the new scale
      // and the read.
      Camera()->SetScale(scale);
      Frames(1);
      EXPECT_FLOAT_EQ(AlphaOf(image), alpha) << "camera scale " << scale;
    }
  }
}

TEST_F(LegacyNodes, CameraAlphaWritesOnlyAlphaOfItsOwnObjectsDirectImages) {
  auto nested = TransformGroup("nested", {White("deep")});
  // The fade comes before its targets on purpose: they do not exist yet when it is created. Its
  // list mixes a group, a single image, a node of another object and an id that no node has.
  SetScene({{"front", 1.0f}},
           {TransformGroup("g", {Fade("fade", {"set", "solo", "elsewhere", "missing"}, 1, 1, 2, 0), White("solo"),
                        TransformGroup("set", {White("one"), White("two"), nested})}),
            White("elsewhere")});
  Play({{"s", {Add(0.0f, "a", "g"), Add(0.0f, "b", "elsewhere")}}});
  Frames(1);
  Camera()->SetScale(1.5f);
  Frames(1);
  for (const char* id : {"solo", "one", "two"}) {
    SCOPED_TRACE(id);
    EXPECT_FLOAT_EQ(AlphaOf(NodeOf<ImageNodeInstance>("a", id)), 0.5f)
        << "collected when the scene sent the object's variables, after its later siblings were made";
  }
  EXPECT_FLOAT_EQ(AlphaOf(NodeOf<ImageNodeInstance>("a", "deep")), 1.0f) << "only direct children of a group";
  EXPECT_FLOAT_EQ(AlphaOf(NodeOf<ImageNodeInstance>("b", "elsewhere")), 1.0f) << "another object's node";

  // The layer tint writes colour and keeps the alpha.
  auto* solo = NodeOf<ImageNodeInstance>("a", "solo");
  solo->SetLayerColor("front", platform::Color(0.2f, 0.4f, 0.6f, 1.0f), 1.0f);
  const platform::Color c = solo->GetMaterials()->front()->color();
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.4f);

  // An image that joins a listed group is found once the tree has changed.
  auto* nestedGroup = dynamic_cast<TransformNodeInstance*>(Object("a")->node->FindNode("nested"));
  auto* setGroup = dynamic_cast<TransformNodeInstance*>(Object("a")->node->FindNode("set"));
  ASSERT_NE(nestedGroup, nullptr);
  // RemoveChild hands over ownership, and release passes the raw pointer on to AddChild. The node
  // stays the same object and only its parent changes.
  setGroup->AddChild(nestedGroup->RemoveChild(NodeOf<ImageNodeInstance>("a", "deep")).release());
  Frames(1);
  EXPECT_FLOAT_EQ(AlphaOf(NodeOf<ImageNodeInstance>("a", "deep")), 0.5f) << "now a direct child of the set";

  // A listed image the scene drops is skipped, not touched.
  auto* set = dynamic_cast<TransformNodeInstance*>(Object("a")->node->FindNode("set"));
  // Empties the group while the fade still lists it. At scale 2 the remaining image must reach
  // alpha 0 without the dropped ones being written.
  set->RemoveChildrenExcept({});
  Camera()->SetScale(2.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(AlphaOf(solo), 0.0f);
}

TEST_F(LegacyNodes, BreathOffsetsAreWeightedSinesOfTheirComponentsAtFixedTimes) {
  auto breath = Breath("breath", "img");
  breath->weightRX = 1;
  breath->weightRY = 2;
  breath->weightGX = 3;
  breath->weightGY = 4;
  breath->weightBX = -1;
  breath->weightBY = 0.5f;
  breath->weightAX = 0;
  breath->weightAY = 10;
  breath->speedR = 1;
  breath->speedG = 0.5f;
  breath->speedB = 0;
  breath->speedA = -2;
  SetScene({{"front", 1.0f}}, {TransformGroup("g", {White("img"), breath})});
  Play({{"s", {Add(0.0f, "a", "g")}}});
  Frames(1);
  auto* node = NodeOf<BreathNodeInstance>("a", "breath");
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->bound());
  auto* image = NodeOf<ImageNodeInstance>("a", "img");
  // Fetched after the first frame, when the breath node has bound. Replacing the shader creates a
  // new list, so one taken earlier would not show the offsets.
  auto materials = image->GetMaterials();
  EXPECT_EQ(materials->front()->shader(), breaths->_shader) << "the breath shader on the target";
  auto height = materials->front()->GetTexture("_HeightTex");
  ASSERT_NE(height, nullptr);
  EXPECT_EQ(std::static_pointer_cast<platform::Texture2D>(height)->wrapMode(), platform::TextureWrapMode::Clamp);
  // The node runs at twice the described speeds: 1, 0.5, 0 and -2 become 2, 1, 0 and -4.
  EXPECT_EQ(node->speed(), glm::vec4(2, 1, 0, -4));
  for (int i = 0; i < 4; ++i) {
    EXPECT_GE(node->phase()[i], 0.0f);
    EXPECT_LE(node->phase()[i], 10.0f);
  }

  node->SetVisible(false);  // neither stops nor hides the effect
  const float start = node->time();
  for (float t : {0.5f, 1.25f}) {
    SCOPED_TRACE(t);
    // Passes the time still missing, so the clock stands at start + t after the call: a step of
    // 0.5 first, then 0.75.
    node->Update(t - (node->time() - start));
    const glm::vec4 p = node->phase(), w = node->speed();
    const float time = node->time();
    // Phases differ from node to node within 0 to 10, so the expected sines are built from the
    // phase and time read back from this node.
    const glm::vec4 s(std::sin(p.x + time * w.x), std::sin(p.y + time * w.y), std::sin(p.z + time * w.z),
                      std::sin(p.w + time * w.w));
    // The eight weights share four sines. The first vector holds the R and G weights and the
    // second the B and A weights, both multiplied by the sines x, y, z, w in that order. So
    // weightGX goes with the third sine, not with the one its letter suggests.
    const glm::vec4 rg = materials->front()->GetVector("_OffsetRG");
    const glm::vec4 ba = materials->front()->GetVector("_OffsetBA");
    EXPECT_NEAR(rg.x, s.x * 1, 1e-5f);
    EXPECT_NEAR(rg.y, s.y * 2, 1e-5f) << "weightRY goes with the second sine";
    EXPECT_NEAR(rg.z, s.z * 3, 1e-5f);
    EXPECT_NEAR(rg.w, s.w * 4, 1e-5f);
    EXPECT_NEAR(ba.x, s.x * -1, 1e-5f) << "weightBX goes with the first sine";
    EXPECT_NEAR(ba.y, s.y * 0.5f, 1e-5f);
    EXPECT_NEAR(ba.z, 0.0f, 1e-5f);
    EXPECT_NEAR(ba.w, s.w * 10, 1e-5f);
  }
}

TEST_F(LegacyNodes, WithoutAConfiguredShaderBreathDrawsTheImageWithItsOwnBreathShader) {
  breaths->_shader = nullptr;
  // In a texture of one colour a shifted sample gives the same red, so the pixel check does not
  // depend on the random-looking offset of the moment.
  WritePng("red.png", 4, 4, [](int, int) { return platform::Color32{255, 0, 0, 255}; });
  auto image = Image("img", "front", 0, 0, 200, 200, "red.png");
  SetScene({{"front", 1.0f}}, {TransformGroup("g", {image, Breath("breath", "img")})});
  Play({{"s", {Add(0.0f, "a", "g")}}});
  Frames(2);
  auto* node = NodeOf<BreathNodeInstance>("a", "breath");
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->bound());
  auto shader = NodeOf<ImageNodeInstance>("a", "img")->GetMaterials()->front()->shader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->name(), scene2dnodes::ImageShaders::kBreath);
  EXPECT_TRUE(Close(Pixel(10, 10), {255, 0, 0, 255})) << "the image itself, not the error material";
}

TEST_F(LegacyNodes, BreathBindsOnlyWhenShownAfterItsTargetExists) {
  auto early = Breath("early", "img");
  auto wrong = Breath("wrong", "g");
  auto noMap = Breath("no map", "img");
  noMap->heightmap = "";
  SetScene({{"front", 1.0f}}, {TransformGroup("g", {early, wrong, noMap, White("img")})});
  // Both breath nodes come before the image in the group, and "wrong" names the group itself.
  // Three frames without a binding show that stepping does not retry; SetVisible(true) is what
  // looks the target up again.
  Play({{"s", {Add(0.0f, "a", "g")}}});
  Frames(3);
  EXPECT_EQ(Object("a")->node->FindNode("no map"), nullptr) << "no height map, no node";
  auto* before = NodeOf<BreathNodeInstance>("a", "early");
  ASSERT_NE(before, nullptr);
  EXPECT_FALSE(before->bound()) << "its target came later in the description";
  EXPECT_EQ(before->time(), 0.0f) << "no clock while unbound";
  before->SetVisible(true);
  EXPECT_TRUE(before->bound());
  auto* group = NodeOf<BreathNodeInstance>("a", "wrong");
  group->SetVisible(true);
  EXPECT_FALSE(group->bound()) << "a transform node is no image";
}

}  // namespace
}  // namespace kestrova::player::test
