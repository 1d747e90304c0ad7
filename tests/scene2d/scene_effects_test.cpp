// Particle and video objects through a recording stand-in for their node
// types; live replacement of the description table; capture into a texture.

#include <gtest/gtest.h>

#include "tests/scene2d/scene_fixture.h"

namespace kestrova::player::test {
namespace {

using platform::Color;

// RecordingEffects takes the place of the real effect node types once SetUp has passed it to
// Scene2D::SetEffects. It writes down each request and start, and hands back plain quads, so the
// tests can follow a command from its file request to its place in the scene. The tests after it
// work on the scene itself: they swap the description table while a story is stopped, render into
// a texture, drag an object with queued pointer events and copy the module.
class RecordingEffects : public ISceneEffects {
 public:
  // Requests of both kinds go into one list, so the tests can check their order as well as their
  // contents.
  void RequestParticleBundle(IResourceRequests&, const std::string& path, const std::string& atlas) override {
    requests.push_back("bundle:" + path + "@" + atlas);
  }
  void RequestVideo(IResourceRequests&, const std::string& path) override { requests.push_back("video:" + path); }
  // Only the path "unloaded" counts as a bundle that is not there.
  bool HasParticleBundle(IResourceLookup&, const cmd::Particles& c) override { return c.path != "unloaded"; }
  scene2d::Node* StartParticles(IResourceLookup&, const cmd::Particles& c, const std::string& id,
                                TransformNodeInstance* root, platform::SceneObject* anchor) override {
    // Recorded before the emitter check, so a start with a missing emitter still counts as
    // started. An id and its anchor share the same index in the two lists.
    started.push_back(id);
    anchors.push_back(anchor);
    if (c.emitter == "missing") return nullptr;
    return new QuadNode(*Quad(id, c.layer.value_or(""), Color(1, 1, 1)), root);
  }
  DescriptionPtr VideoDescription(const cmd::Video& c, float x, float y, float w, float h) override {
    // The quad below gets a fixed width of 10 whatever w is, so the place asked for has to be
    // checked here and not on the node.
    videoPlace = {x, y, w, h};
    return Quad(Command::NewId(), c.layer.value_or(""), Color(1, 1, 1), x, y, 10, h);
  }
  std::vector<std::string> requests;
  std::vector<std::string> started;
  std::vector<platform::SceneObject*> anchors;
  // Fills all four components with -1, which no expected place matches, so a video that was not
  // placed is noticed.
  glm::vec4 videoPlace{-1};
};

class SceneEffects : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    if (IsSkipped()) return;
    // Must come before Play, because the file requests are already checked right after it.
    Scene2D::SetEffects(&effects);
    SetScene({{"fx", 1.0f}}, {Quad("hero", "fx", Color(1, 0, 0))});
  }
  // Effect objects get generated ids, so tests find them by prefix. rfind with position 0 matches
  // only at the start of the key.
  std::vector<std::string> IdsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& k : scene->objects->Keys()) {
      if (k.rfind(prefix, 0) == 0) out.push_back(k);
    }
    return out;
  }
  RecordingEffects effects;
};

// The defaults describe an effect that works, so a test can break one part at a time.
std::shared_ptr<cmd::Particles> Sparks(float t, std::string path = "sparks.json", std::string emitter = "burst",
                                       std::string layer = "fx") {
  auto c = Cmd<cmd::Particles>(t);
  c->path = std::move(path);
  c->atlasPath = "sparks.atlas";
  c->emitter = std::move(emitter);
  c->layer = std::move(layer);
  return c;
}

