// The armature runtime on small exports of the editor's 5.x format
// (tests/fixtures/skeletal): hand-worked poses, events to a listener, what is
// refused, premultiplied and additive drawing, and golden pictures of every
// fixture and of the example drama's character (KESTROVA_UPDATE_GOLDEN=1 rewrites them). The same fixtures are
// posed against the reference JS runtime by oracle/compare.mjs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "skeletal/skeleton_dragonbones.h"
#include "skeletal/skeleton_shader.h"

namespace kestrova::skeletal::dragonbones {
namespace {

using platform::LogCapture;
using platform::LogLevel;

// Poses small skeletons and compares the outcome with numbers worked by hand, values from a
// reference runtime or stored pictures. Documents come from fixture files or from JSON written in
// the test; they are parsed, an armature is built, an animation is usually started, and
// AdvanceTime must run before bones, slots or vertices are read. Pose tests go through Posed or
// build an Armature straight from ParseSkeleton, parser tests look at the returned error or the
// captured log, and DragonbonesGolden adds a headless GL device, a world and a camera. Paths are
// built from the source directory, so the working directory does not matter.
std::string FixturePath(const std::string& name) {
  return std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/" + name;
}
// Opened as binary because Page also reads PNG bytes through it. A missing file gives an empty
// string, which the JSON parser then refuses with an exception.
std::string ReadText(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
nlohmann::json ReadJson(const std::string& name) { return nlohmann::json::parse(ReadText(name)); }

// A fixture's armature built against the shared atlas (no page texture: poses only).
class Posed {
 public:
  // Skeleton and atlas are stored under the same key "f", and both must be parsed before
  // BuildArmature looks them up. The first armature of the document is taken. The checks are
  // EXPECT since ASSERT returns from the function, which a constructor does not allow.
  explicit Posed(const std::string& name, const std::string& atlas = "skeletal/parts_tex.json") {
    const std::string folder = name == "hero" ? "nodes/" : "skeletal/";
    EXPECT_NE(factory.ParseDragonBonesData(ReadJson(folder + name + "_ske.json"), "f"), nullptr);
    EXPECT_NE(factory.ParseTextureAtlasData(ReadJson(atlas), Material::Create(SkeletalShader::Get()), "f"), nullptr);
    armature = factory.BuildArmature(factory.GetDragonBonesData("f")->armatureNames.front(), "f");
  }
  // Starts the animation afresh, so t counts from its beginning however often this is called on
  // one armature. The slot must exist, as its pointer is followed unchecked.
  std::vector<glm::vec2> At(const std::string& animation, float t, const std::string& slot) {
    armature->animation().Play(animation, -1);
    armature->AdvanceTime(t);
    std::vector<glm::vec2> v;
    armature->SlotVertices(*armature->GetSlot(slot), v);
    return v;
  }
  DragonBonesFactory factory;
  std::shared_ptr<Armature> armature;
};

// Order counts: vertex 0 is compared with point 0. A wrong size returns from this helper alone,
// before the loop could read past the shorter list.
void ExpectPoints(const std::vector<glm::vec2>& got, const std::vector<glm::vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-3f) << "vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-3f) << "vertex " << i;
  }
}

TEST(DragonbonesFormat, HandWorkedPoses) {
  // Cosine and sine of 30 degrees, the turn bone b has reached half way to 60.
  const float c30 = std::sqrt(3.0f) / 2, s30 = 0.5f;
  struct Case {
    const char* fixture;
    const char* animation;
    float time;
    const char* slot;
    std::vector<glm::vec2> vertices;
  };
  // Points run top left, top right, bottom right, bottom left, with y growing downwards. The
  // trimmed picture spans x -50..-10 and y -16..16, so its pixels start at (-50 + 4, -16 + 8) =
  // (-46, -8). For the weighted mesh, vertex 1 is at (100, -10) for bone a and at about (98.3,
  // 16.3) for b, which averages to (99.15, 3.17).
  const Case cases[] = {
      // Trimmed: the 32 x 16 packed pixels sit 4 in and 8 down inside the 40 x 32 picture centred at x -30.
      {"frames", "still", 0, "trimmed", {{-46, -8}, {-14, -8}, {-14, 8}, {-46, 8}}},
      // Half way through a 0 -> 60 degree turn of bone b: the far vertices are half a's (still), half b's.
      {"mesh_weights", "bend", 0.25f, "m",
       {{0, -10},
        {0.5f * 100 + 0.5f * (50 + 50 * c30 + 10 * s30), 0.5f * -10 + 0.5f * (50 * s30 - 10 * c30)},
        {0.5f * 100 + 0.5f * (50 + 50 * c30 - 10 * s30), 0.5f * 10 + 0.5f * (50 * s30 + 10 * c30)},
        {0, 10}}},
      // Deform: vertex 1 and 2 carry (10, -15) and (20, 5) at the end; linear, half at 0.25 s.
      {"deform", "wobble", 0.25f, "m", {{0, -10}, {105, -17.5f}, {110, 12.5f}, {0, 10}}},
      // Quad out (tweenEasing 1) at half time is 0.75 of the way.
      {"easing", "ease", 0.25f, "s", {{59, -16}, {91, -16}, {91, 16}, {59, 16}}},
      // 170 -> -170 takes the short 20 degrees: 180 half way.
      {"seam", "turn", 0.25f, "s", {{16, 16}, {-16, 16}, {-16, -16}, {16, -16}}},
      // With clockwise -1 it turns 340 degrees the other way: 0 half way.
      {"seam", "turn", 0.25f, "w", {{44, -16}, {76, -16}, {76, 16}, {44, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.slot + " @" + std::to_string(c.time));
    // A new armature for each row, so no pose or animation state carries over.
    Posed posed(c.fixture);
    ASSERT_NE(posed.armature, nullptr);
    ExpectPoints(posed.At(c.animation, c.time, c.slot), c.vertices);
  }
}

TEST(DragonbonesFormat, BonesThatInheritNoScaleOrNoRotation) {
  Posed posed("inherit");
  // No animation is started here; advancing by zero is enough to work out the global matrices read
  // below.
  posed.armature->AdvanceTime(0);
  // The parent turns 30 degrees and scales (2, 1.5); "noscale" keeps only the turn, plus its own 10.
  const Affine2D& noscale = posed.armature->GetBone("noscale")->globalTransformMatrix();
  // The 30 degrees of the parent plus its own 10; with no scale in it, a is the bare cosine, about
  // 0.766.
  EXPECT_NEAR(noscale.a, std::cos(40 * 3.14159265f / 180), 1e-5f);
  // Length of the y axis: it would be 1.5 if the parent's scale came through.
  EXPECT_NEAR(std::hypot(noscale.c, noscale.d), 1.0f, 1e-5f);
  // The parent stands at x 10 and the child 40 along its x axis, which the parent stretches to 80
  // and turns: 10 + 80 * 0.866 = 79.28.
  EXPECT_NEAR(noscale.tx, 10 + 40 * 2 * std::cos(30 * 3.14159265f / 180), 1e-3f) << "its place still follows the parent";
  // "norotate" keeps the parent's scale but not its turn: its x axis stays on the x axis' side.
  const Affine2D& norotate = posed.armature->GetBone("norotate")->globalTransformMatrix();
  // A pure turn has b = -c, so any turn left in the matrix would pull the two apart.
  EXPECT_NEAR(norotate.b, norotate.c, 1e-5f) << "scale without turn is symmetric";
}

TEST(DragonbonesFormat, TwoBoneIkBendsEachWayAndOneBoneAims) {
  for (const char* name : {"ik_positive", "ik_negative"}) {
    SCOPED_TRACE(name);
    Posed posed(name);
    posed.armature->AdvanceTime(0);
    const Bone* lower = posed.armature->GetBone("lower");
    // The lower bone's origin is the joint between the two bones, so the chain's end has to be
    // worked out from its x axis.
    const Affine2D& tip = lower->globalTransformMatrix();
    // The chain's end reaches the target (120, 80): 100 along the lower bone from the joint.
    EXPECT_NEAR(tip.tx + tip.a * 100, 120, 1e-2f);
    EXPECT_NEAR(tip.ty + tip.b * 100, 80, 1e-2f);
    // Cross product of the joint and the target, with the root at the origin. A joint at (100, 0)
    // would give 8000 and one at (0, 100) would give -12000, so the sign tells the two bends
    // apart.
    const float side = (tip.tx * 80 - tip.ty * 120);  // which side of the root-target line the joint is on
    EXPECT_EQ(side > 0, std::string(name) == "ik_positive");
  }
  Posed one("ik_one");
  one.armature->AdvanceTime(0);
  // A single bone cannot reach the target by bending, so only its direction is checked: atan2(80,
  // 120), about 0.588 radians or 33.7 degrees.
  EXPECT_NEAR(one.armature->GetBone("upper")->globalRotation(), std::atan2(80.0f, 120.0f), 1e-5f);
}

TEST(DragonbonesFormat, ZOrderFramesReorderTheDrawnSlots) {
  Posed posed("zorder");
  posed.armature->animation().Play("shuffle", -1);
  posed.armature->AdvanceTime(0.1f);
  // The list holds slot indexes in drawing order: here the first slot of the setup has moved to
  // the end.
  EXPECT_EQ(posed.armature->drawOrder(), (std::vector<int>{1, 2, 0}));
  // AdvanceTime adds to the time already played, so this reads the pose at 0.6 s.
  posed.armature->AdvanceTime(0.5f);
  EXPECT_EQ(posed.armature->drawOrder(), (std::vector<int>{0, 1, 2})) << "a frame without zOrder is the setup order";
}

TEST(DragonbonesFormat, FrameAndSoundEventsReachTheListenerOncePerPass) {
  // Ten frames at 10 per second make a play of 1 s. Frame durations add up to start times: "step"
  // sits after 2 frames at 0.2 s, "thud" after 2 + 5 at 0.7 s. With playTimes 0 the animation
  // starts over at its end.
  auto doc = nlohmann::json::parse(R"({"version": "5.5", "armature": [{"name": "a", "frameRate": 10,
    "bone": [{"name": "b"}],
    "animation": [{"name": "m", "duration": 10, "playTimes": 0,
      "frame": [{"duration": 2}, {"duration": 5, "events": [{"name": "step", "ints": [3]}]},
                {"duration": 3, "sound": "thud"}]}]}]})");
  auto parsed = ParseSkeleton(doc, "e", 1.0f);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  Armature arm(parsed.value()->armatures.front(), {});
  std::vector<std::string> heard;
  arm.onEvent = [&](const EventData& e) {
    // The prefix keeps a sound apart from a frame event of the same name.
    heard.push_back((e.kind == EventData::Kind::Sound ? "sound " : "") + e.name);
    if (e.name == "step") {
      EXPECT_EQ(e.ints, std::vector<int>{3});
    }
  };
  arm.animation().Play("m", -1);
  // Still short of 0.2 s, and the first frame carries no event.
  arm.AdvanceTime(0.1f);
  EXPECT_TRUE(heard.empty());
  arm.AdvanceTime(0.15f);  // passes 0.2 s
  EXPECT_EQ(heard, std::vector<std::string>{"step"});
  // One long advance from 0.25 s to 1.25 s crosses the end of the play. The events on both sides
  // must arrive, in the order of time.
  arm.AdvanceTime(1.0f);  // passes 0.7 s, then 1.2 s of the second play
  EXPECT_EQ(heard, (std::vector<std::string>{"step", "sound thud", "step"}));
}

