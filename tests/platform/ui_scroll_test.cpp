// Scroll rects (positions, drags, clamping, scrollbars) and the virtualised list.

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/material.h"
#include "platform/ui/dynamic_scroll_view.h"
#include "platform/core/prefab.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/scrollbar.h"
#include "tests/platform/ui_widget_fixture.h"

namespace platform {
namespace {

// A content rect under the scroll rect's object, anchored along its top and
// `height` high, scrolled vertically only.
UiRect* AddTopContent(ScrollRect* scroll, float height) {
  SceneObject* c = SceneObject::Create("Content");
  c->SetParent(scroll->sceneObject(), false);
  UiRect* content = c->AddComponent<UiRect>();
  // Anchored and pivoted on its parent's top edge, the content has an anchored y equal to the
  // distance scrolled down: 0 shows the top, and larger values lift the content. The zero width
  // delta keeps it as wide as the parent.
  content->SetAnchors({0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, height});
  scroll->content = content;
  scroll->horizontal = false;
  return content;
}

// A 200x200 viewport at (100, 100)..(300, 300) holding a top-anchored content 1000 high.
class ScrollRectTest : public UiWidgetFixture {
 protected:
  // The base fixture is set up first because root() and the widget helpers depend on it. The
  // listener is attached before the first frame, so an event raised while the scroll rect starts
  // up would land in heard_ and fail the first test.
  void SetUp() override {
    UiWidgetFixture::SetUp();
    UiRect* view = Box(root(), "Scroll View", {100, 100}, {200, 200});
    view->sceneObject()->AddComponent<UiImage>();
    scroll_ = view->sceneObject()->AddComponent<ScrollRect>();
    content_ = AddTopContent(scroll_, 1000);
    scroll_->onValueChanged.AddListener([this](glm::vec2 p) { heard_.push_back(p.y); });
    Frames(1);
  }
  // The press has to land inside the viewport, 100..300 on both axes, to reach the scroll rect.
  // Away from the clamped ends the content then moves by to.y - from.y.
  void Drag(glm::vec2 from, glm::vec2 to) {
    Down(from);
    Move(to);
    Up(to);
  }