TEST_F(SceneEffects, ParticlesAndVideoRequestTheirFilesAndComeToTheFront) {
  auto video = Cmd<cmd::Video>(0.2f);
  video->path = "clip.mp4";
  video->layer = "fx";
  Play({{"s", {Add(0.0f, "a", "hero"), Sparks(0.1f), video}}});
  // Checked before the clock is moved on, ahead of the commands' own times of 0.1 s and 0.2 s:
  // files are asked for up front, not when the effect starts.
  EXPECT_EQ(effects.requests, (std::vector<std::string>{"bundle:sparks.json@sparks.atlas", "video:clip.mp4"}));
  Until(0.25f);
  const auto particles = IdsStartingWith("particle_");
  const auto videos = IdsStartingWith("video_");
  ASSERT_EQ(particles.size(), 1u);
  ASSERT_EQ(videos.size(), 1u);
  // The effect must hang from the anchor its object has for the command's layer.
  EXPECT_EQ(effects.anchors.front(), Object(particles[0])->node->GetAnchor("fx"));
  EXPECT_EQ(effects.videoPlace, glm::vec4(360, 0, 0, 1280)) << "centred at the bottom, canvas high";
  // Effects take the next order key when they appear: the hero has 0, the particles at 0.1 s get 1
  // and the video at 0.2 s gets 2.
  EXPECT_EQ(Object("a")->orderKey, 0);
  EXPECT_EQ(Object(particles[0])->orderKey, 1);
  EXPECT_EQ(Object(videos[0])->orderKey, 2);
  EXPECT_TRUE(Object(videos[0])->IsVisible());
}

TEST_F(SceneEffects, MissingPartsLeaveEmptyObjectsAndEffectsEndWithTheSegment) {
  // Of the four, the first starts normally, the second has no bundle and makes no object, the
  // third starts but gets no node, and the fourth has no layer to start on. That makes two starts
  // and three objects.
  Play({{"one", {Sparks(0.1f), Sparks(0.1f, "unloaded"), Sparks(0.1f, "sparks.json", "missing"),
                 Sparks(0.1f, "sparks.json", "burst", "no layer"), Cmd<Stop>(0.2f)}},
        {"two", {Add(0.0f, "a", "hero")}}});
  Until(0.2f);
  EXPECT_EQ(effects.started.size(), 2u) << "no bundle: nothing; no layer: no spawn";
  EXPECT_EQ(IdsStartingWith("particle_").size(), 3u) << "a missing emitter or layer leaves an empty object";
  // Playing the same compiled step again (a jump back) starts nothing new.
  Engine::Jump(std::string("two"), true);
  Frames(4);
  EXPECT_TRUE(IdsStartingWith("particle_").empty()) << "the next segment's start ends them";
}

TEST_F(SceneEffects, WithoutEffectNodeTypesTheCommandsShowNothing) {
  // Undoes what SetUp installed, before Play can ask for any files.
  Scene2D::SetEffects(nullptr);
  auto video = Cmd<cmd::Video>(0.1f);
  video->layer = "fx";
  Play({{"s", {Sparks(0.1f), video}}});
  Until(0.2f);
  EXPECT_TRUE(effects.requests.empty());
  EXPECT_TRUE(IdsStartingWith("particle_").empty());
  // The two commands differ here: particles make no object at all, while the video still makes
  // one, without children.
  ASSERT_EQ(IdsStartingWith("video_").size(), 1u);
  EXPECT_TRUE(Object(IdsStartingWith("video_")[0])->node->Children().empty());
}

CommandPtr Remove(float t, std::string object) {
  auto c = Cmd<cmd::RemoveObject>(t);
  c->objectID = std::move(object);
  return c;
}

// "g" holds a quad beside an anchor, so a new table can change either part of the same object.
class LiveUpdate : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    if (IsSkipped()) return;
    SetScene({{"l", 1.0f}}, {Group("g", {Quad("q", "l", Color(1, 0, 0)), AnchorAt("spot", "l", 10, 20)}),
                             Quad("other", "l", Color(0, 1, 0))});
  }
};

