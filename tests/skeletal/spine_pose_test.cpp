// Poses of small skeleton files against values worked out by hand from the format's published
// description: bezier curves, shear, inherit modes, IK, transform and path constraints, deform
// and draw-order keys, and the animation state's fades, queues and events.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "skeletal/skeleton_spine.h"

namespace kestrova::skeletal::spine {
namespace {

constexpr float kPi = 3.14159265358979f;

std::shared_ptr<Texture2D> Page() {
  auto t = Texture2D::Create(16, 16);
  t->name = "parts";
  return t;
}

std::shared_ptr<SkeletonData> Load(const std::string& json) {
  auto atlas = Atlas::Create("parts.png\nsize: 16,16\nblock\n  bounds: 0, 0, 16, 16\n", {Page()}, nullptr);
  EXPECT_TRUE(atlas.ok());
  auto read = ReadSkeletonJson(json, atlas.value(), 1.0f);
  EXPECT_TRUE(read.ok()) << read.error();
  return read.ok() ? read.value() : nullptr;
}

// The skeleton posed by `animation` at `time` (none: the setup pose).
struct Posed {
  explicit Posed(std::shared_ptr<SkeletonData> d) : data(std::move(d)), skeleton(data), state(data) {}
  void At(const std::string& animation, float time) {
    skeleton.SetBonesToSetupPose();
    skeleton.SetSlotsToSetupPose();
    state.ClearTracks();
    if (!animation.empty()) {
      TrackEntry* e = state.SetAnimation(0, animation, false).value();
      e->trackTime = time;
    }
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
  }
  const Affine2D& World(const std::string& bone) const {
    return skeleton.bones[static_cast<size_t>(data->FindBone(bone))].world;
  }
  std::shared_ptr<SkeletonData> data;
  Skeleton skeleton;
  AnimationState state;
};

float Degrees(float x, float y) { return std::atan2(y, x) * 180.0f / kPi; }

TEST(SpinePoses, BezierCurvesAtTheirQuarterPoints) {
  // Rotate 0 -> 100 over 1 s with handles at a third and two thirds of the time: x(s) = s, so
  // y = 300 s^2 (1 - s) + 100 s^3, giving 15.625, 50 and 84.375 at the quarters.
  // Translate over 2 s: x has the same shape; y's handles both sit at the end value 40, so
  // y = 40 (1 - (1 - s)^3): 23.125, 35 and 39.375.
  // The audit's [0.9, 0, 1, 0] to 90 degrees: x(s) = t solved by bisection in a short script
  // from the cubic's definition: 0.09404, 1.07381 and 6.12788 degrees.
  auto data = Load(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root"}, {"name": "c", "parent": "root"}],
    "animations": {
      "ease": {"bones": {
        "b": {"rotate": [{"time": 0, "value": 0, "curve": [0.333333, 0, 0.666667, 100]}, {"time": 1, "value": 100}]},
        "c": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": [0.666667, 0, 1.333333, 100, 0.666667, 40, 1.333333, 40]},
                            {"time": 2, "x": 100, "y": 40}]}}},
      "late": {"bones": {"b": {"rotate": [{"time": 0, "curve": [0.9, 0, 1, 0]}, {"time": 1, "value": 90}]}}},
      "steps": {"bones": {"b": {"rotate": [{"time": 0, "value": 10, "curve": "stepped"}, {"time": 1, "value": 90}]}}}
    }})");
  ASSERT_TRUE(data);
  Posed p(data);
  struct Case {
    const char* animation;
    float time;
    const char* bone;
    float rotation, x, y;
  };
  const Case cases[] = {
      {"ease", 0.25f, "b", 15.625f, 0, 0},   {"ease", 0.5f, "b", 50.0f, 0, 0},  {"ease", 0.75f, "b", 84.375f, 0, 0},
      {"ease", 0.5f, "c", 0, 15.625f, 23.125f}, {"ease", 1.0f, "c", 0, 50.0f, 35.0f},
      {"ease", 1.5f, "c", 0, 84.375f, 39.375f},
      {"late", 0.25f, "b", 0.094041f, 0, 0}, {"late", 0.5f, "b", 1.073811f, 0, 0}, {"late", 0.75f, "b", 6.127879f, 0, 0},
      {"steps", 0.99f, "b", 10.0f, 0, 0},    {"steps", 1.0f, "b", 90.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.animation) + " " + c.bone + " at " + std::to_string(c.time));
    p.At(c.animation, c.time);
    const BoneLocal& l = p.skeleton.bones[static_cast<size_t>(data->FindBone(c.bone))].local;
    EXPECT_NEAR(l.rotation, c.rotation, 1e-4f);
    EXPECT_NEAR(l.x, c.x, 1e-4f);
    EXPECT_NEAR(l.y, c.y, 1e-4f);
  }
}