  ScrollRect* scroll_ = nullptr;
  UiRect* content_ = nullptr;
  std::vector<float> heard_;
};

TEST_F(ScrollRectTest, NormalisedPositionsDragsAndClamping) {
  EXPECT_FLOAT_EQ(scroll_->verticalNormalizedPosition(), 1) << "the top shows first";
  EXPECT_TRUE(heard_.empty()) << "enabling is not a change";

  // The steps share one scroll rect and each starts where the previous one ended, so reordering
  // them changes the expected numbers. Of 1000 units 200 are visible, which leaves 800 to scroll,
  // and position = 1 - y / 800. A drag by -80 from y 800 gives 720 and 1 - 720 / 800 = 0.1; a drag
  // by 60 from the top gives 1 - 60 / 800 = 0.925.
  struct Step {
    const char* what;
    std::function<void()> act;
    float wantPosition;
    float wantContentY;  // anchored y
  };
  const Step steps[] = {
      {"to the bottom", [&] { scroll_->SetVerticalNormalizedPosition(0); }, 0, 800},
      {"halfway", [&] { scroll_->SetVerticalNormalizedPosition(0.5f); }, 0.5f, 400},
      {"past the end clamps", [&] { scroll_->SetVerticalNormalizedPosition(-3); }, 0, 800},
      {"a drag down by 80 shows earlier content", [&] { Drag({200, 150}, {200, 70}); }, 0.1f, 720},
      {"sideways moves nothing without horizontal", [&] { Drag({150, 200}, {280, 200}); }, 0.1f, 720},
      {"to the top", [&] { scroll_->SetVerticalNormalizedPosition(1); }, 1, 0},
      {"dragging down at the top stays clamped", [&] { Drag({200, 150}, {200, 110}); }, 1, 0},
      {"a drag up by 60", [&] { Drag({200, 150}, {200, 210}); }, 0.925f, 60},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Events left from the previous step would otherwise be taken for events of this one.
    heard_.clear();
    const float before = scroll_->verticalNormalizedPosition();
    s.act();
    EXPECT_NEAR(scroll_->verticalNormalizedPosition(), s.wantPosition, 1e-4f);
    EXPECT_NEAR(content_->anchoredPosition().y, s.wantContentY, 1e-3f);
    // A step that ends where it began, such as a clamped or sideways drag, must raise no event.
    // The small tolerance absorbs rounding in positions like 0.1.
    if (std::fabs(before - s.wantPosition) < 1e-6f) {
      EXPECT_TRUE(heard_.empty());
    } else {
      ASSERT_FALSE(heard_.empty());
      // Only the last event is compared, so a step may report several positions on its way.
      EXPECT_NEAR(heard_.back(), s.wantPosition, 1e-4f);
    }
  }

  // With clamping off, a drag of 50 below the top position leaves y at -50, and 1 + 50 / 800 =
  // 1.0625.
  scroll_->movementType = MovementType::Unrestricted;
  scroll_->SetVerticalNormalizedPosition(1);
  Drag({200, 150}, {200, 100});
  EXPECT_NEAR(scroll_->verticalNormalizedPosition(), 1.0625f, 1e-4f) << "unrestricted follows past the top";
}

TEST_F(ScrollRectTest, ScrollbarFollowsAndScrolls) {
  UiRect* r = Box(root(), "Scrollbar", {300, 100}, {20, 200});
  Scrollbar* bar = r->sceneObject()->AddComponent<Scrollbar>();
  bar->handleRect = Fill(r->sceneObject(), "Handle");
  // With this direction the bar's value runs the same way as the vertical normalised position: 1
  // is the top and 0 the bottom.
  bar->SetDirection(ScrollbarDirection::BottomToTop);
  scroll_->SetVerticalScrollbar(bar);
  EXPECT_FLOAT_EQ(bar->size(), 0.2f) << "200 of 1000 visible";
  EXPECT_FLOAT_EQ(bar->value(), 1);

  // A value of 0.25 leaves three quarters of the scrollable 800 above the viewport: 0.75 * 800 =
  // 600.
  bar->SetValue(0.25f);
  EXPECT_NEAR(content_->anchoredPosition().y, 600, 1e-3f);
  // Clearing the public listeners must not cut the bar off from the scroll rect: the SetValue that
  // follows still has to move the content.
  bar->onValueChanged.RemoveAllListeners();
  bar->SetValue(0);
  EXPECT_NEAR(content_->anchoredPosition().y, 800, 1e-3f) << "the link is layout wiring";

  scroll_->SetVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);

  // The content grows: the bar's size follows on the next frame.
  content_->SetSizeDelta({0, 2000});
  Frames(1);
  EXPECT_FLOAT_EQ(bar->size(), 0.1f);
}

TEST_F(ScrollRectTest, ShortContentStaysAtItsPivotSide) {
  // At 150 high the content is smaller than the 200 viewport, so there is no range to scroll. An
  // offset set directly, a drag by 100 and a normalised position of 0 must all end at y 0.
  content_->SetSizeDelta({0, 150});
  content_->SetAnchoredPosition({0, -30});
  Frames(1);
  EXPECT_NEAR(content_->anchoredPosition().y, 0, 1e-3f) << "pulled back to the top";
  Drag({200, 150}, {200, 250});
  EXPECT_NEAR(content_->anchoredPosition().y, 0, 1e-3f);
  scroll_->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content_->anchoredPosition().y, 0, 1e-3f) << "nothing to scroll";
}

