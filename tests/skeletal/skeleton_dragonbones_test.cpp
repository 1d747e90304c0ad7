// The armature runtime on the committed hero skeleton: bone world transforms
// at fixed animation times, slot display and colour switches, play counts,
// fades, atlas regions, skin replacement and malformed documents.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/gfx/mesh_renderer.h"
#include "skeletal/skeleton_dragonbones.h"
#include "platform/core/world.h"

namespace kestrova::skeletal::dragonbones {

using platform::LogCapture;
using platform::LogLevel;
using platform::World;
namespace {

// The path is built from KESTROVA_SOURCE_DIR, so the working directory of the test run does not
// matter. A file that cannot be opened leaves the text empty, and json::parse then throws, which
// ends the test at this call.
nlohmann::json ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/nodes/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

// GoogleTest builds a new fixture object for each TEST_F, so no pose, play state or bone offset
// carries over from one test to the next.
class ArmatureRuntime : public ::testing::Test {
 protected:
  // A failed ASSERT here also keeps the test body from running, so the bodies use armature without
  // a null check. The list of slot displays is empty: these tests can check display indices and
  // colours, but not regions.
  void SetUp() override {
    auto parsed = ParseSkeleton(ReadFixture("hero_ske.json"), "hero", 1.0f);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    data = parsed.value();
    armature = std::make_unique<Armature>(data->armatures.front(), std::vector<std::vector<SlotDisplay>>{});
  }
  // The bone pointer is used unchecked, so the name must be a bone of the hero armature. The tests
  // call AdvanceTime first, so that the position reflects the latest time, weights and offsets.
  glm::vec2 Global(const std::string& bone) {
    Bone* b = armature->GetBone(bone);
    return {b->globalX(), b->globalY()};
  }

