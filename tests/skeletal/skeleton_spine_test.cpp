// The track-based skeleton runtime on the committed hero skeleton and text
// atlas: atlas regions, world transforms at fixed times, attachment switches,
// skins, looping and mixing tracks, and malformed files.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <glm/geometric.hpp>

#include "platform/core/log.h"
#include "platform/gfx/graphics.h"
#include "tests/platform/render_fixture.h"
#include "platform/gfx/mesh_renderer.h"
#include "skeletal/skeleton_spine.h"
#include "platform/core/world.h"

namespace kestrova::skeletal::spine {

using platform::LogCapture;
using platform::Mesh;
using platform::MeshRenderer;
using platform::LogLevel;
using platform::World;
namespace {

// The text is returned unparsed, because the atlas and skeleton readers do their own parsing. A
// file that cannot be opened gives an empty string and no error here, so the failure shows only in
// what the reader makes of it.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/nodes/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The atlas pairs pages with textures by name, without the file extension: a texture named "parts"
// serves the page "parts.png". A wrong name makes Atlas::Create fail.
std::shared_ptr<Texture2D> Page(const std::string& name) {
  auto t = Texture2D::Create(16, 16);
  t->name = name;
  return t;
}

// The skeleton holds the pose and the animation state holds the tracks; both are built from the
// same shared data. Each test gets a new set of all three, so tracks and skins do not leak between
// tests.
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
  // The order matters. Update moves the track times, Apply writes local bone values and
  // attachments for those times, and UpdateWorldTransform combines the locals into world
  // transforms. Updating the world transforms before Apply would leave them one step behind.
  void Step(float dt) {
    state->Update(dt);
    state->Apply(*skeleton);
    skeleton->UpdateWorldTransform();
  }
  // The result is as recent as the last UpdateWorldTransform. The index is cast and used
  // unchecked, so the bone must exist. Inside this fixture the method's name also hides the type
  // platform::World.
  glm::vec2 World(const std::string& bone) const {
    const auto& w = skeleton->bones[static_cast<size_t>(data->FindBone(bone))].world;
    return {w.tx, w.ty};
  }
  // This gives the name of the atlas region, not of the attachment, so a skin that swaps the
  // picture is visible to the tests. An attachment that is not a region reads as an empty string.
  std::string Attached(const std::string& slot) const {
    const auto* a = skeleton->slots[static_cast<size_t>(data->FindSlot(slot))].attachment;
    const auto* r = As<RegionAttachment>(a);
    return r ? r->region.name : "";
  }

