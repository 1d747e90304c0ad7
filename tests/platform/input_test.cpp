/*
 * Drives input through whole world frames and compares what components and the touch list report
 * on each one. Input arrives either from a parsed script installed as the source or from events
 * queued directly, and both show up when World::Step runs a frame. A press and its release never
 * share a frame here: the release is reported one frame later, so polling once per frame sees
 * both. The remaining cases cover error messages for bad script lines and quitting from inside a
 * frame.
 */
#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// What a tap-driven component sees, frame by frame.
class TapCounter : public Behaviour {
 public:
  std::vector<std::string> seen;

 protected:
  // The order of these checks fixes the order within a frame. On frame 8 the test adds text before
  // Backspace, yet "f8 backspace" is logged before "f8 typed".
  void Update() override {
    const std::string f = "f" + std::to_string(Time::frameCount());
    if (Input::PointerWentDown()) {
      const glm::vec2 p = Input::pointerPosition();
      seen.push_back(f + " down " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) +
                     (Input::IsPointerOverUI() ? " over ui" : ""));
    }
    if (Input::PointerWentUp()) seen.push_back(f + " up");
    if (Input::GetKeyDown(Key::Escape)) seen.push_back(f + " back");
    if (Input::GetKeyDown(Key::Space)) seen.push_back(f + " space");
    if (Input::GetKeyDown(Key::Backspace)) seen.push_back(f + " backspace");
    if (!Input::inputString().empty()) seen.push_back(f + " typed " + Input::inputString());
  }
};

TEST(Input, ScriptedTapsReachAComponent) {
  World world;
  auto script = ScriptedInput::Parse(
      "# frame action x y\n"
      "2 tap 100 200\n"
      "5 300 40   # bare tap\n"
      "7 key escape\n"
      "7 key space\n");
  ASSERT_TRUE(script.ok()) << script.error();
  script.value()->AddText(8, "h\xC3\xA9");
  // Text added twice for one frame is joined, so the component reads a single string on frame 8.
  script.value()->AddText(8, "!");
  script.value()->AddKey(8, Key::Backspace);
  // Moving the script out hands it to Input, so extra text and keys have to be added before this.
  Input::SetSource(std::move(script).value());
  auto* counter = SceneObject::Create("ui")->AddComponent<TapCounter>();
  // Answers yes for any finger, but on frame 5 alone, so the tap on frame 2 is logged without
  // "over ui".
  Input::SetPointerOverUIHook([](int) { return Time::frameCount() == 5; });
  for (int i = 0; i < 9; ++i) world.Step();
  EXPECT_EQ(counter->seen, (std::vector<std::string>{"f2 down 100,200", "f3 up", "f5 down 300,40 over ui",
                                                     "f6 up", "f7 back", "f7 space", "f8 backspace",
                                                     "f8 typed h\xC3\xA9!"}));
}

TEST(Input, TouchPhasesAndSameFrameReleaseCarriedOver) {
  World world;
  // Returns -1 when the finger is not in the touch list, which differs from Ended or Canceled:
  // those are still listed for one frame.
  auto phaseOf = [](int finger) {
    for (const Touch& t : Input::touches())
      if (t.fingerId == finger) return static_cast<int>(t.phase);
    return -1;
  };
  using K = InputEvent::Kind;
  Input::Queue({K::Down, 1, {10, 10}, Key::Escape});
  Input::Queue({K::Up, 1, {10, 10}, Key::Escape});  // same frame: seen next frame
  Input::Queue({K::Down, 2, {50, 50}, Key::Escape});
  world.Step();
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(phaseOf(1), int(TouchPhase::Began));
  EXPECT_EQ(phaseOf(2), int(TouchPhase::Began));
  Input::Queue({K::Move, 2, {60, 50}, Key::Escape});
  world.Step();
  EXPECT_EQ(phaseOf(1), int(TouchPhase::Ended));
  EXPECT_EQ(phaseOf(2), int(TouchPhase::Moved));
  // The argument is a position in the list, not a finger id. Ended finger 1 still holds index 0,
  // so index 1 is finger 2, moved to x = 60.
  EXPECT_EQ(Input::GetTouch(1).position.x, 60.0f);
  world.Step();
  EXPECT_EQ(phaseOf(1), -1);
  EXPECT_EQ(phaseOf(2), int(TouchPhase::Stationary));
  Input::Queue({K::Cancel, 2, {60, 50}, Key::Escape});
  world.Step();
  EXPECT_EQ(phaseOf(2), int(TouchPhase::Canceled));
  EXPECT_FALSE(Input::IsPointerOverUI(2));  // no UI hook: never over UI
}

TEST(Input, BadTapFilesAreRefusedWithTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"x tap 1 2", "line 1: expected a frame number"},
      {"1 tap 1\n", "line 1: expected <x> <y>"},
      {"\n3 key menu", "line 2: unknown key menu"},
      {"1 jump 1 2", "line 1: unknown action jump"},
      {"1 down 1 2 0 9", "line 1: too many values"},
      {"nan tap 1 2", "line 1: expected a frame number"},
      {"1e300 tap 1 2", "line 1: expected a frame number"},
      {"1 down 1 2 -4", "line 1: expected a finger number"},
      {"1 tap inf 2", "line 1: expected <x> <y>"},
  };
  for (const auto& c : cases) {
    auto parsed = ScriptedInput::Parse(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
  }
}

TEST(World, QuitStopsRunAfterTheFrame) {
  World world;
  struct Quitter : Behaviour {
    void Update() override {
      if (Time::frameCount() == 3) Application::Quit();
    }
  };
  SceneObject::Create()->AddComponent<Quitter>();
  // The limit of 100 frames ends the test even if Quit has no effect; the frame count would then
  // not be 3.
  world.Run(100);
  EXPECT_EQ(Time::frameCount(), 3);
}

}  // namespace
}  // namespace platform
