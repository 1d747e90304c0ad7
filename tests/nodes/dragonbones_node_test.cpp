// Armature nodes built through the scene: the data resource's paths and
// caches, creation, drawing read back, pixel hit tests, posing, tinting, slot
// displays and draggable bones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/texture_resource.h"
#include "engine/resource_cache.h"
#include "platform/core/application.h"
#include "tests/nodes/skeletal_fixture.h"

namespace kestrova::player::test::skeletal {
namespace {

namespace db = kestrova::skeletal::dragonbones;
using platform::Color32;

const Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

// Fixture for tests that look only at what the data resource returns and which files it asks the
// memory provider for. DragonbonesNodes below is the counterpart for tests that draw.
class DragonbonesData : public SkeletalScene {
 public:
  // Set in the constructor because gtest runs SetUp after construction, so the base already sees
  // the flag when it prepares the scene.
  DragonbonesData() { wantsGl = false; }
  DragonbonesNode::DataPtr Load(std::vector<std::string> paths) {
    DragonbonesNode::DataPtr result;
    bool called = false;
    // The callback writes to locals captured by reference, so it must run before LoadData returns.
    // The called flag tells a load that answered with null from one that never answered, since
    // both leave result null.
    DragonbonesDataResource::LoadData(paths, [&](DragonbonesNode::DataPtr d) {
      result = std::move(d);
      called = true;
    });
    EXPECT_TRUE(called) << "the memory provider answers at once";
    return result;
  }
};

TEST_F(DragonbonesData, AtlasPathsAreDerivedOrTakenAsGiven) {
  struct Case {
    std::vector<std::string> paths;
    bool loads;
    std::vector<std::string> reads;  // after the skeleton
  };
  // The explicit atlas lies in x/ while its page lies at the root. A page path built from the
  // atlas's folder would ask for x/hero_tex.png and fail the expected reads.
  provider->PutFixture("x/one.json", "hero_tex.json");
  provider->PutFixture("hero_tex.png", "hero_tex.png");
  // In the third case the same atlas is named twice: its document is read once because documents
  // are cached, but its page is read twice because textures are not.
  const Case cases[] = {
      {{"a/hero_ske.json"}, true, {"a/hero_tex.json", "a/hero_tex.png"}},
      {{"a/hero_ske.json", ""}, true, {"a/hero_tex.json", "a/hero_tex.png"}},
      // Explicit atlases use "imagePath" unchanged.
      {{"a/hero_ske.json", "x/one.json", "x/one.json"}, true, {"x/one.json", "hero_tex.png", "hero_tex.png"}},
      {{"a/hero.json"}, false, {}},
      {{""}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths.front() + " + " + std::to_string(c.paths.size() - 1));
    // Without the reset, the skeleton cached by the first case would not be read again, and the
    // list of reads would start with the atlas.
    DragonbonesNode::ResetStatics();
    provider->reads.clear();
    auto data = Load(c.paths);
    EXPECT_EQ(data != nullptr, c.loads);
    // A failed load has no atlases to look at, and begin() + 1 below needs at least one recorded
    // read.
    if (!c.loads) continue;
    std::vector<std::string> after(provider->reads.begin() + 1, provider->reads.end());
    EXPECT_EQ(after, c.reads);
    // An empty second path counts as no atlas given, so one is derived. Only the case with three
    // paths, a skeleton and two atlases, ends up with two.
    EXPECT_EQ(data->atlases.size(), c.paths.size() > 2 ? 2u : 1u);
    EXPECT_EQ(data->atlases.front().second->width(), 16);
  }
}

TEST_F(DragonbonesData, ImagePathsOfDerivedAtlases) {
  // The result joins the atlas's folder with the image name and drops the extension. A leading
  // Assets/Resources/ is cut off, and an atlas without a folder gives the bare name.
  EXPECT_EQ(DragonbonesDataResource::ImagePath("chars/hero_tex.json", "hero_tex.png"), "chars/hero_tex");
  EXPECT_EQ(DragonbonesDataResource::ImagePath("Assets/Resources/chars/a.json", "b.png"), "chars/b");
  EXPECT_EQ(DragonbonesDataResource::ImagePath("a.json", "b.png"), "b");
}

TEST_F(DragonbonesData, BadAtlasesAreLeftOutAndMissingImagesGetAPlaceholder) {
  platform::LogCapture log;
  // The good skeleton is stored under a new name so that the derived atlas path becomes
  // bad/one_tex.json, the broken document put there next. The skeleton itself must still load.
  provider->files["bad/one_ske.json"] = provider->files["a/hero_ske.json"];
  provider->Put("bad/one_tex.json", "{ not json");
  auto data = Load({"bad/one_ske.json"});
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->atlases.empty());
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "JSON parse exception "));

  provider->Put("bad/two_tex.json", R"({"width": 4})");
  EXPECT_TRUE(Load({"bad/one_ske.json", "bad/two_tex.json"})->atlases.empty()) << "no imagePath";

  provider->Put("bad/three_tex.json", R"({"imagePath": "gone.png"})");
  auto placeholder = Load({"bad/one_ske.json", "bad/three_tex.json"});
  // An assertion that ends the test, because front() on an empty list is undefined.
  ASSERT_EQ(placeholder->atlases.size(), 1u);
  // The fixture's real page is 16 wide, so a width of 2 can only be the placeholder.
  EXPECT_EQ(placeholder->atlases.front().second->width(), 2);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "DragonBones atlas bad/three_tex.json: no page image at gone.png"))
      << "an armature that will draw nothing of an atlas says which image it missed";

  provider->Put("bad/four_ske.json", "[1, 2]");
  EXPECT_EQ(Load({"bad/four_ske.json"}), nullptr) << "a document must be an object";
}