  std::shared_ptr<SkeletonData> data;
  std::unique_ptr<Skeleton> skeleton;
  std::unique_ptr<AnimationState> state;
};

// Yellow ends where cyan begins, at u = 0.5: cyan is 8 pixels wide, half of the page, and spans
// its full height.
TEST_F(SpineRuntime, AtlasRegionsComeFromBoundsOrXyAndSize) {
  const AtlasRegion* yellow = data->atlas->FindRegion("yellow");
  const AtlasRegion* cyan = data->atlas->FindRegion("cyan");
  ASSERT_TRUE(yellow && cyan);
  EXPECT_FLOAT_EQ(yellow->uvMax.x, 0.5f);
  EXPECT_FLOAT_EQ(cyan->uvMin.x, 0.5f);
  EXPECT_FLOAT_EQ(cyan->uvMin.y, 0.0f);
  EXPECT_FLOAT_EQ(cyan->uvMax.y, 1.0f);
  EXPECT_FLOAT_EQ(cyan->width, 8.0f);
  EXPECT_EQ(data->atlas->materials().size(), 4u) << "one material per slot blend mode";
  EXPECT_EQ(yellow->material->mainTexture()->name, "parts");
}

TEST_F(SpineRuntime, BoneWorldPositionsAtFixedTimesOfALoopingTrack) {
  // body at (10, 0) turns 0 -> 90 degrees counter-clockwise in one second; head hangs 20 above it.
  struct Case {
    float time;
    float degrees;
    const char* head;
  };
  // 0.5 s falls on the switch to cyan, so a key already applies at its own time. 1.25 s wraps to
  // 0.25 s, where the attachment must be yellow again.
  const Case cases[] = {{0.0f, 0.0f, "yellow"}, {0.25f, 22.5f, "yellow"}, {0.5f, 45.0f, "cyan"}, {1.25f, 22.5f, "yellow"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // The 0.5 s case leaves cyan attached. Going back to the setup pose keeps one case's
    // attachment from reaching the next.
    skeleton->SetSlotsToSetupPose();
    ASSERT_TRUE(state->SetAnimation(0, "spin", true).ok());
    // Clearing the tracks between the two SetAnimation calls gives the second entry a fresh start,
    // with no earlier entry to mix from and its time at zero.
    state->ClearTracks();
    ASSERT_TRUE(state->SetAnimation(0, "spin", true).ok());
    Step(c.time);
    const float r = c.degrees * 3.14159265f / 180.0f;
    // A counter-clockwise turn by r with y up carries the offset (0, 20) to (-20 sin r, 20 cos r),
    // and the body adds 10 to x. At 45 degrees the head is at about (-4.14, 14.14).
    EXPECT_NEAR(World("head").x, 10.0f - 20.0f * std::sin(r), 1e-3f);
    EXPECT_NEAR(World("head").y, 20.0f * std::cos(r), 1e-3f);
    EXPECT_EQ(Attached("head"), c.head);
  }
}

TEST_F(SpineRuntime, ANonLoopingEntryHoldsItsEndAndMixingBlendsTracks) {
  TrackEntry* nod = state->SetAnimation(0, "nod", false).value();
  // Five seconds overshoot the two second animation. Without looping, the entry's animation time
  // stays at 2.0 and the head keeps its full lift, 20 + 10 = 30.
  Step(5.0f);
  EXPECT_FLOAT_EQ(nod->AnimationTime(), 2.0f);
  EXPECT_NEAR(World("head").y, 30.0f, 1e-4f);

  // spin replaces nod on the track, mixing over one second.
  TrackEntry* spin = state->SetAnimation(0, "spin", true).value();
  // The mix length belongs to the new entry and is set before the next step, so the whole change
  // from nod is spread over one second.
  spin->mixDuration = 1.0f;
  Step(0.5f);
  // nod still holds y + 10 at half weight; spin at 0.5 s turns body by 45 degrees at half weight.
  EXPECT_NEAR(skeleton->bones[1].local.rotation, 22.5f, 1e-3f);
  EXPECT_NEAR(skeleton->bones[2].local.y, 20.0f + 5.0f, 1e-3f)
      << "spin does not key the head: nod's lift fades out with it instead of dropping at the mix's end";
  // The mix has now run for 1.1 s of its 1 s length, so the entry being faded out is released and
  // mixingFrom becomes null.
  Step(0.6f);
  EXPECT_EQ(spin->mixingFrom, nullptr);

  // Higher tracks apply over lower ones.
  ASSERT_TRUE(state->SetAnimation(1, "nod", true).ok());
  EXPECT_EQ(state->tracks().size(), 2u);
  // An unknown animation name and a negative track index both come back as error results, so
  // callers have to check ok() before they take the entry.
  EXPECT_FALSE(state->SetAnimation(0, "fly", true).ok());
  EXPECT_FALSE(state->SetAnimation(-1, "spin", true).ok());
}

TEST_F(SpineRuntime, SkinsReplaceAttachedAttachmentsByName) {
  EXPECT_EQ(Attached("head"), "yellow");
  EXPECT_FALSE(skeleton->SetSkin("missing").ok());
  // SetSkin changes what is attached at once, without a return to the setup pose. The failed call
  // before it has to leave the skeleton usable for this one.
  ASSERT_TRUE(skeleton->SetSkin("alt").ok());
  EXPECT_EQ(Attached("head"), "cyan");
  EXPECT_EQ(Attached("body"), "block") << "slots the skin lacks keep the default skin's attachment";
  // The setup pose looks attachments up through the current skin, so the head stays cyan and does
  // not fall back to the default skin's yellow.
  skeleton->SetSlotsToSetupPose();
  EXPECT_EQ(Attached("head"), "cyan");
}

TEST(SpineFiles, MalformedFilesGiveClearErrors) {
  const std::string atlasText = "parts.png\nsize: 16,16\nblock\n  bounds: 0, 0, 16, 16\n";
  // No material is passed, since nothing is drawn here. The one valid atlas serves every skeleton
  // case, so each failure comes from the JSON.
  auto atlas = Atlas::Create(atlasText, {Page("parts")}, nullptr);
  ASSERT_TRUE(atlas.ok());
  struct Case {
    const char* json;
    const char* error;
  };
  // The cases go from broken syntax inwards to single references. In the region case the
  // attachment gives no path, so its own name "x" is looked up in an atlas that holds just
  // "block".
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
  // The supplied texture is named "parts", so the page "other.png" finds no match, and the error
  // names the page.
  auto noPage = Atlas::Create("other.png\nr\n  xy: 0, 0\n  size: 2, 2\n", {Page("parts")}, nullptr);
  ASSERT_FALSE(noPage.ok());
  EXPECT_NE(noPage.error().find("\"other.png\" has no texture"), std::string::npos);
  // The second coordinate is not a number, and the atlas must be refused, not read with a default
  // in its place.
  auto badNumber = Atlas::Create("parts.png\nr\n  xy: 0, zz\n", {Page("parts")}, nullptr);
  EXPECT_FALSE(badNumber.ok());
}

TEST(SpineFiles, DurationsCountEveryTimelineTheFileHolds) {
  auto atlas = Atlas::Create("parts.png\nsize: 16,16\nblock\n  bounds: 0, 0, 16, 16\n", {Page("parts")}, nullptr);
  ASSERT_TRUE(atlas.ok());
  // The rotate key ends at 1 s; the other timelines reach further.
  const std::string skeleton = R"({"bones": [{"name": "root"}, {"name": "aimer", "parent": "root"}],
    "slots": [{"name": "s", "bone": "root"}], "ik": [{"name": "aim", "bones": ["aimer"], "target": "root"}],
    "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "path": "block",
      "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 0, 1]}}}}],
    "events": {"step": {}, "no time": {}},
    "animations": {
      "events": {"bones": {"root": {"rotate": [{"value": 0}, {"time": 1, "value": 90}]}},
                 "events": [{"time": 3, "name": "step"}]},
      "shear": {"bones": {"root": {"rotate": [{"time": 1, "value": 90}], "shear": [{"time": 2.5, "x": 10}]}}},
      "order": {"slots": {"s": {"alpha": [{"time": 0.5, "value": 1}]}}, "drawOrder": [{"time": 1.75}]},
      "deform": {"deform": {"default": {"s": {"m": [{"time": 2.25, "vertices": [1, 2]}]}}}},
      "ik": {"ik": {"aim": [{"time": 1.5, "mix": 0.5}]}, "events": [{"name": "no time"}]},
      "empty": {}
    }})";
  auto read = ReadSkeletonJson(skeleton, atlas.value(), 1.0f);
  ASSERT_TRUE(read.ok()) << read.error();
  auto data = read.value();
  // A duration is the latest key time over all timelines of the animation. "shear" has keys at 1
  // and 2.5 and lasts 2.5 s. In "ik" the event without a time counts as 0, so the 1.5 s key
  // decides, and an animation with no timelines lasts 0.
  const std::pair<const char*, float> durations[] = {{"events", 3.0f}, {"shear", 2.5f}, {"order", 1.75f},
                                                     {"deform", 2.25f}, {"ik", 1.5f}, {"empty", 0.0f}};
  for (const auto& [name, duration] : durations) {
    ASSERT_TRUE(data->FindAnimation(name)) << name;
    EXPECT_FLOAT_EQ(data->FindAnimation(name)->duration, duration) << name;
  }

