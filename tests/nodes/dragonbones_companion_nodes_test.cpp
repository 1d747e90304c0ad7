// Nodes that act on an armature node of the same scene object: bone anchors,
// skins from other files, variants chosen by object variables and legacy tags.

#include <gtest/gtest.h>

#include "tests/nodes/skeletal_fixture.h"

namespace kestrova::player::test::skeletal {
namespace {

using platform::Color32;
using scene2dnodes::DragonbonesVariantsNode;
using scene2dnodes::legacy::DragonbonesTagsNode;

// At the probed pixels, red is the bare armature's torso and blue is the outfit's display, so the
// colour alone tells whether a skin is on.
const Color32 kRedPixel{255, 0, 0, 255}, kBluePixel{0, 0, 255, 255};

// The target is only an id, so it may name an armature listed later or one that does not exist.
// The scale is the anchor node's own and is separate from the scale it reports for the bone.
std::shared_ptr<scene2dnodes::DragonbonesAnchorNode::Description> BoneAnchor(std::string id, std::string target,
                                                                            std::string bone, float scale = 1) {
  auto d = std::make_shared<scene2dnodes::DragonbonesAnchorNode::Description>();
  d->id = std::move(id);
  d->dragonbonesID = std::move(target);
  d->bone = std::move(bone);
  d->scale = scale;
  return d;
}

// The skin comes from an outfit file of its own, apart from the armature's data; the target id
// says which armature it dresses.
std::shared_ptr<scene2dnodes::DragonbonesSkinNode::Description> Skin(std::string id, std::string target) {
  auto d = std::make_shared<scene2dnodes::DragonbonesSkinNode::Description>();
  d->id = std::move(id);
  d->dragonbonesID = std::move(target);
  d->path = "a/outfit_ske.json";
  return d;
}

// Without a target id the tags node takes the first armature found in the object.
std::shared_ptr<DragonbonesTagsNode::Description> Tags(std::string id, std::optional<std::string> target,
                                                        std::string tags) {
  auto d = std::make_shared<DragonbonesTagsNode::Description>();
  d->id = std::move(id);
  d->dragonbonesID = std::move(target);
  d->tags = std::move(tags);
  return d;
}

class CompanionNodes : public SkeletalScene {};

TEST_F(CompanionNodes, ABoneAnchorAnswersWhereTheBoneIsNow) {
  // Listed before its armature: the target is first searched at a query.
  Show({Group("hero", {BoneAnchor("hand", "db", "arm", 2), Armature("db"), BoneAnchor("lost", "db", "tail"),
                       BoneAnchor("stray", "nobody", "arm")})});
  auto* hand = NodeOf<DragonbonesAnchorNodeInstance>("hand");
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_TRUE(hand && node);
  EXPECT_EQ(hand->GetLayer(), "front");
  // The description's scale shows up in GetScale only; GetAnchorScale stays at 1 for this bone.
  EXPECT_FLOAT_EQ(hand->GetScale(), 2.0f);
  EXPECT_FLOAT_EQ(hand->GetAnchorScale(), 1.0f);
  // The armature's origin on screen. A canvas pixel is a tenth of a screen pixel, so the arm bone,
  // 100 canvas pixels to the right, is expected at x = 46.
  const glm::vec2 centre = WorldAt(36, 64);
  const glm::vec2 rest = hand->GetAnchorPosition();
  EXPECT_NEAR(rest.x - centre.x, WorldAt(46, 64).x - centre.x, 1e-3f) << "the arm bone is 100 canvas pixels right";
  EXPECT_NEAR(rest.y, centre.y, 1e-3f);
  // No frame is run between this call and the query below, so the anchor must work out the bone's
  // position when asked and not return one stored during an update.
  node->Animate("wave", 1.0f);
  // wave moves the arm 50 down in armature space: 5 screen pixels down on screen.
  EXPECT_NEAR(hand->GetAnchorPosition().y, WorldAt(46, 59).y, 1e-3f);
  EXPECT_EQ(NodeOf<DragonbonesAnchorNodeInstance>("lost")->GetAnchorPosition(), glm::vec2(0.0f))
      << "a bone the armature lacks answers the origin";
  // An anchor whose target does not exist still answers: an empty layer name and the origin.
  auto* stray = NodeOf<DragonbonesAnchorNodeInstance>("stray");
  EXPECT_EQ(stray->GetLayer(), "");
  EXPECT_EQ(stray->GetAnchorPosition(), glm::vec2(0.0f));
}

TEST_F(CompanionNodes, ASkinAfterItsArmatureDressesItAtOnceAndOnEveryShowing) {
  Show({Group("hero", {Armature("db"), Skin("coat", "db")})});
  EXPECT_TRUE(Near(Pixel(30, 64), kBluePixel)) << "the outfit's body display replaces the torso";
  EXPECT_TRUE(Near(Pixel(42, 70), kBluePixel));
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  // The outfit does not touch the face slot, so both of its displays must remain.
  EXPECT_EQ(node->armatureComponent->armature()->GetSlot("face")->displays().size(), 2u)
      << "slots the skin does not cover keep their displays";
  // The skin's data must not stay registered in the shared factory under the temporary name once
  // it has been applied.
  EXPECT_EQ(kestrova::skeletal::dragonbones::DragonBonesFactory::shared().GetDragonBonesData("_tmpSkinID"), nullptr);
  EXPECT_EQ(node->GetSlotDisplays()->find("body")->second, std::vector<std::string>{"torso"})
      << "the display table stays the armature's own default skin";
}

TEST_F(CompanionNodes, SkinsAreTintedByLayerColourAndSaturation) {
  Show({Group("hero", {Armature("db"), Skin("coat", "db")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(Near(Pixel(30, 64), kBluePixel));
  // The second argument is the layer colour, the third the saturation; 0 removes the colour
  // completely before the layer colour is multiplied in.
  node->SetLayerColor("front", platform::Color(0.5f, 0.5f, 0.5f, 1), 0.0f);
  Frames(1);
  // Blue greyed is 0.114 * 255 = 29, then halved by the layer colour.
  EXPECT_TRUE(Near(Pixel(30, 64), {15, 15, 15, 255}));

  // A skin applied after the tint takes it at once.
  Show({Group("hero", {Armature("db")})});
  // The second Show replaced the scene, so the earlier pointer must not be used any more.
  node = NodeOf<DragonbonesNodeInstance>("db");
  ASSERT_NE(node, nullptr);
  node->SetLayerColor("front", platform::Color(0.5f, 0.5f, 0.5f, 1), 0.0f);
  DragonbonesNode::DataPtr outfit;
  // The result is read right after the call, so the test relies on the callback having run by the
  // time LoadData returns.
  DragonbonesDataResource::LoadData({"a/outfit_ske.json"}, [&](DragonbonesNode::DataPtr d) { outfit = std::move(d); });
  ASSERT_NE(outfit, nullptr);
  node->ApplySkin(outfit);
  Frames(1);
  EXPECT_TRUE(Near(Pixel(30, 64), {15, 15, 15, 255}));
  // One application of the skin leaves exactly one skin material, although the tint was set before
  // the skin arrived.
  EXPECT_EQ(node->skinMaterials.size(), 1u);
}

TEST_F(CompanionNodes, ASkinBeforeItsArmatureWaitsForTheNextBuild) {
  // No node here reads the variable "x". The command is there because a change of variables
  // rebuilds the object, which gives the skin node a second chance to find its armature.
  auto vars = Cmd<cmd::SetObjectVars>(0.5f);
  vars->objectID = "a";
  vars->variables["x"] = "1";
  Show({Group("hero", {Skin("coat", "db"), Armature("db")})}, {vars});
  // At the first showing the armature did not exist yet, so the skin had nothing to dress and the
  // torso is still red.
  EXPECT_TRUE(Near(Pixel(30, 64), kRedPixel));
  Until(0.6f);
  Frames(1);
  EXPECT_TRUE(Near(Pixel(30, 64), kBluePixel)) << "the rebuild shows the skin node again";
}

TEST(VariantConditions, ChecksOfConditionLists) {
  using Condition = DragonbonesVariantsNode::Condition;
  auto cond = [](std::string name, std::vector<std::string> values, bool negative) {
    auto c = std::make_shared<Condition>();
    c->name = std::move(name);
    c->values = std::move(values);
    c->negative = negative;
    return c;
  };
  struct Case {
    scene2d::Variables variables;
    std::vector<std::shared_ptr<Condition>> conditions;
    bool result;
  };
  // A condition holds when the variable equals one of its values, and negative inverts that. An
  // absent variable therefore fails a plain condition and satisfies a negative one. An empty value
  // list matches nothing, and letter case counts. Across a list every condition must hold: in the
  // last case "outfit" matches but "hair" does not, so the result is false. A list without
  // conditions holds.
  const Case cases[] = {
      {{}, {cond("outfit", {"red"}, false)}, false},
      {{}, {cond("outfit", {"red"}, true)}, true},
      {{{"outfit", "red"}}, {cond("outfit", {"red", "blue"}, false)}, true},
      {{{"outfit", "green"}}, {cond("outfit", {"red", "blue"}, false)}, false},
      {{{"outfit", "green"}}, {cond("outfit", {"red", "blue"}, true)}, true},
      {{{"outfit", "red"}}, {cond("outfit", {}, false)}, false},
      {{{"outfit", "Red"}}, {cond("outfit", {"red"}, false)}, false},
      {{{"outfit", "red"}}, {}, true},
      {{{"outfit", "red"}, {"hair", "long"}}, {cond("outfit", {"red"}, false), cond("hair", {"short"}, false)}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    DragonbonesVariantsNode::Conditions all;
    all.conditions = cases[i].conditions;
    EXPECT_EQ(all.Check(cases[i].variables), cases[i].result) << "case " << i;
  }
}

TEST_F(CompanionNodes, VariantsPickTheFirstHoldingCandidatePerSlotAndAnimation) {
  auto variants = std::make_shared<DragonbonesVariantsNode::Description>();
  variants->id = "dress";
  variants->dragonbonesID = "db";
  // Holds only while "outfit" is "sport". It is shared by the green face and the "wave" animation,
  // so both switch together.
  auto sporty = std::make_shared<DragonbonesVariantsNode::Conditions>();
  auto c = std::make_shared<DragonbonesVariantsNode::Condition>();
  c->name = "outfit";
  c->values = std::vector<std::string>{"sport"};
  sporty->conditions = std::vector<std::shared_ptr<DragonbonesVariantsNode::Condition>>{c};
  // Its condition list is never set, and such an object holds for every set of variables. Placed
  // last, it serves as the fallback.
  auto always = std::make_shared<DragonbonesVariantsNode::Conditions>();
  // The table is optional and has to be created before it can be dereferenced in the lines that
  // follow.
  variants->slots.emplace();
  (*variants->slots)["face"]["face_green"] = sporty;
  (*variants->slots)["face"]["face_red"] = always;
  (*variants->slots)["arm"];  // no variants: nothing shows
  variants->animations.emplace();
  (*variants->animations)["wave"] = sporty;
  (*variants->animations)["idle"] = always;
  // Listed first: nothing is searched before the first variables arrive.
  Show({Group("hero", {variants, Armature("db")})});
  auto* node = NodeOf<DragonbonesNodeInstance>("db");
  auto* dress = NodeOf<DragonbonesVariantsNodeInstance>("dress");
  ASSERT_TRUE(node && dress);
  auto* arm = node->armatureComponent->armature();
  struct Case {
    scene2d::Variables variables;
    int face;
    const char* animation;
  };
  // With "sport" both candidates hold and the first listed wins: the green face, display 1, and
  // "wave". With "gala" or no variables only the fallback holds, which gives display 0 and "idle".
  const Case cases[] = {{{{"outfit", "sport"}}, 1, "wave"}, {{{"outfit", "gala"}}, 0, "idle"}, {{}, 0, "idle"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.animation);
    dress->SetVariables(k.variables);
    EXPECT_EQ(node->animationState->name(), k.animation) << "the animation changes at once";
    // Unlike the animation, the slot displays are checked only after a frame has run.
    Frames(1);
    EXPECT_EQ(arm->GetSlot("face")->displayIndex(), k.face);
    // The arm slot is listed without candidates, so it is hidden in each case, whatever the
    // variables are.
    EXPECT_EQ(arm->GetSlot("arm")->displayIndex(), -1);
  }
  // The last case also ended with empty variables, so the next call chooses "idle" again. A
  // different state object shows that it was started anew rather than left running.
  auto first = node->animationState;
  dress->SetVariables({});
  EXPECT_NE(node->animationState, first) << "each call starts the chosen animation again";
}

TEST(TagLists, ParsingKeepsKeysInOrderAndNothingIsTrimmed) {
  // Pieces are split at commas, and a piece with a colon opens a key at its first colon, so
  // "a:b:c" gives key "a" with value "b:c". A piece without a colon joins the current key, as
  // "curly" joins "hair", or "tag" when no key is open yet. "hat:" keeps an empty list, and ":x"
  // with its empty key leaves nothing behind.
  auto table = DragonbonesTagsNode::ParseTags("red,hair:long,curly,hat:,:x,a:b:c, sp");
  // Copied into a vector of pairs so that the comparison covers the order of the keys as well as
  // their contents.
  std::vector<std::pair<std::string, std::vector<std::string>>> got(table.begin(), table.end());
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"tag", {"red"}}, {"hair", {"long", "curly"}}, {"hat", {}}, {"a", {"b:c", " sp"}}};
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(DragonbonesTagsNode::ParseTags(std::nullopt).empty());
}

TEST_F(CompanionNodes, TagsChooseDisplaysBySlotPrefixAndIgnoreListedSlots) {
  struct Case {
    std::string tags;
    std::optional<std::vector<std::string>> ignore;
    int face;
    int arm;
  };
  // A key is matched against the start of a slot's name and its values choose the display; -1
  // means that nothing is shown. In the second case both "fa" and "face" fit the face slot, and
  // the later one gives display 0 instead of 1, while the arm has no tag and stays hidden. An
  // ignored slot stays at -1 even if a tag names it.
  const Case cases[] = {
      {"face:green,arm:_a", std::nullopt, 1, 0},
      {"fa:green,face:red", std::nullopt, 0, -1},  // the later prefix decides
      {"face:green,arm:_a", std::vector<std::string>{"arm"}, 1, -1},
      {"face:", std::nullopt, -1, -1},
      {"face: green", std::nullopt, -1, -1},  // the value has a leading space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tags);
    auto tags = Tags("tags", std::nullopt, c.tags);  // no id: the first armature of the object
    tags->ignoreSlots = c.ignore;
    // The wanted armature sits inside a nested group listed before "other", so the search has to
    // go down into groups in order rather than look at direct children first.
    Show({Group("hero", {Group("inner", {Armature("db")}), Armature("other"), tags})});
    auto* arm = NodeOf<DragonbonesNodeInstance>("db")->armatureComponent->armature();
    EXPECT_EQ(arm->GetSlot("face")->displayIndex(), c.face);
    EXPECT_EQ(arm->GetSlot("arm")->displayIndex(), c.arm);
    // Where the tags choose a face for "db", this one still reads -1, so they act on a single
    // armature.
    EXPECT_EQ(NodeOf<DragonbonesNodeInstance>("other")->armatureComponent->armature()->GetSlot("face")->displayIndex(), -1);
  }
}

}  // namespace
}  // namespace kestrova::player::test::skeletal