// A row that remembers what it was bound to.
class RowItem : public Behaviour, public DynamicScrollView::IItem {
 public:
  void UpdateItem(int index, DynamicScrollView& view) override {
    shown = index;
    ++binds;
    (void)view;
  }
  // -1 is no list index, so a row that was never bound cannot pass for a bound one.
  int shown = -1;
  int binds = 0;
};

class VirtualListTest : public UiWidgetFixture {
 protected:
  // The content starts with height 0 and gets its real one, 1000 * 20 = 20000, from Rebuild. The
  // content, prototype, item size, margin and count are therefore all set before that call.
  void SetUp() override {
    UiWidgetFixture::SetUp();
    UiRect* view = Box(root(), "List", {100, 100}, {200, 200});
    view->sceneObject()->AddComponent<UiImage>();
    scroll_ = view->sceneObject()->AddComponent<ScrollRect>();
    content_ = AddTopContent(scroll_, 0);

    SceneObject* row = SceneObject::Create("Row");
    row->SetParent(content_->sceneObject(), false);
    UiRect* rr = row->AddComponent<UiRect>();
    rr->SetAnchors({0, 1}, {1, 1});
    // The row's height equals the list's itemSize, so consecutive rows touch without gap or
    // overlap.
    rr->SetSizeDelta({0, 20});
    row->AddComponent<UiImage>();
    row->AddComponent<RowItem>();

    list_ = view->sceneObject()->AddComponent<DynamicScrollView>();
    list_->content = content_;
    list_->itemPrototype = row;
    list_->itemSize = 20;
    list_->margin = 2;
    list_->SetTotalItemCount(1000);
    list_->Rebuild();
  }
  // Every active row shows the index of the place it sits at.
  void ExpectRowsMatchTheirPlaces() {
    // Row i hangs 20 * i below the content's top, so row 498 sits at y -9960. An empty list has a
    // last index of -1 and nothing to check. A failed ASSERT_NE leaves only this helper, and the
    // calling test goes on.
    for (int i = list_->firstVisibleIndex(); i <= list_->lastVisibleIndex(); ++i) {
      SceneObject* o = list_->RowObject(i);
      ASSERT_NE(o, nullptr) << i;
      EXPECT_TRUE(o->activeSelf());
      EXPECT_EQ(o->GetComponent<RowItem>()->shown, i);
      EXPECT_FLOAT_EQ(o->GetComponent<UiRect>()->anchoredPosition().y, -20.0f * static_cast<float>(i));
    }
  }

  ScrollRect* scroll_ = nullptr;
  UiRect* content_ = nullptr;
  DynamicScrollView* list_ = nullptr;
};

TEST_F(VirtualListTest, BuildsOnlyTheVisibleRowsWhileScrollingThroughAThousand) {
  EXPECT_FLOAT_EQ(content_->rect().height, 20000);
  EXPECT_EQ(list_->firstVisibleIndex(), 0);
  EXPECT_EQ(list_->lastVisibleIndex(), 11) << "10 visible + 2 below";
  EXPECT_EQ(list_->createdRowCount(), 12);
  EXPECT_FALSE(list_->itemPrototype->activeSelf()) << "the template stays hidden";
  ExpectRowsMatchTheirPlaces();
  Frames(1);

  // Scroll down 37 pixels a frame through the whole list.
  std::set<int> seen;
  int mostActive = 0;
  // The scrollable length is 20000 - 200 = 19800, so 37 units a frame take about 535.1 frames. The
  // loop runs to 536, where std::min caps the fraction at 1 and the list ends exactly at the
  // bottom.
  const float steps = 19800.0f / 37.0f;
  for (int frame = 1; frame <= static_cast<int>(steps) + 1; ++frame) {
    scroll_->SetVerticalNormalizedPosition(1.0f - std::min(1.0f, static_cast<float>(frame) / steps));
    Frames(1);
    mostActive = std::max(mostActive, list_->activeRowCount());
    // One frame moves less than two rows while at least ten are in view, so no index can be
    // skipped and the set has to reach all 1000.
    for (int i = list_->firstVisibleIndex(); i <= list_->lastVisibleIndex(); ++i) seen.insert(i);
    // At frame 50 the offset is 1850, which shows rows 92 to 102, both ends cut. With the margins
    // that makes 90 to 104, the full 15 rows.
    if (frame % 50 == 0) ExpectRowsMatchTheirPlaces();
  }
  EXPECT_EQ(list_->lastVisibleIndex(), 999);
  EXPECT_EQ(list_->firstVisibleIndex(), 988) << "the last 10 plus 2 above";
  ExpectRowsMatchTheirPlaces();
  EXPECT_EQ(seen.size(), 1000u) << "every row was shown on the way";
  // At most ceil(200/20) + 1 partly visible + 2 margins each side.
  EXPECT_LE(mostActive, 15);
  EXPECT_LE(list_->createdRowCount(), 15);
  // Rows that stayed in range were not bound again.
  EXPECT_LT(list_->bindCount(), 1000 + 15);
  // Each index needs at least one bind, which gives the lower bound. The upper bound leaves room
  // for just 14 repeats, so binding the whole range again each frame would fail.
  EXPECT_GE(list_->bindCount(), 1000);
}

