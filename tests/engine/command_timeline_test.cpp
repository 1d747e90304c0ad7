/*
 * Checks how CommandTimeline plays events and spans by recording which callbacks fire, in what
 * order and with what argument, and comparing the record as one string. Log hands out the
 * recording callbacks, and its Take joins and clears what they wrote. Edge cases that need one
 * timeline are rows of a table: build adds the entries, play moves the playhead, and TimelineTrace
 * compares the trace, the position and the block. Tests whose callbacks act on the timeline
 * itself, by jumping, clearing or adding, stand alone. The expected numbers depend on how seconds
 * become milliseconds, where 1.0f gives 999 and 0.1f gives 99.
 */
#include "engine/command_timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/core/log.h"

namespace kestrova::player {
namespace {

// Every firing appends "name@ms-elapsed" (events) or "name=value" (spans).
struct Log {
  std::vector<std::string> lines;
  // The returned callback keeps a pointer to this Log, so the Log must stay in place for as long
  // as the timeline can fire. The argument is the time in seconds from the entry to the point the
  // advance lands on: an event at 99 passed by an advance to 300 logs 201.
  CommandTimeline::Callback Event(std::string name) {
    // Rounds because a float such as 0.201f times 1000 may come out just under 201, and truncation
    // would then log 200.
    return [this, name](float t) { lines.push_back(fmt::format("{}@{}", name, std::lround(t * 1000.0f))); };
  }
  // Three decimals keep 0.998 apart from 1.000, a difference that several span cases turn on.
  CommandTimeline::Callback Span(std::string name) {
    return [this, name](float x) { lines.push_back(fmt::format("{}={:.3f}", name, x)); };
  }
  // Clears the lines as it joins them, so a second call returns only what fired since the first.
  std::string Take() {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : " ") + l;
    lines.clear();
    return out;
  }
};

// The scaling happens in single precision and can land just under the round number before it is
// truncated toward zero, hence 999 for 1.0f and -499 for -0.5f. Not each value is affected: below,
// 0.3f gives 300 and 0.6f gives 600. Changing this conversion shifts expected positions throughout
// these tests.
TEST(CommandTimeline, SecondsBecomeTruncatedSinglePrecisionMilliseconds) {
  EXPECT_EQ(CommandTimeline::ToMs(1.0f), 999);
  EXPECT_EQ(CommandTimeline::ToMs(0.5f), 499);
  EXPECT_EQ(CommandTimeline::ToMs(2.0f), 1999);
  EXPECT_EQ(CommandTimeline::ToMs(1.0f / 30.0f), 33);
  EXPECT_EQ(CommandTimeline::ToMs(-0.5f), -499);
  EXPECT_FLOAT_EQ(CommandTimeline::ToSeconds(1999), 1.999f);
}

TEST(CommandTimeline, UnrepresentableTimesSaturateWithAWarning) {
  struct Case {
    float seconds;
    int32_t ms;
  };
  // 3.0e6 seconds are 3,000,000,000 ms, more than the int32_t maximum of 2,147,483,647, so finite
  // input can saturate too. NaN lies toward neither end and becomes 0.
  const Case cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
      {-std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::min()},
      {3.0e6f, std::numeric_limits<int32_t>::max()},
      {-3.0e6f, std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so that the warning of one case cannot satisfy the check of the
    // next.
    platform::LogCapture capture;
    EXPECT_EQ(CommandTimeline::ToMs(c.seconds), c.ms) << c.seconds;
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "CommandTimeline: time")) << c.seconds;
  }
  // A huge tick on a timeline saturates instead of overflowing the playhead.
  platform::LogCapture capture;
  CommandTimeline timeline;
  Log log;
  timeline.AddEvent("a", 1.0f, log.Event("a"));
  // The zero tick settles the start at 0, which makes the infinite tick an ordinary advance. It is
  // cut off at the block's end, 999, where the event sits.
  timeline.Tick(0.0f);
  timeline.Tick(std::numeric_limits<float>::infinity());
  EXPECT_EQ(log.Take(), "a@0");
  EXPECT_EQ(timeline.position(), 999);
}