TEST(SpinePoses, ShearTimelinesLeanTheBoneAxes) {
  // shearX turns the x axis, shearY the y axis (from its upright 90 degrees); a child 10 along x
  // follows the sheared x axis.
  auto data = Load(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "shearY": 5},
                                 {"name": "tip", "parent": "b", "x": 10}],
    "animations": {
      "lean": {"bones": {"b": {"shear": [{"time": 0}, {"time": 1, "x": 20, "y": 40}]}}},
      "split": {"bones": {"b": {"shearx": [{"time": 0}, {"time": 1, "value": 30}],
                                "sheary": [{"time": 0, "value": -10}, {"time": 1, "value": 10}]}}}
    }})");
  ASSERT_TRUE(data);
  Posed p(data);
  struct Case {
    const char* animation;
    float time;
    float xAngle, yAngle;  // world directions of the axes
  };
  const Case cases[] = {
      {"lean", 0.0f, 0.0f, 95.0f}, {"lean", 0.5f, 10.0f, 115.0f}, {"lean", 1.0f, 20.0f, 135.0f},
      {"split", 0.5f, 15.0f, 95.0f}, {"split", 1.0f, 30.0f, 105.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time));
    p.At(c.animation, c.time);
    const Affine2D& w = p.World("b");
    EXPECT_NEAR(Degrees(w.a, w.b), c.xAngle, 1e-3f);
    EXPECT_NEAR(Degrees(w.c, w.d), c.yAngle, 1e-3f);
    EXPECT_NEAR(std::hypot(w.c, w.d), 1.0f, 1e-5f) << "shear keeps the axis length";
    const float r = c.xAngle * kPi / 180;
    EXPECT_NEAR(p.World("tip").tx, 10 * std::cos(r), 1e-3f);
    EXPECT_NEAR(p.World("tip").ty, 10 * std::sin(r), 1e-3f);
  }
}