TEST(DragonbonesFormat, WhatIsLeftOutIsRefusedWithALogLine) {
  // A row with loads false must fail with the message in its error. A row with loads true must
  // parse and leave the message as a warning.
  struct Case {
    const char* json;
    const char* message;  // in the error, or in a warning when the document still loads
    bool loads;
  };
  // Two rows fail on counting: three vertices have the indexes 0 to 2, so a triangle naming 3 is
  // refused, and a 1 x 1 surface has 2 x 2 grid points, so it needs 8 numbers where the bad one
  // has 6. Whatever would merely not be played or be drawn plainly is warned about and the
  // document still loads.
  const Case cases[] = {
      {R"({"version": "4.5", "armature": []})", "format version \"4.5\" is not read", false},
      {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b"}], "path": [{}]}]})",
       "path constraints is not supported", true},
      {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b"}], "slot": [{"name": "s", "blendMode": "multiply"}]}]})",
       "blend mode \"multiply\" (drawn normal)", true},
      {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b"}], "skin": [{"slot": [{"name": "s",
           "display": [{"name": "d", "type": "mesh", "share": "x"}]}]}]}]})",
       "a linked mesh is not supported", true},
      {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b"}], "skin": [{"slot": [{"name": "s",
           "display": [{"name": "d", "type": "mesh", "vertices": [0, 0, 1, 0, 1, 1], "uvs": [0, 0, 1, 0, 1, 1],
                        "triangles": [0, 1, 3]}]}]}]}]})",
       "a mesh triangle names a vertex it lacks", false},
      {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b"}, {"name": "c", "parent": "b"}],
           "ik": [{"name": "k", "bone": "c", "target": "b", "chain": 2}]}]})",
       "a chain of more than two bones is not supported", true},
      {R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b"}],
           "animation": [{"name": "m", "ik": [{"name": "k"}]}]}]})",
       "IK timelines is not supported", true},
      {R"({"version": "5.6", "armature": [{"name": "a", "bone": [{"name": "b"}, {"name": "s", "type": "surface",
           "segmentX": 1, "segmentY": 1, "vertices": [0, 0, 1, 0, 0, 1]}]}]})",
       "surface bone \"s\" has a bad grid", false},
      {R"({"version": "5.6", "armature": [{"name": "a", "bone": [{"name": "b"}, {"name": "s", "parent": "b", "type": "surface",
           "segmentX": 1, "segmentY": 1, "vertices": [0, 0, 1, 0, 0, 1, 1, 1]}], "slot": [{"name": "l", "parent": "b"}],
           "skin": [{"slot": [{"name": "l", "display": [{"name": "d", "type": "mesh", "vertices": [0, 0, 1, 0, 1, 1],
                               "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2], "weights": [1, 1, 1, 1, 1, 1, 1, 1, 1],
                               "bonePose": [1, 1, 0, 0, 1, 0, 0]}]}]}]}]})",
       "a mesh weighted to a surface bone (follows the surface's matrix, not its grid) is not supported", true},
      {R"({"version": "5.0", "armature": [{"name": "a", "bone": [{"name": "b"}],
           "animation": [{"name": "m", "frame": [{"duration": 2}, {"duration": 1, "action": "other"}]}]}]})",
       "action frames (not run) is not supported", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Created inside the loop and before parsing, so a warning from an earlier row cannot satisfy
    // this one.
    LogCapture log;
    // The JSON itself is well formed in every row; a refusal comes from ParseSkeleton.
    auto parsed = ParseSkeleton(nlohmann::json::parse(c.json), "x", 1.0f);
    EXPECT_EQ(parsed.ok(), c.loads);
    if (c.loads) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, c.message));
    } else {
      EXPECT_NE(parsed.error().find(c.message), std::string::npos) << parsed.error();
    }
  }
}

