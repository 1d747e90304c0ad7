// Scene commands played on the story engine's real timeline, checked at fixed
// frame steps (30 frames a second).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/scene2d/scene_fixture.h"

namespace kestrova::player::test {
namespace {

using platform::Color;

// Each test lists commands with their start times in seconds, hands them to Play, steps the clock
// with Frames or Until, and then reads objects and quads back by id. The commands address objects
// by id, so a test's Add decides which description an id stands for, and the later commands of the
// list act on that id. SetUp supplies the layers and descriptions most tests share, and a test
// that needs other descriptions swaps the table before Play. The scene, the log recorder and the
// quad counter come from SceneFixture, and checks on totals such as quads.created depend on
// everything built since the test began.
class SceneCommands : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // A skip raised in the base SetUp returns only from that function, so without this check
    // SetScene would go on to run for a test that is already skipped.
    if (IsSkipped()) return;
    // "both" has one quad on each layer, so a tint on a single layer shows up as a difference
    // between its two quads. "marker" carries an anchor with its own offset and scale, which the
    // move-to-target test aims at.
    SetScene({{"back", 1.0f}, {"front", 1.0f}},
             {Quad("hero", "front", Color(1, 0, 0)), Quad("tree", "back", Color(0, 1, 0)),
              Group("both", {Quad("b.back", "back", Color(0, 0, 1)), Quad("b.front", "front", Color(1, 1, 0))}),
              Group("marker", {Quad("m.quad", "front", Color(1, 1, 1)), AnchorAt("m.head", "front", 30, 40, 2)})});
  }
  // Object gives null for an id that is not in the table, so Pos and Scale need an id that the
  // playing segment has added.
  glm::vec2 Pos(const std::string& id) { return Object(id)->node->GetPosition(); }
  float Scale(const std::string& id) { return Object(id)->node->GetScale(); }
};

// Works for command types that have an objectID. Other fields keep the command's defaults until
// the test sets them.
template <typename T>
std::shared_ptr<T> On(float t, const std::string& object) {
  auto c = Cmd<T>(t);
  c->objectID = object;
  return c;
}

// The time comes before the scale here. Leaving out the scale still sets it, to 1.
std::shared_ptr<cmd::MoveObjectXY> MoveXY(float t, const std::string& object, float x, float y, float time,
                                          float scale = 1) {
  auto c = On<cmd::MoveObjectXY>(t, object);
  c->x = x;
  c->y = y;
  c->time = time;
  c->scale = scale;
  return c;
}

TEST_F(SceneCommands, AddShowsTheObjectAtItsTimeAndRemoveHidesIt) {
  Play({{"s", {Add(0.0f, "a", "hero"), Add(0.5f, "b", "tree"), On<cmd::RemoveObject>(1.0f, "a")}}});
  Frames(1);
  ASSERT_NE(Object("a"), nullptr);
  ASSERT_NE(Object("b"), nullptr) << "every object of the segment exists from its start";
  EXPECT_TRUE(Object("a")->IsVisible());
  EXPECT_FALSE(Object("b")->IsVisible()) << "hidden until its AddObject step";
  Until(0.5f);
  EXPECT_TRUE(Object("b")->IsVisible());
  // The object's flag and the quad's own visibility are checked separately, since the object could
  // change state without passing it on to its nodes.
  EXPECT_TRUE(QuadOf("b", "tree")->visible());
  Until(1.0f);
  EXPECT_FALSE(Object("a")->IsVisible());
  EXPECT_FALSE(QuadOf("a", "hero")->visible());
  ASSERT_NE(Object("a"), nullptr) << "a removed object stays in the table";
}

