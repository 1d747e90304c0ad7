// Text nodes built by the scene and drawn with the fixed test font: size,
// alignment, colour, layer tint, and texts bound to the object's variables.
//
// With the fixed font a glyph of text size S is a box 0.8 S/2 wide and 0.7 S
// tall from the baseline; a text node of font size F draws at size 2F, and one
// font pixel is 0.0125 world units (0.125 screen pixels) whatever the canvas.

#include <gtest/gtest.h>

#include "tests/nodes/node_scene_fixture.h"

namespace kestrova::player::test {
namespace {

using platform::Color;
using Alignment = TextNode::TextAlignment;

std::shared_ptr<TextNode::Description> Text(std::string id, std::string layer, std::optional<std::string> text,
                                            int fontSize = 40) {
  auto d = std::make_shared<TextNode::Description>();
  d->id = std::move(id);
  d->layer = std::move(layer);
  d->text = std::move(text);
  d->fontSize = fontSize;
  return d;
}

// Canvas units are ten to a screen pixel, so (360, 640) puts the object's origin at pixel (36,
// 64).
CommandPtr Place(float t, std::string object, float x, float y) {
  auto c = Cmd<cmd::MoveObjectXY>(t);
  c->objectID = std::move(object);
  c->x = x;
  c->y = y;
  return c;
}

class TextNodeScene : public NodeScene {
 public:
  // Finds a text node and gives it the fixed test font in passing, so call it before drawing any
  // frame whose pixels or bounds are checked. It returns null when the node was not created, which
  // some tests expect.
  TextNodeInstance* TextOf(const std::string& object, const std::string& id) {
    auto* node = NodeOf<TextNodeInstance>(object, id);
    if (node && node->textObject()) node->textObject()->SetFont(font);
    return node;
  }
  std::shared_ptr<platform::FixedFont> font = std::make_shared<platform::FixedFont>();
};

// "MMMM" at font size 40: four glyph boxes 4 screen pixels wide, 5 apart, 7 tall.
TEST_F(TextNodeScene, AlignmentPutsTheTextBesideItsOrigin) {
  struct Case {
    Alignment alignment;
    int row;
    std::vector<int> inked, blank;  // screen columns on the text's middle row
  };
  // The origin is column 36. Left-aligned boxes start there, so the first covers 36..40 and the
  // fourth 51..55: columns 37 and 52 are inked, 33 and 58 blank. Centred text spreads about ten
  // columns to each side, and right-aligned text ends at the origin. Separate rows keep the three
  // apart.
  const Case cases[] = {
      {Alignment::Left, 32, {37, 52}, {33, 58}},
      {Alignment::Center, 64, {27, 43}, {24, 48}},
      {Alignment::Right, 96, {17, 32}, {14, 38}},
  };
  std::vector<DescriptionPtr> descriptions;
  std::vector<CommandPtr> commands;
  int i = 0;
  for (const Case& c : cases) {
    auto d = Text("t" + std::to_string(i), "front", "MMMM");
    d->alignment = c.alignment;
    // Only green is raised from the default black, so inked pixels stand out from the black
    // background.
    d->g = 1.0f;
    descriptions.push_back(d);
    const std::string object = "o" + std::to_string(i);
    commands.push_back(Add(0.0f, object, *d->id));
    commands.push_back(Place(0.0f, object, 360, static_cast<float>(c.row) * 10.0f));
    ++i;
  }
  SetScene({{"front", 1.0f}}, descriptions);
  Play({{"s", commands}});
  // The lookup also installs the font, so it has to come before the frame that is read back.
  for (int k = 0; k < i; ++k) ASSERT_NE(TextOf("o" + std::to_string(k), "t" + std::to_string(k)), nullptr);
  Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    for (int x : c.inked) EXPECT_TRUE(Close(Pixel(x, c.row), To32(0, 1, 0))) << x;
    for (int x : c.blank) EXPECT_TRUE(Close(Pixel(x, c.row), To32(0, 0, 0))) << x;
  }
}

TEST_F(TextNodeScene, FontSizeColourAndDefaultsOfTheDescription) {
  auto big = Text("big", "front", "MM", 40);
  auto small = Text("small", "front", "MM", 20);
  // A value outside the named alignments, to see that it leaves the text object's anchor as it
  // was.
  small->alignment = static_cast<Alignment>(5);
  // Set only to be overridden: the final alpha comes from the layer colour, which is opaque here.
  small->a = 0.5f;
  auto defaults = std::make_shared<TextNode::Description>();
  defaults->id = "defaults";
  defaults->layer = "front";
  SetScene({{"front", 1.0f}}, {big, small, defaults, Text("zero", "front", "x", 0), Text("nolayer", "", "x"),
                               Text("badlayer", "nowhere", "x")});
  Play({{"s", {Add(0.0f, "b", "big"), Place(0.0f, "b", 360, 640), Add(0.0f, "s", "small"), Add(0.0f, "d", "defaults"),
               Add(0.0f, "z", "zero"), Add(0.0f, "n", "nolayer"), Add(0.0f, "w", "badlayer")}}});
  auto* b = TextOf("b", "big");
  auto* s = TextOf("s", "small");
  auto* d = TextOf("d", "defaults");
  ASSERT_TRUE(b && s && d);
  EXPECT_EQ(TextOf("z", "zero"), nullptr) << "font size below 1";
  EXPECT_EQ(TextOf("n", "nolayer"), nullptr);
  EXPECT_EQ(TextOf("w", "badlayer"), nullptr);

  // Text is drawn at twice the described size, so 40 gives 80; the 32 below corresponds to a
  // default font size of 16.
  EXPECT_EQ(b->textObject()->fontSize(), 80);
  EXPECT_EQ(d->textObject()->fontSize(), 32);
  EXPECT_EQ(d->textObject()->text(), "");
  EXPECT_EQ(d->textObject()->anchor(), platform::TextAnchor::MiddleCenter);
  EXPECT_EQ(d->textObject()->color(), Color(0, 0, 0, 1)) << "opaque black";
  EXPECT_EQ(s->textObject()->anchor(), platform::TextAnchor::UpperLeft) << "an unknown alignment sets nothing";
  EXPECT_EQ(s->textObject()->color(), Color(0, 0, 0, 1)) << "the layer colour's alpha replaces the description's";

  // The layer root's factor (0.01 here) cancels out.
  const glm::vec3 scale = b->textObject()->sceneObject()->localScale();
  EXPECT_NEAR(scale.x, 12.5f, 1e-4);
  EXPECT_NEAR(scale.y, 12.5f, 1e-4);

  // Height of the drawn glyphs: 7 screen pixels at size 40 around the middle row.
  b->textObject()->SetColor(Color(1, 1, 1, 1));
  Frames(1);
  // Glyphs 7 pixels tall around row 64 reach about 3.5 rows each way, to 67.5: row 66 is inked and
  // 69 is not.
  EXPECT_TRUE(Close(Pixel(36, 66), To32(1, 1, 1)));
  EXPECT_TRUE(Close(Pixel(36, 69), To32(0, 0, 0)));

  platform::Bounds box;
  EXPECT_TRUE(b->GetBounds(box));
  EXPECT_NEAR(box.size.x, 0.5f + 0.4f, 1e-3) << "one glyph advance of 0.5 world units, then a box 0.4 wide";
  EXPECT_TRUE(b->HitTest({0.0f, 0.0f}));
  // The box is 0.9 wide and centred on 0, so it ends at 0.45 and x 0.6 misses it.
  EXPECT_FALSE(b->HitTest({0.6f, 0.0f}));
  b->SetDepth(3.0f);
  EXPECT_EQ(b->textObject()->sceneObject()->localPosition(), glm::vec3(0, 0, 3));
  EXPECT_TRUE(b->HitTest({0.0f, 0.0f})) << "only x and y decide";
  Object("b")->node->SetVisible(false);
  EXPECT_FALSE(b->GetBounds(box));
  EXPECT_FALSE(b->HitTest({0.0f, 0.0f}));
}

TEST_F(TextNodeScene, BoundTextFollowsTheObjectsVariables) {
  auto bound = Text("bound", "front", "fixed");
  // A bound variable takes the place of the described text: "fixed" does not appear, even before
  // the variable has a value.
  bound->variable = "name";
  bound->g = 1.0f;
  // One glyph in the middle, clear of the column sampled below.
  auto fixed = Text("fixed", "front", "k");
  // An empty variable name means no binding, so this node keeps its own "k" while its neighbour in
  // the same object changes.
  fixed->variable = "";
  auto set = [](float t, std::string value) {
    auto c = Cmd<cmd::SetObjectVars>(t);
    c->objectID = "o";
    c->variables = TextMap{{"name", std::move(value)}};
    return c;
  };
  // Sets another variable and leaves "name" out, which must not clear the value already held.
  auto other = Cmd<cmd::SetObjectVars>(1.5f);
  other->objectID = "o";
  other->variables = TextMap{{"unrelated", "x"}};
  auto both = Group("both", {bound, fixed});
  SetScene({{"front", 1.0f}}, {bound, fixed, both});
  Play({{"s", {Add(0.0f, "o", "both"), Place(0.0f, "o", 360, 640), set(0.5f, "MMMM"), set(1.0f, "M"), other}}});
  auto* b = TextOf("o", "bound");
  auto* f = TextOf("o", "fixed");
  ASSERT_TRUE(b && f);
  Frames(1);
  EXPECT_EQ(b->textObject()->text(), "") << "the variables are emptied when the object is added";
  EXPECT_EQ(f->textObject()->text(), "k");
  // Column 27 lies under the first glyph of a centred "MMMM" but outside a single one. It is blank
  // now, so the green found there later must come from the bound text.
  EXPECT_TRUE(Close(Pixel(27, 64), To32(0, 0, 0)));
  Until(0.6f);
  EXPECT_EQ(b->textObject()->text(), "MMMM");
  EXPECT_TRUE(Close(Pixel(27, 64), To32(0, 1, 0)));
  Until(1.1f);
  EXPECT_EQ(b->textObject()->text(), "M");
  EXPECT_EQ(f->textObject()->text(), "k");
  Until(1.6f);
  EXPECT_EQ(b->textObject()->text(), "M") << "the table keeps the earlier value";
  // Calls the node directly with an empty table: without an entry for its variable the text
  // becomes empty instead of keeping the old value.
  b->SetVariables({});
  EXPECT_EQ(b->textObject()->text(), "");
}

TEST_F(TextNodeScene, LayerColourAndSaturationTintTheDescriptionsColour) {
  auto d = Text("t", "front", "MMMM");
  d->r = 1.0f;
  d->g = 0.5f;
  d->a = 0.5f;
  SetScene({{"front", 1.0f}}, {d});
  auto grey = Cmd<cmd::SetObjectColor>(0.5f);
  grey->objectID = "o";
  // Only the saturation is given, so the greying is tested apart from any change of colour.
  grey->saturation = 0.0f;
  Play({{"s", {Add(0.0f, "o", "t"), Place(0.0f, "o", 360, 640), grey}}});
  auto* t = TextOf("o", "t");
  ASSERT_NE(t, nullptr);
  Frames(1);
  EXPECT_EQ(t->textObject()->color(), Color(1, 0.5f, 0, 1));
  EXPECT_TRUE(Close(Pixel(27, 64), To32(1, 0.5f, 0)));
  Until(0.6f);
  // Luminance of the described colour (1, 0.5, 0): 0.299 + 0.2935 = 0.5925, with blue adding
  // nothing. All three channels should end there.
  const float g = 0.299f + 0.587f * 0.5f;
  const Color c = t->textObject()->color();
  EXPECT_NEAR(c.r, g, 1e-5);
  EXPECT_NEAR(c.g, g, 1e-5);
  EXPECT_NEAR(c.b, g, 1e-5);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  // The tint multiplies the description's colour, not the grey from before: 1 x 0.5, 0.5 x 1 and 0
  // x 1 give (0.5, 0.5, 0). The alpha is taken over as 0.25 rather than multiplied by the
  // described 0.5.
  t->SetLayerColor("front", Color(0.5f, 1, 1, 0.25f), 1.0f);
  EXPECT_EQ(t->textObject()->color(), Color(0.5f, 0.5f, 0, 0.25f));
  // The text is on "front", so the colour for another layer must change nothing.
  t->SetLayerColor("back", Color(0, 0, 0, 0), 1.0f);
  EXPECT_EQ(t->textObject()->color(), Color(0.5f, 0.5f, 0, 0.25f));
}

}  // namespace
}  // namespace kestrova::player::test