// A one-cell grid with its bottom-right corner pulled out, under a parent 10 px to the right.
// Child bones live in a 400-unit square over the grid; each takes the affine map of the grid
// triangle it lies in, beside the grid the triangle of a border cell, and beside its corners or
// far out the surface's own matrix (worked by hand).
TEST(DragonbonesFormat, SurfaceBonesBendTheirChildren) {
  // The 400-unit square covers a grid 200 wide, hence the scale of 0.5 where the grid is not
  // pulled. Upper lies at (-100, -100) in the square: halved that is (-50, -50), and the parent's
  // 10 px make it (-40, -50).
  auto doc = nlohmann::json::parse(R"({"version": "5.6", "armature": [{"name": "a", "bone": [
    {"name": "p", "transform": {"x": 10}},
    {"name": "s", "parent": "p", "type": "surface", "segmentX": 1, "segmentY": 1,
     "vertices": [-100, -100, 100, -100, -100, 100, 120, 100]},
    {"name": "upper", "parent": "s", "transform": {"x": -100, "y": -100}},
    {"name": "lower", "parent": "s", "transform": {"x": 150, "y": 150}},
    {"name": "beyond", "parent": "s", "transform": {"x": 300, "y": 300}},
    {"name": "right", "parent": "s", "transform": {"x": 600, "y": -100}},
    {"name": "rightOuter", "parent": "s", "transform": {"x": 900, "y": 150}},
    {"name": "far", "parent": "s", "transform": {"x": 1200}}]}]})");
  auto parsed = ParseSkeleton(doc, "surface", 1.0f);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  // Built without an atlas, as only bone matrices are read.
  Armature arm(parsed.value()->armatures.front(), {});
  arm.AdvanceTime(0);
  struct Case {
    const char* bone;
    Affine2D world;
  };
  // In the lower triangle the pulled corner makes the bottom edge 220 long and leans the right
  // edge by 20: a = 220 / 400 = 0.55, c = 20 / 400 = 0.05. The surface's own matrix is the mean of
  // both edges, 0.525 and 0.025, placed at the mean of the corners, x 5 + 10 = 15. Beyond then
  // lands at 0.525 * 300 + 0.025 * 300 + 15 = 180. For the bone named right, the cell's top edge
  // runs from x 110 to 535 over 800 units: 425 / 800 = 0.53125.
  const Case cases[] = {
      {"s", {0.525f, 0, 0.025f, 0.5f, 15, 0}},
      {"upper", {0.5f, 0, 0, 0.5f, -40, -50}},
      {"lower", {0.55f, 0, 0.05f, 0.5f, 100, 75}},
      {"beyond", {0.525f, 0, 0.025f, 0.5f, 180, 150}},
      // Beside the grid: a cell from its right edge out to x 1000, whose outer corners the
      // surface's own matrix places, (535, -100) and (545, 100).
      {"right", {0.53125f, 0, 0.05f, 0.5f, 327.5f, -50}},
      {"rightOuter", {0.51875f, 0, 0.025f, 0.5f, 491.875f, 75}},
      {"far", {0.525f, 0, 0.025f, 0.5f, 645, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bone);
    const Affine2D& m = arm.GetBone(c.bone)->globalTransformMatrix();
    // Both matrices are flattened in the same order, so the failing component's number names the
    // field: 0 is a, 4 is tx.
    const float got[] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
    const float want[] = {c.world.a, c.world.b, c.world.c, c.world.d, c.world.tx, c.world.ty};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-4f) << "component " << k;
  }
}