TEST_F(SceneCommands, MovesFollowTheSingleStepRuleAndEndWhereTheyAim) {
  struct Case {
    const char* name;
    float time;
    float atHalf;   // expected x at half the move's time (or at once)
  };
  // Times up to and including 0.001 s count as instant, so the second row sits exactly on the
  // boundary.
  const Case cases[] = {
      {"instant at 0", 0.0f, 100.0f},
      {"instant at exactly 0.001 s", 0.001f, 100.0f},
      {"a lerp just above 0.001 s", 1.0f, 50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play({{"s", {Add(0.0f, "a", "hero"), MoveXY(0.1f, "a", 100, 200, c.time, 3)}}});
    // For the 1 s move this is 0.1 + 0.5 = 0.6 s, the middle of the move. For the instant rows it
    // is practically the start time, and the extra frame makes sure the step has run.
    Until(0.1f + c.time / 2.0f);
    Frames(1);
    if (c.time <= 0.001f) {
      EXPECT_FLOAT_EQ(Pos("a").x, 100.0f);
      EXPECT_FLOAT_EQ(Scale("a"), 3.0f);
    } else {
      EXPECT_GT(Pos("a").x, 0.0f);
      EXPECT_LT(Pos("a").x, 100.0f);
    }
    // The extra 0.2 s is six frames past the end of the move, so the final values must have
    // settled exactly.
    Until(0.1f + c.time + 0.2f);
    EXPECT_FLOAT_EQ(Pos("a").x, 100.0f);
    EXPECT_FLOAT_EQ(Pos("a").y, 200.0f);
    EXPECT_FLOAT_EQ(Scale("a"), 3.0f);
    EXPECT_FLOAT_EQ(Object("a")->lastMove->x, 100.0f) << "the end step stores where the move settled";
  }
}

TEST_F(SceneCommands, ATimedMoveOfJustOverOneMillisecondStillEndsOnTarget) {
  // 0.0011 s is over the instant limit but far shorter than a frame (about 0.033 s), so the whole
  // move can fall between two frames. Its end step still has to put the object at 40.
  Play({{"s", {Add(0.0f, "a", "hero"), MoveXY(0.1f, "a", 40, 0, 0.0011f), MoveXY(0.5f, "a", 80, 0, 1.0f)}}});
  Until(0.2f);
  EXPECT_FLOAT_EQ(Pos("a").x, 40.0f);
  EXPECT_FLOAT_EQ(Object("a")->lastMove->x, 40.0f);
  Until(1.0f);
  // Half way from 40 to 80 is 60. The object covers 40 / 30 = 1.33 units a frame, so the tolerance
  // allows about two frames of drift.
  EXPECT_NEAR(Pos("a").x, 60.0f, 2.7f) << "the next move starts where the last one settled";
}

TEST_F(SceneCommands, MoveTowardsAnObjectAimsAtItsAnchorOrOrigin) {
  auto toAnchor = On<cmd::MoveObjectID>(0.1f, "a");
  toAnchor->targetID = "m";
  toAnchor->anchor = "m.head";
  auto toMissing = On<cmd::MoveObjectID>(0.1f, "c");
  toMissing->targetID = "nobody";
  auto toOrigin = On<cmd::MoveObjectID>(0.1f, "d");
  toOrigin->targetID = "m";
  // The marker is placed and scaled at time 0, before the three moves at 0.1 s read it. "c" starts
  // at (10, 10) so that a move to (0, 0) differs from not moving.
  Play({{"s", {Add(0.0f, "m", "marker"), MoveXY(0.0f, "m", 100, 50, 0, 2), Add(0.0f, "a", "hero"),
               Add(0.0f, "c", "hero"), MoveXY(0.0f, "c", 10, 10, 0), Add(0.0f, "d", "hero"), toAnchor, toMissing,
               toOrigin}}});
  Until(0.2f);
  // The anchor sits at (30, 40) × 2 from the marker's origin; its own scale multiplies the marker's.
  EXPECT_NEAR(Pos("a").x, 160.0f, 1e-3f);
  // The marker stands at (100, 50), which gives 100 + 60 = 160 across and 50 + 80 = 130 up.
  EXPECT_NEAR(Pos("a").y, 130.0f, 1e-3f);
  // Marker scale 2 times anchor scale 2.
  EXPECT_FLOAT_EQ(Scale("a"), 4.0f);
  EXPECT_EQ(Pos("c"), glm::vec2(0, 0)) << "a missing target aims at the origin";
  EXPECT_FLOAT_EQ(Scale("c"), 1.0f);
  // With no anchor named, the move takes the marker's own position and scale.
  EXPECT_EQ(Pos("d"), glm::vec2(100, 50));
  EXPECT_FLOAT_EQ(Scale("d"), 2.0f);
}

TEST_F(SceneCommands, FollowSitsOnTheTargetOfTheSameFrame) {
  auto follow = On<cmd::FollowObject>(0.0f, "f");
  follow->targetID = "a";
  follow->time = 2.0f;
  // The target moves from 0.1 s to 1.1 s, so all three sample times fall while it is in motion,
  // and the 2 s follow covers them.
  Play({{"s", {Add(0.0f, "a", "hero"), Add(0.0f, "f", "tree"), MoveXY(0.0f, "a", 0, 0, 0),
               MoveXY(0.1f, "a", 300, 0, 1.0f), follow}}});
  for (float t : {0.3f, 0.6f, 0.9f}) {
    Until(t);
    // The comparison is exact on purpose: the target covers 300 / 30 = 10 units a frame, so a
    // follower that read last frame's position would be about 10 units behind.
    EXPECT_EQ(Pos("f"), Pos("a")) << "at " << t;
  }
}

TEST_F(SceneCommands, FlipToggles) {
  Play({{"s", {Add(0.0f, "a", "hero"), On<cmd::FlipObject>(0.1f, "a"), On<cmd::FlipObject>(0.3f, "a")}}});
  Until(0.15f);
  EXPECT_TRUE(Object("a")->node->flipped);
  // A flip is a mirror in x, seen as a negative x scale on the layer anchor. The second flip at
  // 0.3 s undoes it.
  EXPECT_LT(Object("a")->node->anchors().front().second->localScale().x, 0.0f);
  Until(0.35f);
  EXPECT_FALSE(Object("a")->node->flipped);
}

TEST_F(SceneCommands, NonFiniteMovesAreRefusedAndTheLastGoodValueStays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    bool camera;
    float x, y, scale, time;
  };
  // The rows cover both targets, both the instant and the timed path, and bad values in the
  // position as well as in the scale.
  const Case cases[] = {
      {"camera at once, NaN x", true, nan, 0, 1, 0},
      {"camera at once, +inf scale", true, 0, 0, inf, 0},
      {"camera timed, NaN y", true, 0, nan, 1, 0.5f},
      {"camera timed, -inf x", true, -inf, 0, 1, 0.5f},
      {"object at once, NaN x", false, nan, 0, 1, 0},
      {"object at once, +inf scale", false, 0, 0, inf, 0},
      {"object timed, NaN y", false, 0, nan, 1, 0.5f},
      {"object timed, -inf scale", false, 0, 0, -inf, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count below expects exactly one warning, so warnings from the previous row must be gone.
    logs.Clear();
    std::vector<CommandPtr> commands{Add(0.0f, "a", "hero")};
    auto camera = [](float t, float x, float y, float scale, float time) {
      auto m = Cmd<cmd::MoveCameraXY>(t);
      m->x = x;
      m->y = y;
      m->scale = scale;
      m->time = time;
      return m;
    };
    if (c.camera) {
      // A good move, the bad one, then another good one. The first gives a known value to fall
      // back on, and the last shows that the bad move has not spoiled the state that later moves
      // start from.
      commands.push_back(camera(0.0f, 50, 60, 2, 0));
      commands.push_back(camera(0.1f, c.x, c.y, c.scale, c.time));
      commands.push_back(camera(1.0f, 100, 60, 2, 0.5f));
    } else {
      // MoveXY takes time and then scale, while the camera lambda takes scale and then time. The
      // 0, 2 here is an instant move to scale 2.
      commands.push_back(MoveXY(0.0f, "a", 50, 60, 0, 2));
      commands.push_back(MoveXY(0.1f, "a", c.x, c.y, c.time, c.scale));
      commands.push_back(MoveXY(1.0f, "a", 100, 60, 0.5f, 2));
    }
    Play({{"s", commands}});
    auto* cam = scene->sceneCamera.get();
    // Packs x, y and scale into one vector, so the checks below are the same for the camera and
    // the object.
    auto state = [&]() {
      return c.camera ? glm::vec3(cam->GetPosition(), cam->GetScale()) : glm::vec3(Pos("a"), Scale("a"));
    };
    Until(0.05f);
    const glm::vec3 good = state();
    // 0.9 s is after the timed bad move would have ended (0.1 + 0.5 = 0.6 s) and before the next
    // good move at 1.0 s. A NaN that got through would fail the comparison, as NaN equals nothing.
    Until(0.9f);
    EXPECT_EQ(state(), good) << "the bad move left the last good value";
    EXPECT_TRUE(logs.Contains(platform::LogLevel::Warning, "not a finite number"));
    EXPECT_EQ(logs.Count("not a finite number"), 1u) << "one warning per command, not per frame";
    // Inside the last move, which runs from 1.0 s to 1.5 s.
    Until(1.3f);
    const glm::vec3 mid = state();
    // Needed beside the inequality below, which a NaN would pass.
    EXPECT_TRUE(std::isfinite(mid.x) && std::isfinite(mid.y) && std::isfinite(mid.z));
    EXPECT_NE(mid, good) << "the next good move starts from the last good value";
    Until(1.7f);
    const glm::vec3 end = state();
    EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z));
    if (!c.camera) {
      EXPECT_EQ(Pos("a"), glm::vec2(100, 60));
    }
  }
}