TEST(SpinePoses, InheritModesTakeOnlyTheirShareOfTheParent) {
  // The parent turns by 90 degrees and scales by 2 (or mirrors x); the child sits 10 along the
  // parent's x axis, so it lands at (0, 20) in every mode but mirrored ones, at (-10, 0).
  struct Case {
    const char* mode;
    const char* parent;  // bone fields
    float x, y;          // child's world position
    float ax, ay, bx, by;  // child's world x and y axes
  };
  const Case cases[] = {
      {"normal", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", 0, 20, 0, 2, -2, 0},
      {"onlyTranslation", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", 0, 20, 1, 0, 0, 1},
      {"noRotationOrReflection", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", 0, 20, 2, 0, 0, 2},
      {"noScale", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", 0, 20, 0, 1, -1, 0},
      {"noScaleOrReflection", R"("rotation": 90, "scaleX": 2, "scaleY": 2)", 0, 20, 0, 1, -1, 0},
      // A mirrored parent: noScale keeps the mirror (y axis stays up), noScaleOrReflection turns
      // by 180 degrees instead, and noRotationOrReflection drops it.
      {"noScale", R"("scaleX": -1)", -10, 0, -1, 0, 0, 1},
      {"noScaleOrReflection", R"("scaleX": -1)", -10, 0, -1, 0, 0, -1},
      {"noRotationOrReflection", R"("scaleX": -1)", -10, 0, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " under " + c.parent);
    auto data = Load(std::string(R"({"bones": [{"name": "root"}, {"name": "p", "parent": "root", )") + c.parent +
                     R"(}, {"name": "c", "parent": "p", "x": 10, "transform": ")" + c.mode + R"("}]})");
    ASSERT_TRUE(data);
    Posed p(data);
    p.At("", 0);
    const Affine2D& w = p.World("c");
    EXPECT_NEAR(w.tx, c.x, 1e-4f);
    EXPECT_NEAR(w.ty, c.y, 1e-4f);
    EXPECT_NEAR(w.a, c.ax, 1e-4f);
    EXPECT_NEAR(w.b, c.ay, 1e-4f);
    EXPECT_NEAR(w.c, c.bx, 1e-4f);
    EXPECT_NEAR(w.d, c.by, 1e-4f);
  }
  auto bad = Atlas::Create("parts.png\nsize: 16,16\n", {Page()}, nullptr);
  EXPECT_FALSE(ReadSkeletonJson(R"({"bones": [{"name": "root", "transform": "sideways"}]})", bad.value(), 1).ok());
}

TEST(SpinePoses, TwoBoneIkReachesWithBendAndSoftness) {
  // Upper arm at the origin and forearm, both 10 long, lying along x. Reaching (10, 10): the
  // elbow makes a right angle; bending positive puts it at (10, 0), negative at (0, 10).
  // Softness s eases the reach from s short of full length: a target at 19 with s = 4 lies 3
  // into the eased band, so the chain reaches 20 - 4 (1 - 3 / 8)^2 = 18.4375.
  struct Case {
    float tx, ty;
    bool bendPositive;
    float softness, mix;
    float elbowX, elbowY, tipX, tipY;
  };
  const float h = 10 * std::sqrt(0.5f);
  const float soft = 18.4375f, elbowX = soft / 2, elbowY = std::sqrt(100 - elbowX * elbowX);
  const Case cases[] = {
      {10, 10, true, 0, 1, 10, 0, 10, 10},
      {10, 10, false, 0, 1, 0, 10, 10, 10},
      {10, 10, true, 0, 0.5f, 10, 0, 10 + h, h},  // half the forearm's 90 degree turn
      {19, 0, true, 4, 1, elbowX, -elbowY, soft, 0},
      {19, 0, false, 4, 1, elbowX, elbowY, soft, 0},
      {16, 0, true, 4, 1, 8, -6, 16, 0},    // where the eased band starts: reached exactly
      {30, 0, true, 4, 1, 10, 0, 20, 0},    // beyond it: straight
      {30, 0, true, 0, 1, 10, 0, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("target " + std::to_string(c.tx) + ", " + std::to_string(c.ty) + " softness " +
                 std::to_string(c.softness) + " mix " + std::to_string(c.mix));
    auto data = Load(R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 10},
        {"name": "lower", "parent": "upper", "x": 10, "length": 10},
        {"name": "target", "parent": "root", "x": )" + std::to_string(c.tx) + R"(, "y": )" + std::to_string(c.ty) + R"(}],
      "ik": [{"name": "arm", "bones": ["upper", "lower"], "target": "target", "bendPositive": )" +
                     (c.bendPositive ? "true" : "false") + R"(, "softness": )" + std::to_string(c.softness) +
                     R"(, "mix": )" + std::to_string(c.mix) + "}]}");
    ASSERT_TRUE(data);
    Posed p(data);
    p.At("", 0);
    const Affine2D& lower = p.World("lower");
    const glm::vec2 tip = lower.Apply({10, 0});
    EXPECT_NEAR(lower.tx, c.elbowX, 1e-3f);
    EXPECT_NEAR(lower.ty, c.elbowY, 1e-3f);
    EXPECT_NEAR(tip.x, c.tipX, 1e-3f);
    EXPECT_NEAR(tip.y, c.tipY, 1e-3f);
  }
}

TEST(SpinePoses, OneBoneIkPointsCompressesAndStretches) {
  // A bone 10 long at the origin aims at a target; stretch and compress scale it to reach.
  struct Case {
    const char* flags;
    float tx, ty;
    float angle, scaleX, scaleY;
  };
  const Case cases[] = {
      {"", 0, 5, 90, 1, 1},
      {R"(, "compress": true)", 0, 5, 90, 0.5f, 1},
      {R"(, "compress": true, "uniform": true)", 0, 5, 90, 0.5f, 0.5f},
      {R"(, "compress": true)", 0, 20, 90, 1, 1},  // compress alone does not stretch
      {R"(, "stretch": true)", -20, 0, 180, 2, 1},
      {R"(, "stretch": true, "mix": 0.5)", -20, 0, 90, 1.5f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + " to " + std::to_string(c.tx) + ", " + std::to_string(c.ty));
    auto data = Load(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "length": 10},
        {"name": "target", "parent": "root", "x": )" + std::to_string(c.tx) + R"(, "y": )" + std::to_string(c.ty) + R"(}],
      "ik": [{"name": "aim", "bones": ["b"], "target": "target")" + c.flags + "}]}");
    ASSERT_TRUE(data);
    Posed p(data);
    p.At("", 0);
    const Affine2D& w = p.World("b");
    EXPECT_NEAR(std::fmod(Degrees(w.a, w.b) + 360.0f, 360.0f), c.angle, 1e-3f);
    EXPECT_NEAR(std::hypot(w.a, w.b), c.scaleX, 1e-4f);
    EXPECT_NEAR(std::hypot(w.c, w.d), c.scaleY, 1e-4f);
  }
}

TEST(SpinePoses, TransformConstraintMixesRotation) {
  // The target is turned by 90 degrees; the constrained bone at (10, 0) turns by the mixed share,
  // carrying its child (5 along its x axis) along. Local mode works on the bones' own values:
  // absolute moves 30 towards 90, relative adds the target's 90.
  struct Case {
    const char* fields;
    float angle;
  };
  const Case cases[] = {
      {R"("mixRotate": 0)", 30},
      {R"("mixRotate": 0.5)", 60},
      {R"("mixRotate": 1)", 90},
      {R"("mixRotate": 1, "rotation": 10)", 100},
      {R"("mixRotate": 0.5, "local": true)", 60},
      {R"("mixRotate": 0.5, "relative": true)", 75},
      {R"("mixRotate": 0.5, "local": true, "relative": true)", 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    auto data = Load(std::string(R"({"bones": [{"name": "root"}, {"name": "t", "parent": "root", "rotation": 90},
        {"name": "b", "parent": "root", "x": 10, "rotation": 30}, {"name": "child", "parent": "b", "x": 5}],
      "transform": [{"name": "follow", "bones": ["b"], "target": "t", "mixX": 0, "mixScaleX": 0, "mixShearY": 0, )") +
                     c.fields + "}]}");
    ASSERT_TRUE(data);
    Posed p(data);
    p.At("", 0);
    const Affine2D& w = p.World("b");
    EXPECT_NEAR(Degrees(w.a, w.b), c.angle, 1e-3f);
    EXPECT_NEAR(w.tx, 10, 1e-4f) << "no translation mix";
    EXPECT_NEAR(w.ty, 0, 1e-4f);
    const float r = c.angle * kPi / 180;
    EXPECT_NEAR(p.World("child").tx, 10 + 5 * std::cos(r), 1e-3f);
    EXPECT_NEAR(p.World("child").ty, 5 * std::sin(r), 1e-3f);
  }

  // A timeline moves the rotation mix from 0 to 1: at the half the bone is halfway to the target.
  auto data = Load(R"({"bones": [{"name": "root"}, {"name": "t", "parent": "root", "rotation": 90},
        {"name": "b", "parent": "root"}],
      "transform": [{"name": "follow", "bones": ["b"], "target": "t", "mixRotate": 0, "mixX": 0, "mixScaleX": 0,
                     "mixShearY": 0}],
      "animations": {"turn": {"transform": {"follow": [{"time": 0, "mixRotate": 0, "mixX": 0, "mixScaleX": 0,
                                                        "mixShearY": 0},
                                                       {"time": 1, "mixRotate": 1, "mixX": 0, "mixScaleX": 0,
                                                        "mixShearY": 0}]}}}})");
  ASSERT_TRUE(data);
  Posed p(data);
  p.At("turn", 0.5f);
  EXPECT_NEAR(Degrees(p.World("b").a, p.World("b").b), 45, 1e-3f);
  EXPECT_NEAR(p.skeleton.transform[0].mixX, 0, 1e-6f);
  p.At("", 0);
  EXPECT_NEAR(Degrees(p.World("b").a, p.World("b").b), 0, 1e-3f) << "the setup pose restores the setup mixes";
}

TEST(SpinePoses, TransformConstraintMixesTranslationAndScale) {
  // The target sits at (0, 20), turned by 90 degrees and scaled by 2; the bone starts at (10, 0)
  // unscaled. Offsets are in the target's space: 5 along its x axis is 10 up. Y mixes default to
  // the x ones.
  struct Case {
    const char* fields;
    float x, y, scaleX, scaleY;
  };
  const Case cases[] = {
      {R"("mixX": 1)", 0, 20, 1, 1},
      {R"("mixX": 0.5)", 5, 10, 1, 1},
      {R"("mixX": 1, "x": 5)", 0, 30, 1, 1},
      {R"("mixScaleX": 1)", 10, 0, 2, 2},
      {R"("mixScaleX": 0.5, "scaleX": 1)", 10, 0, 2, 1.5f},
      {R"("mixX": 1, "mixScaleX": 1, "relative": true)", 10, 20, 2, 2},
      {R"("mixX": 1, "local": true)", 0, 20, 1, 1},
      {R"("mixScaleX": 1, "local": true, "relative": true)", 10, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    auto data = Load(std::string(R"({"bones": [{"name": "root"},
        {"name": "t", "parent": "root", "y": 20, "rotation": 90, "scaleX": 2, "scaleY": 2},
        {"name": "b", "parent": "root", "x": 10}],
      "transform": [{"name": "pull", "bones": ["b"], "target": "t", "mixRotate": 0, "mixX": 0, "mixScaleX": 0,
                     "mixShearY": 0, )") + c.fields + "}]}");
    ASSERT_TRUE(data);
    Posed p(data);
    p.At("", 0);
    const Affine2D& w = p.World("b");
    EXPECT_NEAR(w.tx, c.x, 1e-3f);
    EXPECT_NEAR(w.ty, c.y, 1e-3f);
    EXPECT_NEAR(std::hypot(w.a, w.b), c.scaleX, 1e-4f);
    EXPECT_NEAR(std::hypot(w.c, w.d), c.scaleY, 1e-4f);
    EXPECT_NEAR(Degrees(w.a, w.b), 0, 1e-3f) << "no rotation mix";
  }
}

TEST(SpinePoses, PathConstraintPlacesBonesAlongTheCurve) {
  // A straight path from (0, 0) to (30, 0) whose handles lie a third of the way along, so distance
  // along it is even in the curve parameter; turned upright by its slot's bone in the second case.
  struct Case {
    const char* fields;
    float pathTurn;  // the path bone's rotation
    float x1, y1, x2, y2, angle;
  };
  const Case cases[] = {
      {R"("position": 0.5)", 0, 15, 0, 20, 0, 0},
      {R"("position": 6, "positionMode": "fixed", "spacing": 1)", 0, 6, 0, 12, 0, 0},
      {R"("position": 0.5)", 90, 0, 15, 0, 20, 90},
      {R"("position": 0.5, "mixX": 0, "mixY": 0)", 90, 0, 0, 5, 0, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    auto data = Load(std::string(R"({"bones": [{"name": "root"}, {"name": "rail", "parent": "root", "rotation": )") +
                     std::to_string(c.pathTurn) + R"(},
        {"name": "a", "parent": "root", "length": 5}, {"name": "b", "parent": "a", "x": 5, "length": 5}],
      "slots": [{"name": "track", "bone": "rail", "attachment": "line"}],
      "path": [{"name": "ride", "bones": ["a", "b"], "target": "track", )" + c.fields + R"(}],
      "skins": [{"name": "default", "attachments": {"track": {"line": {"type": "path", "vertexCount": 6,
        "vertices": [-10, 0, 0, 0, 10, 0, 20, 0, 30, 0, 40, 0], "lengths": [30]}}}}]})");
    ASSERT_TRUE(data);
    Posed p(data);
    p.At("", 0);
    EXPECT_NEAR(p.World("a").tx, c.x1, 1e-3f);
    EXPECT_NEAR(p.World("a").ty, c.y1, 1e-3f);
    EXPECT_NEAR(p.World("b").tx, c.x2, 1e-3f);
    EXPECT_NEAR(p.World("b").ty, c.y2, 1e-3f);
    EXPECT_NEAR(Degrees(p.World("a").a, p.World("a").b), c.angle, 1e-3f);
  }
}

