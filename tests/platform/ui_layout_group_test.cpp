// Layout groups, content size fitters and rebuilds on demand.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/text/font.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/unicode.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// A child that asks for fixed sizes.
class SizedElement : public Behaviour, public LayoutElement {
 public:
  // The width and height getters read the same three numbers, so one set of sizes drives both
  // axes. The zero defaults ask for no room at all.
  float min = 0, preferred = 0, flexible = 0;
  float preferredWidth() const override { return preferred; }
  float preferredHeight() const override { return preferred; }
  float minWidth() const override { return min; }
  float minHeight() const override { return min; }
  float flexibleWidth() const override { return flexible; }
  float flexibleHeight() const override { return flexible; }
};

// Left and top edges of a child from its parent's top-left corner, and its size.
struct Placed {
  // The order matches the braces in the test tables: left, top, width, height. Top grows
  // downwards, unlike the y of a rect.
  float left, top, width, height;
};

// A rect is measured from its own pivot with y up, and the child's local position is its pivot
// seen from the parent's. With centred pivots in a 300x100 parent, a 40x30 child at (-120, 30)
// gives left -120 - 20 + 150 = 10 and top 50 - (30 - 15 + 30) = 5. Scale and rotation are not
// taken into account.
Placed PlacedIn(const UiRect& parent, const UiRect& child) {
  const Rect pr = parent.rect();
  const Rect cr = child.rect();
  const glm::vec3 p = child.sceneObject()->localPosition();
  return {p.x + cr.x - pr.x, (pr.y + pr.height) - (p.y + cr.y + cr.height), cr.width, cr.height};
}

// Filled by position in the tables, so the order min, preferred, flexible must stay.
struct Asked {
  float min, preferred, flexible;
};

struct GroupCase {
  const char* name;
  bool vertical;
  glm::vec2 parentSize;
  TextAnchor alignment;
  bool controlWidth, controlHeight, expandWidth, expandHeight;
  // Children: a 40x30 rect each, or with `elements` the sizes asked by a SizedElement.
  std::vector<Asked> elements;
  // The length of this list also sets how many children are made. When elements is not empty it is
  // indexed alongside and needs at least as many entries.
  std::vector<Placed> want;
};

// The fields are plain floats, so writing them notifies no group. Both callers fill them in before
// they ask for a rebuild.
void Give(SceneObject* o, const Asked& a) {
  auto* e = o->AddComponent<SizedElement>();
  e->min = a.min;
  e->preferred = a.preferred;
  e->flexible = a.flexible;
}