  // Loops wrap at the whole length, and the rotation holds its last key after 1 s.
  Skeleton posed(data);
  AnimationState state(data);
  TrackEntry* loop = state.SetAnimation(0, "events", true).value();
  // The loop is 3 s long because of its event, so 3.5 s wraps to 0.5 s. That is halfway to the
  // rotate key at 1 s, hence 45 degrees.
  state.Update(3.5f);
  EXPECT_FLOAT_EQ(loop->AnimationTime(), 0.5f);
  state.Apply(posed);
  EXPECT_NEAR(posed.bones[0].local.rotation, 45.0f, 1e-4f);
  // The second entry sits on track 1 and is applied after the loop on track 0, so its rotation is
  // what remains in the pose.
  TrackEntry* once = state.SetAnimation(1, "events", false).value();
  // Two seconds is past the last rotate key but before the event at 3 s. The time must not be cut
  // to 1 s, and the rotation holds 90 degrees.
  state.Update(2.0f);
  EXPECT_FLOAT_EQ(once->AnimationTime(), 2.0f) << "scrubbing past the last bone key stays in the animation";
  // Apply alone is enough here, because the check reads the local rotation and not a world
  // transform.
  state.Apply(posed);
  EXPECT_NEAR(posed.bones[0].local.rotation, 90.0f, 1e-4f);
}

