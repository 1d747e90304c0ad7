// The track-based skeleton runtime on the committed hero skeleton and text
// atlas: atlas regions, world transforms at fixed times, attachment switches,
// skins, looping and mixing tracks, and malformed files.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/gfx/mesh_renderer.h"
#include "skeletal/skeleton_spine.h"
#include "platform/core/world.h"

namespace kestrova::skeletal::spine {

using platform::LogCapture;
using platform::LogLevel;
using platform::World;
namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/nodes/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::shared_ptr<Texture2D> Page(const std::string& name) {
  auto t = Texture2D::Create(16, 16);
  t->name = name;
  return t;
}

class SpineRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    auto atlas = Atlas::Create(ReadFixture("hero.atlas"), {Page("parts")}, Material::Create("Sprites/Default"));
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    auto read = ReadSkeletonJson(ReadFixture("hero.json"), atlas.value(), 1.0f);
    ASSERT_TRUE(read.ok()) << read.error();
    data = read.value();
    skeleton = std::make_unique<Skeleton>(data);
    state = std::make_unique<AnimationState>(data);
  }
  void Step(float dt) {
    state->Update(dt);
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
  }
  glm::vec2 World(const std::string& bone) const {
    const auto& w = skeleton->bones[static_cast<size_t>(data->FindBone(bone))].world;
    return {w.tx, w.ty};
  }
  std::string Attached(const std::string& slot) const {
    const auto* a = skeleton->slots[static_cast<size_t>(data->FindSlot(slot))].attachment;
    return a ? a->region.name : "";
  }

  std::shared_ptr<SkeletonData> data;
  std::unique_ptr<Skeleton> skeleton;
  std::unique_ptr<AnimationState> state;
};

TEST_F(SpineRuntime, AtlasRegionsComeFromBoundsOrXyAndSize) {
  const AtlasRegion* yellow = data->atlas->FindRegion("yellow");
  const AtlasRegion* cyan = data->atlas->FindRegion("cyan");
  ASSERT_TRUE(yellow && cyan);
  EXPECT_FLOAT_EQ(yellow->uvMax.x, 0.5f);
  EXPECT_FLOAT_EQ(cyan->uvMin.x, 0.5f);
  EXPECT_FLOAT_EQ(cyan->uvMin.y, 0.0f);
  EXPECT_FLOAT_EQ(cyan->uvMax.y, 1.0f);
  EXPECT_FLOAT_EQ(cyan->width, 8.0f);
  EXPECT_EQ(data->atlas->materials().size(), 1u);
  EXPECT_EQ(yellow->material->mainTexture()->name, "parts");
}

