// Pointer routing to the topmost raycast target, IsPointerOverUI, widget listeners.

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/core/ui_event.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Runs a 400x400 screen with an event system, one canvas at order 0 and scripted input, so tests
// can name pointer positions in pixels and frames by number.
class UiEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(400, 400);
    world_ = std::make_unique<World>();
    SceneObject* es = SceneObject::Create("EventSystem");
    es->AddComponent<EventSystem>();
    canvas_ = MakeCanvas("Canvas", 0);
    auto input = std::make_unique<ScriptedInput>();
    // The raw pointer is taken before the move, because Input owns the source afterwards while
    // tests keep adding events to it.
    input_ = input.get();
    Input::SetSource(std::move(input));
  }
  void TearDown() override {
    world_.reset();
    Screen::Reset();
  }

  Canvas* MakeCanvas(const char* name, int order) {
    SceneObject* o = SceneObject::Create(name);
    Canvas* c = o->AddComponent<Canvas>();
    c->sortingOrder = order;
    o->AddComponent<GraphicRaycaster>();
    return c;
  }

  // A square image centred at (x, y) screen pixels.
  UiImage* Square(SceneObject* parent, const char* name, glm::vec2 centre, float size) {
    SceneObject* o = SceneObject::Create(name);
    o->SetParent(parent, false);
    UiRect* r = o->AddComponent<UiRect>();
    // Both anchors sit on the parent's lower left corner, so the size delta is the full size and
    // the position counts from that corner. For a child of another square, (50, 50) is therefore
    // relative to that square, not to the screen.
    r->SetAnchors({0, 0}, {0, 0});
    r->SetSizeDelta({size, size});
    r->SetAnchoredPosition(centre);
    return o->AddComponent<UiImage>();
  }

  void Tap(glm::vec2 at) {
    // Events are keyed by frame number, so the tap is booked for the coming frame and the steps
    // below play it out before the caller checks anything.
    input_->AddTap(Time::frameCount() + 1, at);
    for (int i = 0; i < 3; ++i) world_->Step();
  }

  std::unique_ptr<World> world_;
  Canvas* canvas_ = nullptr;
  ScriptedInput* input_ = nullptr;
};

TEST_F(UiEventTest, RaycastsPickTheTopTargetAndSkipNonTargets) {
  SceneObject* root = canvas_->sceneObject();
  // The squares cover 50..150, 70..170 and -50..250 on both axes. The glass comes last among the
  // siblings and would be the first hit if it were a raycast target.
  UiImage* below = Square(root, "below", {100, 100}, 100);
  UiImage* above = Square(root, "above", {120, 120}, 100);
  UiImage* glass = Square(root, "glass", {100, 100}, 300);
  glass->raycastTarget = false;
  world_->Step();

  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  std::vector<RaycastHit> hits;
  PointerEvent e;
  e.position = {110, 110};
  es->RaycastAll(e, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].graphic, above);
  EXPECT_EQ(hits[1].graphic, below);

  // 60 lies inside the lower square but left of 70, where the upper one begins. The same vector is
  // passed again, so the call has to replace the old hits rather than append to them.
  e.position = {60, 60};
  es->RaycastAll(e, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, below);

  // A later-sorted canvas is on top whatever the creation order.
  Canvas* overlay = MakeCanvas("Overlay", 5);
  UiImage* top = Square(overlay->sceneObject(), "top", {110, 110}, 20);
  // Raising the first canvas to 10 puts it over the overlay's 5, although the overlay was created
  // later; its square drops to the last hit.
  canvas_->sortingOrder = 10;
  world_->Step();
  e.position = {110, 110};
  es->RaycastAll(e, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].graphic, above);
  EXPECT_EQ(hits[2].graphic, top);

  // Inactive objects are not hit.
  above->sceneObject()->SetActive(false);
  below->sceneObject()->SetActive(false);
  world_->Step();
  es->RaycastAll(e, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].graphic, top);
}

TEST_F(UiEventTest, PointerOverUiFollowsTheEventSystem) {
  Square(canvas_->sceneObject(), "panel", {100, 100}, 100);
  world_->Step();
  // The press and the move are booked on successive frames, so one step shows the pointer over the
  // panel and the next shows it outside.
  input_->Add(Time::frameCount() + 1, {InputEvent::Kind::Down, 0, {100, 100}});
  input_->Add(Time::frameCount() + 2, {InputEvent::Kind::Move, 0, {300, 300}});
  world_->Step();
  EXPECT_TRUE(Input::IsPointerOverUI());
  EXPECT_TRUE(Input::IsPointerOverUI(0));
  EXPECT_FALSE(Input::IsPointerOverUI(3)) << "no such finger";
  world_->Step();
  EXPECT_FALSE(Input::IsPointerOverUI());

  EventSystem::current()->sceneObject()->SetActive(false);
  // The pointer returns to the panel, so the false result below comes from the inactive event
  // system and not from the position.
  input_->Add(Time::frameCount() + 1, {InputEvent::Kind::Move, 0, {100, 100}});
  world_->Step();
  EXPECT_FALSE(Input::IsPointerOverUI()) << "no event system, no UI";
}