TEST(SpinePoses, DeformKeysBlendTheSlotsOffsets) {
  // Three unweighted vertices (six values); frame 0 moves vertices 1 and 2, frame 1 moves only
  // vertex 1 by (6, 8) through "offset": 2. Weighted: three weight entries, so six values too.
  auto data = Load(R"({"bones": [{"name": "root"}],
    "slots": [{"name": "s", "bone": "root", "attachment": "m"}],
    "skins": [{"name": "default", "attachments": {"s": {
      "m": {"type": "mesh", "path": "block", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
            "vertices": [0, 0, 10, 0, 0, 10]},
      "w": {"type": "mesh", "path": "block", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
            "vertices": [1, 0, 0, 0, 1, 1, 0, 5, 0, 1, 1, 0, 5, 5, 1]},
      "n": {"type": "mesh", "path": "block", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
            "vertices": [0, 0, 1, 0, 0, 1]}}}}],
    "animations": {
      "bend": {"deform": {"default": {"s": {"m": [{"time": 0, "vertices": [0, 0, 2, 0, 0, 4]},
                                                  {"time": 1, "offset": 2, "vertices": [6, 8]}]}}}},
      "ease": {"deform": {"default": {"s": {"m": [{"time": 0, "curve": [0.333333, 0, 0.666667, 1]},
                                                  {"time": 1, "vertices": [8, 8, 8, 8, 8, 8]}]}}}},
      "weights": {"slots": {"s": {"attachment": [{"name": "w"}]}},
                  "deform": {"default": {"s": {"w": [{"time": 0}, {"time": 1, "vertices": [1, 2, 3, 4, 5, 6]}]}}}},
      "other": {"slots": {"s": {"attachment": [{"name": "n"}]}},
                "deform": {"default": {"s": {"m": [{"time": 0, "vertices": [1, 1, 1, 1, 1, 1]}]}}}}
    }})");
  ASSERT_TRUE(data);
  Posed p(data);
  struct Case {
    const char* animation;
    float time;
    std::vector<float> deform;
  };
  // "ease": handles at a third and two thirds with heights 0 and 1 give 3 s^2 - 2 s^3 of the
  // way at s = t: 0.15625 at a quarter, a half at the middle.
  const Case cases[] = {
      {"bend", 0.0f, {0, 0, 2, 0, 0, 4}},
      {"bend", 0.25f, {0, 0, 3, 2, 0, 3}},
      {"bend", 0.5f, {0, 0, 4, 4, 0, 2}},
      {"bend", 1.5f, {0, 0, 6, 8, 0, 0}},
      {"ease", 0.25f, {1.25f, 1.25f, 1.25f, 1.25f, 1.25f, 1.25f}},
      {"ease", 0.5f, {4, 4, 4, 4, 4, 4}},
      {"weights", 0.5f, {0.5f, 1, 1.5f, 2, 2.5f, 3}},
      {"other", 0.5f, {}},  // keys of another attachment than the one shown do nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time));
    p.At(c.animation, c.time);
    const std::vector<float>& got = p.skeleton.slots[0].deform;
    ASSERT_EQ(got.size(), c.deform.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.deform[i], 1e-4f) << "value " << i;
  }
  // A deform key longer than its attachment is refused.
  auto atlas = Atlas::Create("parts.png\nsize: 16,16\nblock\n  bounds: 0, 0, 16, 16\n", {Page()}, nullptr);
  auto bad = ReadSkeletonJson(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
    "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "block",
      "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 10, 0, 0, 10]}}}}],
    "animations": {"a": {"deform": {"default": {"s": {"m": [{"offset": 4, "vertices": [1, 2, 3]}]}}}}}})",
                              atlas.value(), 1);
  EXPECT_FALSE(bad.ok());
}