TEST(DragonbonesFormat, TypedTimelinesAreLoggedOncePerDocument) {
  // Six timeline entries spread over three animations and two armatures. Repeated types count
  // once, which leaves four names for the one line that is logged.
  auto doc = nlohmann::json::parse(R"({"version": "5.6", "armature": [
    {"name": "a", "bone": [{"name": "b"}], "animation": [
      {"name": "m", "timeline": [{"type": 50, "name": "b"}, {"type": 24, "name": "s"}]},
      {"name": "n", "timeline": [{"type": 50, "name": "b"}, {"type": 99}, {"name": "untyped"}]}]},
    {"name": "c", "bone": [{"name": "b"}], "animation": [{"name": "m", "timeline": [{"type": 24}]}]}]})");
  LogCapture log;
  ASSERT_TRUE(ParseSkeleton(doc, "typed", 1.0f).ok());
  EXPECT_EQ(log.Count("\"timeline\" lists"), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"typed\": typed \"timeline\" lists are not played and are left out "
                                              "(slot alpha, surface, type 99, untyped)"));
  // Without this the count below would still include the first document's line.
  log.Clear();
  ASSERT_TRUE(ParseSkeleton(nlohmann::json::parse(R"({"armature": [{"name": "a", "bone": [{"name": "b"}]}]})"), "plain", 1.0f).ok());
  EXPECT_EQ(log.Count("\"timeline\" lists"), 0u) << "nothing is carried over to the next document";
}

// Every flag of the format, as exporters write them: booleans, 0/1 and the strings "true"/"false" or "1"/"0".
TEST(DragonbonesFormat, FlagsReadFromBooleansNumbersAndStrings) {
  // The value is JSON text, so a case brings its own quotes: "\"0\"" is a string and "0" a number.
  // Null and a word that is no flag both fall back to the default.
  struct Case {
    const char* value;
    bool expected;  // the flags below default to true
  };
  const Case cases[] = {{"true", true},      {"false", false}, {"1", true},       {"0", false},
                        {"\"true\"", true}, {"\"false\"", false}, {"\"1\"", true}, {"\"0\"", false},
                        {"null", true},      {"\"maybe\"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string v = c.value;
    // The same text is pasted into all five flags, so one document per case covers the four bone
    // flags and the IK one.
    auto doc = nlohmann::json::parse(R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "r"},
      {"name": "b", "parent": "r", "inheritTranslation": )" + v + R"(, "inheritRotation": )" + v +
                                     R"(, "inheritScale": )" + v + R"(, "inheritReflection": )" + v + R"(},
      {"name": "c", "parent": "b"}],
      "ik": [{"name": "k", "bone": "c", "target": "r", "chain": 1, "bendPositive": )" + v + R"(}]}]})");
    auto parsed = ParseSkeleton(doc, "flags", 1.0f);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const ArmatureData& arm = *parsed.value()->armatures.front();
    // Bones keep the order of the document here: r, b, c.
    const BoneData& b = arm.bones[1];
    EXPECT_EQ(b.inheritTranslation, c.expected);
    EXPECT_EQ(b.inheritRotation, c.expected);
    EXPECT_EQ(b.inheritScale, c.expected);
    EXPECT_EQ(b.inheritReflection, c.expected);
    ASSERT_EQ(arm.iks.size(), 1u);
    EXPECT_EQ(arm.iks[0].bendPositive, c.expected);
    // Read by the atlas parser, a separate path from the skeleton's, and with the opposite
    // default.
    auto atlas = ParseAtlas(nlohmann::json::parse(R"({"SubTexture": [{"name": "r", "width": 2, "height": 1, "rotated": )" +
                                                  v + "}]}"), "flags", 1.0f);
    ASSERT_TRUE(atlas.ok()) << atlas.error();
    // "rotated" defaults to false: only a true value turns the region.
    EXPECT_EQ(atlas.value()->regions[0].rotated, c.expected && v != "null" && v != "\"maybe\"");
  }
}

