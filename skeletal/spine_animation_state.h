#pragma once
// Playing animations on a skeleton:
//   TrackEntry        one animation on a track: its time, speed, loop flag and mix from the last
//   AnimationState    numbered tracks of entries, queues, fades and the listener of what happens
//
// Higher tracks apply over lower ones. An entry replacing another on its track mixes from it over
// its mixDuration: properties both key cross-fade, properties only the old entry keys fade
// back to what lies beneath.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "skeletal/spine_animation.h"

namespace kestrova::skeletal::spine {

class Skeleton;
class SkeletonData;

struct TrackEntry {
  const Animation* animation = nullptr;
  int trackIndex = 0;
  bool loop = false;
  float timeScale = 1;
  float mixDuration = 0;
  float trackTime = 0;
  float mixTime = 0;
  // Queued entries: seconds after the entry before starts; <= 0 counts from where it ends.
  float delay = 0;
  int completedPlays = 0;  // times it reached its end
  std::unique_ptr<TrackEntry> mixingFrom;
  std::unique_ptr<TrackEntry> next;  // queued to follow this one
  // Time within the animation: wrapped when looping, held at the end otherwise.
  float AnimationTime() const;

 private:
  friend class AnimationState;
  float lastTrackTime_ = -1;  // where events were last collected; -1 before the first update
  float queuedAt_ = 0;        // the entry before's track time when this one was queued
};

enum class TrackEventType { Start, Interrupt, End, Complete, Event };

class AnimationState {
 public:
  // Called after each update or change, in the order things happened; `event` only for Event.
  // The listener may change the state: entries it is told about live until it returns.
  using Listener = std::function<void(TrackEventType, const TrackEntry&, const Event* event)>;

  explicit AnimationState(std::shared_ptr<const SkeletonData> data);
  ~AnimationState();
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  // The new entry on the track, mixing from what the track played; an error for an unknown animation.
  platform::Result<TrackEntry*> SetAnimation(int track, const std::string& name, bool loop);
  // Queued after the track's last entry (set at once on an empty track).
  platform::Result<TrackEntry*> AddAnimation(int track, const std::string& name, bool loop, float delay);
  // Fades the track out to what lies beneath over `mixDuration`.
  TrackEntry* SetEmptyAnimation(int track, float mixDuration);
  TrackEntry* AddEmptyAnimation(int track, float mixDuration, float delay);
  void ClearTracks();
  void ClearTrack(int track);
  TrackEntry* GetCurrent(int track) const;
  // Entries of the tracks that hold one, in track order.
  std::vector<TrackEntry*> tracks() const;
  void Update(float dt);
  void Apply(Skeleton& skeleton) const;
  void SetListener(Listener listener) { listener_ = std::move(listener); }

 private:
  struct Pending {
    TrackEventType type;
    TrackEntry* entry;
    Event event;
  };
  std::unique_ptr<TrackEntry> NewEntry(int track, const Animation* animation, bool loop) const;
  TrackEntry* Begin(int track, std::unique_ptr<TrackEntry> entry);
  void Retire(std::unique_ptr<TrackEntry> entry);
  void Notify(TrackEventType type, TrackEntry* entry, const Event* event = nullptr);
  void CollectEvents(TrackEntry& entry);
  void Drain();
  static TrackEntry* Last(TrackEntry* entry);

  std::shared_ptr<const SkeletonData> data_;
  std::vector<std::unique_ptr<TrackEntry>> tracks_;
  Listener listener_;
  std::vector<Pending> pending_;
  std::vector<std::unique_ptr<TrackEntry>> retired_;  // kept until the listener has heard of them
  std::vector<Event> fired_;
  bool draining_ = false;
};

}  // namespace kestrova::skeletal::spine