TEST_F(SceneCommands, AnObjectWhoseUpdateThrowsIsSkippedAndTheOthersStillUpdate) {
  Play({{"s", {Add(0.0f, "a", "hero"), Add(0.0f, "b", "tree"), Add(0.0f, "c", "hero")}}});
  Frames(1);
  // Set only after a first frame, when the quads exist and have updated normally.
  QuadOf("a", "hero")->throws = true;
  // Updates have already run by now, so the checks compare against these counts and not against
  // zero.
  const int b = QuadOf("b", "tree")->updates, c = QuadOf("c", "hero")->updates;
  const int a = QuadOf("a", "hero")->updates;
  Frames(3);
  EXPECT_EQ(QuadOf("b", "tree")->updates, b + 3) << "objects after the failing one go on";
  EXPECT_EQ(QuadOf("c", "hero")->updates, c + 3);
  EXPECT_EQ(QuadOf("a", "hero")->updates, a + 3) << "the failing object is tried again each frame";
  EXPECT_TRUE(logs.Contains(platform::LogLevel::Error, "broken quad"));
  EXPECT_TRUE(logs.Contains("object a"));
}

TEST_F(SceneCommands, ObjectsStackByAddOrderAndPushToFront) {
  Play({{"s", {Add(0.0f, "a", "hero"), Add(0.0f, "b", "hero"), Add(0.0f, "c", "hero"),
               On<cmd::PushObjectFront>(0.2f, "a")}}});
  Frames(1);
  EXPECT_EQ(Object("a")->orderKey, 0);
  EXPECT_EQ(Object("b")->orderKey, 1);
  EXPECT_EQ(Object("c")->orderKey, 2);
  EXPECT_GT(QuadOf("a", "hero")->worldPosition().z, QuadOf("c", "hero")->worldPosition().z)
      << "later objects are nearer (smaller z)";
  Until(0.25f);
  // The pushed object takes the highest key and the others close the gap in their old order: a
  // goes from 0 to 2, b from 1 to 0, c from 2 to 1.
  EXPECT_EQ(Object("a")->orderKey, 2);
  EXPECT_EQ(Object("b")->orderKey, 0);
  EXPECT_EQ(Object("c")->orderKey, 1);
  EXPECT_LT(QuadOf("a", "hero")->worldPosition().z, QuadOf("c", "hero")->worldPosition().z);
}