TEST(SpinePoses, DrawOrderKeysMoveSlots) {
  // a moves two places later and d three earlier; b and c keep their order in the gaps:
  // d, b, a, c. A key without offsets restores the setup order.
  auto data = Load(R"({"bones": [{"name": "root"}],
    "slots": [{"name": "a", "bone": "root"}, {"name": "b", "bone": "root"}, {"name": "c", "bone": "root"},
              {"name": "d", "bone": "root"}],
    "animations": {"shuffle": {"drawOrder": [
      {"time": 1, "offsets": [{"slot": "a", "offset": 2}, {"slot": "d", "offset": -3}]},
      {"time": 2, "offsets": [{"slot": "c", "offset": 1}]},
      {"time": 3}]}}})");
  ASSERT_TRUE(data);
  Posed p(data);
  struct Case {
    float time;
    std::vector<int> order;
  };
  const Case cases[] = {
      {0.5f, {0, 1, 2, 3}}, {1.0f, {3, 1, 0, 2}}, {1.5f, {3, 1, 0, 2}}, {2.0f, {0, 1, 3, 2}}, {3.5f, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    p.At("shuffle", c.time);
    EXPECT_EQ(p.skeleton.drawOrder, c.order);
  }
  auto atlas = Atlas::Create("parts.png\nsize: 16,16\n", {Page()}, nullptr);
  EXPECT_FALSE(ReadSkeletonJson(R"({"bones": [{"name": "root"}], "slots": [{"name": "a", "bone": "root"}],
    "animations": {"x": {"drawOrder": [{"offsets": [{"slot": "a", "offset": 5}]}]}}})", atlas.value(), 1).ok());
}

