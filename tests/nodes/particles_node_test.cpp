// The particles node type: its bundle resource loaded through the content
// provider from the committed bundle and atlas fixtures, and effects that
// spawn and run with the scene, drawn through a recording renderer.

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>
#include <sstream>

#include "nodes/node_scene_effects.h"
#include "nodes/particles_node.h"
#include "platform/gfx/image.h"
#include "tests/nodes/nodes_fixture.h"

namespace kestrova::player::test {
namespace {

using scene2dnodes::ParticlesNode;

// Takes the place of a drawing renderer and keeps counts and the last values it was given. It is
// also a component, so it sits on the scene object handed to the factory, and activation and
// unloading act on that object.
class RecordingRenderer final : public platform::Behaviour, public particles::ParticleRenderer {
 public:
  void UpdateParticles(const particles::ParticleView& p) override {
    ++updates;
    lastCount = p.size();
  }
  void SetActive(bool active) override { sceneObject()->SetActive(active); }
  void ApplyColor(const glm::vec4& color, float saturation) override {
    lastColor = color;
    lastSaturation = saturation;
    ++colors;
  }
  void Unload() override {
    ++unloads;
    sceneObject()->Destroy();
  }
  int updates = 0, colors = 0, unloads = 0;
  size_t lastCount = 0;
  glm::vec4 lastColor{0};
  float lastSaturation = 0;
};

std::string Fixture(const std::string& name) {
  // A file that cannot be opened gives an empty string and no error here, so a wrong name shows up
  // later as a bundle that does not load.
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/particles/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Bytes AtlasPng() {
  platform::Image image(64, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) image.Set(x, y, {255, 255, 255, 255});
  }
  auto png = platform::EncodePng(image);
  return png ? png.value() : Bytes{};
}

// The defaults name an emitter and a layer that the tests' scenes can satisfy, so a caller spoils
// one argument to get a description that must fail.
std::shared_ptr<ParticlesNode::Description> Fountain(std::string id, std::string emitter = "fountain",
                                                     std::string layer = "front") {
  auto d = std::make_shared<ParticlesNode::Description>();
  d->id = std::move(id);
  d->path = "fx/a/fountain.json";
  d->atlasPath = "fx/a/fountain_atlas.json";
  d->emitter = std::move(emitter);
  d->layer = std::move(layer);
  return d;
}

class ParticlesNodes : public NodesFixture {
 protected:
  void SetUp() override {
    NodesFixture::SetUp();
    if (IsSkipped()) return;
    files->Put("fx/a/fountain.json", Fixture("fountain.json"));
    files->Put("fx/a/fountain_atlas.json", Fixture("fountain_atlas.json"));
    // Stored directly because Put takes text. The name puts the image in the folder of its atlas.
    files->files["fx/a/fountain.png"] = AtlasPng();
    particlesType = platform::SceneObject::Create("particles type")->AddComponent<ParticlesNode>();
    // Replaces the renderer with the recording one and notes renderers and atlas textures in
    // creation order, so renderers[0] belongs to the first effect. A test that wants real drawing
    // sets the factory back to null.
    particlesType->_rendererFactory = [this](platform::SceneObject& object, const particles::AtlasTexture& texture) {
      textures.push_back(texture.get());
      auto* r = object.AddComponent<RecordingRenderer>();
      renderers.push_back(r);
      return r;
    };
  }

  ParticlesNodeInstance* NodeOf(const std::string& object, const std::string& id) {
    auto* o = Object(object);
    // Null covers a missing object, a missing node and a node of another class alike.
    return o ? dynamic_cast<ParticlesNodeInstance*>(o->node->FindNode(id)) : nullptr;
  }

