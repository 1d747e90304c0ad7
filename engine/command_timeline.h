#pragma once
// The schedule one segment of story commands plays on. Modules add one-shot
// events, lerps (progress 0..1 over a duration) and block breaks under command
// ids; the engine advances it by frame time and jumps it to command ids.
//
// Time is whole milliseconds (int32) inside; seconds (float) at the interface,
// converted by ToMs/ToSeconds. Playback runs only inside the current block and
// stops at its end; only a jump moves into another block.
//
// Callbacks run synchronously inside Tick, SkipToEnd, SetTime, SetRange and
// Jump; one that throws is dropped and the next entry runs. Adding entries to
// the block an advance is walking, from that advance's callbacks, abandons the
// advance with ModifiedDuringAdvance (thrown out of Tick/SkipToEnd/SetTime/
// SetRange; swallowed inside a jump). Clearing or jumping from a callback works.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/easing.h"

namespace kestrova::player {

using OptionalId = std::optional<std::string>;

class CommandTimeline {
 public:
  using Ease = player::Ease;
  using Callback = std::function<void(float)>;

  // An entry fires whenever an advance or a jump covers its time; its callback
  // gets the seconds elapsed since startTime.
  class Event {
   public:
    Event(OptionalId id, int32_t startTime, Callback callback)
        : id(std::move(id)), startTime(startTime), callback(std::move(callback)) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event() = default;
    // (from, to]: fires when from < startTime <= to.
    virtual void Process(int32_t from, int32_t to);

    OptionalId id;
    int32_t startTime;
    Callback callback;
    const bool isSpan = false;

   protected:
    Event(OptionalId id, int32_t startTime, Callback callback, bool span)
        : id(std::move(id)), startTime(startTime), callback(std::move(callback)), isSpan(span) {}
    void Invoke(float value);
  };

  // An entry that lasts; its callback gets the progress 0..1.
  class Span : public Event {
   public:
    Span(OptionalId id, int32_t startTime, int32_t endTime, float inverseDuration, int32_t order,
         Callback callback)
        : Event(std::move(id), startTime, std::move(callback), true),
          endTime(endTime), inverseDuration(inverseDuration), order(order) {}
    // Delivered when [from, to] overlaps [startTime, endTime]; value at `to`.
    void Process(int32_t from, int32_t to) override;

    int32_t endTime;
    float inverseDuration;  // 0.001 / duration in seconds
    int32_t order;          // >= 1: applied again after the rest of the advance
  };

  struct Block {
    std::vector<std::shared_ptr<Event>> events;  // sorted by startTime, stable
    int32_t startTime = 0;
    int32_t end = 0;
    uint64_t version = 0;  // bumped on every insert, to detect changes mid-walk

    // Per entry, in step with `events`: the times it can react to, so an
    // advance skips the ones it cannot touch without visiting them.
    struct Reach {
      int32_t start;
      int32_t end;
      bool deferred;  // a span with order >= 1: always visited
    };
    std::vector<Reach> reach;
  };

  // Thrown when a callback adds entries to the block its advance is walking.
  class ModifiedDuringAdvance : public std::logic_error {
   public:
    ModifiedDuringAdvance()
        : std::logic_error("CommandTimeline: entries were added to the block being played") {}
  };

  CommandTimeline();

  // Seconds to milliseconds: times 999.99994 in single precision, truncated.
  // NaN gives 0; infinities and values beyond int32 saturate, with a warning.
  static int32_t ToMs(float seconds);
  static float ToSeconds(int32_t ms) { return static_cast<float>(ms) * 0.001f; }

  // Building. An event before the start of the block it goes into is moved
  // to that start.
  void AddEvent(const OptionalId& id, float startTime, Callback onEvent);
  // Runs onEvent only when the story condition holds when the event fires.
  void AddEvent(const OptionalId& id, const std::string& condition, float startTime, Callback onEvent);
  void AddLerp(const OptionalId& id, float startTime, float duration, Callback onLerp, int32_t order = 0);
  void AddLerp(const OptionalId& id, float startTime, float duration, int32_t ease, Callback onLerp,
               int32_t order = 0);
  void AddLerp(const OptionalId& id, float startTime, float duration, Ease ease, Callback onLerp,
               int32_t order = 0) {
    AddLerp(id, startTime, duration, static_cast<int32_t>(ease), std::move(onLerp), order);
  }
  void AddBreak();
  void Clear() { ClearImpl(); }
  void ClearImpl();

  // Querying.
  bool HasEvent(const OptionalId& id) const;
  int32_t GetEndMs() const;
  float GetEndTime() const { return ToSeconds(GetEndMs()); }
  float Time() const { return position_ <= 0 ? 0.0f : ToSeconds(position_); }
  float GetRemainingTime() const;

  // Playing.
  void Tick(float dt);
  bool SkipToEnd();
  void Jump(const OptionalId& commandID, bool isPlaying) { JumpImpl(commandID, isPlaying); }
  void JumpImpl(const OptionalId& commandID, bool isPlaying);
  void SetRange(float startTime, float endTime, bool loop);
  void SetTime(float seconds);
  void SetSpeed(float speed) { speed_ = speed; }
  float Speed() const { return speed_; }

  // State, for the engine, tests and tools.
  int32_t position() const { return position_; }
  int32_t currentBlock() const { return currentBlock_; }
  bool startPending() const { return startPending_; }
  bool jumping() const { return jumping_; }
  // True while a jump fires the events of blocks before its target's block
  // (the blocks it passes over, as opposed to the target's own block).
  bool passingOver() const { return passingOver_; }
  int32_t rangeStart() const { return rangeStart_; }
  int32_t rangeLength() const { return rangeLength_; }
  bool looping() const { return looping_; }
  const std::vector<std::shared_ptr<Block>>& blocks() const { return blocks_; }

 private:
  void Insert(const std::shared_ptr<Event>& entry);
  int32_t Clamp(int32_t t) const;
  void Advance(int32_t from, int32_t to);
  // One jump; false when the id was not found (or the jump was abandoned).
  bool JumpStep(const OptionalId& commandID, bool isPlaying);

  std::vector<std::shared_ptr<Block>> blocks_;
  int32_t currentBlock_ = 0;
  std::vector<std::shared_ptr<Span>> deferredSpans_;
  float speed_ = 1.0f;
  int32_t position_ = 0;
  int32_t rangeStart_ = 0;
  int32_t rangeLength_ = -1;
  bool looping_ = false;
  bool startPending_ = true;
  bool jumping_ = false;
  bool passingOver_ = false;
  OptionalId pendingJump_;
};

}  // namespace kestrova::player