TEST(CommandTimeline, ThirtyFrameTicksReach990Ms) {
  CommandTimeline timeline;
  timeline.AddEvent("end", 2.0f, nullptr);
  // Each tick is truncated on its own, so thirty ticks add 30 * 33 = 990 and not 999. The event
  // without a callback only stretches the block to 1999, so that its end does not stop the ticks.
  for (int i = 0; i < 30; ++i) timeline.Tick(1.0f / 30.0f);
  EXPECT_EQ(timeline.position(), 990);
}

// One small timeline per edge case: build it, play it, compare the firings.
struct TraceCase {
  const char* name;
  std::function<void(CommandTimeline&, Log&)> build;
  // Runs on the timeline that build filled. It may push "|" into the log to separate the stages of
  // a trace, and may hold expectations of its own.
  std::function<void(CommandTimeline&, Log&)> play;
  const char* expected;
  // Playhead in truncated milliseconds after play, checked because the same trace can leave the
  // playhead in different places.
  int32_t position;
  int32_t block;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

class TimelineTrace : public testing::TestWithParam<TraceCase> {};

TEST_P(TimelineTrace, FiresExactlyTheGoldenTrace) {
  const TraceCase& c = GetParam();
  CommandTimeline timeline;
  Log log;
  c.build(timeline, log);
  c.play(timeline, log);
  // Taken only after play has finished, so the trace also holds whatever fired in the stages
  // before the last "|".
  EXPECT_EQ(log.Take(), c.expected);
  EXPECT_EQ(timeline.position(), c.position);
  EXPECT_EQ(timeline.currentBlock(), c.block);
}

const TraceCase kTraceCases[] = {
    {"EqualTimesKeepInsertionOrderEarlierFirst",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("a", 0.1f, l.Event("a"));
       t.AddEvent("b", 0.1f, l.Event("b"));
       t.AddEvent("c", 0.1f, l.Event("c"));
       // Added last but stored at 49, so it fires before the three at 99, which keep the order
       // they were added in. The tick of 199 is cut off at the block's end, 99, and "early" logs
       // 99 - 49 = 50.
       t.AddEvent("early", 0.05f, l.Event("early"));
     },
     [](CommandTimeline& t, Log&) { t.Tick(0.2f); }, "early@50 a@0 b@0 c@0", 99, 0},
    {"AdvanceIsOpenAtFromClosedAtTo",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("at100", 0.1001f, l.Event("at100"));
       t.AddEvent("at133", 0.1331f, l.Event("at133"));
       t.AddEvent("end", 1.0f, nullptr);
     },
     [](CommandTimeline& t, Log& l) {
       t.Tick(0.0f);
       t.SetTime(0.1001f);  // playhead 100; the event at 100 fires here
       l.lines.push_back("|");
       // The open start keeps "at100" from firing twice, and the closed end fires "at133" at the
       // moment of arrival, with 0 elapsed.
       t.Tick(0.0331f);  // 100 -> 133
     },
     "at100@0 | at133@0", 133, 0},
    {"TickStopsAtBlockEndAndFiresEntriesThere",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("last", 0.5f, l.Event("last"));
       t.AddBreak();
       t.AddEvent("next", 0.6f, l.Event("next"));
     },
     [](CommandTimeline& t, Log& l) {
       t.Tick(0.0f);
       t.Tick(0.4f);
       // 399 + 399 would be 798, but a tick goes no further than the end of its block, 499. The
       // tick after the "|" does not cross into the next block either; in these cases that takes a
       // jump.
       t.Tick(0.4f);
       l.lines.push_back("|");
       t.Tick(0.4f);
     },
     "last@0 |", 499, 0},
    {"SpanLastInItsBlockNeverDeliversOne",
     [](CommandTimeline& t, Log& l) {
       t.AddLerp("s", 0.0f, 0.5f, l.Span("s"));
       t.AddBreak();
       t.AddEvent("next", 0.6f, l.Event("next"));
     },
     [](CommandTimeline& t, Log&) {
       t.Tick(0.0f);
       t.Tick(0.25f);
       // The value is the elapsed time over the untruncated duration: 249 ms of 0.5 s gives 0.498,
       // and at the block's end 499 ms gives 0.998. Reaching 1 would need a playhead beyond 499,
       // which this block does not have.
       t.Tick(1.0f);
       t.Tick(1.0f);
       t.Jump("next", true);  // the played-out block is not walked again
     },
     "s=0.000 s=0.498 s=0.998 next@0", 600, 1},
    {"SpanIsDeliveredOnceMoreByTheAdvanceStartingAtItsEnd",
     [](CommandTimeline& t, Log& l) {
       t.AddLerp("s", 0.0f, 0.5f, l.Span("s"));
       t.AddEvent("later", 1.0f, nullptr);
     },
     [](CommandTimeline& t, Log&) {
       t.SetTime(0.5f);  // 499
       t.Tick(0.1f);     // 499 -> 598: still overlaps, value 1
       // This advance starts at 598, past the span's end, so nothing more is delivered.
       t.Tick(0.1f);
     },
     "s=0.998 s=1.000", 697, 0},
    {"LerpShorterThanAMillisecondDeliversExactlyOneOnce",
     [](CommandTimeline& t, Log& l) {
       // Half a millisecond truncates to a span of 0 ms, which is delivered with the value 1 as
       // the playhead reaches 99. The second tick starts at the block's end and does not repeat
       // it.
       t.AddLerp("s", 0.1f, 0.0005f, l.Span("s"));
       t.AddLerp("e", 0.1f, 0.0005f, Ease::OutElastic, l.Span("e"));
     },
     [](CommandTimeline& t, Log&) {
       t.Tick(0.5f);
       t.Tick(0.5f);
     },
     "s=1.000 e=1.000", 99, 0},
    {"EventBeforeTheLastBlockStartMovesToItsStartAndASpanKeepsItsTime",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("first", 1.0f, l.Event("first"));
       t.AddBreak();
       // Block 1 starts at 999, where block 0 ended. An event asked for at 499 is moved up to 999,
       // so landing on 1200 logs 1200 - 999 = 201.
       t.AddEvent("moved", 0.5f, l.Event("moved"));
       // A span is not moved: it keeps its start at 499, which sorts it ahead of "moved" and gives
       // (1200 - 499) / 1000 = 0.701 at the landing.
       t.AddLerp("span", 0.5f, 1.0f, l.Span("span"));
       t.AddEvent("target", 1.2f, l.Event("target"));
     },
     [](CommandTimeline& t, Log&) {
       EXPECT_TRUE(t.HasEvent("moved"));
       for (const auto& e : t.blocks()[1]->events)
         if (e->id == "moved") {
           EXPECT_EQ(e->startTime, t.blocks()[1]->startTime);
         }
       EXPECT_TRUE(t.HasEvent("span"));
       t.Jump("target", true);
     },
     "first@0 span=0.701 moved@201 target@0", 1200, 1},
    {"TwoBreaksInARowStartTheSecondNewBlockAtZero",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("a", 1.0f, l.Event("a"));
       t.AddBreak();
       // The block before this break is empty, so the new one starts at 0 instead of carrying on
       // from "a" at 999.
       t.AddBreak();
       t.AddEvent("zero", 0.0f, l.Event("zero"));
     },
     [](CommandTimeline& t, Log&) {
       EXPECT_EQ(t.blocks()[2]->startTime, 0);
       EXPECT_TRUE(t.HasEvent("zero"));
     },
     "", 0, 0},
    {"ForwardJumpTwoBlocksAheadPlaysOutFastForwardsAndLands",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("a1", 0.1f, l.Event("a1"));
       t.AddEvent("a2", 0.3f, l.Event("a2"));
       t.AddBreak();
       t.AddEvent("b1", 0.4f, l.Event("b1"));
       t.AddLerp("bs", 0.4f, 0.2f, l.Span("bs"));
       t.AddBreak();
       t.AddEvent("c1", 0.7f, l.Event("c1"));
       t.AddEvent("target", 0.8f, l.Event("target"));
       t.AddEvent("same", 0.8f, l.Event("same"));
       t.AddEvent("after", 0.9f, l.Event("after"));
     },
     [](CommandTimeline& t, Log& l) {
       t.Tick(0.15f);  // a1 fires
       l.lines.push_back("|");
       // The jump works in three stages. Block 0 is played out from 150 to its end at 300, which
       // fires a2; block 1 is caught up as seen from the target's time, so b1 logs 799 - 399 = 400
       // and its span gives 1; block 2 is played up to 799. "same" shares the target's time and
       // fires with it, "after" does not.
       t.Jump("target", true);
     },
     "a1@51 | a2@0 b1@400 bs=1.000 c1@100 target@0 same@0", 799, 2},
    {"JumpInsideThePlayingBlockMovesNothing",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("a", 0.1f, l.Event("a"));
       t.AddEvent("b", 0.5f, l.Event("b"));
     },
     [](CommandTimeline& t, Log& l) {
       t.Tick(0.3f);
       l.lines.push_back("|");
       // With play set, a target inside the block being played neither moves the playhead nor
       // fires anything, even when it lies behind the playhead.
       t.Jump("a", true);
     },
     "a@201 |", 300, 0},
    {"JumpInsideTheBlockWhileNotPlayingReplaysUpToTheTarget",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("a", 0.1f, l.Event("a"));
       t.AddEvent("target", 0.2f, l.Event("target"));
       t.AddEvent("same", 0.2f, l.Event("same"));
       t.AddBreak();
       t.AddEvent("b", 0.3f, l.Event("b"));
     },
     [](CommandTimeline& t, Log& l) {
       t.Tick(0.3f);
       l.lines.push_back("|");
       // Without play the block is replayed from its start and stops at the target entry itself,
       // so "same" is missing from the second half although it has the target's time.
       t.Jump("target", false);
     },
     "a@100 target@0 same@0 | a@100 target@0", 199, 0},
    {"JumpToAnUnknownIdChangesNothing",
     [](CommandTimeline& t, Log& l) { t.AddEvent("a", 0.1f, l.Event("a")); },
     [](CommandTimeline& t, Log&) {
       t.Jump("missing", true);
       // The start must still be pending: a jump that finds no target may not use up the first
       // replay of block 0.
       EXPECT_TRUE(t.startPending());
       EXPECT_FALSE(t.jumping());
     },
     "", 0, 0},
    {"PlayingJumpOnAFreshTimelineLeavesBlockZeroToTheNextTick",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("zero", 0.0f, l.Event("zero"));
       t.AddEvent("a", 0.1f, l.Event("a"));
     },
     [](CommandTimeline& t, Log& l) {
       // Block 0 counts as the block being played before the first tick, so the jump fires nothing
       // and the tick delivers both events.
       t.Jump("a", true);
       l.lines.push_back("|");
       t.Tick(0.2f);
     },
     "| zero@99 a@0", 99, 0},
    {"NullJumpNotPlayingFiresOnlyTheFirstEntry",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("begin", 0.0f, l.Event("begin"));
       t.AddEvent("other", 0.0f, l.Event("other"));
     },
     [](CommandTimeline& t, Log& l) {
       t.Jump(std::nullopt, false);
       l.lines.push_back("|");
       t.Tick(0.0f);  // start pending: replays everything at 0
     },
     "begin@0 | begin@0 other@0", 0, 0},
    {"LoopingRangeWrapsByReplayingTheBlock",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("a", 0.5f, l.Event("a"));
       t.AddEvent("b", 1.2f, l.Event("b"));
       t.AddEvent("end", 3.0f, nullptr);
     },
     [](CommandTimeline& t, Log& l) {
       t.Tick(0.0f);
       // Setting a range puts the playhead on its start and fires what lies before it: 1001 - 499
       // = 502 for "a".
       t.SetRange(1.001f, 2.001f, true);  // 1001 .. 2000
       l.lines.push_back("|");
       // SetTime replays the block from its start, which is why "a" fires again, now with 1899 -
       // 499 = 1400.
       t.SetTime(1.9f);  // 1899
       l.lines.push_back("|");
       // 1899 + 351 = 2250 lies 1249 past the range start; 1249 mod 999 leaves 250, so the
       // playhead lands on 1251. The wrap replays the whole block up to there, including "a",
       // which lies before the range.
       t.Tick(0.351f);  // would reach 2250 -> 1001 + 1249 mod 999
     },
     "a@502 | a@1400 b@699 | a@752 b@51", 1251, 0},
    {"EmptyRangeReplaysItsStartOnceThenRests",
     [](CommandTimeline& t, Log& l) {
       t.AddEvent("a", 0.5f, l.Event("a"));
       t.AddEvent("end", 3.0f, nullptr);
     },
     [](CommandTimeline& t, Log& l) {
       t.SetRange(1.001f, 1.001f, true);
       l.lines.push_back("|");
       t.Tick(0.1f);  // start still pending: one replay up to the range start
       l.lines.push_back("|");
       t.Tick(0.1f);
       t.Tick(0.1f);
     },
     "a@502 | a@502 |", 1001, 0},
    {"SkipToEndAtTheEndFiresNothing",
     [](CommandTimeline& t, Log& l) { t.AddEvent("a", 0.5f, l.Event("a")); },
     [](CommandTimeline& t, Log& l) {
       EXPECT_TRUE(t.SkipToEnd());
       l.lines.push_back("|");
       EXPECT_FALSE(t.SkipToEnd());
     },
     "a@0 |", 499, 0},
    {"DeferredSpansRunAgainAfterTheWalkLowestOrderFirst",
     [](CommandTimeline& t, Log& l) {
       // The last argument is the order. Spans with a nonzero order are delivered in the walk like
       // the others and once more after it, 1 before 5; "plain" has order 0 and gets no second
       // delivery.
       t.AddLerp("high", 0.0f, 1.0f, l.Span("high"), 5);
       t.AddLerp("low", 0.0f, 1.0f, l.Span("low"), 1);
       t.AddLerp("plain", 0.0f, 1.0f, l.Span("plain"), 0);
     },
     [](CommandTimeline& t, Log& l) {
       t.Tick(0.0f);
       l.Take();
       t.Tick(0.5f);
     },
     "high=0.499 low=0.499 plain=0.499 low=0.499 high=0.499", 499, 0},
};