TEST(LayoutGroup, PlacesChildrenInsidePaddingBySpacingAlignmentAndSizeControl) {
  // Padding left 10, right 20, top 5, bottom 15; spacing 10.
  const float third = 250.0f / 3.0f;  // (300 - 30 padding - 20 spacing) / 3
  // Inside the padding a 300x100 row has 270x80. Three 40 wide children and two gaps take 140, so
  // the centred row starts at 10 + (270 - 140) / 2 = 75 and the right-aligned one at 300 - 20 -
  // 140 = 140. In the row that is too short, 100 is left for children asking 60 at least and 180
  // at best, so each gets (100 - 60) / (180 - 60), a third, of its own range: 20 + 30 / 3 = 30 for
  // the first.
  const GroupCase cases[] = {
      {"row, upper left", false, {300, 100}, TextAnchor::UpperLeft, false, false, false, false, {},
       {{10, 5, 40, 30}, {60, 5, 40, 30}, {110, 5, 40, 30}}},
      {"row, middle centre", false, {300, 100}, TextAnchor::MiddleCenter, false, false, false, false, {},
       {{75, 30, 40, 30}, {125, 30, 40, 30}, {175, 30, 40, 30}}},
      {"row, lower right", false, {300, 100}, TextAnchor::LowerRight, false, false, false, false, {},
       {{140, 55, 40, 30}, {190, 55, 40, 30}, {240, 55, 40, 30}}},
      {"row, expanded slots keep the children's sizes", false, {300, 100}, TextAnchor::UpperLeft, false, false, true,
       false, {}, {{10, 5, 40, 30}, {10 + third + 10, 5, 40, 30}, {10 + 2 * third + 20, 5, 40, 30}}},
      {"row, controlled and expanded", false, {300, 100}, TextAnchor::UpperLeft, true, true, true, true, {},
       {{10, 5, third, 80}, {10 + third + 10, 5, third, 80}, {10 + 2 * third + 20, 5, third, 80}}},
      {"row, the flexible child takes the extra 70", false, {300, 100}, TextAnchor::UpperLeft, true, true, false,
       false, {Asked{20, 50, 0}, Asked{20, 60, 1}, Asked{20, 70, 0}},
       {{10, 5, 50, 50}, {70, 5, 130, 80}, {210, 5, 70, 70}}},
      {"row too short: sizes a third of the way from min to preferred", false, {150, 100}, TextAnchor::UpperLeft,
       true, false, false, false, {Asked{20, 50, 0}, Asked{20, 60, 0}, Asked{20, 70, 0}},
       {{10, 5, 30, 30}, {50, 5, 20 + 40.0f / 3, 30}, {60 + 20 + 40.0f / 3, 5, 20 + 50.0f / 3, 30}}},
      {"column, upper left", true, {300, 200}, TextAnchor::UpperLeft, false, false, false, false, {},
       {{10, 5, 40, 30}, {10, 45, 40, 30}, {10, 85, 40, 30}}},
      {"column, lower centre", true, {300, 200}, TextAnchor::LowerCenter, false, false, false, false, {},
       {{125, 75, 40, 30}, {125, 115, 40, 30}, {125, 155, 40, 30}}},
      {"column, controlled width fills the row", true, {300, 200}, TextAnchor::UpperLeft, true, false, true, false,
       {}, {{10, 5, 270, 30}, {10, 45, 270, 30}, {10, 85, 270, 30}}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its objects in a fresh world, so nothing from one group reaches the next.
    World world;
    SceneObject* parent = SceneObject::Create("group");
    UiRect* pr = parent->AddComponent<UiRect>();
    pr->SetSizeDelta(c.parentSize);
    // The two group classes are siblings, so the conditional has no common pointer type until one
    // branch is cast to the base.
    HorizontalOrVerticalLayoutGroup* g = c.vertical
                                             ? static_cast<HorizontalOrVerticalLayoutGroup*>(
                                                   parent->AddComponent<VerticalLayoutGroup>())
                                             : parent->AddComponent<HorizontalLayoutGroup>();
    g->SetPadding({10, 20, 5, 15});
    g->SetSpacing(10);
    g->SetChildAlignment(c.alignment);
    // All four flags are set in each case, so the expected numbers do not depend on the group's
    // defaults.
    g->SetChildControlWidth(c.controlWidth);
    g->SetChildControlHeight(c.controlHeight);
    g->SetChildForceExpandWidth(c.expandWidth);
    g->SetChildForceExpandHeight(c.expandHeight);
    std::vector<UiRect*> children;
    for (size_t i = 0; i < c.want.size(); ++i) {
      SceneObject* o = SceneObject::Create("child");
      o->SetParent(parent, false);
      UiRect* r = o->AddComponent<UiRect>();
      // This size holds along an axis the group does not control. In the row that is too short the
      // heights stay 30 although the elements ask for 50 to 70.
      r->SetSizeDelta({40, 30});
      if (!c.elements.empty()) Give(o, c.elements[i]);
      children.push_back(r);
    }
    // An inactive child takes no room.
    SceneObject* hidden = SceneObject::Create("hidden");
    hidden->SetParent(parent, false);
    // If it were counted, the extra gap of 10 alone would move the centred and right-aligned rows
    // to the left.
    hidden->AddComponent<UiRect>();
    hidden->SetActive(false);

    // Lays the group out at once, with no world step. A failed rebuild ends the test, as the edges
    // read below would mean nothing.
    ASSERT_TRUE(RebuildLayoutNow(pr).ok());
    for (size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE(i);
      const Placed got = PlacedIn(*pr, *children[i]);
      EXPECT_NEAR(got.left, c.want[i].left, 1e-3f);
      EXPECT_NEAR(got.top, c.want[i].top, 1e-3f);
      EXPECT_NEAR(got.width, c.want[i].width, 1e-3f);
      EXPECT_NEAR(got.height, c.want[i].height, 1e-3f);
    }
  }
}

// Group and fitter sit on the same object: the group works out what its children need and the
// fitter turns that into the object's own size, replacing the 10x10 set here.
TEST(LayoutGroup, ContentSizeFitterTakesTheGroupsPreferredSize) {
  World world;
  SceneObject* plate = SceneObject::Create("plate");
  UiRect* r = plate->AddComponent<UiRect>();
  r->SetSizeDelta({10, 10});
  auto* row = plate->AddComponent<HorizontalLayoutGroup>();
  row->SetPadding({12, 8, 3, 3});
  row->SetSpacing(5);
  row->SetChildControlWidth(true);
  row->SetChildControlHeight(true);
  auto* fitter = plate->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = FitMode::PreferredSize;
  fitter->verticalFit = FitMode::MinSize;
  // The labels ask for minimums of 25 and 10. Along the row sizes add up with the spacing, while
  // across it only the largest counts, which gives the height 3 + 25 + 3 = 31.
  for (float want : {100.0f, 40.0f}) {
    SceneObject* o = SceneObject::Create("label");
    o->SetParent(plate, false);
    o->AddComponent<UiRect>();
    Give(o, Asked{want / 4, want, 0});
  }
  ASSERT_TRUE(RebuildLayoutNow(r).ok());
  EXPECT_FLOAT_EQ(r->rect().width, 12 + 100 + 5 + 40 + 8);
  EXPECT_FLOAT_EQ(r->rect().height, 3 + 25 + 3) << "the tallest minimum";
  // The group's own figure already includes padding and spacing, so it equals the fitted width.
  EXPECT_FLOAT_EQ(row->preferredWidth(), 165);

  // Switched off, the fitter leaves a size set by hand alone.
  fitter->SetEnabled(false);
  // Axis 0 is the width. 120 is less than the 165 the row prefers, so a fitter still at work would
  // show up as 165.
  r->SetSizeWithCurrentAnchors(0, 120);
  ASSERT_TRUE(RebuildLayoutNow(r).ok());
  EXPECT_FLOAT_EQ(r->rect().width, 120);

  // A null root is reported through the status.
  EXPECT_FALSE(RebuildLayoutNow(nullptr).ok());
}

// A name plate: the fitter sizes the plate to its label's one-line width
// plus the row's padding, every frame the name changes.
TEST(LayoutGroup, NamePlateFollowsItsLabelThroughTheCanvasPass) {
  Screen::SetSize(400, 200);
  {
    // The inner scope destroys the world before the screen size is reset below.
    World world;
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* plate = SceneObject::Create("Plate");
    plate->SetParent(canvas, false);
    UiRect* pr = plate->AddComponent<UiRect>();
    // Only the width is fitted. The height of 30 has to survive each pass, and the label's
    // expected height relies on it.
    pr->SetSizeDelta({10, 30});
    auto* row = plate->AddComponent<HorizontalLayoutGroup>();
    row->SetPadding({12, 8, 0, 0});
    row->SetChildControlWidth(true);
    row->SetChildControlHeight(true);
    // Together with height control this stretches the label over the full 30, as there is no
    // padding above or below.
    row->SetChildForceExpandHeight(true);
    auto* fitter = plate->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = FitMode::PreferredSize;
    SceneObject* name = SceneObject::Create("Name");
    name->SetParent(plate, false);
    UiRect* nr = name->AddComponent<UiRect>();
    Text* label = name->AddComponent<Text>();
    label->SetFont(std::make_shared<FixedFont>());
    label->SetFontSize(10);  // 5 px per code point
    // The width goes by code points and not by bytes: "Mika" is 4 * 5 = 20 wide and its plate 12 +
    // 20 + 8 = 40, while "Alexandra" gives 45 and 65.
    for (const char* text : {"Mika", "Alexandra", "\xE3\x83\x9F\xE3\x82\xAB"}) {
      SCOPED_TRACE(text);
      label->SetText(text);
      // A single step has to carry the new text through measuring, fitting and placing.
      world.Step();
      const float width = 5.0f * static_cast<float>(CodePointCount(text));
      EXPECT_FLOAT_EQ(pr->rect().width, 12 + width + 8);
      EXPECT_FLOAT_EQ(nr->rect().width, width);
      EXPECT_FLOAT_EQ(nr->rect().height, 30);
      EXPECT_FLOAT_EQ(PlacedIn(*pr, *nr).left, 12);
    }
  }
  Screen::Reset();
}

TEST(LayoutGroup, CanvasPassRebuildsOnlyWhenSomethingChanged) {
  Screen::SetSize(400, 400);
  {
    World world;
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* list = SceneObject::Create("list");
    list->SetParent(canvas, false);
    UiRect* lr = list->AddComponent<UiRect>();
    lr->SetSizeDelta({200, 300});
    auto* column = list->AddComponent<VerticalLayoutGroup>();
    auto addChild = [&] {
      SceneObject* o = SceneObject::Create("row");
      o->SetParent(list, false);
      UiRect* r = o->AddComponent<UiRect>();
      r->SetSizeDelta({50, 20});
      return r;
    };
    UiRect* first = addChild();
    UiRect* second = addChild();
    world.Step();
    // The first pass may rebuild more than once, so only a lower bound is checked. Later checks
    // compare differences from a count taken just before.
    const int built = column->rebuildCount();
    EXPECT_GE(built, 1);
    EXPECT_FLOAT_EQ(PlacedIn(*lr, *second).top, 20);

    struct Change {
      const char* what;
      std::function<void()> act;
      // Total over both steps that follow the change.
      int wantRebuilds;
      float wantSecondTop;
    };
    // The rows run in order on the same list and build on each other: spacing 4 puts the second
    // child at 20 + 4 = 24, growing the first to 30 puts it at 34, and hiding the first brings it
    // to 0. Reordering them would break the expected tops.
    const Change changes[] = {
        {"nothing changed", [] {}, 0, 20},
        {"spacing", [&] { column->SetSpacing(4); }, 1, 24},
        {"the same spacing again", [&] { column->SetSpacing(4); }, 0, 24},
        {"a child grew", [&] { first->SetSizeDelta({50, 30}); }, 1, 34},
        {"a child was hidden", [&] { first->sceneObject()->SetActive(false); }, 1, 0},
        {"a child was added", [&] { addChild(); }, 1, 0},
        {"the group's rect changed", [&] { lr->SetSizeDelta({220, 300}); }, 1, 0},
        {"marked dirty", [&] { column->SetLayoutDirty(); }, 1, 0},
    };
    for (const Change& c : changes) {
      SCOPED_TRACE(c.what);
      const int before = column->rebuildCount();
      c.act();
      world.Step();
      // The second step shows that the rebuild's own moves do not mark the group dirty again,
      // which would count as another rebuild.
      world.Step();
      EXPECT_EQ(column->rebuildCount() - before, c.wantRebuilds);
      EXPECT_FLOAT_EQ(PlacedIn(*lr, *second).top, c.wantSecondTop);
    }
  }
  Screen::Reset();
}

}  // namespace
}  // namespace platform