// The overshoot fixture's curve dips below 0 after its start and passes 1 before its end; every
// channel follows it both ways. Values from the reference runtime.
TEST(DragonbonesFormat, CurvesBelowZeroAndAboveOnePlayAsSampled) {
  struct Case {
    float t, x, y, turn, scaleX, alpha, red;  // turn in degrees
  };
  // The channels of a row share one progress p: x = 20 + 100p, y = 50 - 20p, turn = 60p, scale = 1
  // + 0.5p, alpha = 0.8 - 0.6p, red = 0.5 + 0.5p. At 0.06 s p is about -0.0626, so x falls to
  // 13.744 and the turn is negative. At 0.90 s p is about 1.0753, so x passes 120 and reaches
  // 127.528.
  const Case cases[] = {
      {0.02f, 17.0672f, 50.5866f, -1.7597f, 0.9853f, 0.8176f, 0.4853f},
      {0.06f, 13.7440f, 51.2512f, -3.7536f, 0.9687f, 0.8375f, 0.4687f},
      {0.10f, 14.4360f, 51.1128f, -3.3384f, 0.9722f, 0.8334f, 0.4722f},
      {0.15f, 18.9100f, 50.2180f, -0.6540f, 0.9946f, 0.8065f, 0.4945f},
      {0.50f, 87.1900f, 36.5620f, 40.3140f, 1.3359f, 0.3969f, 0.8359f},
      {0.80f, 126.7000f, 28.6600f, 64.0200f, 1.5335f, 0.1598f, 1.0000f},
      {0.90f, 127.5280f, 28.4944f, 64.5168f, 1.5376f, 0.1548f, 1.0000f},
  };
  Posed posed("overshoot");
  ASSERT_NE(posed.armature, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    // Called for the pose it leaves behind; the returned vertices are not needed.
    posed.At("swing", c.t, "s");
    const Affine2D& m = posed.armature->GetBone("e")->globalTransformMatrix();
    EXPECT_NEAR(m.tx, c.x, 1e-3f);
    EXPECT_NEAR(m.ty, c.y, 1e-3f);
    EXPECT_NEAR(std::atan2(m.b, m.a) * 180.0f / 3.14159265f, c.turn, 1e-3f);
    EXPECT_NEAR(std::hypot(m.a, m.b), c.scaleX, 1e-4f);
    const ColorTransform& color = posed.armature->GetSlot("s")->color();
    // A channel is its multiplier plus its offset on the 0..255 scale. The clamp matters for red
    // in the last two rows, where p above 1 would give about 1.03 and 1.04 against the expected 1.
    EXPECT_NEAR(std::clamp(color.aM + color.aO / 255.0f, 0.0f, 1.0f), c.alpha, 1e-4f);
    EXPECT_NEAR(std::clamp(color.rM + color.rO / 255.0f, 0.0f, 1.0f), c.red, 1e-4f);
  }
}

// Bone and slot timelines of the 5.0 form, and the events its bone frames carry.
TEST(DragonbonesFormat, The50FrameFormMovesBonesFadesSlotsAndSendsBoneEvents) {
  Posed posed("form50");
  ASSERT_NE(posed.armature, nullptr);
  posed.At("move", 0.3f, "s");  // 7.2 frames: between the slot's second and third frames
  // Held across the next At call: restarting the animation changes the slot in place, so the same
  // reference shows the later state.
  const Slot& s = *posed.armature->GetSlot("s");
  EXPECT_NEAR(s.color().aM, 0.48f, 1e-5f);
  EXPECT_NEAR(s.color().rM, 0.68f, 1e-5f);
  EXPECT_EQ(s.displayIndex(), 0);
  const Affine2D& arm = posed.armature->GetBone("arm")->globalTransformMatrix();
  // Setup (10, 5) plus 0.9 of the way from the first key to the second's (30, -10).
  EXPECT_NEAR(arm.tx, 37.0f, 1e-4f);
  // The same 0.9 on the other axis: 5 - 0.9 * 10 = -4.
  EXPECT_NEAR(arm.ty, -4.0f, 1e-4f);
  // 13.2 frames at the same 24 per second; the slot shows its second display by then.
  posed.At("move", 0.55f, "s");
  EXPECT_EQ(s.displayIndex(), 1);
  EXPECT_NEAR(s.color().aM, 0.48f, 1e-5f);

  std::vector<std::pair<std::string, std::string>> heard;  // event, bone
  // Set after the two poses above, so their events are not in the list. The bone's name is kept
  // because it tells an event of a bone frame from one that belongs to no bone, which comes with
  // an empty name.
  posed.armature->onEvent = [&](const EventData& e) { heard.emplace_back(e.name, e.bone); };
  posed.armature->animation().Play("move", -1);
  posed.armature->AdvanceTime(0.6f);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{{"swing", "arm"}, {"half", ""}}));
}

