// Rect placement under anchors, pivots and offsets; the canvas scaler modes.

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"

namespace platform {
namespace {

struct RectCase {
  const char* name;
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  glm::vec2 wantPosition;  // local position in a 200x100 parent with a centred pivot
  glm::vec2 wantSize;
};

// The size is the anchors' span of the parent plus the size delta, and the position is the pivot's
// point within that span plus the anchored position. The inset case gives 200 - 20 = 180 by 100 -
// 10 = 90; the bottom-left case gives -100 + 10 = -90 and -50 + 5 = -45.
TEST(UiRect, AnchorsPivotAndOffsetsPlaceTheRect) {
  const RectCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {0, 0}, {40, 20}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 5}, {40, 20}, {-90, -45}, {40, 20}},
      {"top-right with pivot 1", {1, 1}, {1, 1}, {1, 1}, {-10, -5}, {40, 20}, {90, 45}, {40, 20}},
      {"stretched full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {200, 100}},
      {"stretched with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {0, 0}, {180, 90}},
      {"horizontal stretch at top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {0, 50}, {200, 30}},
      {"pivot off centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {5, 0}, {40, 20}, {5, 0}, {40, 20}},
  };
  World world;
  SceneObject* parent = SceneObject::Create("parent");
  UiRect* pr = parent->AddComponent<UiRect>();
  pr->SetSizeDelta({200, 100});
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = SceneObject::Create(c.name);
    o->SetParent(parent, false);
    UiRect* r = o->AddComponent<UiRect>();
    r->SetAnchors(c.anchorMin, c.anchorMax);
    r->SetPivot(c.pivot);
    r->SetSizeDelta(c.sizeDelta);
    r->SetAnchoredPosition(c.anchoredPosition);
    EXPECT_FLOAT_EQ(o->localPosition().x, c.wantPosition.x);
    EXPECT_FLOAT_EQ(o->localPosition().y, c.wantPosition.y);
    EXPECT_FLOAT_EQ(r->rect().width, c.wantSize.x);
    EXPECT_FLOAT_EQ(r->rect().height, c.wantSize.y);
    // The rect's x is its left edge seen from the pivot: 0 for a pivot at the left, -40 for one at
    // the right of a 40 wide rect.
    EXPECT_FLOAT_EQ(r->rect().x, -c.pivot.x * c.wantSize.x);
  }
}

TEST(UiRect, OffsetsMoveOneCornerAndKeepTheOther) {
  World world;
  SceneObject* parent = SceneObject::Create("parent");
  parent->AddComponent<UiRect>()->SetSizeDelta({200, 100});
  SceneObject* o = SceneObject::Create("child");
  o->SetParent(parent, false);
  UiRect* r = o->AddComponent<UiRect>();
  r->SetAnchors({0, 0}, {1, 1});
  // An off-centre pivot makes the check stricter, since a change of size then shifts the two sides
  // by unequal amounts unless the position makes up for it.
  r->SetPivot({0.25f, 0.5f});
  r->SetOffsetMin({10, 20});
  r->SetOffsetMax({-30, -5});
  EXPECT_EQ(r->offsetMin(), glm::vec2(10, 20));
  EXPECT_EQ(r->offsetMax(), glm::vec2(-30, -5));
  // The offsets run from the stretched anchors to the corners, so the size is 200 - 10 - 30 = 160
  // by 100 - 20 - 5 = 75.
  EXPECT_FLOAT_EQ(r->rect().width, 160);
  EXPECT_FLOAT_EQ(r->rect().height, 75);
  // World corners: parent spans -100..100, -50..50.
  glm::vec3 corners[4];
  r->GetWorldCorners(corners);
  // Corner 0 is the bottom left, -100 + 10 and -50 + 20; corner 2 is the top right, 100 - 30 and
  // 50 - 5.
  EXPECT_NEAR(corners[0].x, -90, 1e-4);
  EXPECT_NEAR(corners[0].y, -30, 1e-4);
  EXPECT_NEAR(corners[2].x, 70, 1e-4);
  EXPECT_NEAR(corners[2].y, 45, 1e-4);

  // The rect grows to 190x80 by its top right corner alone, so the other offset must read the same
  // as before.
  r->SetOffsetMax({0, 0});
  EXPECT_EQ(r->offsetMin(), glm::vec2(10, 20));
}

TEST(UiRect, ChildrenFollowTheParentAndChangesAreFlagged) {
  World world;
  SceneObject* parent = SceneObject::Create("parent");
  UiRect* pr = parent->AddComponent<UiRect>();
  pr->SetSizeDelta({100, 100});
  SceneObject* o = SceneObject::Create("child");
  o->SetParent(parent, false);
  UiRect* r = o->AddComponent<UiRect>();
  r->SetAnchors({1, 1}, {1, 1});
  r->SetSizeDelta({10, 10});
  // The flag stays set until someone clears it, so the test clears it before each change it wants
  // to observe.
  r->hasChanged = false;
  pr->SetSizeDelta({100, 100});
  EXPECT_FALSE(r->hasChanged) << "nothing moved";
  // The parent's right edge moves from 50 to 150 and takes the child's anchor with it. The new
  // position is read without a world step.
  pr->SetSizeDelta({300, 100});
  EXPECT_TRUE(r->hasChanged);
  EXPECT_FLOAT_EQ(o->localPosition().x, 150);
  r->hasChanged = false;
  // Scaling leaves the rect's size and place alone, yet it must still raise the flag.
  r->SetLocalScale({2, 2, 1});
  EXPECT_TRUE(r->hasChanged);
}

struct ScalerCase {
  const char* name;
  ScaleMode mode;
  glm::vec2 reference;
  // 0 goes by the width, 1 by the height, and values between blend the two.
  float match;
  float dpi;
  glm::vec2 screen;
  float want;
  bool keepReferenceOnScreen = false;
};

TEST(CanvasScaler, ModesGiveTheScaleFactor) {
  // By width the factor is 1080 / 540 = 2, by height 480 / 960 = 0.5. With the whole reference
  // kept, the smaller ratio wins: 720 / 1280 = 0.5625 over 1280 / 720 on the wide screen, and 720
  // / 720 = 1 over 1560 / 1280 on the tall one. The match values in those two rows would pick the
  // larger ratio, so they show that the match is ignored.
  const ScalerCase cases[] = {
      {"constant pixel", ScaleMode::ConstantPixelSize, {800, 600}, 0, 0, {1080, 1920}, 1.5f},
      {"by width", ScaleMode::ScaleWithScreenSize, {540, 960}, 0, 0, {1080, 1000}, 2.0f},
      {"by height", ScaleMode::ScaleWithScreenSize, {540, 960}, 1, 0, {1080, 480}, 0.5f},
      // Halfway between x2 and x0.5 in log space is x1.
      {"blend", ScaleMode::ScaleWithScreenSize, {540, 960}, 0.5f, 0, {1080, 480}, 1.0f},
      // A portrait reference on a landscape screen fits its height, on a
      // taller one its width, whatever the match says.
      {"whole reference, wide screen", ScaleMode::ScaleWithScreenSize, {720, 1280}, 0, 0, {1280, 720}, 0.5625f, true},
      {"whole reference, tall screen", ScaleMode::ScaleWithScreenSize, {720, 1280}, 1, 0, {720, 1560}, 1.0f, true},
      {"physical with dpi", ScaleMode::ConstantPhysicalSize, {0, 0}, 0, 192, {100, 100}, 2.0f},
      {"physical fallback", ScaleMode::ConstantPhysicalSize, {0, 0}, 0, 0, {100, 100}, 1.0f},
  };
  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasScaler s;
    s.uiScaleMode = c.mode;
    // Set for every mode, though only the constant pixel case may return it.
    s.scaleFactor = 1.5f;
    s.referenceResolution = c.reference;
    s.matchWidthOrHeight = c.match;
    s.keepReferenceOnScreen = c.keepReferenceOnScreen;
    // The dpi is static and shared by all scalers, so it is put back to 0 after the loop. At 0 the
    // physical mode falls back to a factor of 1.
    CanvasScaler::screenDpi = c.dpi;
    EXPECT_NEAR(s.ComputeScaleFactor(c.screen), c.want, 1e-5);
  }
  CanvasScaler::screenDpi = 0;
}

TEST(Canvas, RootCoversTheScreenInScaledUnits) {
  World world;
  // The screen has the reference's proportions, so width and height both give a factor of 2 and
  // the match does not matter.
  Screen::SetSize(1080, 1920);
  SceneObject* o = SceneObject::Create("canvas");
  Canvas* canvas = o->AddComponent<Canvas>();
  CanvasScaler* scaler = o->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {540, 960};
  SceneObject* child = SceneObject::Create("full");
  child->SetParent(o, false);
  UiRect* r = child->AddComponent<UiRect>();
  r->SetAnchors({0, 0}, {1, 1});
  r->SetSizeDelta({0, 0});
  // The canvas takes up its scale and size during the step, so the checks have to come after it.
  world.Step();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
  // In canvas units the root is 1080 / 2 = 540 wide, and the stretched child is 1920 / 2 = 960
  // high.
  EXPECT_FLOAT_EQ(canvas->rect()->rect().width, 540);
  EXPECT_FLOAT_EQ(r->rect().height, 960);
  // World units are screen pixels.
  glm::vec3 corners[4];
  r->GetWorldCorners(corners);
  EXPECT_NEAR(corners[2].x, 1080, 1e-3);
  EXPECT_NEAR(corners[2].y, 1920, 1e-3);
  // The bottom left corner of the screen is the world origin, not its centre.
  EXPECT_NEAR(corners[0].x, 0, 1e-3);
  Screen::Reset();
}

}  // namespace
}  // namespace platform