TEST_F(DragonbonesData, DocumentsAreParsedOnceUntilTheProviderChanges) {
  Load({"a/hero_ske.json"});
  Load({"a/hero_ske.json"});
  EXPECT_EQ(provider->ReadsOf("a/hero_ske.json"), 1);
  EXPECT_EQ(provider->ReadsOf("a/hero_tex.json"), 1);
  EXPECT_EQ(provider->ReadsOf("a/hero_tex.png"), 2) << "textures are not cached";

  // The new provider holds the same files, so a read counted on it comes from the emptied cache
  // and not from changed content.
  auto next = std::make_shared<MemoryProvider>();
  next->files = provider->files;
  ResourceProvider::provider = next;
  Load({"a/hero_ske.json"});
  EXPECT_EQ(next->ReadsOf("a/hero_ske.json"), 1) << "a new provider empties the caches";

  // The flag is static and outlives the test, so it is set back at once. Load checks with EXPECT,
  // which does not leave the function, so a failing check cannot skip the line that restores it.
  ResourceCache::cachingEnabled = false;
  Load({"a/hero_ske.json"});
  ResourceCache::cachingEnabled = true;
  EXPECT_EQ(next->ReadsOf("a/hero_ske.json"), 1) << "documents already cached are still used";
}

class DragonbonesNodes : public SkeletalScene {};