TEST(DragonbonesFormat, AtlasesInsideTheSkeleton) {
  auto read = ParseEmbeddedAtlases(ReadJson("skeletal/embedded_ske.json"), "e", 1.0f);
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_EQ(read.value().size(), 1u);
  EXPECT_EQ(read.value()[0]->imagePath, "parts_tex.png");
  ASSERT_NE(read.value()[0]->GetRegion("trim"), nullptr);
  // Negative because the offset is counted from the packed pixels back to the full picture, whose
  // left edge is 4 further left.
  EXPECT_EQ(read.value()[0]->GetRegion("trim")->frameX, -4);

  // A skeleton without atlases is a success with an empty list, not an error, so callers have to
  // look at the list as well.
  auto none = ParseEmbeddedAtlases(nlohmann::json::parse(R"({"armature": []})"), "e", 1.0f);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
  // A bad region fails the whole read, and the message names it.
  auto bad = ParseEmbeddedAtlases(
      nlohmann::json::parse(R"({"textureAtlas": [{"SubTexture": [{"name": "r", "width": -1}]}]})"), "e", 1.0f);
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("atlas region \"r\" has a negative size"), std::string::npos) << bad.error();
}

TEST(DragonbonesFormat, MixedAnimationsAddTheirWeightedValues) {
  Posed posed("hero", "nodes/hero_tex.json");
  ASSERT_NE(posed.armature, nullptr);
  posed.armature->animation().Play("idle", -1);
  // Mix adds a second state beside the running one, where Play starts an animation as the main
  // one. The weight scales what it contributes.
  ASSERT_NE(posed.armature->animation().Mix("wave", 0.5f, -1), nullptr);
  posed.armature->AdvanceTime(0.5f);
  // idle turns the body 45 degrees by now; wave's arm drop of 25 counts half.
  const float r = 45 * 3.14159265f / 180;
  // The arm sits at (100, 12.5) in the body's space, the 12.5 being 25 at weight 0.5. Turned by 45
  // degrees that is 70.71 - 8.84 = 61.87 across and 70.71 + 8.84 = 79.55 down.
  const Bone* arm = posed.armature->GetBone("arm");
  EXPECT_NEAR(arm->globalX(), std::cos(r) * 100 - std::sin(r) * 12.5f, 1e-3f);
  EXPECT_NEAR(arm->globalY(), std::sin(r) * 100 + std::cos(r) * 12.5f, 1e-3f);
  EXPECT_EQ(posed.armature->animation().states().size(), 2u) << "mixing fades nothing out";
}

TEST(DragonbonesFormat, ChildArmaturesDrawInTheirSlotsPlace) {
  DragonBonesFactory factory;
  ASSERT_NE(factory.ParseDragonBonesData(nlohmann::json::parse(R"({"version": "5.5", "armature": [
    {"name": "main", "bone": [{"name": "root"}, {"name": "holder", "parent": "root", "transform": {"x": 50, "skX": 90, "skY": 90}}],
     "slot": [{"name": "s", "parent": "holder"}],
     "skin": [{"slot": [{"name": "s", "display": [{"name": "part", "type": "armature"}]}]}]},
    {"name": "part", "bone": [{"name": "r"}], "slot": [{"name": "p", "parent": "r"}],
     "skin": [{"slot": [{"name": "p", "display": [{"name": "square", "transform": {"x": 16}}]}]}]}]})"), "c"),
            nullptr);
  ASSERT_NE(factory.ParseTextureAtlasData(ReadJson("skeletal/parts_tex.json"), Material::Create(SkeletalShader::Get()), "c"),
            nullptr);
  auto armature = factory.BuildArmature("main", "c");
  ASSERT_NE(armature, nullptr);
  // Poses the main armature and the one inside its slot; Draw reads the result.
  armature->AdvanceTime(0);
  kestrova::skeletal::DrawBuffers buffers;
  armature->Draw(buffers);
  // The child adds its square to the parent's buffers; the main slot has no picture of its own to
  // add. To trace one corner: (0, -16) in the part turns by 90 degrees to (16, 0), and the
  // holder's x 50 makes it (66, 0).
  ASSERT_EQ(buffers.items.size(), 1u);
  // The part's square spans x 0..32 of its own space; the holder turns it 90 degrees at x 50.
  ExpectPoints({buffers.positions.begin(), buffers.positions.end()}, {{66, 0}, {66, 32}, {34, 32}, {34, 0}});
}

TEST(DragonbonesFormat, CurvesPlayAsSamplesOneMoreThanTheTweenHasFrames) {
  Easing e;
  e.kind = Easing::Kind::Curve;
  // The two handles mirror each other about (0.5, 0.5), so the exact middle of this curve is 0.5.
  e.curve = {{0.5f, 0.0f}, {0.5f, 1.0f}};
  // Has to follow the handles, since it fills the samples from them. The argument counts samples,
  // not frames: 13 stands for a tween of 12 frames.
  e.SampleCurve(13);
  ASSERT_EQ(e.samples.size(), 13u);
  // Both ends are exact in spite of the sampling, so a tween starts and lands on its keys.
  EXPECT_FLOAT_EQ(e.Apply(0), 0);
  EXPECT_FLOAT_EQ(e.Apply(1), 1);
  // The tolerance is far smaller than the gap to 0.5, so solving the curve exactly would fail
  // here.
  EXPECT_NEAR(e.Apply(0.5f), 0.4999f, 1e-6f) << "the sample's bracket is 1/10000 wide";
  EXPECT_LT(e.Apply(0.25f), 0.25f) << "an ease-in-out curve lags early";
}

