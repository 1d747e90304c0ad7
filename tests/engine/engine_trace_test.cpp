// Golden traces of whole chapters played frame by frame: events, Begin calls,
// hold frames (the probe's update times), taps and variable notifications.

#include "tests/engine/engine_test_support.h"

namespace kestrova::player::test {
namespace {

struct ChapterCase {
  const char* name;
  std::function<std::shared_ptr<Chapter>()> chapter;
  std::function<void(EngineFixture&)> play;
  std::string expected;
};

// What SetChapter does first: a reset, which begins every module with no commands.
#define RESET "story.OnReset probe.OnReset story.Prepare(0) probe.Prepare(0) story.Begin(0) probe.Begin(0) ready "


void PrintTo(const ChapterCase& c, std::ostream* os) { *os << c.name; }

class ChapterTrace : public EngineFixture, public testing::WithParamInterface<ChapterCase> {};

TEST_P(ChapterTrace, PlaysTheGoldenTrace) {
  probe.Register(false, 0);
  const ChapterCase& c = GetParam();
  Engine::SetChapter(c.chapter(), [&] { trace.Add("ready"); });
  c.play(*this);
  EXPECT_EQ(Take(), c.expected);
}

// Frames run at 1/30 s: 33 ms per frame. probe.Update shows each frame's dt.
const ChapterCase kChapters[] = {
    {"StartHoldsTwoFramesThenPlaysTheFirstBlock",
     [] {
       return MakeChapter({{"s1", {MakeSay("a", 0.0f, "hello"), MakeSay("b", 0.05f, "later"),
                                   MakeWait("w", 0.1f, "c"), MakeSay("c", 0.2f, "after wait")}}});
     },
     [](EngineFixture& f) {
       Engine::Load(std::nullopt, [&] { f.trace.Add("loaded"); });
       f.Frames(6);
     },
     // SetChapter resets: every module begins with no commands. The state's
     // begin event runs when installed (not live) and again with the first
     // advance by 0; two held frames; then 33 ms per frame up to the wait.
     RESET "story.OnReset probe.OnReset "
     "story.Prepare(4) probe.Prepare(4) story.Begin(4) probe.Begin(4) "
     "story.Begin(4) probe.Begin(4) say:hello loaded "
     "probe.Update(0.0000) | probe.Update(0.0000) | probe.Update(0.0333) | "
     "say:later probe.Update(0.0333) | wait:w probe.Update(0.0333) | probe.Update(0.0333) |"},
    {"TapAtTheWaitJumpsOnAndHoldsTwoMoreFrames",
     [] {
       return MakeChapter({{"s1", {MakeSay("a", 0.0f, "one"), MakeWait("w", 0.0f, "b"),
                                   MakeSay("b", 0.0f, "two"), MakeSay("c", 0.05f, "three")}}});
     },
     [](EngineFixture& f) {
       Engine::Load(std::nullopt, nullptr);
       f.Frames(2);
       f.trace.Clear();
       f.Tap();
       f.Frames(5);
     },
     // The tap's own frame still updates with its real time; the next two are held.
     "story.OnInput(100,100,720,1280) say:two probe.Update(0.0333) | probe.Update(0.0000) | "
     "probe.Update(0.0000) | probe.Update(0.0333) | say:three probe.Update(0.0333) |"},
    {"JumpToAnotherStatePreparesItAndBeginsAgain",
     [] {
       return MakeChapter({{"s1", {MakeSay("a", 0.0f, "first"), MakeJump("j", 0.05f, "s2"),
                                   MakeSay("never", 0.1f, "skipped")}},
                           {"s2", {MakeSay("b", 0.0f, "second")}}});
     },
     [](EngineFixture& f) {
       Engine::Load(std::nullopt, nullptr);
       f.Frames(6);
     },
     // The jump fires in the fourth frame; s2 is prepared and installed inside
     // it (not live: first Begin), then advanced by 0 (second Begin), and the
     // two frames after it are held.
     RESET "story.OnReset probe.OnReset story.Prepare(3) probe.Prepare(3) story.Begin(3) probe.Begin(3) "
     "story.Begin(3) probe.Begin(3) say:first probe.Update(0.0000) | probe.Update(0.0000) | probe.Update(0.0333) | "
     "story.Prepare(1) probe.Prepare(1) story.Begin(1) probe.Begin(1) story.Begin(1) probe.Begin(1) say:second "
     "probe.Update(0.0333) | probe.Update(0.0000) | probe.Update(0.0000) |"},
    {"ConditionJumpFastForwardsThroughTheSkippedBlock",
     [] {
       return MakeChapter({{"s1", {MakeExpression("e", 0.0f, "score = 3"),
                                   MakeCondition("c", 0.05f, "score > 2", "yes", "no"),
                                   MakeSay("no", 0.1f, "low"), MakeWait("w1", 0.1f, std::nullopt),
                                   MakeSay("yes", 0.2f, "high")}}});
     },
     [](EngineFixture& f) {
       f.probe.recordUpdates = false;
       Engine::Load(std::nullopt, nullptr);
       f.Frames(6);
       f.trace.Add(Engine::EditVariables()["score"]);
     },
     // The condition holds: the jump to "yes" plays out its own block, fires
     // the else block on the way and lands on "yes". Expressions raise no
     // variable notice by themselves.
     RESET "story.OnReset probe.OnReset story.Prepare(5) probe.Prepare(5) story.Begin(5) probe.Begin(5) "
     "story.Begin(5) probe.Begin(5) | | | say:low wait:w1 say:high | | | 3"},
    {"ConditionElseBranch",
     [] {
       return MakeChapter({{"s1", {MakeCondition("c", 0.0f, "score > 2", "yes", "no"),
                                   MakeSay("no", 0.1f, "low"), MakeWait("w1", 0.1f, std::nullopt),
                                   MakeSay("yes", 0.2f, "high")}}});
     },
     [](EngineFixture& f) {
       f.probe.recordUpdates = false;
       Engine::Load(std::nullopt, nullptr);
       f.trace.Clear();
       f.Frames(6);
     },
     // The condition fired inside the first advance by 0, whose end (0) became
     // the position after the jump landed in the else block: that block then
     // plays from 0 and reaches "no" and the wait again at 99 ms.
     "| | | | say:low wait:w1 | |"},
    {"ExpressionReplayedByAFastForwardCountsOnce",
     [] {
       return MakeChapter({{"s1", {MakeExpression("inc", 0.0f, "n++"), MakeWait("w1", 0.0f, "w2"),
                                   MakeWait("w2", 0.05f, "back"), MakeSay("back", 0.1f, "end")}}});
     },
     [](EngineFixture& f) {
       f.probe.recordUpdates = false;
       Engine::Load(std::nullopt, nullptr);
       f.Frames(3);
       // Jumping back to the first block replays it (not playing: not live).
       Engine::Jump("w1", false);
       Engine::SetPaused(false);
       f.Frames(1);
       f.trace.Add("n=" + Engine::EditVariables()["n"]);
       Engine::Jump("s1", true);  // preparing the state again lets it count again
       f.Frames(4);
       f.trace.Add("n=" + Engine::EditVariables()["n"]);
     },
     // Reading the variables for the trace marks them dirty: the notice shows
     // in the next frame.
     RESET "story.OnReset probe.OnReset story.Prepare(4) probe.Prepare(4) story.Begin(4) probe.Begin(4) "
     "story.Begin(4) probe.Begin(4) wait:w1 | | | story.Begin(4) probe.Begin(4) wait:w1 | n=1 "
     "story.Prepare(4) probe.Prepare(4) story.Begin(4) probe.Begin(4) story.Begin(4) probe.Begin(4) wait:w1 "
     "story.OnVariablesChanged(n=2) probe.OnVariablesChanged(n=2) | | | | n=2"},
    {"JumpToAnEarlierCommandOfItsOwnBlockStaysAtTheBlockEnd",
     [] {
       return MakeChapter({{"s1", {MakeSay("a", 0.0f, "one"), MakeJump("j", 0.05f, "a"),
                                   MakeSay("b", 0.1f, "two")}}});
     },
     [](EngineFixture& f) {
       f.probe.recordUpdates = false;
       Engine::Load(std::nullopt, nullptr);
       f.trace.Clear();
       f.Frames(6);
       f.trace.Add(fmt::format("at {} of block {}", Engine::instance()->current()->position(),
                               Engine::instance()->current()->currentBlock()));
     },
     "| | | | | | at 49 of block 0"},
    {"UnhandledCommandWithAnIdIsStillAJumpTarget",
     [] {
       auto unnamed = std::make_shared<Unhandled>();
       unnamed->id = "";
       auto named = std::make_shared<Unhandled>();
       named->id = "target";
       named->startTime = 0.1f;
       return MakeChapter({{"s1", {MakeWait("w", 0.0f, "target"), unnamed, named, MakeSay("b", 0.1f, "reached")}}});
     },
     [](EngineFixture& f) {
       f.probe.recordUpdates = false;
       Engine::Load(std::nullopt, nullptr);
       f.trace.Clear();
       EXPECT_TRUE(Engine::instance()->current()->HasEvent("target"));
       EXPECT_FALSE(Engine::instance()->current()->HasEvent(std::string()));
       Engine::Jump("target", true);
       f.Frames(1);
     },
     "say:reached |"},
};

INSTANTIATE_TEST_SUITE_P(Chapters, ChapterTrace, testing::ValuesIn(kChapters),
                         [](const testing::TestParamInfo<ChapterCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrova::player::test