TEST(SpineFiles, EveryKindOfTheFormatReadsAndUnknownTimelinesAreLoggedOnceEach) {
  World world;
  auto atlas = Atlas::Create("parts.png\nsize: 16,16\nblock\n  bounds: 0, 0, 16, 16\n", {Page("parts")}, nullptr);
  ASSERT_TRUE(atlas.ok());
  // The document mixes the kinds the reader knows with three names it does not: "wobble" on a
  // bone, "glow" on a slot and "sounds" on the animation. These three must produce the only log
  // lines.
  const std::string skeleton = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "transform": "noScale", "length": 4}],
    "slots": [{"name": "s", "bone": "root", "attachment": "block"},
              {"name": "m", "bone": "arm", "attachment": "skin", "blend": "additive", "dark": "000000"}],
    "ik": [{"name": "aim", "bones": ["arm"], "target": "root"}],
    "transform": [{"name": "follow", "bones": ["arm"], "target": "root"}],
    "path": [{"name": "rail", "bones": ["arm"], "target": "s"}],
    "events": {"step": {"int": 2, "string": "left", "audio": "step.ogg"}},
    "skins": [{"name": "default", "attachments": {
      "s": {"block": {"width": 16, "height": 16}, "hit": {"type": "boundingbox", "vertexCount": 3,
                                                          "vertices": [0, 0, 1, 0, 0, 1]}},
      "m": {"skin": {"type": "mesh", "path": "block", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],
                     "vertices": [0, 0, 1, 0, 0, 1]},
            "sleeve": {"type": "linkedmesh", "path": "block", "parent": "skin"}, "mask": {"type": "clipping", "vertexCount": 3, "vertices": [0, 0, 1, 0, 0, 1]},
            "rail": {"type": "path", "vertexCount": 3, "vertices": [0, 0, 1, 0, 0, 1], "lengths": [2]},
            "tip": {"type": "point"}}}}],
    "animations": {"walk": {
      "bones": {"root": {"rotate": [{"time": 0, "curve": [0.2, 0, 0.8, 90]}, {"time": 1, "value": 90}],
                         "shear": [{"time": 1, "x": 10}], "translatex": [{"time": 1, "value": 5}],
                         "wobble": [{"time": 1}]}},
      "slots": {"s": {"alpha": [{"time": 1, "value": 0.5}], "rgba2": [{"time": 1, "light": "ffffffff", "dark": "000000"}],
                      "glow": [{"time": 1}]}},
      "ik": {"aim": [{"time": 1}]}, "transform": {"follow": [{"time": 1}]}, "path": {"rail": {"position": [{"time": 1}]}},
      "deform": {"default": {"m": {"skin": [{"time": 1, "vertices": [1]}]}}},
      "drawOrder": [{"time": 1}], "events": [{"time": 1, "name": "step"}], "sounds": []}}})";
  // The capture starts before the read, so it sees all messages of the reader. The name passed as
  // the last argument is the one quoted in them.
  LogCapture log;
  auto read = ReadSkeletonJson(skeleton, atlas.value(), 1.0f, "hero");
  ASSERT_TRUE(read.ok()) << read.error();
  const char* lines[] = {
      R"(Skeleton "hero": animation "walk": bone "root" wobble timeline is not played)",
      R"(Skeleton "hero": animation "walk": slot "s" glow timeline is not played)",
      R"(Skeleton "hero": animation "walk": sounds timeline is not played)",
  };

  for (const char* line : lines) EXPECT_EQ(log.Count(line), 1u) << line;
  // Together with the count of one per line, the total rules out further messages: three expected
  // lines and exactly three entries.
  EXPECT_EQ(log.entries().size(), std::size(lines)) << "every kind the format has is read without warnings";
  EXPECT_FALSE(log.Contains("is not drawn"));

  // What is read still plays.
  SkeletonAnimation* anim = SkeletonAnimation::NewSkeletonAnimationObject(read.value()).value();
  // Slot 1 is "m", whose setup attachment "skin" is a mesh. A null here would mean that the
  // warnings had cost the skeleton a supported attachment.
  ASSERT_NE(anim->skeleton().slots[1].attachment, nullptr);
  EXPECT_EQ(anim->skeleton().slots[1].attachment->kind, AttachmentKind::Mesh);
  EXPECT_FLOAT_EQ(read.value()->FindAnimation("walk")->duration, 1.0f);

  // The three warnings above are still in the capture and would make the final check for an empty
  // log fail.
  log.Clear();
  auto heroAtlas = Atlas::Create(ReadFixture("hero.atlas"), {Page("parts")}, nullptr);
  ASSERT_TRUE(ReadSkeletonJson(ReadFixture("hero.json"), heroAtlas.value(), 1.0f, "plain").ok());
  EXPECT_TRUE(log.entries().empty()) << "a file of supported features reads without warnings";
}