  std::shared_ptr<DragonBonesData> data;
  std::unique_ptr<Armature> armature;
};

TEST_F(ArmatureRuntime, BoneWorldTransformsFollowTheLoopingAnimation) {
  // body turns 0 -> 90 degrees clockwise (armature space is y-down) over one second; arm hangs 100 along it.
  struct Case {
    float time;
    float degrees;
  };
  // The last case runs past the end of the loop: 1.25 s wraps to 0.25 s, and a quarter of 90
  // degrees is 22.5.
  const Case cases[] = {{0.0f, 0.0f}, {0.25f, 22.5f}, {0.5f, 45.0f}, {0.9f, 81.0f}, {1.25f, 22.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // Playing again restarts the clock for each case. Without it the times would add up, and the
    // 0.5 s case would be sampled at 0 + 0.25 + 0.5 = 0.75 s.
    ASSERT_NE(armature->animation().Play("idle", -1), nullptr);
    armature->AdvanceTime(c.time);
    // With y pointing down, a clockwise turn by r carries the arm from (100, 0) to (100 cos r, 100
    // sin r). At 22.5 degrees that is about (92.39, 38.27).
    const float r = c.degrees * 3.14159265f / 180.0f;
    EXPECT_NEAR(Global("arm").x, 100.0f * std::cos(r), 1e-3f);
    EXPECT_NEAR(Global("arm").y, 100.0f * std::sin(r), 1e-3f);
    EXPECT_NEAR(armature->GetBone("body")->globalRotation(), r, 1e-5f);
  }
}

TEST_F(ArmatureRuntime, SlotTimelinesSwitchTheDisplayAndFadeTheColour) {
  // Passing -1 leaves the play count to the animation itself, and a count of 0 means endless
  // looping.
  auto state = armature->animation().Play("idle", -1);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->playTimes(), 0) << "the animation's own count repeats for ever";
  armature->AdvanceTime(0.2f);
  EXPECT_EQ(armature->GetSlot("face")->displayIndex(), 0);
  EXPECT_NEAR(armature->GetSlot("face")->color().aM, 0.8f, 1e-4f);
  // This step adds to the 0.2 s already played, so the second sample is at 0.5 s. The alpha
  // multiplier equals 1 minus the time at both samples: 0.8, then 0.5.
  armature->AdvanceTime(0.3f);
  EXPECT_EQ(armature->GetSlot("face")->displayIndex(), 1) << "the second display frame starts at frame 5";
  EXPECT_NEAR(armature->GetSlot("face")->color().aM, 0.5f, 1e-4f);
  EXPECT_EQ(armature->GetSlot("arm")->displayIndex(), -1) << "slots without a timeline keep their setup display";
}

TEST_F(ArmatureRuntime, PlayOnceHoldsTheEndAndCanBePosedBack) {
  auto state = armature->animation().Play("wave", -1);
  ASSERT_NE(state, nullptr);
  // Two seconds overshoot a one second animation, so the clock must stop at 1.0 instead of
  // wrapping to the start. The arm's y then rests at its end value of 50.
  armature->AdvanceTime(2.0f);
  EXPECT_TRUE(state->isCompleted());
  EXPECT_FLOAT_EQ(state->currentTime(), 1.0f);
  EXPECT_NEAR(Global("arm").y, 50.0f, 1e-4f);
  // Setting the time moves the clock, and the zero-length advance then poses the bones at it. Half
  // of the way to 50 gives 25, and the state no longer counts as completed.
  state->SetCurrentTime(0.5f);
  armature->AdvanceTime(0);
  EXPECT_NEAR(Global("arm").y, 25.0f, 1e-4f);
  EXPECT_FALSE(state->isCompleted());
}

TEST_F(ArmatureRuntime, FadeInBlendsTheOutgoingAnimationAwayThenDropsIt) {
  armature->animation().Play("idle", -1);
  armature->AdvanceTime(0.5f);
  // Idle keeps running while it fades out. After 0.25 s of the 0.5 s fade it has reached 0.5 +
  // 0.25 = 0.75 s, and each state weighs one half.
  auto wave = armature->animation().FadeIn("wave", 0.5f, -1);
  ASSERT_NE(wave, nullptr);
  armature->AdvanceTime(0.25f);
  // Half way: idle at 0.75 s (67.5 degrees) weighs 0.5, wave at 0.25 s (y 12.5) weighs 0.5.
  const float r = 67.5f * 0.5f * 3.14159265f / 180.0f;
  // This is the arm's offset inside the body: wave's y of 12.5 at half weight gives 6.25. Turning
  // it by the blended body angle of 33.75 degrees gives the expected world position.
  const glm::vec2 local(100.0f, 6.25f);
  EXPECT_NEAR(Global("arm").x, std::cos(r) * local.x - std::sin(r) * local.y, 1e-3f);
  EXPECT_NEAR(Global("arm").y, std::sin(r) * local.x + std::cos(r) * local.y, 1e-3f);
  EXPECT_EQ(armature->animation().states().size(), 2u);
  // The fade has now run for 0.55 s, past its 0.5 s length, so the outgoing state must be gone
  // from the list and not just have zero weight.
  armature->AdvanceTime(0.3f);
  ASSERT_EQ(armature->animation().states().size(), 1u);
  EXPECT_EQ(armature->animation().states().front()->name(), "wave");
  EXPECT_FLOAT_EQ(wave->weight(), 1.0f);
  EXPECT_EQ(armature->animation().Play("missing"), nullptr);
}

// No animation plays here, so the offset is added to the setup pose, with the body at the origin
// and the arm 100 along x. A quarter turn swings the arm onto the y axis, and the shift of 5 moves
// both bones.
TEST_F(ArmatureRuntime, AdditiveOffsetsMoveTheBoneAndItsChildren) {
  Bone* body = armature->GetBone("body");
  body->offsetMode = Bone::OffsetMode::Additive;
  body->offset.x = 5;
  body->offset.rotation = 3.14159265f / 2;
  armature->AdvanceTime(0);
  EXPECT_NEAR(Global("body").x, 5.0f, 1e-4f);
  EXPECT_NEAR(Global("arm").x, 5.0f, 1e-3f);
  EXPECT_NEAR(Global("arm").y, 100.0f, 1e-3f);
}

TEST(ArmatureDocuments, MalformedDocumentsGiveClearErrors) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"([])", "not an object"},
      {R"({})", "no armature list"},
      {R"({"armature": [{"bone": [{"name": "b"}]}]})", "an armature has no name"},
      {R"({"armature": [{"name": "a"}]})", "no bones"},
      {R"({"armature": [{"name": "a", "bone": [{"name": "b", "parent": "x"}]}]})", "unknown parent \"x\""},
      {R"({"armature": [{"name": "a", "bone": [{"name": "b"}], "slot": [{"name": "s", "parent": "q"}]}]})",
       "unknown bone \"q\""},
      {R"({"armature": [{"name": "a", "bone": [{"name": "b"}],
           "animation": [{"name": "m", "bone": [{"name": "b", "rotateFrame": [5]}]}]}]})",
       "a frame is not an object"},
      {R"({"armature": [{"name": "a", "bone": [{"name": "b"}],
           "animation": [{"name": "m", "bone": [{"name": "b", "rotateFrame": [{"duration": -2}]}]}]}]})",
       "bad frame duration"},
  };
  // Errors are matched as substrings, so a message may carry more context around the quoted part
  // without breaking a case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto parsed = ParseSkeleton(nlohmann::json::parse(c.json), "x", 1.0f);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
  }
  // The capture has to exist before the factory call whose warning it checks. Where ParseSkeleton
  // returns an error, the factory logs it with the key, returns null and registers nothing under
  // that key.
  LogCapture log;
  DragonBonesFactory factory;
  EXPECT_EQ(factory.ParseDragonBonesData(nlohmann::json::parse("{}"), "bad"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Skeleton data \"bad\" not read: skeleton data has no armature list"));
  EXPECT_EQ(factory.GetDragonBonesData("bad"), nullptr);
}