  ParticlesNode* particlesType = nullptr;
  std::vector<RecordingRenderer*> renderers;
  std::vector<platform::Texture2D*> textures;
};

TEST_F(ParticlesNodes, EffectSpawnsPlacedUnderItsLayerAndRunsWithTheScene) {
  auto d = Fountain("fx");
  d->x = 100;
  d->y = 200;
  d->scale = 2;
  // Radians here: half of pi must arrive as 90 degrees on the scene object. Scale 2 arrives as (2,
  // -2, 1), the minus turning the y-down effect over.
  d->rotation = std::numbers::pi_v<float> / 2;
  SetScene({{"front", 1.0f}}, {Transform("g", 0, 0, 1, {d})});
  Play({{"s", {Add(0.0f, "a", "g")}}});
  Frames(20);
  ParticlesNodeInstance* node = NodeOf("a", "fx");
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(renderers.size(), 1u);
  auto* effectObject = node->effect()->effectObject();
  ASSERT_NE(effectObject, nullptr);
  EXPECT_EQ(effectObject->name, "fx");
  EXPECT_FLOAT_EQ(effectObject->localPosition().x, 100);
  EXPECT_FLOAT_EQ(effectObject->localPosition().y, 200);
  EXPECT_EQ(effectObject->localScale(), glm::vec3(2, -2, 1)) << "mirrored: the effect is y-down inside";
  EXPECT_NEAR(effectObject->localEulerAngles().z, 90.0f, 1e-3f);
  auto* group = dynamic_cast<TransformNodeInstance*>(Object("a")->node->FindNode("g"));
  EXPECT_EQ(effectObject->parent(), group->GetAnchor("front")) << "under its parent's anchor for the layer";
  EXPECT_GT(renderers[0]->updates, 10);
  EXPECT_GT(renderers[0]->lastCount, 0u) << "the emitter spawned particles";

  // Hidden: frozen in place; shown: goes on.
  node->SetVisible(false);
  // Taken after hiding: five more frames must add no update, and two frames after showing must add
  // at least one.
  const int updates = renderers[0]->updates;
  Frames(5);
  EXPECT_EQ(renderers[0]->updates, updates);
  node->SetVisible(true);
  Frames(2);
  EXPECT_GT(renderers[0]->updates, updates);

  // The call count is compared, not the colour, so a change to another layer must not reach the
  // renderer at all.
  const int colors = renderers[0]->colors;
  node->SetLayerColor("back", platform::Color(1, 0, 0, 1), 0.5f);
  EXPECT_EQ(renderers[0]->colors, colors) << "another layer's colour";
  node->SetLayerColor("front", platform::Color(1, 0, 0, 0.5f), 0.25f);
  EXPECT_EQ(renderers[0]->lastColor, glm::vec4(1, 0, 0, 0.5f));
  EXPECT_EQ(renderers[0]->lastSaturation, 0.25f);

  platform::Bounds b;
  EXPECT_FALSE(node->GetBounds(b));
  EXPECT_FALSE(node->HitTest({100, 200}));
  node->Destroy();
  EXPECT_EQ(renderers[0]->unloads, 1);
}

TEST_F(ParticlesNodes, EffectDrawsThroughTheBundlesOwnRendererByDefault) {
  particlesType->_rendererFactory = nullptr;
  auto d = Fountain("fx");
  d->x = 360;
  d->y = 640;
  SetScene({{"front", 1.0f}}, {d});
  Play({{"s", {Add(0.0f, "a", "fx")}}});
  // Counts the pixels of the whole screen whose channels add up to more than 60: (20, 20, 20) is
  // dark, (21, 20, 20) is lit.
  auto lit = [&] {
    auto pixels = device_->ReadPixels(0, 0, kScreenW, kScreenH);
    int count = 0;
    for (int y = 0; y < kScreenH; ++y) {
      for (int x = 0; x < kScreenW; ++x) {
        const auto c = pixels.At(x, y);
        if (c.r + c.g + c.b > 60) ++count;
      }
    }
    return count;
  };
  EXPECT_EQ(lit(), 0);
  Frames(30);
  ASSERT_NE(NodeOf("a", "fx"), nullptr);
  EXPECT_GT(lit(), 0) << "particles on screen";
  NodeOf("a", "fx")->Destroy();
  Frames(2);
  EXPECT_EQ(lit(), 0) << "gone with the node";
}

// The fountain is authored y-down: it shoots towards -y, gravity pulls along
// +y and its floor is 40 effect pixels below the emitter. On the y-up screen
// its drops must rise first and then come down to that floor, never below it.
TEST_F(ParticlesNodes, AFountainRisesAboveItsEmitterAndLandsOnItsFloor) {
  particlesType->_rendererFactory = nullptr;
  auto d = Fountain("fx");
  d->x = 360;
  d->y = 900;
  d->scale = 10;  // one effect pixel is one screen pixel: the emitter at screen (36, 90), the floor at row 50
  SetScene({{"front", 1.0f}}, {d});
  Play({{"s", {Add(0.0f, "a", "fx")}}});
  // Lit pixels in rows [from, to) (row 0 at the bottom of the screen).
  auto litRows = [&](int from, int to) {
    auto pixels = device_->ReadPixels(0, 0, kScreenW, kScreenH);
    int count = 0;
    for (int y = std::max(from, 0); y < std::min(to, kScreenH); ++y) {
      for (int x = 0; x < kScreenW; ++x) {
        const auto c = pixels.At(x, y);
        if (c.r + c.g + c.b > 60) ++count;
      }
    }
    return count;
  };
  // Sums over the frames: one lit pixel in one frame is enough to pass the checks on above and
  // nearFloor, and to fail those on below and underFloor.
  int above = 0, below = 0, nearFloor = 0, underFloor = 0;
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    // The emitter is at row 90, and the early bands leave rows 84 to 95 around it uncounted. From
    // frame 8 on, the floor at row 50 is searched in rows 42 to 57, while rows 0 to 35 must stay
    // dark.
    if (frame < 8) {
      above += litRows(96, kScreenH);
      below += litRows(0, 84);
    } else {
      nearFloor += litRows(42, 58);
      underFloor += litRows(0, 36);  // further below the floor than a drop or a splash reaches
    }
  }
  EXPECT_GT(above, 0) << "early in their life the drops are above the emitter";
  EXPECT_EQ(below, 0) << "nothing falls away downwards at first";
  EXPECT_GT(nearFloor, 0) << "the drops come down to the floor";
  EXPECT_EQ(underFloor, 0) << "and do not fall through it";
}

TEST_F(ParticlesNodes, CreateMakesNothingWithoutLayerBundleOrEmitter) {
  auto noPath = Fountain("no path");
  noPath->path = "";
  // Emitter names are matched with case: the bundle has fountain, not Fountain.
  auto wrongCase = Fountain("wrong case", "Fountain");
  // Five descriptions have one fault apiece and the sixth is good, which shows that failed
  // siblings do not stop a group from building the rest.
  SetScene({{"front", 1.0f}},
           {Transform("g", 0, 0, 1,
                      {Fountain("no layer", "fountain", ""), Fountain("unknown layer", "fountain", "back"),
                       Fountain("unknown emitter", "rain"), wrongCase, noPath, Fountain("ok")})});
  Play({{"s", {Add(0.0f, "a", "g")}}});
  Frames(1);
  // Asks FindNode directly, because NodeOf would also give null for a node of another class.
  for (const char* id : {"no layer", "unknown layer", "unknown emitter", "wrong case", "no path"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Object("a")->node->FindNode(id), nullptr);
  }
  EXPECT_NE(NodeOf("a", "ok"), nullptr);
  EXPECT_EQ(files->reads["fx/a/fountain.json"], 1) << "one bundle load for every description naming it";
}

TEST_F(ParticlesNodes, ParticleCommandSharesTheBundleOfTheDescription) {
  SetScene({{"front", 1.0f}}, {Fountain("fx")});
  auto command = Cmd<cmd::Particles>(0.1f);
  command->path = "fx/a/fountain.json";
  command->atlasPath = "fx/a/fountain_atlas.json";
  command->emitter = "fountain";
  command->layer = "front";
  command->rotation = 90;
  // The empty variable set at 0.3 changes nothing; it puts a command after the 0.2 seconds at
  // which the checks are made.
  Play({{"s", {Add(0.0f, "a", "fx"), command, Vars(0.3f, "a", {})}}});
  Until(0.2f);
  ASSERT_EQ(renderers.size(), 2u);
  EXPECT_EQ(textures[0], textures[1]) << "one bundle, one atlas texture";
  EXPECT_EQ(files->reads["fx/a/fountain.png"], 1);
  ParticlesNodeInstance* started = nullptr;
  // The command made an object of its own, whose key starts with particle_ and whose node id
  // equals that key. rfind from position 0 is a prefix test.
  for (const auto& key : scene->objects->Keys()) {
    if (key.rfind("particle_", 0) == 0) started = NodeOf(key, key);
  }
  ASSERT_NE(started, nullptr);
  EXPECT_NEAR(started->effect()->effectObject()->localEulerAngles().z, 90.0f, 1e-3f) << "degrees from the command";
}

TEST_F(ParticlesNodes, BundleLoadsGiveNothingForEveryBrokenLink) {
  files->Put("null.json", "null");
  files->Put("broken.json", "{\"emitters\": [");
  files->Put("no_image_atlas.json", "{\"frames\": {}}");
  files->Put("fx/a/bad.png", "not an image at all, only text");
  struct Case {
    const char* name;
    // The bundle file comes first and the atlas second; the image is reached through the atlas.
    std::vector<std::string> names;
    bool loads;
  };
  const Case cases[] = {
      {"whole bundle", {"fx/a/fountain.json", "fx/a/fountain_atlas.json"}, true},
      {"no atlas name", {"fx/a/fountain.json"}, false},
      {"empty atlas name", {"fx/a/fountain.json", ""}, false},
      {"missing bundle file", {"fx/a/none.json", "fx/a/fountain_atlas.json"}, false},
      {"bundle is null", {"null.json", "fx/a/fountain_atlas.json"}, false},
      {"bundle is not json", {"broken.json", "fx/a/fountain_atlas.json"}, false},
      {"missing atlas file", {"fx/a/fountain.json", "fx/a/none.json"}, false},
      {"atlas without image", {"fx/a/fountain.json", "no_image_atlas.json"}, false},
      {"image does not decode", {"fx/a/fountain.json", "fx/a/bad_image_atlas.json"}, false},
  };
  // bad.png has no slash, so it resolves to fx/a/bad.png, which was stored above as text. The load
  // gets as far as decoding and fails there.
  files->Put("fx/a/bad_image_atlas.json", "{\"frames\": {}, \"meta\": {\"image\": \"bad.png\"}}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    std::shared_ptr<particles::ParticleBundle> got;
    // The callback writes to locals of this loop, so it has to run before Load returns; the
    // in-memory provider answers at once. A failed load must still call back, once and with null.
    ParticleBundleResource::Load(c.names, [&](std::shared_ptr<particles::ParticleBundle> b) {
      ++calls;
      got = std::move(b);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got != nullptr, c.loads);
  }
}

TEST(ParticleBundleImagePath, ImageNamesWithoutSlashSitBesideTheAtlas) {
  struct Case {
    const char* atlas;
    const char* image;
    const char* expected;
  };
  // A bare image name takes the atlas's folder, here fx/a/; a name with a slash is used as it is.
  // An atlas without a folder adds nothing, not even a slash.
  const Case cases[] = {
      {"fx/a/atlas.json", "snow.png", "fx/a/snow.png"},
      {"fx/a/atlas.json", "shared/snow.png", "shared/snow.png"},
      {"atlas.json", "snow.png", "snow.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParticleBundleResource::ImagePath(c.atlas, c.image), c.expected) << c.atlas << " + " << c.image;
  }
}

}  // namespace
}  // namespace kestrova::player::test
