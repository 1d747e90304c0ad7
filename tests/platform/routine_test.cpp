// Routine timing on a fixed 1/30 s step: each case lists on which frame and in
// which phase every step of its routines runs.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/routine_runner.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Collects the notes of the current case. Routines outside the timing cases write here too, such
// as Frames in the RoutineRunner test, so a test that reads the log has to empty it first.
std::vector<std::string> g_log;

// Stamps the note with the frame on which it is made, so a log entry checks timing and order
// together: "w begin" noted on frame 3 becomes "f3 w begin".
void Note(const std::string& what) { g_log.push_back("f" + std::to_string(Time::frameCount()) + " " + what); }

// The tag is taken by value because the coroutine frame outlives the call. A reference to the
// caller's temporary string would dangle after the first suspension.
Routine WaitSeconds(double seconds, std::string tag) {
  Note(tag + " begin");
  co_await WaitForSeconds{seconds};
  Note(tag + " resumed");
}

// Notes, then suspends, n times, so the closing note comes n frames after the start: Frames(3,
// "n") started on frame 0 notes 0, 1 and 2 on frames 0 to 2 and "done" on frame 3.
Routine Frames(int n, std::string tag) {
  for (int i = 0; i < n; ++i) {
    Note(tag + " " + std::to_string(i));
    co_await NextFrame{};
  }
  Note(tag + " done");
}

// The second wait begins while the end-of-frame phase is already running. It has to last until the
// next frame's end rather than complete in the same phase.
Routine EndOfFrames(std::string tag) {
  co_await EndOfFrame{};
  Note(tag + " end of frame");
  co_await EndOfFrame{};
  Note(tag + " end of frame again");
}

// Awaiting another routine starts it in the same frame, and the parent goes on in the frame where
// the child ends. Neither hand-over costs an extra frame.
Routine Parent() {
  Note("parent begin");
  co_await Frames(2, "child");
  Note("parent after child");
}

// Runs an Update hook per frame and notes the phases around the routine steps.
class Phases : public Behaviour {
 public:
  std::function<void(Phases&)> onUpdate;