// Golden pictures: each fixture posed and drawn through the platform's meshes and materials.
class DragonbonesGolden : public ::testing::Test {
 protected:
  static constexpr int kSize = 128;
  // Without a GL device the test is skipped rather than failed. The device is made before the
  // world, and the world before the camera object that lives in it.
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    platform::GlDeviceOptions options;
    options.width = kSize;
    options.height = kSize;
    auto device = platform::GlDevice::Create(options);
    if (!device) GTEST_SKIP() << "No headless GL: " << device.error();
    device_ = std::move(device.value());
    world_ = std::make_unique<platform::World>();
    auto* eye = platform::SceneObject::Create("camera");
    eye->SetLocalPosition({0, 0, -10});
    auto* camera = eye->AddComponent<platform::Camera>();
    // Half the view's height, so 128 units fill 128 pixels: one unit is one pixel and x 0 falls on
    // column 64.
    camera->orthographicSize = kSize / 2.0f;
    camera->backgroundColor = platform::Color(0.1f, 0.1f, 0.1f, 1);
  }
  // The factory and the world let go of their materials, meshes and textures while the GL device
  // still exists; it goes last. This also runs after a skipped SetUp, where the pointers are still
  // null and reset does nothing.
  void TearDown() override {
    factory_.Clear();
    world_.reset();
    device_.reset();
    platform::Log::SetConsoleEnabled(true);
  }
  // The image goes into a small texture created to receive it. The _Premultiplied value must match
  // how the pixels are stored, since the shader is told and does not find out.
  std::shared_ptr<Material> Page(const std::string& png, bool premultiplied = false) {
    const std::string bytes = ReadText(png);
    auto texture = platform::Texture2D::Create(1, 1);
    EXPECT_TRUE(texture->LoadImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    auto material = Material::Create(SkeletalShader::Get());
    material->SetMainTexture(texture);
    material->SetFloat("_Premultiplied", premultiplied ? 1.0f : 0.0f);
    return material;
  }
  // Cleared first because each call uses the same key "g" and would otherwise meet the previous
  // data. Returns null when the armature cannot be built, which callers check.
  ArmatureDisplay* Show(const std::string& skeleton, const std::string& atlas, const std::shared_ptr<Material>& page,
                        float scale) {
    factory_.Clear();
    EXPECT_NE(factory_.ParseDragonBonesData(ReadJson(skeleton), "g"), nullptr);
    EXPECT_NE(factory_.ParseTextureAtlasData(ReadJson(atlas), page, "g"), nullptr);
    auto* display = factory_.BuildArmatureDisplay(factory_.GetDragonBonesData("g")->armatureNames.front(), "g");
    // Scales x and y alone, which shrinks a fixture into the 128-pixel frame.
    if (display) display->sceneObject()->SetLocalScale({scale, scale, 1});
    return display;
  }
  // Captures one frame of the whole world, so any display that was not put away would be in the
  // picture. The check is an EXPECT, so the remaining cases still run after a mismatch.
  void Expect(const std::string& name) {
    platform::Image frame = platform::CaptureFrames(*world_, 1);
    auto s = platform::MatchGolden(frame, FixturePath("skeletal/golden/" + name + ".png"));
    EXPECT_TRUE(s.ok()) << s.error();
  }
  // Members are destroyed from the last to the first, which gives the same order as TearDown:
  // factory, world, device.
  std::unique_ptr<platform::GlDevice> device_;
  std::unique_ptr<platform::World> world_;
  DragonBonesFactory factory_;
};

TEST_F(DragonbonesGolden, FixturesAndTheExampleCharacters) {
  struct Case {
    const char* name;
    const char* animation;
    float time;
    float scale;
  };
  // The scale brings a fixture inside the 64 units on either side of the centre: an IK target at x
  // 120 would be outside, while 120 * 0.4 = 48 fits.
  const Case cases[] = {{"mesh_weights", "bend", 0.5f, 0.8f}, {"deform", "wobble", 0.4f, 0.8f},
                        {"ik_positive", "reach", 0.5f, 0.4f},  {"ik_negative", "reach", 0.5f, 0.4f},
                        {"ik_one", "reach", 0.5f, 0.4f},       {"easing", "ease", 1.75f, 0.8f},
                        {"seam", "turn", 0.25f, 1.0f},         {"zorder", "shuffle", 0.1f, 1.5f},
                        {"frames", "still", 0.0f, 1.0f},       {"inherit", "grow", 0.3f, 0.8f}};
  // One page serves all the fixtures, as they share an atlas; the hero below has its own.
  auto page = Page("skeletal/parts_tex.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArmatureDisplay* display = Show(std::string("skeletal/") + c.name + "_ske.json", "skeletal/parts_tex.json", page, c.scale);
    ASSERT_NE(display, nullptr);
    display->armature()->animation().Play(c.animation, -1);
    display->armature()->AdvanceTime(c.time);
    Expect(c.name);
    // Put away before the next fixture is shown, or both would be in the next picture.
    display->Dispose();
  }
  auto hero = Page("nodes/hero_tex.png");
  ArmatureDisplay* display = Show("nodes/hero_ske.json", "nodes/hero_tex.json", hero, 0.25f);
  ASSERT_NE(display, nullptr);
  display->armature()->animation().Play("idle", -1);
  display->armature()->AdvanceTime(0.5f);
  Expect("hero_idle");
}