TEST(ArmatureDisplayBuild, RegionsDrawFromTheAtlasAndSkinsReplaceSlotDisplays) {
  World world;
  DragonBonesFactory factory;
  auto material = Material::Create("Sprites/Default");
  ASSERT_NE(factory.ParseDragonBonesData(ReadFixture("hero_ske.json"), "hero"), nullptr);
  ASSERT_NE(factory.ParseTextureAtlasData(ReadFixture("hero_tex.json"), material, "hero"), nullptr);
  EXPECT_EQ(factory.BuildArmatureDisplay("nobody", "hero"), nullptr);
  ArmatureDisplay* display = factory.BuildArmatureDisplay("hero", "hero");
  ASSERT_NE(display, nullptr);
  // The factory's hero entries are removed before the display is examined, so the regions,
  // materials and meshes checked below must stay alive through the display itself.
  factory.RemoveTextureAtlasData("hero", false);
  factory.RemoveDragonBonesData("hero", false);

  Armature& arm = *display->armature();
  const auto& face = arm.GetSlot("face")->displays();
  ASSERT_EQ(face.size(), 2u);
  ASSERT_TRUE(face[1].region.has_value());
  // face_green is the page's bottom-right quarter; texture rows are stored bottom first.
  EXPECT_FLOAT_EQ(face[1].region->uvMin.x, 0.5f);
  EXPECT_FLOAT_EQ(face[1].region->uvMin.y, 0.0f);
  EXPECT_FLOAT_EQ(face[1].region->uvMax.y, 0.5f);
  EXPECT_EQ(face[1].region->material, material);

  // One child per run of equal material: only the body draws at setup (face and arm show display -1).
  SceneObject* object = display->sceneObject();
  ASSERT_EQ(object->childCount(), 1);
  EXPECT_TRUE(object->child(0)->GetComponent<MeshRenderer>()->enabled());
  // The new index reaches the drawn mesh through the zero-length advance. Two quads of four
  // vertices then share one mesh, which gives the 8 vertices expected below.
  arm.GetSlot("face")->SetDisplayIndex(0);
  arm.AdvanceTime(0);
  ASSERT_EQ(object->childCount(), 1) << "the face's region shares the body's page: one submission";
  EXPECT_EQ(object->child(0)->GetComponent<MeshRenderer>()->mesh->vertices.size(), 8u);
  Bounds bounds;
  ASSERT_TRUE(display->SlotBounds(bounds));
  EXPECT_NEAR(bounds.size.x, 200.0f, 1e-3f);
  EXPECT_NEAR(bounds.center.x, 0.0f, 1e-3f);

  // A skin covering only the body slot: body takes its display, the others keep theirs.
  ASSERT_NE(factory.ParseDragonBonesData(ReadFixture("outfit_ske.json"), "skin"), nullptr);
  ASSERT_NE(factory.ParseTextureAtlasData(ReadFixture("outfit_tex.json"), material, "skin"), nullptr);
  // This raw pointer points into data held under the key "skin", which stays registered through
  // both ReplaceSkin calls.
  const SkinData* skin = factory.GetDragonBonesData("skin")->armatures.front()->defaultSkin();
  ASSERT_NE(skin, nullptr);
  factory.ReplaceSkin(arm, *skin);
  EXPECT_EQ(arm.GetSlot("body")->displays().front().data.name, "coat");
  EXPECT_EQ(arm.GetSlot("face")->displays().size(), 2u);
  factory.ReplaceSkin(arm, *skin, true);
  EXPECT_TRUE(arm.GetSlot("face")->displays().empty()) << "override empties slots the skin lacks";
}

}  // namespace
}  // namespace kestrova::skeletal::dragonbones