TEST_F(LiveUpdate, AnAnchorMovesInPlaceAndAChangedPartRebuildsItsObject) {
  // "b" is hidden before the table is replaced, so the test can tell whether an update shows it
  // again by mistake.
  Play({{"s", {Add(0.0f, "a", "g"), Add(0.0f, "b", "other"), Remove(0.05f, "b"), Cmd<Stop>(0.1f)}}});
  Until(0.1f);
  Frames(1);
  // The cast gives null both when no node is found and when it is of another type, so the
  // assertion covers both.
  auto* spot = dynamic_cast<AnchorNodeInstance*>(Object("a")->node->FindNode(std::string("spot")));
  ASSERT_NE(spot, nullptr);
  const int before = quads.created;

  // Same group, the anchor moved, the quad unchanged in kind but given a new colour.
  auto movedSpot = AnchorAt("spot", "l", 50, 20);
  std::vector<DescriptionPtr> next{Group("g", {Quad("q", "l", Color(0, 0, 1)), movedSpot}),
                                   Quad("other", "l", Color(0, 1, 0))};
  bool done = false;
  Scene2D::SetDescriptions(&next, [&] { done = true; });
  // No frame is stepped in between, so the callback must have run before SetDescriptions returned.
  EXPECT_TRUE(done);
  EXPECT_FALSE(Engine::IsPaused()) << "the story resumes when the update is over";
  EXPECT_GT(quads.created, before) << "an object whose parts changed is rebuilt";
  EXPECT_EQ(QuadOf("a", "q")->base, Color(0, 0, 1));
  EXPECT_FALSE(Object("b")->IsVisible()) << "a rebuilt object keeps its visibility";
  // The object must point into the new table, or the next update would be compared against the old
  // description.
  EXPECT_EQ(Object("a")->description.get(), next[0].get());
}

TEST_F(LiveUpdate, OnlyAnAnchorChangeNeedsNoRebuild) {
  // Replaces the scene from SetUp. Here the anchor is the object's whole description, so no quad
  // can force a rebuild.
  SetScene({{"l", 1.0f}}, {AnchorAt("spot", "l", 10, 20)});
  Play({{"s", {Add(0.0f, "a", "spot"), Cmd<Stop>(0.1f)}}});
  Until(0.1f);
  auto* spot = dynamic_cast<AnchorNodeInstance*>(Object("a")->node->FindChild(std::string("spot")));
  ASSERT_NE(spot, nullptr);
  std::vector<DescriptionPtr> next{AnchorAt("spot", "l", 50, 20, 3)};
  Scene2D::SetDescriptions(&next);
  // Comparing pointers shows that the node was changed in place. The position and scale are then
  // read through the old pointer.
  EXPECT_EQ(Object("a")->node->FindChild(std::string("spot")), spot) << "the same node, moved";
  EXPECT_FLOAT_EQ(spot->GetPosition().x, 50);
  EXPECT_FLOAT_EQ(spot->GetScale(), 3);
  // Position and scale stay as they were, so the layer is the only difference that can cause the
  // rebuild.
  std::vector<DescriptionPtr> relayered{AnchorAt("spot", "other layer", 50, 20, 3)};
  Scene2D::SetDescriptions(&relayered);
  EXPECT_EQ(Object("a")->node->FindChild(std::string("spot")), nullptr)
      << "a changed layer rebuilds, and the layer does not exist";
}

TEST_F(SceneFixture, CaptureIntoATextureOfAnotherSizeRestoresTheScreenSize) {
  auto* capObject = platform::SceneObject::Create("capture camera");
  capObject->SetLocalPosition({0, 0, -100});
  auto* capture = capObject->AddComponent<platform::Camera>();
  capture->orthographicSize = 6.4f;
  capture->SetEnabled(false);
  scene->_sceneRenderCamera = capture;
  SetScene({{"l", 1.0f}}, {});
  Frames(1);
  // The target's 32 x 32 differs from the screen size, so a size left over from the capture would
  // show.
  auto target = platform::RenderTexture::Create(32, 32);
  scene->RenderTo(*target);
  EXPECT_EQ(scene->screenWidth, kScreenW);
  EXPECT_EQ(scene->screenHeight, kScreenH);
  // The camera must let go of the texture, which lives only as long as this test's local pointer.
  EXPECT_EQ(capture->targetTexture(), nullptr);
}

}  // namespace
}  // namespace kestrova::player::test