// The drawn mesh of a slot of a component.
// What the component last drew for a slot, in skeleton space.
struct Drawn {
  // Both lists are cut from the same index range, so entry i of uv belongs to vertex i.
  std::vector<glm::vec2> vertices, uv;
  Color color, dark;
  std::shared_ptr<Material> material;
};
// All slots share one set of vertex arrays, and each draw item marks its own part by first vertex
// and count. A slot with no item gives an empty result. The lists are copies, so a later
// UpdateMesh does not change a Drawn already taken.
Drawn SlotMesh(const SkeletonAnimation& anim, int slot) {
  const DrawBuffers& b = anim.drawBuffers();
  Drawn out;
  for (const DrawItem& item : b.items) {
    if (item.slot != slot) continue;
    out.vertices.assign(b.positions.begin() + item.firstVertex, b.positions.begin() + item.firstVertex + item.vertexCount);
    out.uv.assign(b.uvs.begin() + item.firstVertex, b.uvs.begin() + item.firstVertex + item.vertexCount);
    out.color = item.color;
    out.dark = item.dark;
    out.material = item.material;
  }
  return out;
}

TEST(SpineAtlas, StrippedAndTurnedRegionsDrawInPlace) {
  World world;
  // A 64 x 64 page. "stripped" keeps 60 x 40 of a 100 x 100 picture, 30 px in from the left
  // and 40 px up from the bottom. The turned regions keep a 20 x 10 picture in a 10 x 20 footprint.
  const std::string atlasText =
      "parts.png\nsize: 64, 64\nfilter: Nearest, Nearest\nformat: RGBA8888\nrepeat: none\n"
      "stripped\n  bounds: 0, 0, 60, 40\n  offsets: 30, 40, 100, 100\n  split: 1, 1, 1, 1\n  pad: -1, -1, 2, 2\n"
      "plain\n  bounds: 0, 0, 20, 10\n  index: -1\n"
      "t\n  bounds: 0, 0, 20, 10\n  rotate: true\n"
      "r90\n  bounds: 0, 0, 20, 10\n  rotate: 90\n"
      "r180\n  bounds: 0, 0, 20, 10\n  rotate: 180\n"
      "r270\n  bounds: 0, 0, 20, 10\n  rotate: 270\n";
  // The texture made here is 16 x 16 while the page declares 64 x 64. The expected coordinates
  // divide by 64, so regions are scaled by the size written in the atlas text.
  auto atlas = Atlas::Create(atlasText, {Page("parts")}, nullptr);
  ASSERT_TRUE(atlas.ok()) << atlas.error();
  EXPECT_EQ(atlas.value()->pages()[0].texture->filterMode(), platform::FilterMode::Point);
  // Slot "b" starts with no attachment. The cases below put each turned region into it by hand.
  auto read = ReadSkeletonJson(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "stripped"}, {"name": "b", "bone": "root"}],
      "skins": [{"name": "default", "attachments": {
        "a": {"stripped": {"width": 100, "height": 100}},
        "b": {"plain": {"width": 20, "height": 10}, "t": {"width": 20, "height": 10},
              "r90": {"width": 20, "height": 10}, "r180": {"width": 20, "height": 10},
              "r270": {"width": 20, "height": 10}}}}]})",
                               atlas.value(), 1.0f);
  ASSERT_TRUE(read.ok()) << read.error();
  SkeletonAnimation* anim = SkeletonAnimation::NewSkeletonAnimationObject(read.value()).value();

  // The full picture is 100 x 100 around the bone, so its corner is at (-50, -50). Adding the
  // offsets 30 and 40 puts the kept part's corner at (-20, -10), and its 60 x 40 size ends at (40,
  // 30).
  const Drawn stripped = SlotMesh(*anim, 0);
  ASSERT_EQ(stripped.vertices.size(), 4u);
  // Corners bottom left, bottom right, top left, top right.
  EXPECT_LT(glm::distance(glm::vec2(stripped.vertices[0]), glm::vec2(-20, -10)), 1e-4f);
  EXPECT_LT(glm::distance(glm::vec2(stripped.vertices[3]), glm::vec2(40, 30)), 1e-4f);
  // Atlas rows count down from the top of the page while uv y counts up. A region 40 pixels high
  // at the top therefore starts at 1 - 40/64 = 0.375.
  EXPECT_LT(glm::distance(stripped.uv[0], glm::vec2(0, 1 - 40.0f / 64)), 1e-6f);
  EXPECT_LT(glm::distance(stripped.uv[3], glm::vec2(60.0f / 64, 1)), 1e-6f);

  // The picture's corners in the page; uv y grows up the page. The unturned region lies
  // at u 0..20/64, v 54/64..1; the quarter-turned ones at u 0..10/64, v 44/64..1.
  const float u1 = 20.0f / 64, v0 = 54.0f / 64, q1 = 10.0f / 64, w0 = 44.0f / 64;
  struct Case {
    const char* region;
    glm::vec2 bottomLeft, bottomRight, topLeft, topRight;
  };
  // "t" and "r90" share their numbers because "rotate: true" means 90 degrees. A half turn keeps
  // the 20 x 10 footprint and swaps opposite corners; the quarter turns use a footprint of 10 x
  // 20.
  const Case cases[] = {
      {"plain", {0, v0}, {u1, v0}, {0, 1}, {u1, 1}},
      // Turned counter-clockwise: the picture's top edge runs up the footprint's left side.
      {"t", {q1, w0}, {q1, 1}, {0, w0}, {0, 1}},
      {"r90", {q1, w0}, {q1, 1}, {0, w0}, {0, 1}},
      {"r180", {u1, 1}, {0, 1}, {u1, v0}, {0, v0}},
      {"r270", {0, 1}, {0, w0}, {q1, 1}, {q1, w0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    // The attachment is set directly on the slot, with no animation involved. The lookup takes the
    // slot index as well as the name, as a skin stores attachments per slot.
    anim->skeleton().slots[1].attachment = anim->skeleton().GetAttachment(1, c.region);
    ASSERT_TRUE(anim->skeleton().slots[1].attachment);
    // The draw buffers still hold the previous region until the mesh is rebuilt, so without this
    // call SlotMesh would return the wrong quad.
    anim->UpdateMesh();
    const Drawn m = SlotMesh(*anim, 1);
    EXPECT_LT(glm::distance(glm::vec2(m.vertices[0]), glm::vec2(-10, -5)), 1e-4f) << "the quad keeps the picture's upright size";
    EXPECT_LT(glm::distance(glm::vec2(m.vertices[3]), glm::vec2(10, 5)), 1e-4f);
    // Vertices and coordinates both run bottom left, bottom right, top left, top right. The turn
    // shows up in the uv values alone, while the positions stay those of an upright 20 x 10 quad.
    EXPECT_LT(glm::distance(m.uv[0], c.bottomLeft), 1e-6f);
    EXPECT_LT(glm::distance(m.uv[1], c.bottomRight), 1e-6f);
    EXPECT_LT(glm::distance(m.uv[2], c.topLeft), 1e-6f);
    EXPECT_LT(glm::distance(m.uv[3], c.topRight), 1e-6f);
  }

  // Each text breaks one rule: a turn that is not a multiple of 90, a filter line with one value
  // in place of two, and a filter name that is not known.
  for (const char* bad : {"parts.png\nr\n  bounds: 0, 0, 2, 2\n  rotate: 45\n",
                          "parts.png\nfilter: Linear\n", "parts.png\nfilter: Linear, Blurry\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Atlas::Create(bad, {Page("parts")}, nullptr).ok());
  }
}

TEST(SpineAtlas, PremultipliedPagesBlendAndTintPremultiplied) {
  World world;
  const std::string atlasText =
      "pma.png\nsize: 16, 16\nfilter: MipMapLinearLinear, Linear\npma: true\nr\n  bounds: 0, 0, 16, 16\n\n"
      "plain.png\nsize: 16, 16\nfilter: Linear, Linear\np\n  bounds: 0, 0, 16, 16\n";
  auto atlas = Atlas::Create(atlasText, {Page("pma"), Page("plain")}, Material::Create("Sprites/Default"));
  ASSERT_TRUE(atlas.ok()) << atlas.error();
  const auto& pages = atlas.value()->pages();
  using platform::BlendFactor;
  // Premultiplied colours already contain their alpha, so the source factor is One. Multiplying by
  // the source alpha again would darken translucent pixels.
  EXPECT_EQ(pages[0].material->blend().src, BlendFactor::One);
  EXPECT_EQ(pages[0].material->blend().dst, BlendFactor::OneMinusSrcAlpha);
  EXPECT_EQ(pages[1].material->blend().src, BlendFactor::SrcAlpha) << "straight pages keep the shader's blend";
  // The page's filter names decide the texture's filter mode: MipMapLinearLinear becomes
  // trilinear, and Linear for both becomes bilinear.
  EXPECT_EQ(pages[0].texture->filterMode(), platform::FilterMode::Trilinear);
  EXPECT_EQ(pages[1].texture->filterMode(), platform::FilterMode::Bilinear);

  auto read = ReadSkeletonJson(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "r", "color": "ff800080"},
                {"name": "b", "bone": "root", "attachment": "p", "color": "ff800080"}],
      "skins": [{"name": "default", "attachments": {"a": {"r": {}}, "b": {"p": {}}}}]})",
                               atlas.value(), 1.0f);
  ASSERT_TRUE(read.ok()) << read.error();
  SkeletonAnimation* anim = SkeletonAnimation::NewSkeletonAnimationObject(read.value()).value();
  // The slot colour ff800080 has 0x80 = 128 for green and for alpha, which is about 0.502 after
  // division by 255.
  const float a = 128.0f / 255;
  const Color pma = SlotMesh(*anim, 0).color, plain = SlotMesh(*anim, 1).color;
  // On the premultiplied page the tint is multiplied by its alpha: red 1 becomes a, green a
  // becomes a * a, about 0.252, and alpha stays a. The straight page keeps red 1 and green a.
  EXPECT_NEAR(pma.r, a, 1e-5f);
  EXPECT_NEAR(pma.g, a * a, 1e-5f);
  EXPECT_NEAR(pma.a, a, 1e-5f);
  EXPECT_NEAR(plain.r, 1.0f, 1e-5f);
  EXPECT_NEAR(plain.g, a, 1e-5f);
  EXPECT_EQ(SlotMesh(*anim, 0).vertices.size(), 4u);
}

