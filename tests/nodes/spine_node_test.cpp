// Track-based skeleton nodes built through the scene: the skeleton resource's
// page paths, creation with skin and animation, drawing read back, posing on
// track 0, plays on other tracks, tinting, and the skin and animation nodes.

#include <gtest/gtest.h>

#include "tests/nodes/skeletal_fixture.h"

namespace kestrova::player::test::skeletal {
namespace {

using platform::Color32;
const Color32 kYellow{255, 255, 0, 255}, kCyan{0, 255, 255, 255}, kBlack{0, 0, 0, 255};

// Builds a description for the hero fixture. An empty skin or animation leaves that field as the
// description sets it by default, rather than storing an empty name.
std::shared_ptr<scene2dnodes::SpineNode::Description> Skeleton(std::string id, std::string skin = "",
                                                               std::string animation = "") {
  auto d = std::make_shared<scene2dnodes::SpineNode::Description>();
  d->id = std::move(id);
  d->path = "s/hero.json";
  d->atlasPath = "s/hero.atlas";
  d->layer = "front";
  if (!skin.empty()) d->skin = std::move(skin);
  if (!animation.empty()) d->animation = std::move(animation);
  return d;
}

std::shared_ptr<scene2dnodes::AnimationNode::Description> PlayOn(std::string id, std::string target, std::string animation,
                                                               int track = 0, bool loop = true) {
  auto d = std::make_shared<scene2dnodes::AnimationNode::Description>();
  d->id = std::move(id);
  d->targetID = std::move(target);
  d->animation = std::move(animation);
  d->track = track;
  d->loop = loop;
  return d;
}

TEST(SpinePages, PageLinesEndInPngAndAreTrimmedAndJoinedToTheAtlasFolder) {
  // Indented page1.png and page4.png are accepted, the first even with a carriage return after it.
  // page2.png is left out because a space follows the extension, and PAGE3.PNG because the
  // extension is matched in lower case.
  const std::string atlas = "\r\n  page1.png\r\nsize: 2,2\npage2.png \nPAGE3.PNG\nr\n  xy: 0, 0\n\tpage4.png";
  EXPECT_EQ(SpineSkeletonResource::PagePaths(atlas, "chars/a.atlas"),
            (std::vector<std::string>{"chars/page1.png", "chars/page4.png"}));
  // With no folder in the atlas path the page name stays bare, and a last line without a line
  // break still counts.
  EXPECT_EQ(SpineSkeletonResource::PagePaths("p.png", "a.atlas"), std::vector<std::string>{"p.png"});
}

class SpineNodes : public SkeletalScene {
 public:
  // The callback writes to a local captured by reference, so this relies on LoadData calling it
  // before returning. A null result means the load was refused.
  std::shared_ptr<kestrova::skeletal::spine::SkeletonData> LoadNow(std::vector<std::string> parts) {
    std::shared_ptr<kestrova::skeletal::spine::SkeletonData> out;
    SpineSkeletonResource::LoadData(parts, [&](auto d) { out = d; });
    return out;
  }
  // Names the region shown in slot 1, which is how the tests tell skins apart: "yellow" without a
  // skin, "cyan" with "alt". An attachment of another kind, or none, gives an empty string.
  std::string Head(SpineNodeInstance* node) {
    const auto* a = node->skeleton->skeleton().slots[1].attachment;
    const auto* r = kestrova::skeletal::spine::As<kestrova::skeletal::spine::RegionAttachment>(a);
    return r ? r->region.name : "";
  }
};

TEST_F(SpineNodes, TheResourceNeedsBothFilesAndSubstitutesMissingPages) {
  EXPECT_NE(LoadNow({"s/hero.json", "s/hero.atlas"}), nullptr);
  EXPECT_EQ(LoadNow({"s/hero.json", ""}), nullptr);
  EXPECT_EQ(LoadNow({"", "s/hero.atlas"}), nullptr);
  EXPECT_EQ(LoadNow({"s/none.json", "s/hero.atlas"}), nullptr);
  // Only the page image goes away; skeleton and atlas still load. The placeholder is 2 wide and
  // keeps the page's name without its extension.
  provider->files.erase("s/parts.png");
  auto data = LoadNow({"s/hero.json", "s/hero.atlas"});
  ASSERT_NE(data, nullptr) << "a missing page image gets a placeholder";
  EXPECT_EQ(data->atlas->pages().front().texture->width(), 2);
  EXPECT_EQ(data->atlas->pages().front().texture->name, "parts");
  // The bone names a parent that is not in the document. The atlas is the good one, so the refusal
  // can only come from the skeleton.
  provider->Put("s/broken.json", R"({"bones": [{"name": "a", "parent": "nobody"}]})");
  EXPECT_EQ(LoadNow({"s/broken.json", "s/hero.atlas"}), nullptr);
}

TEST_F(SpineNodes, CreatedWithSkinAndLoopingAnimationAndDrawnUnderItsLayer) {
  Show({Group("hero", {Skeleton("sp", "alt", "spin"), Skeleton("plain")})});
  auto* node = NodeOf<SpineNodeInstance>("sp");
  auto* plain = NodeOf<SpineNodeInstance>("plain");
  ASSERT_TRUE(node && plain);
  EXPECT_EQ(Head(node), "cyan");
  EXPECT_EQ(Head(plain), "yellow");
  EXPECT_TRUE(plain->skeleton->state().tracks().empty());
  ASSERT_NE(node->currentEntry, nullptr);
  EXPECT_TRUE(node->currentEntry->loop);
  EXPECT_EQ(node->GetLayers(), std::vector<std::string>{"front"});
  EXPECT_EQ(node->materials.size(), 4u) << "the page material and its blend mode copies";

  // Posed at the start, the 200 x 200 block sits 10 right of the centre: screen x 27..47.
  node->Animate("spin", 0.0f);
  // Both skeletons belong to the same object and would draw over each other, so the second is
  // hidden before pixels are read.
  plain->SetVisible(false);
  Frames(1);
  // Column 30 lies in the left part of the 27..47 block and 44 in the right part, while 24 is just
  // outside. The hit tests below reuse the inner and outer columns.
  EXPECT_TRUE(Near(Pixel(30, 64), kYellow));
  EXPECT_TRUE(Near(Pixel(44, 64), kCyan));
  EXPECT_TRUE(Near(Pixel(24, 64), kBlack));
  EXPECT_TRUE(node->HitTest(WorldAt(30, 64)));
  EXPECT_FALSE(node->HitTest(WorldAt(24, 64)));
  node->SetVisible(false);
  EXPECT_FALSE(node->HitTest(WorldAt(30, 64)));
}

TEST_F(SpineNodes, Track0PosesFrozenEntriesAndLoopsOnNegativeTimes) {
  Show({Group("hero", {Skeleton("sp")})});
  auto* node = NodeOf<SpineNodeInstance>("sp");
  ASSERT_NE(node, nullptr);
  // A time of zero or more poses the animation there and holds it: the entry does not loop and its
  // time scale is 0. At 0.25 the bone stands at 22.5 degrees, a quarter of 90.
  node->Animate("spin", 0.25f);
  auto* frozen = node->currentEntry;
  ASSERT_NE(frozen, nullptr);
  EXPECT_FALSE(frozen->loop);
  EXPECT_FLOAT_EQ(frozen->timeScale, 0.0f);
  EXPECT_NEAR(node->skeleton->skeleton().bones[1].local.rotation, 22.5f, 1e-3f);
  Frames(5);
  EXPECT_NEAR(node->skeleton->skeleton().bones[1].local.rotation, 22.5f, 1e-3f) << "a posed entry does not advance";
  node->Animate("spin", 1.0f);
  EXPECT_EQ(node->currentEntry, frozen) << "the same name scrubs the same entry";
  // No skin was set on this node, so the change from yellow to cyan comes from the animation
  // itself, which shows that scrubbing to 1.0 applied the new pose.
  EXPECT_EQ(Head(node), "cyan");

  // A negative time asks for looping playback instead of a pose.
  node->Animate("spin", -1.0f);
  EXPECT_TRUE(node->currentEntry->loop);
  node->Animate("spin", 0.5f);
  EXPECT_FALSE(node->currentEntry->loop) << "after a looping call a new frozen entry starts";
  node->Animate("fly", 0.5f);
  EXPECT_FALSE(node->currentEntry->loop);

  // Occupies a second track beside the one holding "fly", so that the empty name below has more
  // than track 0 to clear.
  node->Animate("nod", 2, 1, 1, 0, true);
  ASSERT_EQ(node->skeleton->state().tracks().size(), 2u);
  node->Animate("", 0.0f);
  EXPECT_TRUE(node->skeleton->state().tracks().empty()) << "an empty name clears every track";
  EXPECT_EQ(node->currentEntry, nullptr);
}

TEST_F(SpineNodes, UnknownSkinsAreLoggedAndTheSkinStays) {
  Show({Group("hero", {Skeleton("sp", "alt")})});
  auto* node = NodeOf<SpineNodeInstance>("sp");
  ASSERT_NE(node, nullptr);
  // The capture has to exist before SetSkin, or the error would be logged unseen.
  platform::LogCapture log;
  node->SetSkin("gala");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Unable to set spine skin gala Skin not found: gala"));
  EXPECT_EQ(Head(node), "cyan");
}

TEST_F(SpineNodes, LayerColourTintsThePageMaterialsKeepingTheirAlpha) {
  Show({Group("hero", {Skeleton("sp")})});
  auto* node = NodeOf<SpineNodeInstance>("sp");
  ASSERT_NE(node, nullptr);
  auto& m = *node->materials.front();
  // The alpha of 0.5 differs from the layer colour's alpha of 1, so the check further down can
  // tell a kept alpha from an overwritten one.
  m.SetColor(platform::Color(1, 1, 1, 0.5f));
  // The skeleton draws on "front", so a colour for "back" must leave its red at 1.
  node->SetLayerColor("back", platform::Color(0, 0, 0, 1), 0.2f);
  EXPECT_FLOAT_EQ(m.color().r, 1.0f);
  // A saturation of 1.0005 is close enough to 1 to count as unchanged, so the keyword stays off
  // while the colour is still applied.
  node->SetLayerColor("front", platform::Color(0.3f, 0.2f, 0.1f, 1), 1.0005f);
  EXPECT_FALSE(m.IsKeywordEnabled("SATURATION"));
  EXPECT_FLOAT_EQ(m.color().r, 0.3f);
  EXPECT_FLOAT_EQ(m.color().a, 0.5f);
  node->SetLayerColor("front", platform::Color(0.3f, 0.2f, 0.1f, 1), 0.5f);
  // Once a real change has switched the keyword on, going back to 1 leaves it on and writes 1 to
  // the material. The call with 0.5 before it is needed to reach that state.
  node->SetLayerColor("front", platform::Color(0.3f, 0.2f, 0.1f, 1), 1.0f);
  EXPECT_TRUE(m.IsKeywordEnabled("SATURATION"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Saturation"), 1.0f);
}

TEST_F(SpineNodes, SkinNodesDressTheirTargetWhenShown) {
  auto skin = std::make_shared<scene2dnodes::SpineSkinNode::Description>();
  skin->id = "dress";
  skin->spineID = "sp";
  skin->skin = "alt";
  auto early = std::make_shared<scene2dnodes::SpineSkinNode::Description>(*skin);
  early->id = "early";
  early->spineID = "late";
  // Order matters: children are created in sequence, so "dress" finds "sp", while "early" is shown
  // before "late" exists.
  Show({Group("hero", {Skeleton("sp"), skin, early, Skeleton("late")})});
  EXPECT_EQ(Head(NodeOf<SpineNodeInstance>("sp")), "cyan");
  EXPECT_EQ(Head(NodeOf<SpineNodeInstance>("late")), "yellow") << "its target did not exist yet";
  auto* node = NodeOf<SpineSkinNodeInstance>("early");
  node->SetVisible(false);
  // Showing the node again applies its skin a second time, and now the target is there.
  node->SetVisible(true);
  EXPECT_EQ(Head(NodeOf<SpineNodeInstance>("late")), "cyan");
}

TEST_F(SpineNodes, AnimationNodesPlayOnTheirTrackOnlyWhenShownAgain) {
  auto onArmature = PlayOn("db_play", "db", "idle");
  // "db" comes before the node that targets it, so its untouched animation state below is not
  // merely the result of a missing target.
  Show({Group("hero", {Skeleton("sp"), PlayOn("spin1", "sp", "spin", 1), PlayOn("nod2", "sp", "nod", 2, false),
                       Armature("db"), onArmature})});
  auto* node = NodeOf<SpineNodeInstance>("sp");
  ASSERT_NE(node, nullptr);
  auto& state = node->skeleton->state();
  ASSERT_NE(state.GetCurrent(1), nullptr);
  EXPECT_EQ(state.GetCurrent(1)->animation->name, "spin");
  EXPECT_TRUE(state.GetCurrent(1)->loop);
  EXPECT_FALSE(state.GetCurrent(2)->loop);
  EXPECT_EQ(NodeOf<DragonbonesNodeInstance>("db")->animationState, nullptr) << "armature targets are left alone";

  // The entry pointers are kept to compare identity: the same pointer means the animation went on,
  // another one that it was started anew.
  auto* spin = state.GetCurrent(1);
  auto* nod = state.GetCurrent(2);
  auto* looping = NodeOf<AnimationNodeInstance>("spin1");
  auto* once = NodeOf<AnimationNodeInstance>("nod2");
  looping->SetVisible(true);
  EXPECT_EQ(state.GetCurrent(1), spin) << "shown twice: started once";
  looping->SetVisible(false);
  looping->SetVisible(true);
  EXPECT_EQ(state.GetCurrent(1), spin) << "a looping animation already on the track goes on";
  once->SetVisible(false);
  once->SetVisible(true);
  EXPECT_NE(state.GetCurrent(2), nod) << "a play-once animation restarts";
}

}  // namespace
}  // namespace kestrova::player::test::skeletal