namespace kestrova::player::test {
namespace {

TEST_F(SceneFixture, EditModeDragKeepsTheGrabbedPointUnderThePointer) {
  SetScene({{"l", 1.0f}}, {Quad("box", "l", platform::Color(1, 1, 1), 0, 0, 100, 100)});
  auto place = Cmd<cmd::MoveObjectXY>(0.0f);
  place->objectID = "a";
  place->x = 100;
  place->y = 100;
  Play({{"s", {Add(0.0f, "a", "box"), place, Cmd<Stop>(0.1f)}}});
  Until(0.1f);
  std::vector<std::pair<std::string, glm::vec2>> moves;
  Scene2D::EnableEditMode([&](const std::string& id, glm::vec2 p) { moves.emplace_back(id, p); });
  // Queues one event and steps the world once, so each event is handled before the next is sent.
  auto send = [&](platform::InputEvent::Kind kind, glm::vec2 at) {
    platform::InputEvent e;
    e.kind = kind;
    e.position = at;
    platform::Input::Queue(e);
    world->Step();
  };
  send(platform::InputEvent::Kind::Down, {15, 15});  // canvas (150, 150): 50, 50 into the box
  EXPECT_EQ(scene->draggedObjectId, std::optional<std::string>("a"));
  send(platform::InputEvent::Kind::Move, {25, 35});  // canvas (250, 350)
  // An assertion and not an expectation, because back() on an empty list is undefined.
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().first, "a");
  // The grab point stays 50, 50 into the box: 250 - 50 = 200 and 350 - 50 = 300.
  EXPECT_NEAR(moves.back().second.x, 200, 1e-3f);
  EXPECT_NEAR(moves.back().second.y, 300, 1e-3f);
  // The reported position and the node's own must agree, so what the callback receives is what is
  // on screen.
  EXPECT_EQ(Object("a")->node->GetPosition(), moves.back().second);
  send(platform::InputEvent::Kind::Up, {25, 35});
  EXPECT_FALSE(scene->draggedObjectId.has_value());
  // Counted after the release, so only moves reported for the later pointer event would change it.
  const size_t count = moves.size();
  send(platform::InputEvent::Kind::Move, {40, 40});
  EXPECT_EQ(moves.size(), count) << "no drag after the release";
}

}  // namespace
}  // namespace kestrova::player::test

namespace kestrova::player::test {
namespace {

TEST_F(SceneFixture, ACopiedModuleBuildsItsOwnLayersAndStaysUnregisteredBesideTheFirst) {
  // The influence of 0.5 on "b" differs from the 1 on "a", so the copy's camera shows whether it
  // took over each layer's own value.
  SetScene({{"a", 1.0f}, {"b", 0.5f}}, {});
  auto* holder = platform::SceneObject::Create("off-screen");
  auto* copy = dynamic_cast<Scene2D*>(scene->CreateModule(holder));
  ASSERT_NE(copy, nullptr);
  // Asserted first, because the lines below index into the layers.
  ASSERT_EQ(copy->layers.size(), 2u);
  EXPECT_NE(copy->layers[0]->root(), scene->layers[0]->root());
  EXPECT_TRUE(copy->layers[0]->root()->IsChildOf(copy->sceneObject()));
  EXPECT_TRUE(copy->sceneObject()->IsChildOf(holder));
  EXPECT_FLOAT_EQ(copy->sceneCamera->GetInfluence("b"), 0.5f);
  EXPECT_EQ(Scene2D::instance(), scene) << "the first module stays the instance";
  const auto& registered = Engine::modules();
  // The list holds IModule pointers, so the copy is cast to that type to be compared with its
  // entries.
  EXPECT_EQ(std::count(registered.begin(), registered.end(), static_cast<IModule*>(copy)), 0);
  // Two layers give two children. Layers of the copy placed under the wrong root would raise the
  // count.
  EXPECT_EQ(scene->_root->childCount(), 2) << "the source's own layers stay under its root";
}

}  // namespace
}  // namespace kestrova::player::test