// The empty subclass gives these tests their own suite name. The device and the pixel reads come
// from RenderTest.
class SpineFrames : public platform::testing::RenderTest {};

TEST_F(SpineFrames, TurnedStrippedAndPremultipliedRegionsDrawUprightInPlace) {
  using platform::Color32;
  using platform::testing::Near;
  World world;
  // A 64 x 64 page. "turned" holds a 20 x 10 picture, left half red and right half green,
  // turned counter-clockwise into the 10 x 20 footprint at the page's top left: green above red.
  // "stripped" keeps the 8 x 8 blue middle of a 16 x 16 picture, 4 px in from its left and bottom.
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), clear(0, 0, 0, 0);
  std::vector<Color> pixels(64 * 64, clear);
  // SetPixels takes the bottom row first, while the atlas counts rows from the top. Flipping the
  // row here lets the loops below use atlas coordinates: top row 0 lands at index 63 * 64.
  auto at = [&](int x, int topRow) -> Color& { return pixels[static_cast<size_t>((63 - topRow) * 64 + x)]; };
  for (int y = 0; y < 20; ++y) {
    // The picture's left half is red. After the counter-clockwise turn left points down, so red
    // fills the lower ten rows of the footprint and green the upper ten.
    for (int x = 0; x < 10; ++x) at(x, y) = y < 10 ? green : red;
  }
  for (int y = 0; y < 8; ++y) {
    for (int x = 32; x < 40; ++x) at(x, y) = blue;
  }
  // A premultiplied half-transparent white square.
  for (int y = 32; y < 40; ++y) {
    for (int x = 0; x < 8; ++x) at(x, y) = Color(0.5f, 0.5f, 0.5f, 0.5f);
  }
  auto page = Texture2D::Create(64, 64);
  page->name = "parts";
  ASSERT_TRUE(page->SetPixels(pixels).ok());
  ASSERT_TRUE(page->Apply().ok());
  // Both pages hold the same pixels. What differs is the "pma: true" line in the atlas, so "glass"
  // is drawn with the premultiplied blend.
  auto pmaPage = Texture2D::Create(64, 64);
  pmaPage->name = "pma";
  ASSERT_TRUE(pmaPage->SetPixels(pixels).ok());
  ASSERT_TRUE(pmaPage->Apply().ok());
  auto atlas = Atlas::Create(
      "parts.png\nsize: 64, 64\nfilter: Nearest, Nearest\n"
      "turned\n  bounds: 0, 0, 20, 10\n  rotate: 90\n"
      "stripped\n  bounds: 32, 0, 8, 8\n  offsets: 4, 4, 16, 16\n\n"
      "pma.png\nsize: 64, 64\nfilter: Nearest, Nearest\npma: true\n"
      "glass\n  bounds: 0, 32, 8, 8\n",
      {page, pmaPage}, Material::Create("Sprites/Default"));
  ASSERT_TRUE(atlas.ok()) << atlas.error();
  auto read = ReadSkeletonJson(R"({"bones": [{"name": "root"}],
      "slots": [{"name": "a", "bone": "root", "attachment": "turned"}, {"name": "b", "bone": "root", "attachment": "stripped"},
                {"name": "c", "bone": "root", "attachment": "glass"}],
      "skins": [{"name": "default", "attachments": {"a": {"turned": {"x": -12, "y": 10, "width": 20, "height": 10}},
        "b": {"stripped": {"x": 12, "y": 10, "width": 16, "height": 16}},
        "c": {"glass": {"x": 0, "y": -12, "width": 8, "height": 8}}}}]})",
                               atlas.value(), 1.0f);
  ASSERT_TRUE(read.ok()) << read.error();
  SkeletonAnimation* anim = SkeletonAnimation::NewSkeletonAnimationObject(read.value()).value();

  // An opaque black target gives the half-transparent square a known colour to blend with.
  device_->Clear(true, true, Color(0, 0, 0, 1));
  // The origin moves to pixel (32, 32), at one unit per pixel. "turned" is centred at (-12, 10)
  // and so appears around (20, 42), while "glass" at (0, -12) covers x 28..36, y 16..24.
  const glm::mat4 centre = glm::translate(glm::mat4(1.0f), glm::vec3(32, 32, 0));
  for (const auto& run : anim->drawList().objects()) {
    const auto* r = run->GetComponent<MeshRenderer>();
    // Runs whose renderer is disabled are skipped, since an object in the draw list need not have
    // anything to show. The others are drawn at once with their own mesh and material.
    if (r->enabled()) platform::Graphics::DrawMeshNow(*r->mesh, centre, *r->sharedMaterial());
  }
  // "turned" spans x 10..30, y 37..47: red on the left, green on the right.
  EXPECT_TRUE(Near(Pixel(13, 42), Color32{255, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(27, 42), Color32{0, 255, 0, 255}));
  // "stripped" would span x 36..52, y 34..50 unstripped; its kept 8 x 8 sits at x 40..48, y 38..46.
  EXPECT_TRUE(Near(Pixel(41, 39), Color32{0, 0, 255, 255}));
  EXPECT_TRUE(Near(Pixel(47, 45), Color32{0, 0, 255, 255}));
  EXPECT_TRUE(Near(Pixel(38, 42), Color32{0, 0, 0, 255})) << "nothing is drawn over the stripped edge";
  EXPECT_TRUE(Near(Pixel(50, 48), Color32{0, 0, 0, 255}));
  // Premultiplied white at half alpha over black gives half grey, not a quarter.
  EXPECT_TRUE(Near(Pixel(32, 20), Color32{128, 128, 128, 255}, 3));
}

// The hero is checked through the component: the setup pose already has bounds before any
// animation is set, so the mesh exists as soon as the object is made.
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
  // Two world steps of 0.25 s bring the track to 0.5 s, the moment at which spin switches the head
  // to cyan. The test never calls Update or Apply, so the component must do both during the step.
  world.SetFixedDeltaTime(0.25);
  world.Step();
  world.Step();
  EXPECT_NEAR(anim->state().GetCurrent(0)->trackTime, 0.5f, 1e-5f);
  // Slot 1 is the head. Its new region shows that the step also applied the animation to the
  // skeleton, beyond moving the track's clock.
  EXPECT_EQ(As<RegionAttachment>(anim->skeleton().slots[1].attachment)->region.name, "cyan");
}

}  // namespace
}  // namespace kestrova::skeletal::spine
