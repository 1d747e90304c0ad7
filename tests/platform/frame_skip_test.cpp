// Frames that would show nothing new are left undrawn. Every frame here is
// read back as kept and set against the same frame drawn afresh, so a change
// the skip missed shows as a difference; after an idle stretch each kind of
// change must be drawn in the frame it happens.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "platform/core/input.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/net/http_client.h"
#include "platform/net/http_request.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "tests/platform/http_test_server.h"
#include "tests/platform/render_fixture.h"

namespace platform {
namespace {

// A countdown's seconds, set every frame as a countdown label sets its text:
// a bar as wide as the whole seconds of game time (a text's glyphs would do
// the same, less plainly). It needs a frame only when the second turns.
class SecondsBar : public Behaviour {
 public:
  int shown = -1;
  WakeTime NextWake() const override { return WakeTime::At(std::floor(Time::time()) + 1.0); }
  void Update() override {
    shown = static_cast<int>(Time::time());
    sceneObject()->GetComponent<UiRect>()->SetSizeDelta({4.0f * static_cast<float>(shown % 8 + 1), 4});
  }
};

// Moves its object right by a pixel a frame once started.
class Mover : public Behaviour {
 public:
  bool running = false;
  WakeTime NextWake() const override { return running ? WakeTime::EveryFrame() : WakeTime::Never(); }
  void Update() override {
    if (!running) return;
    UiRect* r = sceneObject()->GetComponent<UiRect>();
    r->SetAnchoredPosition(r->anchoredPosition() + glm::vec2(1, 0));
  }
};

class FrameSkipTest : public testing::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped()) return;
    Screen::SetSize(kWidth, kHeight);
    world_ = std::make_unique<World>();
    SceneObject* cam = SceneObject::Create("Camera");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<Camera>()->backgroundColor = Color(0, 0, 0, 1);
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    SceneObject* c = SceneObject::Create("Canvas");
    c->AddComponent<Canvas>();
    c->AddComponent<GraphicRaycaster>();
    canvas_ = c;
    auto input = std::make_unique<ScriptedInput>();
    input_ = input.get();
    Input::SetSource(std::move(input));
    RenderPipeline::SetSkipUnchangedFrames(true);
  }
  void TearDown() override {
    RenderPipeline::SetSkipUnchangedFrames(false);
    world_.reset();
    Screen::Reset();
    RenderTest::TearDown();
  }

  UiRect* Box(glm::vec2 anchor, glm::vec2 at, glm::vec2 size, Color color) {
    SceneObject* o = SceneObject::Create("box");
    o->SetParent(canvas_, false);
    UiRect* r = o->AddComponent<UiRect>();
    r->SetAnchors(anchor, anchor);
    r->SetPivot(anchor);
    r->SetAnchoredPosition(at);
    r->SetSizeDelta(size);
    o->AddComponent<UiImage>()->SetColor(color);
    return r;
  }

  // Steps one frame; true when it was drawn. The kept frame must be the frame
  // a full draw gives.
  bool Step() {
    world_->Step();
    const bool drawn = !RenderPipeline::lastFrameSkipped();
    last_ = device_->ReadTarget();
    RenderPipeline::SetSkipUnchangedFrames(false);
    RenderPipeline::RenderFrame(*world_);
    RenderPipeline::SetSkipUnchangedFrames(true);
    const Image fresh = device_->ReadTarget();
    EXPECT_TRUE(last_.rgba == fresh.rgba) << "frame " << Time::frameCount() << " kept a stale picture";
    return drawn;
  }
  // The frame loop's sleep, as a window's loop takes it: the next frame comes
  // when the World next needs one, its delta the time slept. Returns the
  // time slept, or -1 when nothing would wake it.
  double SleepAndStep(bool* drawn) {
    const double wake = world_->SecondsToNextWake();
    if (wake <= 0.0) return wake;
    const double frame = world_->settings().fixedDeltaTime;
    world_->SetFixedDeltaTime(wake);
    *drawn = Step();
    world_->SetFixedDeltaTime(frame);
    return wake;
  }
  // Frames of nothing new: none drawn but the one where the countdown's
  // second turns (the frames a network answer takes vary, and with them where
  // the seconds fall).
  void Idle(int frames, const char* before) {
    for (int i = 0; i < frames; ++i) {
      const int second = seconds_ ? seconds_->shown : 0;
      const bool drawn = Step();
      if (seconds_ && seconds_->shown != second) {
        EXPECT_TRUE(drawn) << "the new second before " << before << " was not drawn";
      } else {
        EXPECT_FALSE(drawn) << "idle frame " << i << " before " << before << " was drawn";
      }
    }
  }

  std::unique_ptr<World> world_;
  SceneObject* canvas_ = nullptr;
  SecondsBar* seconds_ = nullptr;
  ScriptedInput* input_ = nullptr;
  Image last_;
};