TEST_F(VirtualListTest, ShorterListsPullBackAndRowsAreReusedNotDestroyed) {
  list_->ScrollTo(500);
  // Row 500 is at the top of the viewport, and the margin adds two rows above it.
  EXPECT_EQ(list_->firstVisibleIndex(), 498);
  ExpectRowsMatchTheirPlaces();
  const int created = list_->createdRowCount();

  // Thirty rows are 600 high, so the old offset of 10000 lies far past the end. The offset falls
  // to 400, where row 20 is the first in view and the margin starts at 18.
  list_->SetTotalItemCount(30);
  list_->Rebuild();
  EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 600 - 200) << "scrolled to the new end";
  EXPECT_EQ(list_->lastVisibleIndex(), 29);
  EXPECT_EQ(list_->firstVisibleIndex(), 18);
  ExpectRowsMatchTheirPlaces();
  EXPECT_EQ(list_->createdRowCount(), created);

  // Refresh binds the rows in range again, even the ones that kept their index.
  const int binds = list_->bindCount();
  list_->Refresh();
  // The range 18 to 29 holds 12 rows, and each is bound once more.
  EXPECT_EQ(list_->bindCount() - binds, 12);

  list_->SetTotalItemCount(0);
  list_->Rebuild();
  EXPECT_EQ(list_->activeRowCount(), 0);
  EXPECT_EQ(list_->lastVisibleIndex(), -1);
  EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 0);
}