INSTANTIATE_TEST_SUITE_P(EdgeCases, TimelineTrace, testing::ValuesIn(kTraceCases),
                         [](const testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

TEST(CommandTimeline, TimeAndRemainingTime) {
  CommandTimeline timeline;
  timeline.AddEvent("a", 2.0f, nullptr);
  EXPECT_FLOAT_EQ(timeline.GetRemainingTime(), 1.999f);
  EXPECT_EQ(timeline.Time(), 0.0f);
  timeline.SetRange(-1.0f, 5.0f, false);
  // The range begins below zero, so the playhead may go negative, while Time() does not report
  // less than 0.
  timeline.SetTime(-0.5f);
  EXPECT_LT(timeline.position(), 0);
  EXPECT_EQ(timeline.Time(), 0.0f);
}

TEST(CommandTimeline, ThrowingCallbackIsDroppedAndTheNextEntryRuns) {
  platform::LogCapture capture;
  CommandTimeline timeline;
  Log log;
  // An exception from a callback is caught and logged, so "good", which has the same time, still
  // fires and the playhead still moves.
  timeline.AddEvent("bad", 0.1f, [](float) { throw std::runtime_error("broken"); });
  timeline.AddEvent("missing", 0.1f, nullptr);
  timeline.AddEvent("good", 0.1f, log.Event("good"));
  timeline.Tick(0.2f);
  EXPECT_EQ(log.Take(), "good@0");
  EXPECT_EQ(timeline.position(), 99);
  EXPECT_TRUE(capture.Contains("broken"));
}

TEST(CommandTimeline, JumpRequestedDuringAJumpRunsAfterItLastRequestWins) {
  CommandTimeline timeline;
  Log log;
  timeline.AddEvent("a", 0.1f, log.Event("a"));
  timeline.AddBreak();
  // This runs while the jump to "b" is in progress. Only one request is kept, so of the four calls
  // the last one counts, and it starts once the current jump has ended.
  timeline.AddEvent("b", 0.2f, [&](float) {
    log.lines.push_back("b");
    timeline.Jump("c", true);
    timeline.Jump("d", true);  // overwrites the request for c
    timeline.Jump("b", true);  // same id as the running jump... overwritten again below
    timeline.Jump("d", true);
  });
  timeline.AddBreak();
  timeline.AddEvent("c", 0.3f, log.Event("c"));
  timeline.AddBreak();
  timeline.AddEvent("d", 0.4f, log.Event("d"));
  timeline.Tick(0.0f);
  timeline.Jump("b", true);
  // The jump to "d" passes over the block of "c" and catches it up as seen from 399, hence 399 -
  // 300 = 99.
  EXPECT_EQ(log.Take(), "a@0 b c@99 d@0");
  EXPECT_EQ(timeline.currentBlock(), 3);
  EXPECT_EQ(timeline.position(), 399);
}

// Without this rule the callback of "b" would request its own jump again each time it fired, and
// the jump would never end.
TEST(CommandTimeline, PendingJumpToTheSameIdIsDropped) {
  CommandTimeline timeline;
  int fired = 0;
  timeline.AddBreak();
  timeline.AddEvent("b", 0.2f, [&](float) {
    ++fired;
    timeline.Jump("b", true);
  });
  timeline.Jump("b", true);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timeline.jumping());
}

TEST(CommandTimeline, JumpFromATickCallbackFinishesTheOldWalkThenKeepsTheTicksPosition) {
  CommandTimeline timeline;
  Log log;
  timeline.AddEvent("a", 0.1f, log.Event("a"));
  // Fires twice: first in the tick's own walk, then in the play-out that its jump starts from 0.
  // The second request names the running jump's target and is dropped.
  timeline.AddEvent("jump", 0.2f, [&](float) {
    log.lines.push_back("jump");
    timeline.Jump("target", true);
  });
  timeline.AddEvent("c", 0.25f, log.Event("c"));
  timeline.AddEvent("end", 0.5f, log.Event("end"));
  timeline.AddBreak();
  timeline.AddEvent("target", 0.8f, log.Event("target"));
  timeline.Tick(0.0f);
  timeline.Tick(0.3f);  // 0 -> 300: the jump plays 0 -> 499 first, then this walk goes on
  EXPECT_EQ(log.Take(), "a@201 jump a@400 jump c@250 end@0 target@0 c@51");
  // The outer tick writes its position last, so 300 stays although the jump landed at 799, while
  // the block remains the one jumped to.
  EXPECT_EQ(timeline.position(), 300);
  EXPECT_EQ(timeline.currentBlock(), 1);
}

TEST(CommandTimeline, ClearFromACallbackFinishesTheOldWalkAndTheNextTickReplaysTheNewBlock) {
  CommandTimeline timeline;
  Log log;
  timeline.AddEvent("clear", 0.1f, [&](float) {
    log.lines.push_back("clear");
    timeline.Clear();
  });
  timeline.AddEvent("after", 0.15f, log.Event("after"));
  timeline.Tick(0.0f);
  timeline.Tick(0.2f);
  EXPECT_EQ(log.Take(), "clear after@0");
  // The walk goes on over the cleared block and is still cut off at that block's end, 150. The
  // next tick starts from this position.
  EXPECT_EQ(timeline.position(), 150);
  EXPECT_TRUE(timeline.startPending());
  timeline.AddEvent("new0", 0.0f, log.Event("new0"));
  timeline.AddEvent("new1", 0.3f, log.Event("new1"));
  timeline.Tick(0.2f);  // -1 -> min(150 + 199, end 300)
  EXPECT_EQ(log.Take(), "new0@300 new1@0");
  EXPECT_EQ(timeline.position(), 300);
}

TEST(CommandTimeline, AddingToTheWalkedBlockAbandonsTheAdvance) {
  CommandTimeline timeline;
  Log log;
  timeline.AddLerp("deferred", 0.0f, 1.0f, log.Span("deferred"), 1);
  // Inserts into the block that is being walked. The advance gives up with ModifiedDuringAdvance
  // instead of continuing over a changed list, so "skipped" does not fire.
  timeline.AddEvent("adder", 0.1f, [&](float) { timeline.AddEvent("late", 0.9f, log.Event("late")); });
  timeline.AddEvent("skipped", 0.15f, log.Event("skipped"));
  timeline.Tick(0.0f);
  log.Take();
  EXPECT_THROW(timeline.Tick(0.2f), CommandTimeline::ModifiedDuringAdvance);
  EXPECT_EQ(log.Take(), "deferred=0.199");
  EXPECT_EQ(timeline.position(), 0);  // not updated by the abandoned advance
  // The span collected before the error is delivered again by the next advance.
  timeline.Tick(0.0f);
  // The three deliveries are the one in the walk, the one left over from the abandoned advance,
  // and the one collected by this advance.
  EXPECT_EQ(log.Take(), "deferred=0.000 deferred=0.000 deferred=0.000");
}

TEST(CommandTimeline, ModificationDuringAJumpEndsTheJumpWithoutRunningThePendingOne) {
  platform::LogCapture capture;
  CommandTimeline timeline;
  Log log;
  timeline.AddEvent(std::nullopt, 0.0f, [&](float) {
    log.lines.push_back("adder");
    timeline.Jump("x", true);                  // stored as pending
    timeline.AddEvent("late", 0.2f, nullptr);  // into the block being walked
  });
  timeline.AddEvent("x", 0.0f, log.Event("x"));
  // A jump, unlike a tick, does not throw the modification error on to its caller: it logs the
  // message and ends.
  timeline.Jump(std::nullopt, true);
  EXPECT_FALSE(timeline.jumping());
  EXPECT_EQ(log.Take(), "adder");  // neither the rest of the walk nor the pending jump ran
  EXPECT_TRUE(capture.Contains("jump to '' abandoned"));
  timeline.Jump("x", false);  // jumps work again afterwards
  EXPECT_EQ(log.Take(), "adder x@0");
}

TEST(CommandTimeline, ConditionalEventWithoutConditionIsPlain) {
  CommandTimeline timeline;
  Log log;
  timeline.AddEvent("a", "", 0.1f, log.Event("a"));
  timeline.AddEvent("b", "x == 1", 0.1f, log.Event("b"));  // no engine: condition false
  timeline.Tick(0.2f);
  EXPECT_EQ(log.Take(), "a@0");
}

}  // namespace
}  // namespace kestrova::player