TEST_F(DragonbonesNodes, TheArmatureIsBuiltUnderItsLayerAndDrawnFromItsAtlas) {
  Show({Group("hero", {Armature("db")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  // Building registers the parsed data in the shared factory under a temporary name. Both lookups
  // must come back null afterwards, or the next armature could meet the data of this one.
  EXPECT_EQ(db::DragonBonesFactory::shared().GetDragonBonesData("_tmpID"), nullptr);
  EXPECT_EQ(db::DragonBonesFactory::shared().GetTextureAtlasData("_tmpID"), nullptr);
  ASSERT_EQ(node->materials.size(), 1u);
  EXPECT_EQ(node->materials.front()->name, "a/hero_tex.png_UI_Mat");
  EXPECT_EQ(node->GetLayers(), std::vector<std::string>{"front"});

  // The torso spans screen x 26..46 and y 54..74.
  EXPECT_TRUE(Near(Pixel(30, 64), kRed));
  // The torso's centre is (36, 64). So x 30 is in its left half and x 42 in its right, with y 58
  // and y 70 on either side of the middle; x 20 lies 6 pixels outside.
  EXPECT_TRUE(Near(Pixel(42, 58), kGreen));
  EXPECT_TRUE(Near(Pixel(42, 70), kBlack)) << "the transparent quarter shows the background";
  EXPECT_TRUE(Near(Pixel(20, 64), kBlack));

  EXPECT_TRUE(node->HitTest(WorldAt(30, 64)));
  EXPECT_TRUE(node->HitTest(WorldAt(42, 58)));
  EXPECT_FALSE(node->HitTest(WorldAt(42, 70))) << "inside the bounds but transparent";
  EXPECT_FALSE(node->HitTest(WorldAt(20, 64)));
  EXPECT_EQ(hitCamera->orthographicSize, 6.4f) << "the hit test restores the camera";

  platform::Bounds bounds;
  EXPECT_TRUE(node->GetBounds(bounds));
  node->SetVisible(false);
  EXPECT_FALSE(node->GetBounds(bounds));
  // The variable still holds what the successful call wrote, so a zero size shows that the failing
  // call clears it as well as returning false.
  EXPECT_EQ(bounds.size, glm::vec3(0.0f));
  EXPECT_FALSE(node->HitTest(WorldAt(30, 64)));
}

TEST_F(DragonbonesNodes, ASkeletonCarryingItsAtlasesNeedsNoAtlasFile) {
  const auto& skeletonBytes = provider->files["a/hero_ske.json"];
  const auto& atlasBytes = provider->files["a/hero_tex.json"];
  auto skeleton = nlohmann::json::parse(skeletonBytes.begin(), skeletonBytes.end());
  // The atlas goes in as a one-element array under the skeleton's textureAtlas key. Only the page
  // image is stored beside the new skeleton, with no e/hero_tex.json.
  skeleton["textureAtlas"] = nlohmann::json::array({nlohmann::json::parse(atlasBytes.begin(), atlasBytes.end())});
  provider->Put("e/hero_ske.json", skeleton.dump());
  provider->files["e/hero_tex.png"] = provider->files["a/hero_tex.png"];

  auto d = Armature("db");
  d->path = "e/hero_ske.json";
  Show({Group("hero", {d})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(provider->ReadsOf("e/hero_tex.json"), 0);
  EXPECT_EQ(provider->ReadsOf("e/hero_tex.png"), 1) << "the page lies beside the skeleton";
  ASSERT_EQ(node->materials.size(), 1u);
  EXPECT_TRUE(Near(Pixel(30, 64), kRed));
  EXPECT_TRUE(Near(Pixel(42, 58), kGreen));
  EXPECT_TRUE(Near(Pixel(42, 70), kBlack));
}

// The story's own camera clears opaque and draws every layer; lent to the hit
// test it must still see the armature alone, so the wall beside a character
// inside her bounds is no hit, and it comes back as it was.
TEST_F(DragonbonesNodes, HitTestThroughTheStoryCameraSeesOnlyTheArmature) {
  Show({Group("hero", {Armature("db")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  DragonbonesNode::SetHitTestCamera(mainCamera);
  // Mask and background are noted before the hit tests so that the checks after the loop compare
  // with the camera's own values.
  const uint32_t mask = mainCamera->cullingMask;
  const platform::Color ground = mainCamera->backgroundColor;

  struct Case {
    // The last two points lie inside the torso's bounds (26..46, 54..74) but in its transparent
    // quarter. They would count as hits if the camera kept its opaque clear or still drew the
    // layers behind.
    int x, y;
    bool hit;
  } const cases[] = {{30, 64, true}, {42, 58, true}, {42, 70, false}, {44, 72, false}};
  for (const Case& c : cases) EXPECT_EQ(node->HitTest(WorldAt(c.x, c.y)), c.hit) << c.x << "," << c.y;

  EXPECT_EQ(mainCamera->cullingMask, mask);
  EXPECT_EQ(mainCamera->backgroundColor.a, ground.a);
  EXPECT_EQ(mainCamera->clearFlags, platform::CameraClearFlags::SolidColor);
  EXPECT_EQ(mainCamera->orthographicSize, 6.4f);
  Frames(1);
  EXPECT_TRUE(Near(Pixel(30, 64), kRed)) << "the armature is back on its own layer";
  EXPECT_TRUE(Near(Pixel(42, 70), kBlack));
}

TEST_F(DragonbonesNodes, DescriptionsThatBuildNoArmature) {
  struct Case {
    const char* name;
    std::function<void(DragonbonesNode::Description&)> change;
  };
  // Each case starts from a description that builds and spoils one field, so a missing node has a
  // single cause.
  const Case cases[] = {
      {"empty armature name", [](auto& d) { d.armature = ""; }},
      {"unknown armature", [](auto& d) { d.armature = "villain"; }},
      {"no layer", [](auto& d) { d.layer = ""; }},
      {"skeleton not found", [](auto& d) { d.path = "a/nobody_ske.json"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Armature("db");
    c.change(*d);
    Show({Group("hero", {d})});
    EXPECT_EQ(NodeOf<DragonbonesNodeInstance>("db"), nullptr);
    // Also checked for failed builds: giving up halfway must not leave the temporary data
    // registered.
    EXPECT_EQ(db::DragonBonesFactory::shared().GetDragonBonesData("_tmpID"), nullptr);
  }
  // The counter-check: the same scene with the armature named explicitly does build, so the nulls
  // above come from the spoiled fields and not from the lookup.
  auto named = Armature("db");
  named->armature = "hero";
  Show({Group("hero", {named})});
  EXPECT_NE(NodeOf<DragonbonesNodeInstance>("db"), nullptr);
}

TEST_F(DragonbonesNodes, AnimateLoopsPosesAndStops) {
  Show({Group("hero", {Armature("db", "idle")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->animationState, nullptr);
  // In DragonBones a play count of 0 means looping without end, while 1 plays the clip once.
  EXPECT_EQ(node->animationState->playTimes(), 0);
  const float before = node->animationState->currentTime();
  Frames(3);
  EXPECT_GT(node->animationState->currentTime(), before) << "a looping animation advances every frame";

  node->Animate("idle", 0.5f);
  auto posed = node->animationState;
  EXPECT_EQ(posed->playTimes(), 1) << "posing replaces the looping state with a play-once one";
  // Animate takes a fraction of the clip and currentTime is in seconds. Both are 0.5 here because
  // idle lasts one second.
  EXPECT_NEAR(posed->currentTime(), 0.5f, 1e-5f);
  Frames(3);
  EXPECT_NEAR(posed->currentTime(), 0.5f, 1e-5f) << "a posed animation stays until the next Animate";
  node->Animate("idle", 0.25f);
  // Posing the same clip again moves the existing state instead of fading in a new one, so the
  // pointer stays the same.
  EXPECT_EQ(node->animationState, posed);
  EXPECT_NEAR(posed->currentTime(), 0.25f, 1e-5f) << "a smaller fraction jumps back";

  // An unknown clip name must leave both the state and the pose alone.
  node->Animate("missing", 0.9f);
  EXPECT_EQ(node->animationState, posed);
  node->Animate("", 0.0f);
  EXPECT_EQ(node->animationState, posed) << "stopping keeps the last state";
}

TEST_F(DragonbonesNodes, FramesAfterAnEmptyNameStopTouchNothingTheStopFreed) {
  Show({Group("hero", {Armature("db", "idle")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  node->Animate("idle", 0.5f);
  node->Animate("", 0.0f);
  auto* arm = node->armatureComponent->armature();
  // Stopping empties the animation's own list of states, yet the node keeps its last state. The
  // frames below rely on that state still being valid to read and write.
  EXPECT_TRUE(arm->animation().states().empty());
  // A pending display makes the update read and write the state as it rebuilds the pose.
  node->SetSlotDisplay("face", "face_green");
  Frames(2);
  ASSERT_NE(node->animationState, nullptr);
  EXPECT_NEAR(node->animationState->currentTime(), 0.5f, 1e-5f);
  EXPECT_EQ(arm->GetSlot("face")->displayIndex(), 1);
  // A negative fraction plays the clip instead of posing it. The single state afterwards shows
  // that playing entered a state into the emptied list.
  node->Animate("idle", -1.0f);
  Frames(1);
  EXPECT_EQ(arm->animation().states().size(), 1u) << "playing again after a stop works";
}

TEST_F(DragonbonesNodes, SaturationIsDrawn) {
  Show({Group("hero", {Armature("db")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  // Red (255, 0, 0) greyed fully is 0.299 * 255; half way it keeps half its redness.
  const std::pair<float, Color32> cases[] = {{0.0f, {76, 76, 76, 255}}, {0.5f, {166, 38, 38, 255}}, {1.0f, kRed}};
  for (auto [saturation, expected] : cases) {
    SCOPED_TRACE(saturation);
    // The white tint multiplies by one, so only the saturation can change the pixel.
    node->SetLayerColor("front", platform::Color(1, 1, 1, 1), saturation);
    Frames(1);
    EXPECT_TRUE(Near(Pixel(30, 64), expected));
  }
}

TEST_F(DragonbonesNodes, ACharacterWhosePagesAreUnloadedStopsDrawing) {
  Show({Group("hero", {Armature("db")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  // The baseline: the black pixels below mean something only if the character was drawn before the
  // unload.
  ASSERT_TRUE(Near(Pixel(30, 64), kRed));
  // What the data resource's unload does to the pages, with the character still shown.
  for (auto& m : node->materials) TextureResource::Unload(std::dynamic_pointer_cast<platform::Texture2D>(m->mainTexture()));
  Frames(1);
  EXPECT_TRUE(Near(Pixel(30, 64), kBlack)) << "no white quad";
  EXPECT_TRUE(Near(Pixel(42, 58), kBlack));
  node->Animate("wave", 0.5f);
  Frames(1);
  EXPECT_TRUE(Near(Pixel(30, 64), kBlack)) << "posing again draws nothing either";
}

TEST_F(DragonbonesNodes, LayerColourTintsMaterialsKeepingTheirAlpha) {
  Show({Group("hero", {Armature("db")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  auto& material = *node->materials.front();
  // The material's alpha of 0.25 differs from the 0.9 passed below, so the check can tell a kept
  // alpha from an overwritten one.
  material.SetColor(platform::Color(1, 1, 1, 0.25f));
  struct Case {
    std::string layer;
    float saturation;
    bool keyword;
    float red;
  };
  // The cases share one material and run in order. The wrong layer comes first, while red is still
  // 1. A saturation of 1.0005 tints but leaves the keyword off, whereas exactly 1.0 switches it
  // on.
  const Case cases[] = {
      {"back", 0.2f, false, 1.0f}, {"front", 1.0005f, false, 0.5f}, {"front", 0.5f, true, 0.5f}, {"front", 1.0f, true, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer + " " + std::to_string(c.saturation));
    node->SetLayerColor(c.layer, platform::Color(0.5f, 0.4f, 0.3f, 0.9f), c.saturation);
    EXPECT_EQ(material.IsKeywordEnabled("SATURATION"), c.keyword);
    EXPECT_FLOAT_EQ(material.color().r, c.red);
    EXPECT_FLOAT_EQ(material.color().a, 0.25f);
  }
  // The value left by the last case, which shows that a saturation of 1 is written to the shader
  // and not skipped as a no-op.
  EXPECT_FLOAT_EQ(material.GetFloat("_Saturation"), 1.0f);
}

TEST_F(DragonbonesNodes, SlotDisplaysWaitForTheNextUpdateAndTheLastChoiceWins) {
  Show({Group("hero", {Armature("db")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  const auto* table = node->GetSlotDisplays();
  ASSERT_NE(table, nullptr);
  std::vector<std::string> slots;
  for (const auto& [slot, displays] : *table) slots.push_back(slot);
  // The order counts: a table sorted by name would start with arm.
  EXPECT_EQ(slots, (std::vector<std::string>{"body", "face", "arm"}));
  EXPECT_EQ(table->find("face")->second, (std::vector<std::string>{"face_red", "face_green"}));

  auto* arm = node->armatureComponent->armature();
  node->SetSlotDisplay("face", "face_red");
  node->SetSlotDisplay("face", "face_green");
  // A slot the armature lacks is queued along with the others, and must not keep the update from
  // applying the choice for face.
  node->SetSlotDisplay("nose", "big");
  EXPECT_EQ(arm->GetSlot("face")->displayIndex(), -1) << "nothing changes before the update";
  Frames(1);
  // Index 1 is face_green, the second name in the slot's list, so the later of the two queued
  // choices was used.
  EXPECT_EQ(arm->GetSlot("face")->displayIndex(), 1);
  node->SetSlotDisplay("face", "face_blue");
  Frames(1);
  EXPECT_EQ(arm->GetSlot("face")->displayIndex(), -1) << "a name the slot lacks empties it";
}

TEST_F(DragonbonesNodes, ADraggedBoneFollowsThePointerWithinItsLimitsAndSpringsBack) {
  auto d = Armature("db");
  auto pull = std::make_shared<DragonbonesNode::Description::Interaction>();
  pull->bone = "arm";
  pull->limitX = 40;
  pull->limitY = 40;
  pull->interactRadius = 30;
  auto missing = std::make_shared<DragonbonesNode::Description::Interaction>();
  missing->bone = "tail";
  d->interaction = std::vector<std::shared_ptr<DragonbonesNode::Description::Interaction>>{pull, missing};
  Show({Group("hero", {d})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->interactions.has_value());
  ASSERT_EQ(node->interactions->size(), 1u) << "an interaction on a missing bone is dropped";
  // A reference into the node's own list, valid as long as the scene is not shown again.
  auto& state = node->interactions->front();

  auto send = [](platform::InputEvent::Kind kind, float x, float y) {
    platform::InputEvent e;
    e.kind = kind;
    e.position = {x, y};
    platform::Input::Queue(e);
  };
  // The arm bone sits 100 canvas pixels (10 screen pixels) right of the centre.
  send(platform::InputEvent::Kind::Down, 46, 64);
  Frames(1);
  EXPECT_EQ(state.pointerId, 0);
  EXPECT_FLOAT_EQ(state.bone->offset.x, 0.0f) << "the first move starts where the press was";
  send(platform::InputEvent::Kind::Move, 50, 64);
  Frames(1);
  // The pointer went 4 screen pixels, which is 40 canvas pixels. The pull takes 0.3 of that, times
  // a weight that is 1 while the bone is at rest and shrinks as its offset nears the limit.
  EXPECT_NEAR(state.bone->offset.x, 40 * 0.3f, 1e-3f) << "40 canvas pixels with weight 1 pull 12";
  // Ten moves bring the pointer from x 50 to 90, or 400 canvas pixels. At full weight they would
  // pull 120, three times the limit, so the falling weight has to hold the bone back.
  for (int i = 0; i < 10; ++i) {
    send(platform::InputEvent::Kind::Move, 54.0f + 4.0f * static_cast<float>(i), 60);
    Frames(1);
  }
  EXPECT_GT(state.bone->offset.x, 30.0f);
  EXPECT_LE(state.bone->offset.x, 40.0f) << "the pull stops at the limit";
  EXPECT_GT(state.bone->offset.y, 0.0f) << "moving the pointer down moves the bone down (armature y grows down)";
  // Released at the position of the last move, so letting go adds no pull of its own.
  send(platform::InputEvent::Kind::Up, 90, 60);
  Frames(1);
  EXPECT_EQ(state.pointerId, -1);
  Frames(240);
  EXPECT_NEAR(state.bone->offset.x, 0.0f, 0.5f) << "released, the spring settles back";
  EXPECT_NEAR(state.bone->offset.y, 0.0f, 0.5f);
}

class DraggedBones : public DragonbonesNodes {
 public:
  // Returns a pointer into the node's list of interactions, or null when the node or its
  // interaction was not built. Another Show builds a new node, so the pointer has to be fetched
  // again after it.
  BoneInteractionState* ShowDraggable() {
    auto d = Armature("db");
    auto pull = std::make_shared<DragonbonesNode::Description::Interaction>();
    pull->bone = "arm";
    pull->limitX = 40;
    pull->limitY = 40;
    pull->interactRadius = 30;
    d->interaction = std::vector<std::shared_ptr<DragonbonesNode::Description::Interaction>>{pull};
    Show({Group("hero", {d})});
    auto* node = NodeOf<DragonbonesNodeInstance>("db");
    return node && node->interactions && !node->interactions->empty() ? &node->interactions->front() : nullptr;
  }
  // Events are only queued here; they take effect in the next Frames call.
  static void Send(platform::InputEvent::Kind kind, float x, float y, int finger = 0) {
    platform::InputEvent e;
    e.kind = kind;
    e.position = {x, y};
    e.fingerId = finger;
    platform::Input::Queue(e);
  }
  // The platform kind is global. Resetting it in TearDown also covers a test that an ASSERT ended
  // early.
  void TearDown() override {
    platform::Application::SetPhone(false);
    DragonbonesNodes::TearDown();
  }
};

TEST_F(DraggedBones, BeyondTheLimitThePullStopsInsteadOfReversing) {
  BoneInteractionState* state = ShowDraggable();
  ASSERT_NE(state, nullptr);
  Send(platform::InputEvent::Kind::Down, 46, 64);
  Frames(1);
  ASSERT_EQ(state->pointerId, 0);
  state->bone->offset.x = 50;  // past the limit, as a spring overshoot leaves it
  Send(platform::InputEvent::Kind::Move, 66, 64);  // 200 canvas pixels right
  Frames(1);
  // The pull is 200 * 0.3 = 60 and the unclamped weight 1 - 50 / 40 = -0.25, which makes 50 - 15 =
  // 35. With the weight held at zero, the offset is only brought back to the limit.
  EXPECT_FLOAT_EQ(state->bone->offset.x, 40.0f) << "a negative factor would pull it back to 35";
}

TEST_F(DraggedBones, ThePlatformKindChoosesTouchesOrTheMouse) {
  struct Case {
    bool phone;
    int pointerId;
  };
  // The same events carry finger 3 both times. On a phone that finger becomes the pointer id,
  // while on the desktop it is ignored and the mouse reports 0.
  for (const Case c : {Case{true, 3}, Case{false, 0}}) {
    SCOPED_TRACE(c.phone ? "phone" : "desktop");
    platform::Application::SetPhone(c.phone);
    // Fetched anew in each round, because Show replaces the node that held the previous state.
    BoneInteractionState* state = ShowDraggable();
    ASSERT_NE(state, nullptr);
    Send(platform::InputEvent::Kind::Down, 46, 64, 3);
    Frames(1);
    EXPECT_EQ(state->pointerId, c.pointerId);
    Send(platform::InputEvent::Kind::Move, 50, 64, 3);
    Frames(1);
    EXPECT_NEAR(state->bone->offset.x, 12.0f, 1e-3f);
    Send(platform::InputEvent::Kind::Up, 50, 64, 3);
    Frames(2);
    EXPECT_EQ(state->pointerId, -1);
  }
}

TEST(BoneInteraction, NormalizeAngleWrapsIntoMinusPiToPi) {
  const float pi = 3.14159265f;
  // 1.5 pi less one full turn is -0.5 pi. The 4.25 pi case needs two turns taken off, so a single
  // subtraction would not pass.
  const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {pi * 1.5f, -pi * 0.5f}, {-pi * 1.5f, pi * 0.5f}, {pi * 4.25f, pi * 0.25f}};
  for (auto [in, out] : cases) EXPECT_NEAR(DragonbonesNodeInstance::NormalizeAngle(in), out, 1e-5f) << in;
}

}  // namespace
}  // namespace kestrova::player::test::skeletal
