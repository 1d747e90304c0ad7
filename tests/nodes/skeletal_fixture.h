/*
 * Prepares a scene in which skeletal nodes load and draw from files held in memory. SetUp installs
 * a provider holding the armature, outfit and spine files, makes a switched-off hit-test camera,
 * then enables the node types together. A test builds descriptions with Armature, hands them to
 * Show, which plays a script that adds and centres object "a", and reaches the built nodes through
 * NodeOf. The reads recorded by the provider tell how often a file was requested.
 */
#pragma once
// Skeletal node tests: the scene fixture with every skeletal node type
// registered, a content provider serving the committed hero files from memory
// (recording what was read), and a hit-test camera that sees only layer 31.
//
// The hero armature's torso is 200 x 200 canvas pixels (20 screen pixels):
// its left half red, its right half green below and transparent above.

#include <fstream>
#include <map>
#include <sstream>

#include "content/resource_provider.h"
#include "nodes/animation_node.h"
#include "nodes/dragonbones_anchor_node.h"
#include "nodes/dragonbones_node.h"
#include "nodes/dragonbones_node_instance.h"
#include "nodes/dragonbones_skin_node.h"
#include "nodes/dragonbones_tags_node.h"
#include "nodes/dragonbones_variants_node.h"
#include "nodes/spine_node.h"
#include "nodes/spine_skin_node.h"
#include "tests/scene2d/scene_fixture.h"

namespace kestrova::player::test::skeletal {

// Channel-wise closeness of a read-back colour (alpha is not compared).
inline ::testing::AssertionResult Near(platform::Color32 a, platform::Color32 e, int tolerance = 3) {
  auto d = [](uint8_t x, uint8_t y) { return std::abs(int(x) - int(y)); };
  if (d(a.r, e.r) <= tolerance && d(a.g, e.g) <= tolerance && d(a.b, e.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") expected ("
                                       << int(e.r) << "," << int(e.g) << "," << int(e.b) << ")";
}

// Keeps requests in order, missing names included, where ReadsOf can count them. The callback runs
// before the load returns and gets a copy of the stored bytes, or null.
class MemoryProvider : public ResourceProvider {
 public:
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    reads.push_back(name);
    auto it = files.find(name);
    onLoaded(it == files.end() ? nullptr : std::make_shared<Bytes>(it->second));
  }
  void Put(const std::string& name, const std::string& text) { files[name] = Bytes(text.begin(), text.end()); }
  void PutFixture(const std::string& name, const std::string& fixture) {
    // A fixture that cannot be opened is stored as an empty file, so the mistake appears when the
    // content is parsed.
    std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/nodes/" + fixture, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    Put(name, data.str());
  }
  int ReadsOf(const std::string& name) const { return static_cast<int>(std::count(reads.begin(), reads.end(), name)); }

  std::map<std::string, Bytes> files;
  std::vector<std::string> reads;
};

using scene2dnodes::DragonbonesNode;

class SkeletalScene : public SceneFixture {
 public:
  void SetUp() override {
    SceneFixture::SetUp();
    if (IsSkipped()) return;
    // Reset here as well as in TearDown, so that state left by an earlier user of these statics
    // does not reach this test.
    DragonbonesNode::ResetStatics();
    // A new provider per test starts with an empty read list.
    provider = std::make_shared<MemoryProvider>();
    provider->PutFixture("a/hero_ske.json", "hero_ske.json");
    provider->PutFixture("a/hero_tex.json", "hero_tex.json");
    provider->PutFixture("a/hero_tex.png", "hero_tex.png");
    provider->PutFixture("a/outfit_ske.json", "outfit_ske.json");
    provider->PutFixture("a/outfit_tex.json", "outfit_tex.json");
    provider->PutFixture("a/outfit_tex.png", "outfit_tex.png");
    provider->PutFixture("s/hero.json", "hero.json");
    provider->PutFixture("s/hero.atlas", "hero.atlas");
    provider->PutFixture("s/parts.png", "parts.png");
    ResourceProvider::provider = provider;

    auto* camObject = platform::SceneObject::Create("hit test camera");
    camObject->SetLocalPosition({0, 0, -100});
    camObject->SetLayer(31);
    hitCamera = camObject->AddComponent<platform::Camera>();
    hitCamera->orthographicSize = 6.4f;
    // Bit 31 alone is set, the layer given to the camera object above. The camera clears to alpha
    // 0, so a pixel it leaves empty stays transparent.
    hitCamera->cullingMask = 1u << 31;
    hitCamera->backgroundColor = platform::Color(0, 0, 0, 0);
    hitCamera->SetEnabled(false);  // renders only when a hit test asks

    auto* nodes = platform::SceneObject::Create("skeletal nodes");
    // Switched off until the types are added: the Dragonbones type then has its hit-test camera
    // when it is enabled.
    nodes->SetActive(false);
    dragonbones = nodes->AddComponent<DragonbonesNode>();
    dragonbones->_hitTestCamera = hitCamera;
    nodes->AddComponent<scene2dnodes::DragonbonesAnchorNode>();
    nodes->AddComponent<scene2dnodes::DragonbonesSkinNode>();
    nodes->AddComponent<scene2dnodes::DragonbonesVariantsNode>();
    nodes->AddComponent<scene2dnodes::legacy::DragonbonesTagsNode>();
    nodes->AddComponent<scene2dnodes::SpineNode>();
    nodes->AddComponent<scene2dnodes::SpineSkinNode>();
    nodes->AddComponent<scene2dnodes::AnimationNode>();
    nodes->SetActive(true);
  }

  void TearDown() override {
    // Content and Dragonbones statics go before the base ends the scene; the provider pointer is
    // set to null, not restored.
    ResourceProvider::provider = nullptr;
    DragonbonesNode::ResetStatics();
    SceneFixture::TearDown();
  }

  static std::shared_ptr<DragonbonesNode::Description> Armature(std::string id, std::string animation = "") {
    auto d = std::make_shared<DragonbonesNode::Description>();
    d->id = std::move(id);
    d->path = "a/hero_ske.json";
    d->layer = "front";
    // An empty argument leaves the field as a new description has it and does not store an empty
    // name.
    if (!animation.empty()) d->animation = std::move(animation);
    return d;
  }

  // Adds object "a" built from description "hero", centred on the screen.
  void Show(std::vector<DescriptionPtr> descriptions, std::vector<CommandPtr> more = {}) {
    SetScene({{"front", 1.0f}}, std::move(descriptions));
    auto place = Cmd<cmd::MoveObjectXY>(0.0f);
    place->objectID = "a";
    place->x = 360;
    place->y = 640;
    // The move names object "a", so it stands after the Add of the same time. Commands in more
    // follow both, and the descriptions must include one with id hero.
    std::vector<CommandPtr> commands{Add(0.0f, "a", "hero"), place};
    for (auto& c : more) commands.push_back(c);
    Play({{"s", commands}});
    Frames(1);
  }

  template <typename T>
  T* NodeOf(const std::string& id) {
    auto* o = Object("a");
    return o ? dynamic_cast<T*>(o->node->FindNode(id)) : nullptr;
  }
  glm::vec2 WorldAt(float x, float y) { return Scene2D::ScreenToWorld({x, y}); }

  std::shared_ptr<MemoryProvider> provider;
  DragonbonesNode* dragonbones = nullptr;
  platform::Camera* hitCamera = nullptr;
};

}  // namespace kestrova::player::test::skeletal