// This uses the base fixture directly, because VirtualListTest would already have built a vertical
// list.
TEST_F(UiWidgetFixture, HorizontalListsFollowASidewaysDrag) {
  UiRect* view = Box(root(), "Strip", {100, 100}, {200, 200});
  view->sceneObject()->AddComponent<UiImage>();
  ScrollRect* scroll = view->sceneObject()->AddComponent<ScrollRect>();
  SceneObject* c = SceneObject::Create("Content");
  c->SetParent(view->sceneObject(), false);
  UiRect* content = c->AddComponent<UiRect>();
  // Pinned to the left edge with a left pivot, the content scrolls towards later cells as its
  // anchored x goes negative.
  content->SetAnchors({0, 0}, {0, 1});
  content->SetPivot({0, 0.5f});
  content->SetSizeDelta({0, 0});
  scroll->content = content;
  scroll->vertical = false;
  SceneObject* cell = SceneObject::Create("Cell");
  cell->SetParent(c, false);
  UiRect* cr = cell->AddComponent<UiRect>();
  cr->SetAnchors({0, 0}, {0, 1});
  cr->SetSizeDelta({40, 0});
  cell->AddComponent<RowItem>();
  auto* list = view->sceneObject()->AddComponent<DynamicScrollView>();
  list->direction = DynamicScrollView::Direction::Horizontal;
  list->content = content;
  list->itemPrototype = cell;
  list->itemSize = 40;
  list->SetTotalItemCount(100);
  list->Rebuild();
  Frames(1);
  EXPECT_FLOAT_EQ(content->rect().width, 4000);
  // Five cells of 40 fill the 200 wide view, indices 0 to 4. The margin is not set here, and the
  // expected 6 relies on a default of two.
  EXPECT_EQ(list->lastVisibleIndex(), 6);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);

  Down({250, 200});
  Move({150, 200});
  Up({150, 200});
  // At offset 100 the view covers 100..300, which touches cells 2 to 7; two margin cells on each
  // side give 0 to 9. The scrollable width is 4000 - 200 = 3800.
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, -100);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 100.0f / 3800.0f, 1e-5f);
  EXPECT_EQ(list->firstVisibleIndex(), 0);
  EXPECT_EQ(list->lastVisibleIndex(), 9);

  scroll->SetHorizontalNormalizedPosition(1);
  Frames(1);
  // The end offset of 3800 puts cell 95 first in view, less two for the margin.
  EXPECT_EQ(list->firstVisibleIndex(), 93);
  EXPECT_EQ(list->lastVisibleIndex(), 99);
  SceneObject* last = list->RowObject(99);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->GetComponent<RowItem>()->shown, 99);
  EXPECT_FLOAT_EQ(last->GetComponent<UiRect>()->anchoredPosition().x, 3960);
  EXPECT_LE(list->createdRowCount(), 10);
}

TEST_F(VirtualListTest, ClippedRowsDrawAndTakeTapsOnlyInsideTheViewport) {
  list_->sceneObject()->AddComponent<RectClip>();
  // A batch of its own, left whole under the rows: the count is of the quads the list made.
  list_->sceneObject()->GetComponent<UiImage>()->material = Material::Create("Sprites/Default");
  list_->ScrollTo(3);
  content_->SetAnchoredPosition({0, 70});  // rows cut by both edges
  Frames(2);
  ASSERT_GT(list_->activeRowCount(), 10) << "the margin rows exist beyond the edges";
  int vertices = 0;
  for (int b = 0; b < canvas_->batchCount(); ++b) {
    const Mesh* mesh = canvas_->batchMesh(b);
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
      const glm::vec3 p = mesh->vertices[i];
      // The bounds are inclusive because the corners of a cut quad lie exactly on the viewport's
      // edge.
      EXPECT_TRUE(p.x >= 100 && p.x <= 300 && p.y >= 100 && p.y <= 300) << p.x << "," << p.y;
      // The uvs of a cut quad follow its corners inside the 0..1 square.
      EXPECT_TRUE(mesh->uv[i].x >= 0 && mesh->uv[i].x <= 1 && mesh->uv[i].y >= 0 && mesh->uv[i].y <= 1);
    }
    vertices += static_cast<int>(mesh->vertices.size());
  }
  // The viewport's own quad and the 11 rows it shows (two of them cut), nothing of the others.
  EXPECT_EQ(vertices, 4 * (1 + 11));

  EventSystem* es = EventSystem::current();
  std::vector<RaycastHit> hits;
  PointerEvent e;
  // At offset 70 the content's top is at screen y 370, so row 3 spans 290..310. Y 305 falls on the
  // part that is cut away and 295 on the part still shown, so only the clip separates the two
  // results.
  e.position = {200, 305};  // on a margin row above the viewport
  es->RaycastAll(e, hits);
  EXPECT_TRUE(hits.empty());
  e.position = {200, 295};
  es->RaycastAll(e, hits);
  ASSERT_EQ(hits.size(), 2u) << "a row and the viewport";
  // The row is drawn over the viewport's image, so it has to come first in the hits.
  EXPECT_NE(hits[0].object->GetComponent<RowItem>(), nullptr);
}

}  // namespace
}  // namespace platform