TEST_F(UiEventTest, ButtonsClickOnlyWhenPressedAndReleasedOverThem) {
  UiImage* image = Square(canvas_->sceneObject(), "Btn", {100, 100}, 100);
  Button* button = image->sceneObject()->AddComponent<Button>();
  // A child label without raycast routes to its parent button.
  UiImage* label = Square(image->sceneObject(), "label", {50, 50}, 20);
  (void)label;
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  world_->Step();

  Tap({100, 100});
  EXPECT_EQ(clicks, 1);
  Tap({300, 300});
  EXPECT_EQ(clicks, 1) << "tap outside";
  Tap({100, 100});  // hits the label: the child lies at the button's centre
  EXPECT_EQ(clicks, 2);

  // Press on it, release elsewhere: no click.
  input_->Add(Time::frameCount() + 1, {InputEvent::Kind::Down, 0, {100, 100}});
  input_->Add(Time::frameCount() + 2, {InputEvent::Kind::Up, 0, {300, 300}});
  for (int i = 0; i < 3; ++i) world_->Step();
  EXPECT_EQ(clicks, 2);

  button->interactable = false;
  Tap({100, 100});
  EXPECT_EQ(clicks, 2);
}

// Counts the drag and click callbacks it receives and sums the drag deltas, so a test can tell how
// much of a movement was reported as dragging.
class DragProbe : public Behaviour, public IDragHandler, public IPointerClickHandler {
 public:
  void OnBeginDrag(PointerEvent&) override { ++begins; }
  void OnDrag(PointerEvent& e) override { total += e.delta; }
  void OnEndDrag(PointerEvent&) override { ++ends; }
  void OnPointerClick(PointerEvent&) override { ++clicks; }
  int begins = 0, ends = 0, clicks = 0;
  glm::vec2 total{0};
};

TEST_F(UiEventTest, DragsPastTheThresholdAndThenDoNotClick) {
  UiImage* image = Square(canvas_->sceneObject(), "list", {200, 200}, 300);
  DragProbe* probe = image->sceneObject()->AddComponent<DragProbe>();
  world_->Step();
  // The frame number is read once, so the five events fall on five successive frames whatever
  // happens between the calls.
  const int64_t f = Time::frameCount();
  input_->Add(f + 1, {InputEvent::Kind::Down, 0, {200, 200}});
  input_->Add(f + 2, {InputEvent::Kind::Move, 0, {200, 205}});  // under the threshold
  input_->Add(f + 3, {InputEvent::Kind::Move, 0, {200, 230}});
  input_->Add(f + 4, {InputEvent::Kind::Move, 0, {200, 260}});
  input_->Add(f + 5, {InputEvent::Kind::Up, 0, {200, 260}});
  for (int i = 0; i < 6; ++i) world_->Step();
  EXPECT_EQ(probe->begins, 1);
  EXPECT_EQ(probe->ends, 1);
  // The pointer travels 60 px in total, but the first 5 stay under the threshold and are not
  // reported: 25 (205 to 230) plus 30 (230 to 260) gives 55.
  EXPECT_FLOAT_EQ(probe->total.y, 55);
  EXPECT_EQ(probe->clicks, 0);
  // A plain tap afterwards must click again, which shows that the finished drag leaves nothing
  // behind that suppresses later clicks.
  Tap({200, 200});
  EXPECT_EQ(probe->clicks, 1);
}

// Layout listeners run before runtime ones even when added later, and they survive
// RemoveAllListeners; a single runtime listener is removed by the id that AddListener returned.
TEST(UiEvent, RemoveAllListenersKeepsLayoutBoundOnes) {
  UiEvent<int> event;
  std::vector<std::string> calls;
  event.AddListener([&](int v) { calls.push_back("run " + std::to_string(v)); });
  event.AddLayoutListener([&](int v) { calls.push_back("layout " + std::to_string(v)); });
  const int id = event.AddListener([&](int) { calls.push_back("removed"); });
  event.RemoveListener(id);
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"layout 1", "run 1"}));
  event.RemoveAllListeners();
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"layout 2"}));
  EXPECT_EQ(event.layoutListenerCount(), 1);
  EXPECT_EQ(event.runtimeListenerCount(), 0);
}

}  // namespace
}  // namespace platform