TEST_F(SceneCommands, RecolourBlendsFromTheBaseAndMultipliesEachLayer) {
  auto grey = On<cmd::SetObjectColor>(0.0f, "x");
  grey->r = grey->g = grey->b = 0.5f;
  grey->saturation = 0.0f;
  // No colour is set here. The checks at the end expect this command's defaults to lead back to
  // white.
  auto back = On<cmd::SetObjectColor>(0.5f, "x");
  back->time = 1.0f;
  auto layerTint = Cmd<cmd::CameraColor>(0.0f);
  layerTint->layers = {"back"};
  layerTint->r = 0.5f;
  layerTint->g = 1.0f;
  layerTint->b = 1.0f;
  Play({{"s", {Add(0.0f, "x", "both"), layerTint, grey, back}}});
  Frames(1);
  QuadNode* onBack = QuadOf("x", "b.back");
  QuadNode* onFront = QuadOf("x", "b.front");
  // The object's 0.5 grey is multiplied by the layer's (0.5, 1, 1), giving (0.25, 0.5, 0.5). The
  // front layer has no tint and shows the grey alone.
  EXPECT_EQ(onBack->tint, Color(0.25f, 0.5f, 0.5f, 1));
  EXPECT_EQ(onFront->tint, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_FLOAT_EQ(onFront->saturation, 0.0f);
  // The blend runs from 0.5 s to 1.5 s, so this is its middle: colour 0.5 to 1 gives 0.75,
  // saturation 0 to 1 gives 0.5.
  Until(1.0f);
  EXPECT_NEAR(onFront->tint.r, 0.75f, 0.03f) << "half way from the base colour to white";
  EXPECT_NEAR(onFront->saturation, 0.5f, 0.03f);
  Until(1.6f);
  EXPECT_EQ(onFront->tint, Color(1, 1, 1, 1));
  EXPECT_EQ(Object("x")->baseColor, Color(1, 1, 1, 1));
}

TEST_F(SceneCommands, AnimateAndVariablesReachTheNodes) {
  auto once = On<cmd::AnimateObject>(0.1f, "a");
  once->animation = "wave";
  auto timed = On<cmd::AnimateObject>(0.2f, "a");
  timed->animation = "walk";
  timed->time = 1.0f;
  auto vars = On<cmd::SetObjectVars>(0.1f, "a");
  vars->variables = {{"mood", "happy"}};
  Play({{"s", {Add(0.0f, "a", "hero"), once, timed, vars}}});
  Until(1.5f);
  auto& anims = QuadOf("a", "hero")->animations;
  // One entry comes from "wave", and the timed "walk" must add at least two as it advances.
  ASSERT_GE(anims.size(), 3u);
  // An animation played without a time reaches the node with -1.
  EXPECT_EQ(anims.front(), std::make_pair(std::string("wave"), -1.0f));
  EXPECT_EQ(anims.back().first, "walk");
  EXPECT_NEAR(anims.back().second, 1.0f, 0.002f);
  EXPECT_EQ(QuadOf("a", "hero")->variables.at("mood"), "happy");
}

TEST_F(SceneCommands, VariablesPickTheShownChildAndKeepTheOthersBuilt) {
  // The last argument names the variable, and its value picks the child with that id.
  auto face = Group("face", {Quad("smile", "front", Color(1, 1, 0)), Quad("frown", "front", Color(0, 0, 1))}, "mood");
  std::vector<DescriptionPtr> descs{face};
  Scene2D::SetDescriptions(&descs);
  auto happy = On<cmd::SetObjectVars>(0.1f, "a");
  happy->variables = {{"mood", "smile"}};
  auto sad = On<cmd::SetObjectVars>(0.3f, "a");
  sad->variables = {{"mood", "frown"}};
  auto again = On<cmd::SetObjectVars>(0.5f, "a");
  again->variables = {{"mood", "smile"}};
  Play({{"s", {Add(0.0f, "a", "face"), happy, sad, again}}});
  Until(0.15f);
  EXPECT_TRUE(QuadOf("a", "smile")->visible());
  // A child is built only when first chosen, so "frown" does not exist yet.
  EXPECT_EQ(QuadOf("a", "frown"), nullptr);
  Until(0.35f);
  EXPECT_FALSE(QuadOf("a", "smile")->visible());
  EXPECT_TRUE(QuadOf("a", "frown")->visible());
  Until(0.55f);
  EXPECT_TRUE(QuadOf("a", "smile")->visible());
  // Three choices, two nodes: "smile" and "frown" are each built once.
  EXPECT_EQ(quads.created, 2) << "switching back reuses the built node";
}

TEST_F(SceneCommands, AddWithAFalseConditionLeavesTheObjectHidden) {
  // "b" has the same description with a true condition, which shows that the condition is what
  // hides "a".
  Play({{"s", {Add(0.0f, "a", "hero", "1 == 2"), Add(0.0f, "b", "hero", "1 == 1")}}});
  Frames(2);
  EXPECT_FALSE(Object("a")->IsVisible());
  EXPECT_TRUE(Object("b")->IsVisible());
}

TEST_F(SceneCommands, SegmentChangeKeepsObjectsDeclaredAgain) {
  auto toNext = Cmd<commands::Jump>(0.2f);
  Play({{"one", {Add(0.0f, "stay", "hero"), Add(0.0f, "go", "tree"), Cmd<Stop>(0.1f)}},
        {"two", {Add(0.0f, "stay", "hero"), Add(0.0f, "new", "tree")}}});
  Until(0.1f);
  // Taken before the jump, because the test is about identity: equal contents in a new node would
  // not be enough.
  QuadNode* kept = QuadOf("stay", "hero");
  ASSERT_NE(kept, nullptr);
  SceneObjectNode* keptRoot = Object("stay")->node;
  Engine::Jump(std::string("two"), true);
  Frames(4);
  EXPECT_EQ(Object("go"), nullptr) << "an object the next segment does not declare is destroyed";
  ASSERT_NE(Object("stay"), nullptr);
  EXPECT_EQ(Object("stay")->node, keptRoot);
  EXPECT_EQ(QuadOf("stay", "hero"), kept) << "its nodes are kept, not rebuilt";
  EXPECT_EQ(kept->destroys, 0);
  EXPECT_TRUE(kept->visible());
  EXPECT_NE(Object("new"), nullptr);
  // "stay", "go" and "new" make three. Rebuilding "stay" would make four.
  EXPECT_EQ(quads.created, 3);
}

TEST_F(SceneCommands, ClickableObjectJumpsOnceWhenTapped) {
  auto clickable = On<cmd::SetObjectClickable>(0.0f, "button");
  clickable->nextID = "after";
  // Segment "after" declares the button again, so the object survives the jump and its click
  // target can still be read.
  Play({{"s", {Add(0.0f, "button", "hero"), MoveXY(0.0f, "button", 100, 100, 0), clickable, Cmd<Stop>(0.1f)}},
        {"after", {Add(0.0f, "button", "hero"), Add(0.0f, "done", "tree")}}});
  Until(0.1f);
  Frames(2);
  ASSERT_EQ(Object("done"), nullptr);
  Tap(5, 5);  // outside the button: canvas (50, 50)
  Frames(3);
  EXPECT_EQ(Object("done"), nullptr) << "a miss does not jump";
  Tap(15, 15);  // canvas (150, 150), inside the 100 x 100 button at (100, 100)
  Frames(4);
  EXPECT_NE(Object("done"), nullptr);
  // The target is cleared once used, so another tap cannot jump again.
  EXPECT_FALSE(Object("button")->clickNextID.has_value());
}

TEST_F(SceneCommands, TapsOnHiddenOrUnclickableObjectsGoOn) {
  auto clickable = On<cmd::SetObjectClickable>(0.0f, "hidden");
  clickable->nextID = "after";
  Play({{"s", {Add(0.0f, "hidden", "hero"), Add(0.0f, "plain", "hero"), clickable,
               On<cmd::RemoveObject>(0.05f, "hidden"), Cmd<Stop>(0.1f)}}});
  Until(0.1f);
  // "hidden" is clickable but removed, and "plain" is shown but not clickable. Neither takes the
  // tap, so OnInput reports it as unhandled.
  EXPECT_FALSE(scene->OnInput(5, 5, kScreenW, kScreenH));
  EXPECT_TRUE(Object("hidden")->clickNextID.has_value());
}

TEST_F(SceneCommands, BadIdsAndUnknownTypesAreLoggedAndShowNothing) {
  // A description type with no node type of its own, so the object stays without children.
  struct Unknown : NodeDescription {};
  auto unknown = std::make_shared<Unknown>();
  unknown->id = "mystery";
  auto throwing = Quad("boom", "throw", Color(1, 1, 1));
  std::vector<DescriptionPtr> descs{Quad("hero", "front", Color(1, 0, 0)), unknown,
                                    Group("mixed", {throwing, Quad("ok", "front", Color(0, 1, 0))})};
  Scene2D::SetDescriptions(&descs);
  // The last two commands name an object that was not added. They must neither fail nor create an
  // entry for it.
  Play({{"s", {Add(0.0f, "a", "missing"), Add(0.0f, "b", "mystery"), Add(0.0f, "c", "mixed"),
               MoveXY(0.0f, "nobody", 1, 1, 0), On<cmd::RemoveObject>(0.0f, "nobody")}}});
  Frames(2);
  EXPECT_TRUE(logs.Contains(platform::LogLevel::Warning, "Scene2D: no description missing for object a"));
  EXPECT_TRUE(logs.Contains("Scene2D: no node type for description mystery"));
  EXPECT_TRUE(logs.Contains("Scene2D: building description boom: quad factory failure"));
  EXPECT_TRUE(Object("a")->node->Children().empty());
  EXPECT_TRUE(Object("b")->node->Children().empty());
  EXPECT_NE(QuadOf("c", "ok"), nullptr) << "a failing sibling leaves the others built";
  EXPECT_EQ(Object("nobody"), nullptr);
}

}  // namespace
}  // namespace kestrova::player::test