 protected:
  void Update() override {
    // Cases that drive everything through the world leave the hook empty, and calling an empty
    // std::function throws.
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override {
    if (noteLate) Note("LateUpdate");
  }

 public:
  // Off by default, so the expected lists of the other cases need no LateUpdate entries.
  bool noteLate = false;
};

// One scenario: setup runs on frame 0 before the first step, then the world steps the given number
// of frames. The expected list is the whole log, so a note that is extra, missing or out of order
// fails the case. Most cases step past their last entry to show that nothing follows it.
struct TimingCase {
  const char* name;
  int frames;
  std::function<void(World&, Phases&)> setup;
  std::vector<std::string> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class RoutineTiming : public ::testing::TestWithParam<TimingCase> {
 protected:
  // The test clock is in place before the test body builds its World, and TearDown removes it
  // after that World is gone.
  void SetUp() override { Clock::Set(std::make_shared<TestClock>()); }
  void TearDown() override { Clock::Reset(); }
};

TEST_P(RoutineTiming, ResumesOnTheComputedFrame) {
  g_log.clear();
  World world(WorldSettings{1.0 / 30.0});
  auto* phases = SceneObject::Create("phases")->AddComponent<Phases>();
  // Routines started here run up to their first wait at once, which is why their first notes carry
  // f0. The first Step below is frame 1.
  GetParam().setup(world, *phases);
  for (int i = 0; i < GetParam().frames; ++i) world.Step();
  EXPECT_EQ(g_log, GetParam().expected);
}

// Waits are worked out from the 1/30 s step: 0.5 s is 15 frames, so a wait begun on frame 0 ends
// on frame 15 and one begun on frame 3 ends on frame 18.
const TimingCase kTiming[] = {
    {"HalfSecondFromFrameZero", 20,
     [](World& w, Phases&) { w.StartRoutine(WaitSeconds(0.5, "w")); },
     {"f0 w begin", "f15 w resumed"}},

    {"HalfSecondStartedInUpdateOfFrameThree", 25,
     [](World& w, Phases& p) {
       p.onUpdate = [&w](Phases& self) {
         if (Time::frameCount() == 3) {
           w.StartRoutine(WaitSeconds(0.5, "w"));
           // Clearing the hook destroys the lambda that is running, so it comes after the last use
           // of the captured w.
           self.onUpdate = nullptr;
         }
       };
     },
     {"f3 w begin", "f18 w resumed"}},

    {"NextFrameStepsOncePerFrame", 4,
     [](World& w, Phases&) { w.StartRoutine(Frames(3, "n")); },
     {"f0 n 0", "f1 n 1", "f2 n 2", "f3 n done"}},

    {"StopMidWait", 20,
     [](World& w, Phases& p) {
       auto handle = std::make_shared<RoutineHandle>(w.StartRoutine(WaitSeconds(0.5, "w")));
       p.onUpdate = [&w, handle](Phases&) {
         // Frame 5 lies ten frames before the wait would end. The case runs to frame 20, so a stop
         // that failed would show up as "f15 w resumed".
         if (Time::frameCount() == 5) {
           Note(w.IsRoutineRunning(*handle) ? "running" : "not running");
           w.StopRoutine(*handle);
           w.StopRoutine(*handle);  // a second stop does nothing
           Note(w.IsRoutineRunning(*handle) ? "running" : "not running");
         }
       };
     },
     {"f0 w begin", "f5 running", "f5 not running"}},

    {"OwnerDisabledMidWait", 20,
     [](World&, Phases& p) {
       p.onUpdate = [](Phases& self) {
         // Started on the component rather than on the world, which ties the routine to its owner.
         // Left alone it would resume on frame 16, well inside the 20 frames.
         if (Time::frameCount() == 1) self.StartRoutine(WaitSeconds(0.5, "owned"));
         if (Time::frameCount() == 5) self.SetEnabled(false);
       };
     },
     {"f1 owned begin"}},

    {"OwnerObjectDeactivatedMidWait", 20,
     [](World&, Phases& p) {
       p.onUpdate = [](Phases& self) {
         if (Time::frameCount() == 1) self.StartRoutine(Frames(10, "owned"));
         // Update comes before the frame's routine steps, so switching the object off on frame 3
         // already prevents "f3 owned 2".
         if (Time::frameCount() == 3) self.sceneObject()->SetActive(false);
       };
     },
     {"f1 owned 0", "f2 owned 1"}},

    {"OwnerDestroyedMidWait", 20,
     [](World&, Phases& p) {
       p.onUpdate = [](Phases& self) {
         // 0.2 s is 6 frames, so the wait would end on frame 7, three frames after the owner is
         // destroyed.
         if (Time::frameCount() == 1) self.StartRoutine(WaitSeconds(0.2, "owned"));
         if (Time::frameCount() == 4) self.sceneObject()->Destroy();
       };
     },
     {"f1 owned begin"}},

    {"EndOfFrameAfterLateUpdateAndDrawing", 2,
     [](World& w, Phases& p) {
       p.noteLate = true;
       w.AddPhaseCallback(FramePhase::Render, [] { Note("Render"); });
       w.AddPhaseCallback(FramePhase::EndOfFrame, [] { Note("EndOfFrame hook"); });
       p.onUpdate = [&w](Phases& self) {
         Note("Update");
         if (Time::frameCount() == 1) {
           // Both routines start during Update and run their first step there. The end-of-frame
           // routine then resumes after Render but before the EndOfFrame hook, while the NextFrame
           // routine resumes on frame 2 between Update and LateUpdate.
           w.StartRoutine(EndOfFrames("e"));
           w.StartRoutine(Frames(1, "n"));
           self.onUpdate = [](Phases&) { Note("Update"); };
         }
       };
     },
     {"f1 Update", "f1 n 0", "f1 LateUpdate", "f1 Render", "f1 e end of frame", "f1 EndOfFrame hook",
      "f2 Update", "f2 n done", "f2 LateUpdate", "f2 Render", "f2 e end of frame again", "f2 EndOfFrame hook"}},

    {"NestedRoutineRunsToItsEnd", 4,
     [](World& w, Phases&) { w.StartRoutine(Parent()); },
     {"f0 parent begin", "f0 child 0", "f1 child 1", "f2 child done", "f2 parent after child"}},

    {"WaitUntilConditionOnALaterFrame", 10,
     [](World& w, Phases&) {
       // The lambda captures nothing on purpose. The closure is a temporary that dies with this
       // statement, so captures would dangle once the coroutine suspends; data must come in as
       // parameters, which are copied into the coroutine frame.
       w.StartRoutine([]() -> Routine {
         co_await WaitUntil{[] { return Time::frameCount() >= 4; }};
         Note("condition held");
         co_await WaitUntil{[] { return true; }};  // already true: no suspension
         Note("no wait");
       }());
     },
     {"f4 condition held", "f4 no wait"}},

    {"AsyncOpDoneOnALaterFrame", 10,
     [](World& w, Phases& p) {
       // Copies of the operation share their state: the routine waits on one copy and the hook
       // completes another.
       AsyncOp op;
       w.StartRoutine([](AsyncOp waited) -> Routine {
         co_await waited;
         Note("op done");
       }(op));
       p.onUpdate = [op](Phases&) mutable {
         // Completed during Update, so the waiting routine resumes later in the same frame 6.
         if (Time::frameCount() == 6) op.Complete();
       };
     },
     {"f6 op done"}},

    {"DelayOnTheTestClock", 10,
     [](World& w, Phases&) {
       w.StartRoutine([]() -> Routine {
         // 100 ms is three steps of 33.3 ms, hence the resume on frame 3.
         co_await Delay(100);
         Note("after 100 ms");
       }());
     },
     {"f3 after 100 ms"}},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RoutineTiming, ::testing::ValuesIn(kTiming),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoutineHandles, FinishedAndEmptyHandlesStopHarmlessly) {
  World world;
  // The routine ends inside StartRoutine without suspending. Its handle is valid all the same, so
  // valid() says that the start was accepted, not that the routine still runs.
  RoutineHandle done = world.StartRoutine([]() -> Routine { co_return; }());
  EXPECT_TRUE(done.valid());
  EXPECT_FALSE(world.IsRoutineRunning(done));
  world.StopRoutine(done);
  world.StopRoutine(RoutineHandle{});
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST(RoutineHandles, StoppingItselfFromInsideIsSafe) {
  World world;
  auto self = std::make_shared<RoutineHandle>();
  int steps = 0;
  *self = world.StartRoutine([](std::shared_ptr<RoutineHandle> me, int* n) -> Routine {
    // This wait lets StartRoutine return and fill *self before the routine reads its own handle.
    co_await NextFrame{};
    ++*n;
    // The stop doesn't cut the current step short: control returns here and runs on to the next
    // co_await, from which the routine isn't resumed.
    World::Current().StopRoutine(*me);
    co_await NextFrame{};
    ++*n;  // never reached
  }(self, &steps));
  for (int i = 0; i < 4; ++i) world.Step();
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST(RoutineHandles, InactiveComponentRefusesToStartWithAWarning) {
  World world;
  // Made before the refused start so that it catches the warning.
  LogCapture capture;
  SceneObject* o = SceneObject::Create();
  auto* host = o->AddComponent<RoutineRunner::Host>();
  o->SetActive(false);
  RoutineHandle h = host->StartRoutine(Frames(1, "x"));
  EXPECT_FALSE(h.valid());
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "not active and enabled"));
}

TEST(RoutineRunner, OneHostMadeOnFirstUseAndReused) {
  World world;
  // Counted beforehand so the test can show that the host adds exactly one object, however often
  // Start and Stop are called.
  const size_t before = world.objectCount();
  RoutineRunner::Stop(RoutineHandle{});  // first use through Stop also makes the host
  ASSERT_NE(RoutineRunner::host(), nullptr);
  EXPECT_EQ(RoutineRunner::host()->sceneObject()->name, "");
  RoutineRunner::Host* host = RoutineRunner::host();
  int steps = 0;
  RoutineHandle h = RoutineRunner::Start([](int* n) -> Routine {
    ++*n;
    co_await NextFrame{};
    ++*n;
  }(&steps));
  RoutineRunner::Start(Frames(2, "r"));
  EXPECT_EQ(RoutineRunner::host(), host);
  EXPECT_EQ(world.objectCount(), before + 1);
  world.Step();
  // The first increment happens inside Start, the second on the step after it.
  EXPECT_EQ(steps, 2);
  RoutineRunner::Stop(h);  // finished: no effect
  EXPECT_EQ(world.objectCount(), before + 1);
}

TEST(RoutineRunner, NewWorldGetsANewHost) {
  {
    World first;
    RoutineRunner::EnsureHost();
  }
  // The host went with the first world. The lookup gives null instead of a pointer into the dead
  // world, so EnsureHost builds a new one.
  EXPECT_EQ(RoutineRunner::host(), nullptr);
  World second;
  RoutineRunner::EnsureHost();
  EXPECT_NE(RoutineRunner::host(), nullptr);
}

TEST(EngineCallbackBridge, ForwardsLifecycleInOrder) {
  World world;
  std::vector<std::string> calls;
  EngineCallbackBridge bridge([&] { calls.push_back("start"); }, [&] { calls.push_back("update"); },
                              [&](bool on) { calls.push_back(on ? "enabled" : "disabled"); },
                              [&](bool paused) { calls.push_back(paused ? "pause" : "resume"); });
  EXPECT_EQ(calls, (std::vector<std::string>{"enabled"}));  // inside the constructor
  // The start callback is held back until the first step, where it comes just before the first
  // update.
  world.Step();
  world.SetApplicationPaused(true);
  world.SetApplicationPaused(false);
  // An explicit release still reports "disabled", unlike the destructor in the next test. The Step
  // after it adds no update.
  bridge.Release();
  bridge.Release();  // gone already: nothing
  world.Step();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"enabled", "start", "update", "pause", "resume", "disabled"}));
  EXPECT_EQ(bridge.sceneObject(), nullptr);
}

TEST(EngineCallbackBridge, DestroyedBridgeSilencesItsCallbacksAtOnce) {
  World world;
  int calls = 0;
  {
    EngineCallbackBridge bridge(nullptr, [&] { ++calls; }, [&](bool) { ++calls; }, nullptr);
    // Discards the "enabled" call made by the constructor, so the final count covers just what
    // follows destruction.
    calls = 0;
  }
  world.Step();  // the object goes at the end of this frame; its OnDisable reaches nobody
  world.Step();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST(EngineCallbackBridge, AbsentCallbacksAreSkipped) {
  World world;
  int updates = 0, pauses = 0;
  // The null start and enabled callbacks would have been due in the first step and in the
  // constructor, so both skips are exercised here.
  EngineCallbackBridge bridge(nullptr, [&] { ++updates; }, nullptr, [&](bool) { ++pauses; });
  world.Step();
  world.Step();
  world.SetApplicationPaused(true);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(pauses, 1);
}

}  // namespace
}  // namespace platform