// The example drama's own character (examples/drama/chars, made by
// tools/drama_assets): each animation at two times, and its second skin.
TEST_F(DragonbonesGolden, TheExampleDramasCharacter) {
  struct Case {
    const char* golden;
    const char* animation;
    float time;
    const char* skin;  // replaces the default skin's slots it names
  };
  const Case cases[] = {{"ai_idle_0", "idle", 0.0f, nullptr},   {"ai_idle_1", "idle", 1.0f, nullptr},
                        {"ai_wave_0", "wave", 0.0f, nullptr},   {"ai_wave_1", "wave", 0.5f, nullptr},
                        {"ai_green", "idle", 0.5f, "green"}};
  // Page looks under tests/fixtures, hence the two steps up to the source directory.
  auto page = Page("../../examples/drama/chars/ai_tex.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ArmatureDisplay* display =
        Show("../../examples/drama/chars/ai_ske.json", "../../examples/drama/chars/ai_tex.json", page, 0.4f);
    ASSERT_NE(display, nullptr);
    // The armature's origin is at its feet: stand them near the frame's bottom.
    display->sceneObject()->SetLocalPosition({0, -60, 0});
    // The skin is swapped before the animation starts and the armature is posed, so the captured
    // frame shows the new displays.
    if (c.skin) {
      // Points into the data the factory holds, which stays until the next Show clears it.
      const SkinData* skin = nullptr;
      for (const auto& s : factory_.GetDragonBonesData("g")->GetArmature("ai")->skins) {
        if (s->name == c.skin) skin = s.get();
      }
      ASSERT_NE(skin, nullptr);
      factory_.ReplaceSkin(*display->armature(), *skin);
    }
    display->armature()->animation().Play(c.animation, -1);
    display->armature()->AdvanceTime(c.time);
    Expect(c.golden);
    display->Dispose();
  }
}

TEST_F(DragonbonesGolden, PremultipliedPagesAndAdditiveSlotsBlendAsTheyShould) {
  // A half-transparent white page, stored straight or premultiplied; the same picture either way.
  auto halfWhite = [](bool premultiplied) {
    auto texture = platform::Texture2D::Create(4, 4);
    std::vector<platform::Color32> px(16, premultiplied ? platform::Color32{128, 128, 128, 128}
                                                        : platform::Color32{255, 255, 255, 128});
    EXPECT_TRUE(texture->SetPixels32(px).ok());
    EXPECT_TRUE(texture->Apply(false, false).ok());
    auto m = Material::Create(SkeletalShader::Get());
    m->SetMainTexture(texture);
    m->SetFloat("_Premultiplied", premultiplied ? 1.0f : 0.0f);
    return m;
  };
  // The 4-pixel picture scaled by 8 gives 32-pixel squares centred at x -20 and 20. They span
  // -36..-4 and 4..36, so they do not overlap and each shows its own blend over the background.
  const std::string skeleton = R"({"version": "5.5", "armature": [{"name": "a", "bone": [{"name": "b"}],
    "slot": [{"name": "n"}, {"name": "add", "blendMode": "add"}],
    "skin": [{"slot": [{"name": "n", "display": [{"name": "q", "transform": {"x": -20, "scX": 8, "scY": 8}}]},
                       {"name": "add", "display": [{"name": "q", "transform": {"x": 20, "scX": 8, "scY": 8}}]}]}]}]})";
  const std::string atlas = R"({"imagePath": "x.png", "width": 4, "height": 4, "SubTexture": [{"name": "q", "x": 0, "y": 0, "width": 4, "height": 4}]})";
  // The expected colours below are the same for both rounds; only the stored pixels and the
  // shader's setting differ.
  for (bool premultiplied : {false, true}) {
    SCOPED_TRACE(premultiplied ? "premultiplied" : "straight");
    factory_.Clear();
    ASSERT_NE(factory_.ParseDragonBonesData(nlohmann::json::parse(skeleton), "g"), nullptr);
    ASSERT_NE(factory_.ParseTextureAtlasData(nlohmann::json::parse(atlas), halfWhite(premultiplied), "g"), nullptr);
    ArmatureDisplay* display = factory_.BuildArmatureDisplay("a", "g");
    ASSERT_NE(display, nullptr);
    // Two slots with different blend modes cannot share one run, so the display gets a child
    // object for each.
    EXPECT_EQ(display->sceneObject()->childCount(), 2) << "normal and additive runs are drawn apart";
    platform::Image frame = platform::CaptureFrames(*world_, 1);
    // Background 0.1 grey (26): normal mixes half way to white, additive adds half of white.
    const auto normal = frame.At(kSize / 2 - 20, kSize / 2), added = frame.At(kSize / 2 + 20, kSize / 2);
    // 26 + 229 / 2 gives 140 for the normal square and 26 + 128 gives 154 for the additive one.
    // The tolerance of 3 allows for rounding and still tells the two apart.
    EXPECT_NEAR(normal.r, 26 + (255 - 26) / 2, 3);
    EXPECT_NEAR(added.r, 26 + 128, 3);
    // Disposed and followed by a world step, so the squares of this round are gone before the next
    // one is captured.
    display->Dispose();
    world_->Step();
  }
}

}  // namespace
}  // namespace kestrova::skeletal::dragonbones