TEST(SpinePoses, ColourTimelinesSetLightAndDark) {
  auto data = Load(R"({"bones": [{"name": "root"}],
    "slots": [{"name": "s", "bone": "root", "color": "ff000080", "dark": "000000"}],
    "animations": {
      "fade": {"slots": {"s": {"alpha": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]}}},
      "tint": {"slots": {"s": {"rgb": [{"time": 0, "color": "000000"}, {"time": 1, "color": "ffffff"}]}}},
      "two": {"slots": {"s": {"rgba2": [{"time": 0, "light": "00000000", "dark": "000000"},
                                        {"time": 1, "light": "ffffffff", "dark": "ff8000"}]}}},
      "two3": {"slots": {"s": {"rgb2": [{"time": 0, "light": "ffffff", "dark": "0000ff"}]}}}
    }})");
  ASSERT_TRUE(data);
  Posed p(data);
  struct Case {
    const char* animation;
    float time;
    float light[4], dark[3];
  };
  const float half = 128.0f / 255.0f;
  const Case cases[] = {
      {"fade", 0.25f, {1, 0, 0, 0.75f}, {0, 0, 0}},
      {"tint", 0.5f, {0.5f, 0.5f, 0.5f, half}, {0, 0, 0}},
      {"two", 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, half / 2 + 0.0f, 0}},
      {"two3", 0.5f, {1, 1, 1, half}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animation);
    p.At(c.animation, c.time);
    const Skeleton::Slot& s = p.skeleton.slots[0];
    EXPECT_NEAR(s.color.r, c.light[0], 1e-3f);
    EXPECT_NEAR(s.color.g, c.light[1], 1e-3f);
    EXPECT_NEAR(s.color.b, c.light[2], 1e-3f);
    EXPECT_NEAR(s.color.a, c.light[3], 1e-3f);
    EXPECT_NEAR(s.dark.r, c.dark[0], 1e-3f);
    EXPECT_NEAR(s.dark.g, c.dark[1], 1e-3f);
    EXPECT_NEAR(s.dark.b, c.dark[2], 1e-3f);
  }
}

TEST(SpinePoses, SkinConstraintsActOnlyWhileTheirSkinIsOn) {
  // "aim" turns the arm to the target above it, but only in the armed skin; the spare bone
  // belongs to that skin too.
  platform::World world;
  auto data = Load(R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10},
      {"name": "target", "parent": "root", "y": 10}, {"name": "spare", "parent": "root", "skin": true, "x": 50}],
    "slots": [{"name": "base", "bone": "root", "attachment": "block"}, {"name": "extra", "bone": "spare", "attachment": "block"}],
    "ik": [{"name": "aim", "bones": ["arm"], "target": "target", "skin": true}],
    "skins": [{"name": "default", "attachments": {"base": {"block": {"width": 4, "height": 4}},
                                                  "extra": {"block": {"width": 4, "height": 4}}}},
              {"name": "armed", "bones": ["spare"], "ik": ["aim"]}, {"name": "plain"}]})");
  ASSERT_TRUE(data);
  Posed p(data);
  SkeletonAnimation* drawn = SkeletonAnimation::NewSkeletonAnimationObject(data).value();
  struct Case {
    const char* skin;
    float angle;
    bool spare;
  };
  const Case cases[] = {{"", 0, false}, {"armed", 90, true}, {"plain", 0, false}, {"armed", 90, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    if (*c.skin) {
      ASSERT_TRUE(p.skeleton.SetSkin(c.skin).ok());
    }
    p.At("", 0);
    EXPECT_NEAR(Degrees(p.World("arm").a, p.World("arm").b), c.angle, 1e-3f);
    EXPECT_EQ(p.skeleton.bones[3].active, c.spare);
    EXPECT_EQ(p.skeleton.ik[0].active, c.spare);
    // The spare bone's slot draws only with its skin.
    if (*c.skin) {
      ASSERT_TRUE(drawn->skeleton().SetSkin(c.skin).ok());
    }
    drawn->AdvanceTime(0);
    drawn->UpdateMesh();
    EXPECT_EQ(drawn->drawBuffers().positions.size(), c.spare ? 8u : 4u);
  }
}

