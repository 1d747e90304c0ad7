// Grouping node types on the scene module: transform groups placing their
// children, variants choosing one by the object's variables, sequences
// flipping through frames, and the grouping node's own search and layer rules.
//
// One canvas pixel is 0.1 screen pixels; canvas (0, 0) is the bottom-left screen pixel.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/nodes/nodes_fixture.h"

namespace kestrova::player::test {
namespace {

using platform::Color;

// A leaf that records what its parent tells it.
class Probe : public scene2d::Node {
 public:
  // The member initialisers have run before the body calls AddChild. A parent that hides the child
  // as it joins thus leaves visible at false, which the sequence tests depend on.
  Probe(const std::string& id, TransformNodeInstance* parent, std::optional<std::vector<std::string>> layers = {})
      : Node(id), layers_(std::move(layers)) {
    parent->AddChild(this);
  }
  // Records the value without passing it to the base class; the tests read the field as the last
  // thing the parent said.
  void SetVisible(bool v) override { visible = v; }
  void Update(float) override { ++updates; }
  std::optional<std::vector<std::string>> GetLayers() override { return layers_; }
  bool visible = true;
  int updates = 0;

 private:
  std::optional<std::vector<std::string>> layers_;
};

class CompositeNodes : public NodesFixture {};

// On screen the quad covers 36..46 by 64..74, so (41, 69) is its centre, and (31, 69) and (48, 69)
// lie just outside on the left and right. Unscaled it would end at 41. Mirrored about x = 36 it
// covers 26..36, which swaps the first two results.
TEST_F(CompositeNodes, TransformGroupPlacesScalesAndFlipsItsChildren) {
  // Group at canvas (360, 640), scale 2: the 50 x 50 quad covers canvas 360..460 x 640..740.
  SetScene({{"front", 1.0f}}, {Transform("group", 360, 640, 2, {Quad("red", "front", Color(1, 0, 0), 0, 0, 50, 50)})});
  Play({{"s", {Add(0.0f, "a", "group")}}});
  Frames(2);
  EXPECT_TRUE(Near(Pixel(41, 69), kRed));
  EXPECT_TRUE(Near(Pixel(31, 69), kBlack));
  EXPECT_TRUE(Near(Pixel(48, 69), kBlack)) << "the scale reaches the child";

  auto* group = dynamic_cast<TransformNodeInstance*>(Object("a")->node->FindNode("group"));
  ASSERT_NE(group, nullptr);
  group->SetFlipped(true);
  Frames(1);
  EXPECT_TRUE(Near(Pixel(31, 69), kRed)) << "mirrored about the group's origin";
  EXPECT_TRUE(Near(Pixel(41, 69), kBlack));
  ASSERT_NE(group->GetAnchor("front"), nullptr);
  // The flip negates x alone; y keeps the group's scale and z stays 1.
  EXPECT_EQ(group->GetAnchor("front")->localScale(), glm::vec3(-2, 2, 1));
}

TEST_F(CompositeNodes, TransformDescriptionValuesReachTheNodeAndItsAnchors) {
  struct Case {
    const char* name;
    float x, y, scale;
    glm::vec3 anchorScale;
  };
  // A negative scale turns both x and y negative, unlike a flip, which touches x only. Zero is
  // kept and not replaced by a default of 1.
  const Case cases[] = {
      {"defaults", 0, 0, 1, {1, 1, 1}},
      {"offset and half size", 10, -5, 0.5f, {0.5f, 0.5f, 1}},
      {"zero scale used as is", 0, 0, 0, {0, 0, 1}},
      {"negative scale without flip", 0, 0, -1, {-1, -1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The quad is needed even though its picture is not checked: a group has an anchor for a layer
    // only once a child has asked for that layer.
    SetScene({{"front", 1.0f}}, {Transform("g", c.x, c.y, c.scale, {Quad("q", "front", Color(1, 0, 0))})});
    Play({{"s", {Add(0.0f, "a", "g")}}});
    Frames(1);
    auto* group = dynamic_cast<TransformNodeInstance*>(Object("a")->node->FindNode("g"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetPosition(), glm::vec2(c.x, c.y));
    EXPECT_EQ(group->GetScale(), c.scale);
    ASSERT_NE(group->GetAnchor("front"), nullptr) << "made when the quad asked for its layer";
    EXPECT_EQ(group->GetAnchor("front")->localScale(), c.anchorScale);
    EXPECT_EQ(group->GetAnchor("front")->localPosition(), glm::vec3(c.x, c.y, 0));
  }
  TransformNode::Description fresh;
  // None and an empty list are different answers: a description whose children list was never set
  // gives none.
  EXPECT_EQ(transforms->ExpandDescription(fresh, {}), std::nullopt) << "no children list expands to none";
}

TEST_F(CompositeNodes, FirstEnabledFactoryStaysRegistered) {
  auto* other = platform::SceneObject::Create("second types");
  auto* second = other->AddComponent<TransformNode>();
  // The lookup goes by the description's type, so a blank one is enough to find the factory.
  TransformNode::Description d;
  EXPECT_EQ(scene2d::NodeFactories::Find(&d), transforms);
  other->SetActive(false);
  EXPECT_EQ(scene2d::NodeFactories::Find(&d), transforms) << "disabling the second leaves the first";
  (void)second;
  // The second factory is still inactive at this point, so with the first one gone nothing is
  // registered for the type.
  transforms->sceneObject()->SetActive(false);
  EXPECT_EQ(scene2d::NodeFactories::Find(&d), nullptr);
}

TEST_F(CompositeNodes, VariantsExpandToTheEntryOfTheVariablesExactValue) {
  auto smile = Quad("smile", "front", Color(1, 1, 0));
  auto blank = Quad("blank", "front", Color(1, 1, 1));
  // The entry under an empty key is deliberate: it shows that an empty value selects nothing even
  // when a key equal to it exists.
  auto face = Variants("face", "mood", {{"smile", smile}, {"", blank}});
  struct Case {
    const char* name;
    Variables variables;
    DescriptionPtr expected;  // null: none
  };
  const Case cases[] = {
      {"no variables yet", {}, nullptr},
      {"matching value", {{"mood", "smile"}}, smile},
      {"empty value, even with an empty key", {{"mood", ""}}, nullptr},
      {"letter case differs", {{"mood", "Smile"}}, nullptr},
      {"another variable", {{"hat", "smile"}}, nullptr},
      {"value without an entry", {{"mood", "cry"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto expanded = variants->ExpandDescription(*face, c.variables);
    if (!c.expected) {
      EXPECT_EQ(expanded, std::nullopt);
    } else {
      ASSERT_TRUE(expanded.has_value());
      ASSERT_EQ(expanded->size(), 1u);
      // Comparing the shared pointers checks identity, so a copy with equal contents would fail.
      EXPECT_EQ(expanded->front(), c.expected) << "the description itself, not a copy";
    }
  }
  // Two more inputs give none: a variants description with neither variable nor entries set, and a
  // description of another node type.
  VariantsNode::Description fresh;
  EXPECT_EQ(variants->ExpandDescription(fresh, {{"mood", "smile"}}), std::nullopt);
  EXPECT_EQ(variants->ExpandDescription(*Quad("q", "front", Color(1, 1, 1)), {{"mood", "smile"}}), std::nullopt);
}

// Each check falls 0.05 s after a variables command: nothing at first, green after 0.2, blue after
// 0.4 and green again after 0.6. The quads fill the probed corner, so a single pixel tells which
// variant is showing.
TEST_F(CompositeNodes, VariablesSwitchTheShownVariantLiveAndKeepEarlierOnes) {
  // Two levels: "mood" picks the face, and the happy face is itself chosen by "hat".
  auto happy = Variants("happy", "hat", {{"on", Quad("hat", "front", Color(0, 0, 1), 0, 0, 200, 200)}});
  auto face = Variants("face", "mood",
                       {{"happy", happy}, {"sad", Quad("sad", "front", Color(0, 1, 0), 0, 0, 200, 200)}});
  SetScene({{"front", 1.0f}}, {face});
  Play({{"s",
         {Add(0.0f, "a", "face"), Vars(0.2f, "a", {{"mood", "sad"}}), Vars(0.4f, "a", {{"mood", "happy"}, {"hat", "on"}}),
          Vars(0.6f, "a", {{"mood", "sad"}})}}});
  Frames(1);
  EXPECT_TRUE(Near(Pixel(10, 10), kBlack)) << "nothing chosen while the variables are empty";
  Until(0.25f);
  Frames(1);
  EXPECT_TRUE(Near(Pixel(10, 10), kGreen));
  // Kept across the later switches in order to compare it with the node found after switching
  // back.
  QuadNode* sad = QuadOf("a", "sad");
  ASSERT_NE(sad, nullptr);
  Until(0.45f);
  Frames(1);
  EXPECT_TRUE(Near(Pixel(10, 10), kBlue)) << "both levels resolved";
  EXPECT_FALSE(sad->visible());
  Until(0.65f);
  Frames(1);
  EXPECT_TRUE(Near(Pixel(10, 10), kGreen));
  EXPECT_EQ(QuadOf("a", "sad"), sad) << "the same node shown again, not a new one";
  // Only the "sad" and "hat" quads were ever built; the return to "sad" added none.
  EXPECT_EQ(quads.created, 2);
  EXPECT_FALSE(QuadOf("a", "hat")->visible());
}

TEST_F(CompositeNodes, SequenceShowsTheFrameWhoseIntervalHoldsTheClock) {
  struct Case {
    const char* name;
    bool loop;
    std::vector<float> delays;  // frames f0, f1, ...
    std::vector<float> steps;
    std::string shown;  // per step: the index of the shown frame, or '-' for none
  };
  // A frame's interval includes its start and excludes its end. With two halves and steps of 0.25
  // the clock reads 0.25, 0.5, 0.75, 1.0, 1.25, 1.5: frames 0, 1, 1, then wrapped 0, 0, 1. Without
  // looping, 1.0 is past the end and shows none. A first step of 2.6 wraps to 0.6, which is frame
  // 1. A delay of zero makes an empty interval, so frame 0 is skipped even at clock 0.
  const Case cases[] = {
      {"looping halves", true, {0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, "011001"},
      {"once, then nothing", false, {0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, "011--"},
      {"a long first step wraps", true, {0.5f, 0.5f}, {2.6f}, "1"},
      {"a zero delay is never shown", true, {0.0f, 1.0f}, {0.0f, 0.5f}, "11"},
      {"a near-zero loop stays on its first positive frame", true, {0.0f, 0.0005f}, {0.3f, 7.0f}, "11"},
      {"no frames", true, {}, {0.1f}, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sequence is created straight from its factory under a bare parent, so the clock moves
    // only by the steps passed to Update below.
    TransformNodeInstance top("top", nullptr);
    std::vector<std::pair<DescriptionPtr, float>> frames;
    // The quads are never drawn: they supply an id and a delay per frame, and the probes created
    // below carry the same ids.
    for (size_t i = 0; i < c.delays.size(); ++i) frames.push_back({Quad("f" + std::to_string(i), "x", {}), c.delays[i]});
    auto d = Sequence("seq", c.loop, frames);
    auto* seq = dynamic_cast<SequenceNodeInstance*>(sequences->Create(cache, *d, &top));
    ASSERT_NE(seq, nullptr);
    std::vector<Probe*> probes;
    for (size_t i = 0; i < c.delays.size(); ++i) probes.push_back(new Probe("f" + std::to_string(i), seq));
    // Checked before the first Update, so hiding is done by the attachment itself and not by the
    // clock.
    for (Probe* p : probes) EXPECT_FALSE(p->visible) << "hidden as it attaches";
    std::string shown;
    for (float dt : c.steps) {
      seq->Update(dt);
      char s = '-';
      for (size_t i = 0; i < probes.size(); ++i) {
        // The digit is the frame's index, which works for up to ten frames; '-' remains if no
        // probe is visible.
        if (probes[i]->visible) s = static_cast<char>('0' + i);
      }
      shown += s;
    }
    EXPECT_EQ(shown, c.shown);
    for (Probe* p : probes) EXPECT_EQ(p->updates, 0) << "frames get no updates from their sequence";
  }
}

TEST_F(CompositeNodes, SequenceVisibilityRestartsOnlyTheOneThatDoesNotLoop) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    TransformNodeInstance top("top", nullptr);
    auto d = Sequence("seq", loop, {{Quad("a", "x", {}), 0.5f}, {Quad("b", "x", {}), 0.5f}});
    auto* seq = dynamic_cast<SequenceNodeInstance*>(sequences->Create(cache, *d, &top));
    ASSERT_NE(seq, nullptr);
    auto* a = new Probe("a", seq);
    auto* b = new Probe("b", seq);
    // 0.6 lies in the second half. After hiding and showing, a further 0.1 puts the looping
    // sequence at 0.7, still on b, while the other starts over at 0.1 and shows a.
    seq->Update(0.6f);
    EXPECT_TRUE(b->visible);
    seq->SetVisible(false);
    seq->SetVisible(true);
    seq->Update(0.1f);
    EXPECT_EQ(a->visible, !loop);
    EXPECT_EQ(b->visible, loop);
  }
  // A sequence inside a sequence starts hidden, like any frame node.
  TransformNodeInstance top("top", nullptr);
  auto outer = Sequence("outer", true, {});
  auto* seq = sequences->Create(cache, *outer, &top);
  auto inner = Sequence("inner", true, {});
  // The outer sequence is passed as the parent, so the inner one joins it as a frame and gets the
  // same treatment as the probes: hidden until its turn comes.
  auto* nested = dynamic_cast<SequenceNodeInstance*>(sequences->Create(cache, *inner, dynamic_cast<TransformNodeInstance*>(seq)));
  ASSERT_NE(nested, nullptr);
  EXPECT_FALSE(nested->active());
}

TEST_F(CompositeNodes, SequencePlaysOnTheEngineTimelineAndStopsBelowAHiddenGroup) {
  auto seq = Sequence("seq", true,
                      {{Quad("red", "front", Color(1, 0, 0), 0, 0, 200, 200), 0.5f},
                       {Quad("green", "front", Color(0, 1, 0), 0, 0, 200, 200), 0.5f}});
  SetScene({{"front", 1.0f}}, {Transform("g", 0, 0, 1, {seq})});
  Play({{"s", {Add(0.0f, "a", "g")}}});
  // Mid-interval checks: the clock starts with the object's first update.
  const float dt = world->settings().fixedDeltaTime;
  // Turns seconds into whole engine steps. Rounding matters because the division may land just
  // under a whole number, and plain truncation would then lose a step.
  auto steps = [&](float seconds) { Frames(static_cast<int>(std::lround(seconds / dt))); };
  // The checks fall at about 0.25, 0.75 and 1.25 on the clock, a quarter second from the nearest
  // frame change, so being a step early or late does not alter the colour.
  steps(0.25f);
  EXPECT_TRUE(Near(Pixel(10, 10), kRed));
  steps(0.5f);
  EXPECT_TRUE(Near(Pixel(10, 10), kGreen));
  steps(0.5f);
  EXPECT_TRUE(Near(Pixel(10, 10), kRed)) << "wrapped";

  auto* group = dynamic_cast<TransformNodeInstance*>(Object("a")->node->FindNode("g"));
  auto* live = dynamic_cast<SequenceNodeInstance*>(group->FindNode("seq"));
  ASSERT_NE(live, nullptr);
  // Read before hiding, because the check needs the exact clock value from which it must not move
  // during the next ten frames.
  const float before = live->time();
  // The group is hidden, not the sequence, so the clock has to stop because of an ancestor's
  // state.
  group->SetVisible(false);
  Frames(10);
  EXPECT_FLOAT_EQ(live->time(), before) << "the clock stands while an ancestor is hidden";
  group->SetVisible(true);
  Frames(1);
  EXPECT_GT(live->time(), before);
}

TEST_F(CompositeNodes, LiveDescriptionChangesMoveTransformAndVariantsInPlaceOrRebuild) {
  // Anchors as leaves: they compare and move in place themselves.
  auto scene = [](float x, float innerScale, int leafCount, bool extraKey) {
    // Each call builds new description objects, so two scenes made from equal arguments share no
    // pointers. Keeping nodes in place therefore depends on comparing contents.
    std::vector<DescriptionPtr> leaves;
    for (int i = 0; i < leafCount; ++i) leaves.push_back(AnchorAt("p" + std::to_string(i), "front", 1, 2));
    std::vector<std::pair<std::string, DescriptionPtr>> values{
        {"smile", Transform("smile", 0, 0, innerScale, {AnchorAt("s", "front", 3, 4)})}};
    if (extraKey) values.push_back({"cry", AnchorAt("c", "front", 5, 6)});
    auto group = Transform("g", x, 0, 1, leaves);
    group->AddChild(Variants("face", "mood", values));
    return std::vector<DescriptionPtr>{group};
  };
  struct Case {
    const char* name;
    float x, innerScale;
    int leafCount;
    bool extraKey;
    bool inPlace;
  };
  // Each case changes one argument of the starting scene (0, 1, 1, false). New values are applied
  // to the live nodes; a different number of children or a new variants key forces a rebuild.
  const Case cases[] = {
      {"only the group's x", 300, 1, 1, false, true},
      {"a scale inside a variants entry", 0, 2, 1, false, true},
      {"one more child", 0, 1, 2, false, false},
      {"one more variants key", 0, 1, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = scene(0, 1, 1, false);
    SetScene({{"front", 1.0f}}, first);
    // The variable is set at time 0 so that the "smile" entry exists as a live node before the
    // descriptions are replaced.
    Play({{"s", {Add(0.0f, "a", "g"), Vars(0.0f, "a", {{"mood", "smile"}}), Cmd<Stop>(0.1f)}}});
    Until(0.1f);
    Frames(1);
    // Looks the node up afresh at each use, because a rebuild replaces the nodes and a pointer
    // taken earlier would no longer be the live one.
    auto find = [&](const char* id) {
      return dynamic_cast<TransformNodeInstance*>(Object("a")->node->FindNode(std::string(id)));
    };
    ASSERT_NE(find("g"), nullptr);
    ASSERT_NE(find("smile"), nullptr);
    // Marks that only the nodes built first carry.
    find("g")->SetRotation(33);
    find("smile")->SetRotation(44);

    auto next = scene(c.x, c.innerScale, c.leafCount, c.extraKey);
    bool paused = false;
    // The flag stays false both when the callback is not run and when it runs with the engine
    // unpaused; the in-place cases accept either.
    Scene2D::SetDescriptions(&next, [&] { paused = Engine::IsPaused(); });
    // The object must refer to the new description in both outcomes, including when its nodes were
    // kept.
    EXPECT_EQ(Object("a")->description.get(), next[0].get());
    ASSERT_NE(find("g"), nullptr);
    if (c.inPlace) {
      EXPECT_FLOAT_EQ(find("g")->GetRotation(), 33) << "the same group node";
      EXPECT_FLOAT_EQ(find("smile")->GetRotation(), 44) << "the same variants entry";
      EXPECT_FLOAT_EQ(find("g")->GetPosition().x, c.x);
      EXPECT_FLOAT_EQ(find("smile")->GetScale(), c.innerScale);
      EXPECT_FALSE(paused);
    } else {
      EXPECT_FLOAT_EQ(find("g")->GetRotation(), 0) << "rebuilt";
    }
  }
}

TEST_F(CompositeNodes, GroupingNodeSearchesRootsAndJoinsLayers) {
  // The tree is top > object > group, with "deep", "none" and "other" below the group and "leaf"
  // below "deep".
  TransformNodeInstance top("top", nullptr);
  auto* object = new TransformNodeInstance("object", &top);
  auto* group = new TransformNodeInstance("group", object);
  auto* deep = new TransformNodeInstance("deep", group);
  new Probe("leaf", deep, std::vector<std::string>{"L1", "L2"});
  new Probe("none", group);
  new Probe("other", group, std::vector<std::string>{"L2", "L3"});

  // The root of a nested node is the ancestor directly below the parentless top, not the top
  // itself. That makes "object" its own root and also the root of "deep".
  EXPECT_EQ(top.Root(), &top);
  EXPECT_EQ(object->Root(), object);
  EXPECT_EQ(deep->Root(), object);
  EXPECT_EQ(object->FindNode("object"), object);
  EXPECT_NE(dynamic_cast<Probe*>(object->FindNode("leaf")), nullptr) << "found below a nested group";
  EXPECT_EQ(object->FindNode("never registered"), nullptr);
  // The lists are joined in child order without repeats: "leaf" gives L1 and L2, "none" has no
  // list and adds nothing, and "other" adds only L3 because L2 is already there.
  EXPECT_EQ(object->GetLayers(), (std::vector<std::string>{"L1", "L2", "L3"}));

  TransformNodeInstance lone("lone", nullptr);
  EXPECT_EQ(lone.GetLayers(), std::nullopt) << "no children";
  new Probe("empty", &lone, std::vector<std::string>{});
  // None means that no child supplied a list, so a child answering with an empty one changes the
  // result from none to empty.
  EXPECT_EQ(lone.GetLayers(), std::vector<std::string>{}) << "an empty list from a child is still a list";

  group->SetDepth(-3);
  group->SetPosition({4, 5});
  group->SetRotation(30);
  // Position and rotation return to zero, while the depth is kept because the reset does not count
  // it as part of the transform.
  group->ResetTransform();
  EXPECT_EQ(group->GetDepth(), -3) << "the depth survives a reset";
  EXPECT_EQ(group->GetX(), 0);
  EXPECT_EQ(group->GetRotation(), 0);
}

}  // namespace
}  // namespace kestrova::player::test