TEST_F(FrameSkipTest, EachKindOfChangeIsDrawnInItsFrameAfterAnIdleStretch) {
  // A button that turns green when tapped.
  // At mid height, so the tap lands whichever way pointer rows count.
  UiRect* buttonRect = Box({0, 0}, {2, 22}, {20, 20}, Color(1, 0, 0, 1));
  Button* button = buttonRect->sceneObject()->AddComponent<Button>();
  UiImage* buttonImage = buttonRect->sceneObject()->GetComponent<UiImage>();
  int64_t tappedAt = -1;
  button->onClick.AddListener([&] {
    buttonImage->SetColor(Color(0, 1, 0, 1));
    tappedAt = Time::frameCount();
  });
  // A countdown's seconds, a balance a network answer sets, a box kept at the top
  // right (it follows the canvas's scale, which a resize sets) and one that
  // starts moving after a wait.
  SecondsBar* seconds = Box({0, 1}, {0, 0}, {4, 4}, Color(1, 1, 1, 1))->sceneObject()->AddComponent<SecondsBar>();
  seconds_ = seconds;
  UiRect* balanceRect = Box({0.5f, 0.5f}, {0, 0}, {10, 10}, Color(0, 0, 1, 1));
  UiImage* balance = balanceRect->sceneObject()->GetComponent<UiImage>();
  Box({1, 1}, {0, 0}, {8, 8}, Color(1, 1, 0, 1));
  UiRect* moving = Box({0, 0}, {2, 2}, {6, 6}, Color(1, 0, 1, 1));
  Mover* mover = moving->sceneObject()->AddComponent<Mover>();

  EXPECT_TRUE(Step());  // the first frame is always drawn
  Idle(10, "a tap");

  // A tap: the press frame may repaint the button's pressed tint; the click
  // lands on the release frame and is drawn there.
  input_->AddTap(Time::frameCount() + 1, {12, 32});
  Step();
  const Image beforeClick = last_;
  EXPECT_TRUE(Step());
  EXPECT_EQ(tappedAt, Time::frameCount());
  EXPECT_NE(beforeClick.rgba, last_.rgba);
  for (int i = 0; i < 30 && Step(); ++i) {}  // the button's tint may still fade
  Idle(5, "a second");

  // The label's second turns: drawn in exactly that frame, and none before it.
  const int shown = seconds->shown;
  for (int i = 0; i < 40 && seconds->shown == shown; ++i) {
    const Image before = last_;
    const bool drawn = Step();
    if (seconds->shown == shown) {
      EXPECT_FALSE(drawn) << "a frame within the second was drawn";
    } else {
      EXPECT_TRUE(drawn) << "the new second was not drawn";
      EXPECT_NE(before.rgba, last_.rgba);
    }
  }
  EXPECT_NE(seconds->shown, shown);
  Idle(5, "the sleep");

  // Sleeping between the changes, the loop wakes once a second, on the
  // second, and draws the new second in that frame.
  for (int wake = 0; wake < 4; ++wake) {
    const int before = seconds->shown;
    bool drawn = false;
    const double slept = SleepAndStep(&drawn);
    ASSERT_GT(slept, 1.0 / 30) << "wake " << wake << ": the loop would not sleep";
    EXPECT_LE(slept, 1.0 + 1e-9);
    EXPECT_TRUE(drawn) << "wake " << wake << " did not draw the new second";
    EXPECT_EQ(seconds->shown, before + 1) << "wake " << wake;
    EXPECT_NEAR(Time::time(), std::round(Time::time()), 1e-6) << "woke off the second";
  }
  Idle(5, "an answer");

  // A network answer that changes a balance.
  testing::TestServer server;
  server.server().Get("/balance", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("120", "text/plain");
  });
  server.Start();
  int64_t answeredAt = -1;
  int drawnFrames = 0;
  auto request = HttpRequest::Get(server.Url("/balance"));
  request->SetOnDone([&](HttpRequest& r) {
    if (r.text() == "120") balance->SetColor(Color(1, 1, 1, 1));
    answeredAt = Time::frameCount();
  });
  request->Send();
  for (int i = 0; i < 300 && answeredAt < 0; ++i) {
    EXPECT_EQ(world_->SecondsToNextWake(), 0.0) << "an awaited answer needs every frame";
    const Image before = last_;
    const bool drawn = Step();
    if (answeredAt >= 0) {
      EXPECT_TRUE(drawn) << "the answer's frame was not drawn";
      EXPECT_NE(before.rgba, last_.rgba);
    } else {
      drawnFrames += drawn;
    }
    if (i < 299 && answeredAt < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GE(answeredAt, 0) << "no answer";
  Idle(5, "a resize");

  // A resize, as the UI sees it: the canvas takes a new scale and the
  // top-right box a new place.
  canvas_->GetComponent<Canvas>()->SetScaleFactor(2.0f);
  Image beforeResize = last_;
  EXPECT_TRUE(Step());
  EXPECT_NE(beforeResize.rgba, last_.rgba);
  Idle(5, "an animation");

  // An animation that a routine starts after a wait: every frame of it drawn.
  bool started = false;
  world_->StartRoutine([](Mover* m, bool* flag) -> Routine {
    co_await WaitForSeconds{0.2};
    m->running = true;
    *flag = true;
  }(mover, &started));
  for (int i = 0; i < 30 && !started; ++i) Idle(1, "the animation's start");
  ASSERT_TRUE(started);
  for (int i = 0; i < 5; ++i) {
    Image before = last_;
    EXPECT_TRUE(Step());
    EXPECT_NE(before.rgba, last_.rgba);
  }
  mover->running = false;
  Step();
  Idle(5, "the end");

  // With the countdown gone nothing changes by time: the loop sleeps until an event.
  seconds->Destroy();
  seconds_ = nullptr;
  Step();
  Idle(2, "nothing");
  EXPECT_LT(world_->SecondsToNextWake(), 0.0) << "a still screen still wakes";
  EXPECT_EQ(drawnFrames, 0) << "frames drawn while the answer was on its way";
}

// The drawn-area measure: a quad's pixels inside the target, whatever hangs over.
TEST(CoveredPixels, CountsTheQuadsPixelsInsideTheTarget) {
  struct Case {
    glm::vec2 min, max;
    double pixels;
  } cases[] = {
      {{0, 0}, {64, 64}, 64.0 * 64},     // the whole target
      {{10, 10}, {20, 30}, 10.0 * 20},   // inside
      {{-32, 0}, {32, 64}, 32.0 * 64},   // half off the left edge
      {{70, 70}, {90, 90}, 0},           // off the target
  };
  const glm::mat4 toClip = glm::ortho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 1.0f);
  for (const Case& c : cases) {
    Mesh mesh;
    mesh.vertices = {{c.min.x, c.min.y, 0}, {c.max.x, c.min.y, 0}, {c.min.x, c.max.y, 0}, {c.max.x, c.max.y, 0}};
    const uint32_t idx[] = {0, 2, 1, 2, 3, 1};
    ASSERT_TRUE(mesh.SetIndices(idx).ok());
    EXPECT_NEAR(CoveredPixels(mesh, 0, 6, toClip, 64, 64), c.pixels, 0.01) << c.min.x << "," << c.min.y;
  }
}

}  // namespace
}  // namespace platform