TEST_F(SpineRuntime, BoneWorldPositionsAtFixedTimesOfALoopingTrack) {
  // body at (10, 0) turns 0 -> 90 degrees counter-clockwise in one second; head hangs 20 above it.
  struct Case {
    float time;
    float degrees;
    const char* head;
  };
  const Case cases[] = {{0.0f, 0.0f, "yellow"}, {0.25f, 22.5f, "yellow"}, {0.5f, 45.0f, "cyan"}, {1.25f, 22.5f, "yellow"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    skeleton->SetSlotsToSetupPose();
    ASSERT_TRUE(state->SetAnimation(0, "spin", true).ok());
    state->ClearTracks();
    ASSERT_TRUE(state->SetAnimation(0, "spin", true).ok());
    Step(c.time);
    const float r = c.degrees * 3.14159265f / 180.0f;
    EXPECT_NEAR(World("head").x, 10.0f - 20.0f * std::sin(r), 1e-3f);
    EXPECT_NEAR(World("head").y, 20.0f * std::cos(r), 1e-3f);
    EXPECT_EQ(Attached("head"), c.head);
  }
}

TEST_F(SpineRuntime, ANonLoopingEntryHoldsItsEndAndMixingBlendsTracks) {
  TrackEntry* nod = state->SetAnimation(0, "nod", false).value();
  Step(5.0f);
  EXPECT_FLOAT_EQ(nod->AnimationTime(), 2.0f);
  EXPECT_NEAR(World("head").y, 30.0f, 1e-4f);

  // spin replaces nod on the track, mixing over one second.
  TrackEntry* spin = state->SetAnimation(0, "spin", true).value();
  spin->mixDuration = 1.0f;
  Step(0.5f);
  // nod still holds y + 10 at half weight; spin at 0.5 s turns body by 45 degrees at half weight.
  EXPECT_NEAR(skeleton->bones[1].local.rotation, 22.5f, 1e-3f);
  EXPECT_NEAR(skeleton->bones[2].local.y, 20.0f + 10.0f, 1e-3f) << "spin does not key the head: nod's value stays";
  Step(0.6f);
  EXPECT_EQ(spin->mixingFrom, nullptr);

  // Higher tracks apply over lower ones.
  ASSERT_TRUE(state->SetAnimation(1, "nod", true).ok());
  EXPECT_EQ(state->tracks().size(), 2u);
  EXPECT_FALSE(state->SetAnimation(0, "fly", true).ok());
  EXPECT_FALSE(state->SetAnimation(-1, "spin", true).ok());
}

TEST_F(SpineRuntime, SkinsReplaceAttachedAttachmentsByName) {
  EXPECT_EQ(Attached("head"), "yellow");
  EXPECT_FALSE(skeleton->SetSkin("missing").ok());
  ASSERT_TRUE(skeleton->SetSkin("alt").ok());
  EXPECT_EQ(Attached("head"), "cyan");
  EXPECT_EQ(Attached("body"), "block") << "slots the skin lacks keep the default skin's attachment";
  skeleton->SetSlotsToSetupPose();
  EXPECT_EQ(Attached("head"), "cyan");
}

TEST(SpineFiles, MalformedFilesGiveClearErrors) {
  const std::string atlasText = "parts.png\nsize: 16,16\nblock\n  bounds: 0, 0, 16, 16\n";
  auto atlas = Atlas::Create(atlasText, {Page("parts")}, nullptr);
  ASSERT_TRUE(atlas.ok());
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[1]", "not an object"},
      {R"({"bones": []})", "no bones"},
      {R"({"bones": [{"name": "a", "parent": "b"}]})", "parent bone not found: b"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "z"}]})", "slot bone not found: z"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
           "skins": [{"name": "default", "attachments": {"s": {"x": {"width": 4}}}}]})",
       "region not found in atlas: x"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate": [{"time": 1}, {"time": 0}]}}}}})",
       "keys are out of order"},
      {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"q": {"rotate": []}}}}})", "bone not found: q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto read = ReadSkeletonJson(c.json, atlas.value(), 1.0f);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
  }
  auto noPage = Atlas::Create("other.png\nr\n  xy: 0, 0\n  size: 2, 2\n", {Page("parts")}, nullptr);
  ASSERT_FALSE(noPage.ok());
  EXPECT_NE(noPage.error().find("\"other.png\" has no texture"), std::string::npos);
  auto badNumber = Atlas::Create("parts.png\nr\n  xy: 0, zz\n", {Page("parts")}, nullptr);
  EXPECT_FALSE(badNumber.ok());
}

TEST(SpineComponent, DrawsOneQuadPerAttachedSlotAndAdvancesOnItsOwn) {
  World world;
  auto atlas = Atlas::Create(ReadFixture("hero.atlas"), {Page("parts")}, nullptr);
  ASSERT_TRUE(atlas.ok());
  auto data = ReadSkeletonJson(ReadFixture("hero.json"), atlas.value(), 1.0f);
  ASSERT_TRUE(data.ok());
  auto made = SkeletonAnimation::NewSkeletonAnimationObject(data.value());
  ASSERT_TRUE(made.ok());
  SkeletonAnimation* anim = made.value();
  Bounds bounds;
  ASSERT_TRUE(anim->SlotBounds(bounds));
  EXPECT_NEAR(bounds.size.x, 200.0f, 1e-3f);
  EXPECT_NEAR(bounds.center.x, 10.0f, 1e-3f);
  ASSERT_TRUE(anim->state().SetAnimation(0, "spin", true).ok());
  world.SetFixedDeltaTime(0.25);
  world.Step();
  world.Step();
  EXPECT_NEAR(anim->state().GetCurrent(0)->trackTime, 0.5f, 1e-5f);
  EXPECT_EQ(anim->skeleton().slots[1].attachment->region.name, "cyan");
}

}  // namespace
}  // namespace kestrova::skeletal::spine