TEST(SpinePoses, MalformedAnimationsAndConstraintsGiveClearErrors) {
  auto atlas = Atlas::Create("parts.png\nsize: 16,16\n", {Page()}, nullptr);
  const std::string bones = R"("bones": [{"name": "root"}, {"name": "b", "parent": "root"}, {"name": "c", "parent": "b"}],
    "slots": [{"name": "s", "bone": "root"}])";
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {R"("animations": {"a": {"bones": {"b": {"rotate": [{"time": 0, "curve": [0.5, 0]}, {"time": 1}]}}}})",
       "bezier curve is short"},
      {R"("animations": {"a": {"bones": {"b": {"translate": [{"time": 0, "curve": [0, "x", 1, 1, 0, 0, 1, 1]}]}}}})",
       "bad bezier handle"},
      {R"("animations": {"a": {"bones": {"b": {"rotate": [{"time": 1}, {"time": 0.5}]}}}})", "out of order"},
      {R"("animations": {"a": {"slots": {"s": {"rgba": [{"color": "red"}]}}}})", "bad color"},
      {R"("animations": {"a": {"ik": {"nothing": [{"time": 0}]}}})", "no such constraint"},
      {R"("animations": {"a": {"events": [{"name": "unknown"}]}})", "event not found"},
      {R"("ik": [{"name": "k", "bones": ["b"], "target": "b"}])", "targets a bone it moves"},
      {R"("ik": [{"name": "k", "bones": ["root", "c"], "target": "b"}])", "not a child of the first"},
      {R"("transform": [{"name": "t", "bones": [], "target": "b"}])", "has no bones"},
      {R"("path": [{"name": "p", "bones": ["b"], "target": "s", "rotateMode": "spin"}])", "unknown rotate mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto read = ReadSkeletonJson("{" + bones + ", " + c.body + "}", atlas.value(), 1);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
  }
  // Constraint orders and event numbers far outside the int range are held to it.
  auto huge = ReadSkeletonJson("{" + bones + R"(, "events": {"e": {"int": 1e30}},
      "ik": [{"name": "k", "bones": ["c"], "target": "root", "order": -1e30}]})", atlas.value(), 1);
  ASSERT_TRUE(huge.ok()) << huge.error();
  EXPECT_EQ(huge.value()->events[0]->intValue, 2147483647);
}

// ---- the animation state

struct Heard {
  TrackEventType type;
  std::string animation, event;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  float time = 0, volume = 0, balance = 0;
  int plays = 0;
};

std::shared_ptr<SkeletonData> StateData() {
  return Load(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "y": 10}],
    "events": {"step": {"int": 1, "float": 0.5, "string": "left"}, "sound": {"audio": "hit.ogg", "volume": 0.8}},
    "animations": {
      "walk": {"bones": {"b": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}],
                               "translate": [{"time": 0, "x": 0}, {"time": 1, "x": 20}]}},
               "events": [{"time": 0, "name": "step"}, {"time": 0.5, "name": "step", "int": 7, "string": "right"},
                          {"time": 1, "name": "sound", "balance": -0.5}]},
      "wave": {"bones": {"b": {"rotate": [{"time": 0, "value": 40}, {"time": 2, "value": 40}]}}}
    }})");
}

TEST(SpineState, EventsReachTheListenerWithTheirValuesAndPlaysAreCounted) {
  auto data = StateData();
  ASSERT_TRUE(data);
  AnimationState state(data);
  std::vector<Heard> heard;
  state.SetListener([&](TrackEventType type, const TrackEntry& e, const Event* ev) {
    Heard h{type, e.animation->name, ev ? ev->data->name : "", 0, 0, "", 0, 0, 0, e.completedPlays};
    if (ev) {
      h.intValue = ev->intValue;
      h.floatValue = ev->floatValue;
      h.stringValue = ev->stringValue;
      h.time = ev->time;
      h.volume = ev->volume;
      h.balance = ev->balance;
    }
    heard.push_back(h);
  });
  ASSERT_TRUE(state.SetAnimation(0, "walk", true).ok());
  state.Update(0.25f);  // time 0's event
  state.Update(0.5f);   // 0.75: the one at 0.5
  state.Update(0.5f);   // 1.25: the sound at 1, a completed play, then time 0 of the next pass
  using T = TrackEventType;
  const std::vector<std::tuple<T, std::string, int, std::string, float, int>> expected = {
      {T::Start, "", 0, "", 0, 0},       {T::Event, "step", 1, "left", 0, 0},  {T::Event, "step", 7, "right", 0.5f, 0},
      // The listener hears after the update, so the last three see the completed play.
      {T::Event, "sound", 0, "", 1, 1}, {T::Complete, "", 0, "", 0, 1},       {T::Event, "step", 1, "left", 0, 1},
  };
  ASSERT_EQ(heard.size(), expected.size());
  for (size_t i = 0; i < heard.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& [type, event, intValue, stringValue, time, plays] = expected[i];
    EXPECT_EQ(heard[i].type, type);
    EXPECT_EQ(heard[i].animation, "walk");
    EXPECT_EQ(heard[i].event, event);
    EXPECT_EQ(heard[i].intValue, intValue);
    EXPECT_EQ(heard[i].stringValue, stringValue);
    EXPECT_FLOAT_EQ(heard[i].time, time);
    EXPECT_EQ(heard[i].plays, plays);
  }
  EXPECT_FLOAT_EQ(heard[1].floatValue, 0.5f) << "keys keep the event's default float";
  EXPECT_FLOAT_EQ(heard[3].volume, 0.8f);
  EXPECT_FLOAT_EQ(heard[3].balance, -0.5f);

  // A long step runs through several passes: each completes once.
  heard.clear();
  state.Update(3.0f);  // 1.25 -> 4.25
  int completions = 0;
  for (const Heard& h : heard) completions += h.type == T::Complete;
  EXPECT_EQ(completions, 3);
  EXPECT_EQ(state.GetCurrent(0)->completedPlays, 4);
  // A step of ages still ends: at most a bounded number of passes is played through.
  state.Update(1e30f);
  EXPECT_GE(state.GetCurrent(0)->AnimationTime(), 0.0f);
  EXPECT_LT(state.GetCurrent(0)->AnimationTime(), 1.0f);

  // Replacing the entry interrupts it; it ends once the mix is over.
  heard.clear();
  TrackEntry* wave = state.SetAnimation(0, "wave", true).value();
  wave->mixDuration = 0.5f;
  state.Update(0.6f);
  std::vector<std::pair<T, std::string>> sequence;
  for (const Heard& h : heard) {
    if (h.type != T::Event) sequence.push_back({h.type, h.animation});
  }
  const std::vector<std::pair<T, std::string>> changes = {{T::Interrupt, "walk"}, {T::Start, "wave"}, {T::End, "walk"}};
  EXPECT_EQ(sequence, changes);

  // The listener may change the state from inside a callback.
  state.SetListener([&](TrackEventType type, const TrackEntry&, const Event*) {
    if (type == T::Complete) {
      EXPECT_TRUE(state.SetAnimation(1, "walk", false).ok());
    }
  });
  state.Update(2.0f);
  ASSERT_NE(state.GetCurrent(1), nullptr);
  EXPECT_EQ(state.GetCurrent(1)->animation->name, "walk");
}

