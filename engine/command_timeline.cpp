/*
 * Plays timed callbacks kept in blocks that breaks separate. Adding puts point events and spans
 * into the last block, sorted by start in whole milliseconds. Tick, SkipToEnd, SetTime and
 * SetRange move a position within the current block and leave the firing to Advance; JumpStep is
 * what moves on to another block. Callbacks may clear the timeline or ask for a jump, but adding
 * to the block being walked makes Advance throw. Exceptions from the callbacks themselves are
 * logged and stop there.
 */
#include "engine/command_timeline.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "engine/story_condition.h"
#include "platform/core/log.h"

namespace kestrova::player {
namespace {

// With the truncation in ToMs, 1 s becomes 999 ms and 2 s becomes 1999 ms.
constexpr float kMsPerSecond = 999.99994f;  // single-precision 1 / 0.001
constexpr int kMaxChainedJumps = 10000;

int32_t SaturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

// ---- entries ---------------------------------------------------------------

void CommandTimeline::Event::Invoke(float value) {
  if (!callback) return;
  try {
    callback(value);
  } catch (const std::exception& e) {
    platform::Log::Warning(fmt::format("CommandTimeline: callback of '{}' failed: {}", id.value_or(""), e.what()));
  } catch (...) {
    platform::Log::Warning(fmt::format("CommandTimeline: callback of '{}' failed", id.value_or("")));
  }
}

// Open at from and closed at to, so walks joined end to end fire an event once, and a walk from -1
// includes time 0. The value is the lateness in seconds: an event at 300 ms in a walk from 250 to
// 400 gets 0.1.
void CommandTimeline::Event::Process(int32_t from, int32_t to) {
  if (from < startTime && startTime <= to) {
    Invoke(static_cast<float>(static_cast<int64_t>(to) - startTime) * 0.001f);
  }
}

// Both ends count here. Progress is taken at to: a 2 s span starting at 1000 ms gets 0.5 at 2000.
// A walk that steps over the end is clamped to 1, so the final value still arrives.
void CommandTimeline::Span::Process(int32_t from, int32_t to) {
  if (startTime <= to && from <= endTime) {
    float x = inverseDuration * static_cast<float>(static_cast<int64_t>(to) - startTime);
    if (!(x >= 0.0f)) x = 0.0f;  // also NaN
    if (x > 1.0f) x = 1.0f;
    Invoke(x);
  }
}

// ---- conversions -----------------------------------------------------------

int32_t CommandTimeline::ToMs(float seconds) {
  const float ms = seconds * kMsPerSecond;
  // Tested first because NaN fails both range checks below, and casting it to an integer is
  // undefined.
  if (std::isnan(ms)) {
    platform::Log::Warning("CommandTimeline: time is not a number, using 0 ms");
    return 0;
  }
  // 2^31 is exact in float; anything at or beyond it does not fit.
  if (ms >= 2147483648.0f) {
    platform::Log::Warning(fmt::format("CommandTimeline: time {} s is too large, using {} ms", seconds,
                                       std::numeric_limits<int32_t>::max()));
    return std::numeric_limits<int32_t>::max();
  }
  if (ms < -2147483648.0f) {
    platform::Log::Warning(fmt::format("CommandTimeline: time {} s is too small, using {} ms", seconds,
                                       std::numeric_limits<int32_t>::min()));
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(ms);  // truncates toward zero; in range here
}

// ---- building --------------------------------------------------------------

CommandTimeline::CommandTimeline() { ClearImpl(); }

// One block must always exist: adding uses blocks_.back() and playing uses blocks_[currentBlock_].
// A range length of -1 means that no range is set.
void CommandTimeline::ClearImpl() {
  speed_ = 1.0f;
  position_ = 0;
  rangeStart_ = 0;
  rangeLength_ = -1;
  looping_ = false;
  startPending_ = true;
  jumping_ = false;
  pendingJump_.reset();
  // Blocks are shared: an advance walking an old block keeps it alive.
  blocks_.clear();
  blocks_.push_back(std::make_shared<Block>());
  currentBlock_ = 0;
}

void CommandTimeline::Insert(const std::shared_ptr<Event>& entry) {
  Block& block = *blocks_.back();
  // Before the first later entry: equal times keep insertion order.
  auto at = std::upper_bound(block.events.begin(), block.events.end(), entry->startTime,
                             [](int32_t t, const std::shared_ptr<Event>& e) { return t < e->startTime; });
  // reach and events are parallel arrays and must take the entry at the same index, as Advance
  // filters on reach alone. The version tells a running walk that they changed.
  const auto index = at - block.events.begin();
  const bool span = entry->isSpan;
  const int32_t end = span ? static_cast<const Span&>(*entry).endTime : entry->startTime;
  const bool deferred = span && static_cast<const Span&>(*entry).order >= 1;
  block.reach.insert(block.reach.begin() + index, Block::Reach{entry->startTime, end, deferred});
  block.events.insert(at, entry);
  ++block.version;
}

void CommandTimeline::AddEvent(const OptionalId& id, float startTime, Callback onEvent) {
  Block& block = *blocks_.back();
  // An event earlier than its block's start (a lerp before a break ran past
  // it) fires at the block's start: dropping it lost what followed a popup,
  // and a segment whose wait was lost never went on.
  const int32_t t = std::max(ToMs(startTime), block.startTime);
  if (block.end < t) block.end = t;
  Insert(std::make_shared<Event>(id, t, std::move(onEvent)));
}

void CommandTimeline::AddEvent(const OptionalId& id, const std::string& condition, float startTime,
                               Callback onEvent) {
  if (condition.empty()) {
    AddEvent(id, startTime, std::move(onEvent));
    return;
  }
  AddEvent(id, startTime, [condition, onEvent = std::move(onEvent)](float t) {
    if (EvalStoryCondition(condition) && onEvent) onEvent(t);
  });
}

void CommandTimeline::AddLerp(const OptionalId& id, float startTime, float duration, Callback onLerp,
                              int32_t order) {
  const int32_t d = ToMs(duration);
  // Durations that convert to less than 1 ms, including zero, negative and NaN, become an event
  // applying the end value. This also keeps zero out of the division below.
  if (d < 1) {
    AddEvent(id, startTime, [onLerp = std::move(onLerp)](float) {
      if (onLerp) onLerp(1.0f);
    });
    return;
  }
  Block& block = *blocks_.back();
  const int32_t s = ToMs(startTime);
  const int32_t e = SaturateToInt32(static_cast<int64_t>(s) + d);
  if (block.end < e) block.end = e;
  Insert(std::make_shared<Span>(id, s, e, 0.001f / duration, order, std::move(onLerp)));
}

void CommandTimeline::AddLerp(const OptionalId& id, float startTime, float duration, int32_t ease,
                              Callback onLerp, int32_t order) {
  if (IsEasedCurve(ease) && onLerp) {
    onLerp = [ease, inner = std::move(onLerp)](float x) { inner(EvaluateEase(ease, x)); };
  }
  AddLerp(id, startTime, duration, std::move(onLerp), order);
}

void CommandTimeline::AddBreak() {
  auto block = std::make_shared<Block>();
  // After a block ending at 3000 ms the new one starts at 3000, and an event added to it for 2500
  // moves up to 3000.
  block->startTime = blocks_.back()->end;
  blocks_.push_back(std::move(block));
}

// ---- querying --------------------------------------------------------------

bool CommandTimeline::HasEvent(const OptionalId& id) const {
  for (const auto& block : blocks_) {
    for (const auto& entry : block->events) {
      if (entry->id == id) return true;
    }
  }
  return false;
}

int32_t CommandTimeline::GetEndMs() const {
  if (rangeLength_ >= 0) return SaturateToInt32(static_cast<int64_t>(rangeStart_) + rangeLength_);
  return blocks_[currentBlock_]->end;
}

float CommandTimeline::GetRemainingTime() const { return std::fabs(GetEndTime() - Time()); }

int32_t CommandTimeline::Clamp(int32_t t) const {
  if (t < rangeStart_) return rangeStart_;
  return std::min(t, GetEndMs());
}

// ---- playing ---------------------------------------------------------------

void CommandTimeline::Advance(int32_t from, int32_t to) {
  // Walk the block that is current now, even if a callback clears or jumps.
  const std::shared_ptr<Block> block = blocks_[currentBlock_];
  const uint64_t version = block->version;
  // Inserting into this block throws below, so its size and arrays stay put.
  const size_t count = block->events.size();
  const Block::Reach* reaches = block->reach.data();
  for (size_t i = 0; i < count; ++i) {
    const Block::Reach reach = reaches[i];
    // Neither an event (from, to] nor a span [from, to] can react here.
    if (!reach.deferred && (reach.start > to || reach.end < from)) continue;
    // Spans of order 1 or more run in place and again after the walk, in rising order, so their
    // value at to lands on top of the other entries. One that ended before to does not react to
    // the second call.
    if (reach.deferred) {
      const auto span = std::static_pointer_cast<Span>(block->events[i]);
      span->Process(from, to);
      if (span->order >= 1) deferredSpans_.push_back(span);
    } else {
      // The block keeps its entries alive for the whole walk.
      Event* entry = block->events[i].get();
      entry->Process(from, to);
    }
    // Checked before reaches is read again, as an insert may have moved the array. Clearing does
    // not trip it: the old block is dropped with its version unchanged.
    if (block->version != version) throw ModifiedDuringAdvance();
  }
  if (!deferredSpans_.empty()) {
    // Taken out first: a nested advance from a callback shares the list.
    std::vector<std::shared_ptr<Span>> spans;
    spans.swap(deferredSpans_);
    if (spans.size() > 1) {
      std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    }
    for (const auto& span : spans) span->Process(to, to);
  }
  position_ = to;
}

void CommandTimeline::Tick(float dt) {
  const int32_t delta = ToMs(speed_ * dt);
  const int32_t t = SaturateToInt32(static_cast<int64_t>(position_) + delta);
  const int32_t end = GetEndMs();
  // Backward play walks from -1 up to the lower position. Spans take their value there, and events
  // at or before it fire again.
  if (speed_ < 0.0f) {
    Advance(-1, Clamp(t));
    return;
  }
  if (startPending_) {
    Advance(-1, Clamp(t));
    startPending_ = false;
    return;
  }
  if (t <= end) {
    Advance(position_, t);
    return;
  }
  if (looping_) {
    // Overshoot folds back into the range: with start 1000 and end 3000, t 3250 becomes 1000 +
    // 2250 % 2000 = 1250. A length below 1 would divide by zero, so such a range just holds its
    // start.
    const int64_t length = static_cast<int64_t>(end) - rangeStart_;
    if (length >= 1) {
      Advance(-1, SaturateToInt32(rangeStart_ + (static_cast<int64_t>(t) - rangeStart_) % length));
    } else if (position_ != rangeStart_) {
      Advance(-1, rangeStart_);
    }
    return;
  }
  if (position_ < end) Advance(position_, end);
}

bool CommandTimeline::SkipToEnd() {
  const int32_t end = GetEndMs();
  const int32_t before = position_;
  if (startPending_) {
    Advance(-1, end);
    startPending_ = false;
  } else if (end != position_) {
    Advance(position_, end);
  }
  // Tells whether the position moved forward, not whether anything fired: a pending start with end
  // 0 runs its entries and returns false.
  return position_ > before;
}

void CommandTimeline::SetTime(float seconds) {
  const int32_t t = Clamp(ToMs(seconds));
  // Set before the walk, so callbacks read the new time. Walking from -1 fires the block's earlier
  // events again and gives finished spans their value 1.
  position_ = t;
  Advance(-1, t);
}

void CommandTimeline::SetRange(float startTime, float endTime, bool loop) {
  rangeStart_ = ToMs(startTime);
  // Taken from the difference: 1 s to 3 s gives start 999 and length 1999, so end 2998. A reversed
  // range gets length 0.
  rangeLength_ = std::max<int32_t>(0, ToMs(endTime - startTime));
  looping_ = loop;
  const int32_t t = Clamp(position_);
  position_ = t;
  Advance(-1, t);
}

void CommandTimeline::JumpImpl(const OptionalId& commandID, bool isPlaying) {
  if (jumping_) {
    // Carried out when the running jump ends; the last request wins.
    pendingJump_ = commandID;
    return;
  }
  OptionalId target = commandID;
  for (int chained = 0;; ++chained) {
    if (chained == kMaxChainedJumps) {
      platform::Log::Error(fmt::format("CommandTimeline: more than {} chained jumps, stopping at '{}'",
                                       kMaxChainedJumps, target.value_or("")));
      return;
    }
    jumping_ = true;
    pendingJump_.reset();
    bool finished = false;
    try {
      finished = JumpStep(target, isPlaying);
    } catch (const std::exception& e) {
      platform::Log::Warning(fmt::format("CommandTimeline: jump to '{}' abandoned: {}", target.value_or(""), e.what()));
    } catch (...) {
      platform::Log::Warning(fmt::format("CommandTimeline: jump to '{}' abandoned", target.value_or("")));
    }
    if (!finished) {
      // Not found, or abandoned: no deferred jump is started.
      jumping_ = false;
      return;
    }
    // NextJump: a different pending id runs next, with the same play flag.
    OptionalId taken = std::move(pendingJump_);
    pendingJump_.reset();
    jumping_ = false;
    if (!taken || taken == target) return;
    target = std::move(taken);
  }
}

bool CommandTimeline::JumpStep(const OptionalId& commandID, bool isPlaying) {
  if (!commandID) {
    currentBlock_ = 0;
    const std::shared_ptr<Block> block = blocks_[0];
    // When playing, each entry of the first block may react to time 0; otherwise just its first
    // entry is tried.
    if (isPlaying) {
      const uint64_t version = block->version;
      for (size_t i = 0; i < block->events.size(); ++i) {
        const std::shared_ptr<Event> entry = block->events[i];
        entry->Process(-1, 0);
        if (block->version != version) throw ModifiedDuringAdvance();
      }
    } else if (!block->events.empty()) {
      const std::shared_ptr<Event> first = block->events[0];
      first->Process(-1, 0);
    }
    return true;
  }

  size_t targetBlock = 0, targetIndex = 0;
  bool found = false;
  for (size_t b = 0; b < blocks_.size() && !found; ++b) {
    const auto& events = blocks_[b]->events;
    for (size_t k = 0; k < events.size(); ++k) {
      if (events[k]->id == commandID) {
        targetBlock = b;
        targetIndex = k;
        found = true;
        break;
      }
    }
  }
  if (!found) return false;
  // Copied now, since a callback below may clear the timeline and its blocks.
  const int32_t targetTime = blocks_[targetBlock]->events[targetIndex]->startTime;
  const auto B = static_cast<int32_t>(targetBlock);

  if (currentBlock_ == B && isPlaying) return true;

  struct PassingOver {
    bool& flag;
    ~PassingOver() { flag = false; }
  } passing{passingOver_};
  int32_t i;
  // Going forward, the current block is first run to its end. Going back, or to a target in the
  // current block, starts over from block 0.
  if (currentBlock_ < B) {
    const int32_t end = GetEndMs();
    passingOver_ = true;
    if (startPending_) {
      Advance(-1, end);
      startPending_ = false;
    } else if (position_ < end) {
      Advance(position_, end);
    }
    i = currentBlock_ + 1;
  } else {
    currentBlock_ = 0;
    i = 0;
  }

  for (; i <= B && i < static_cast<int32_t>(blocks_.size()); ++i) {
    passingOver_ = i < B;
    const std::shared_ptr<Block> block = blocks_[i];
    // Without play, the target block stops at the target itself; with play, later entries at the
    // same time run too. Starting 1 ms before the block includes events at its start. An event at
    // 3000 passed on the way to 5000 is told it is 2 s late.
    const size_t n = (i == B && !isPlaying) ? targetIndex + 1 : block->events.size();
    const int32_t from = SaturateToInt32(static_cast<int64_t>(block->startTime) - 1);
    for (size_t j = 0; j < n && j < block->events.size(); ++j) {
      Event* entry = block->events[j].get();  // kept alive by the block
      entry->Process(from, targetTime);
    }
  }

  position_ = targetTime;
  // A callback may have cleared the timeline, so the index is held within the blocks that remain.
  currentBlock_ = std::min(B, static_cast<int32_t>(blocks_.size()) - 1);
  return true;
}

}  // namespace kestrova::player