TEST(SpineState, QueuesAndFadesHandTracksOn) {
  auto data = StateData();
  ASSERT_TRUE(data);
  Posed p(data);
  AnimationState& state = p.state;
  auto rotation = [&] {
    state.Apply(p.skeleton);
    return p.skeleton.bones[1].local.rotation;
  };
  // walk plays once; wave is queued to start where walk ends.
  ASSERT_TRUE(state.SetAnimation(0, "walk", false).ok());
  TrackEntry* wave = state.AddAnimation(0, "wave", true, 0).value();
  state.Update(0.5f);
  EXPECT_NEAR(rotation(), 45, 1e-3f);
  state.Update(0.75f);  // 1.25: wave began at 1 and has run 0.25
  ASSERT_EQ(state.GetCurrent(0), wave);
  EXPECT_NEAR(wave->trackTime, 0.25f, 1e-5f);
  EXPECT_NEAR(rotation(), 40, 1e-3f);

  // A fade to the empty animation blends back to the setup pose over its mix.
  TrackEntry* fade = state.SetEmptyAnimation(0, 1.0f);
  state.Update(0.25f);
  EXPECT_NEAR(rotation(), 30, 1e-3f) << "a quarter of the way from 40 back to 0";
  state.Update(1.0f);
  EXPECT_EQ(fade->mixingFrom, nullptr);
  EXPECT_NEAR(rotation(), 0, 1e-4f);

  // A queued entry with a delay starts that long after the one before, whatever its length.
  ASSERT_TRUE(state.SetAnimation(1, "wave", true).ok());
  TrackEntry* next = state.AddAnimation(1, "walk", false, 0.5f).value();
  state.Update(0.4f);
  EXPECT_EQ(state.GetCurrent(1)->animation->name, "wave");
  state.Update(0.2f);
  EXPECT_EQ(state.GetCurrent(1), next);
  EXPECT_NEAR(next->trackTime, 0.1f, 1e-5f);
  EXPECT_FALSE(state.AddAnimation(1, "missing", false, 0).ok());
}

TEST(SpineState, MixingCrossFadesSharedKeysAndFadesTheRest) {
  // walk keys rotation and x; wave keys rotation only. Halfway through the mix the rotation is
  // halfway between the two (walk holds 90 at its end, wave 40) and x fades from 20 back to 0.
  auto data = StateData();
  ASSERT_TRUE(data);
  Posed p(data);
  TrackEntry* walk = p.state.SetAnimation(0, "walk", false).value();
  walk->trackTime = 1;
  TrackEntry* wave = p.state.SetAnimation(0, "wave", true).value();
  wave->mixDuration = 1;
  p.state.Update(0.5f);
  p.state.Apply(p.skeleton);
  EXPECT_NEAR(p.skeleton.bones[1].local.rotation, 65, 1e-3f);
  EXPECT_NEAR(p.skeleton.bones[1].local.x, 10, 1e-3f);
  {
    // A third entry set in the middle of the mix starts from the mixed pose, not from wave alone.
    Posed q(data);
    TrackEntry* a = q.state.SetAnimation(0, "walk", false).value();
    a->trackTime = 1;
    q.state.SetAnimation(0, "wave", true).value()->mixDuration = 1;
    q.state.Update(0.5f);
    TrackEntry* again = q.state.SetAnimation(0, "walk", true).value();
    again->mixDuration = 1;
    q.state.Apply(q.skeleton);
    EXPECT_NEAR(q.skeleton.bones[1].local.rotation, 65, 1e-3f);
    EXPECT_NEAR(q.skeleton.bones[1].local.x, 10, 1e-3f);
    q.state.Update(2.0f);
    q.state.Apply(q.skeleton);
    EXPECT_EQ(again->mixingFrom, nullptr);
    EXPECT_NEAR(q.skeleton.bones[1].local.rotation, 0, 1e-3f) << "walk again, at time 0 of its second pass";
  }
  p.state.Update(0.5f);
  p.state.Apply(p.skeleton);
  EXPECT_NEAR(p.skeleton.bones[1].local.rotation, 40, 1e-3f);
  EXPECT_NEAR(p.skeleton.bones[1].local.x, 0, 1e-3f) << "no jump when the mix ends";
}

}  // namespace
}  // namespace kestrova::skeletal::spine
