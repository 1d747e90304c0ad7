#include "skeletal/spine_animation_state.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "skeletal/skeleton_spine.h"

namespace kestrova::skeletal::spine {

using platform::Result;

namespace {

// What a fade-out entry plays: nothing, so the track's weight goes to what lies beneath.
const Animation& EmptyAnimation() {
  static const Animation empty = [] {
    Animation a;
    a.name = "<empty>";
    return a;
  }();
  return empty;
}

// Loops a frame may run through before the rest is skipped, so a huge step cannot stall.
constexpr int kMaxLoopsPerUpdate = 64;

// Entries of one track applied together: the current one and those it still mixes from.
constexpr int kMaxMixDepth = 4;

// The share of the entry it mixes from that `e` has taken so far.
float MixShare(const TrackEntry& e) {
  if (!e.mixingFrom || e.mixDuration <= 0) return 1;
  return std::clamp(e.mixTime / e.mixDuration, 0.0f, 1.0f);
}

}  // namespace

float TrackEntry::AnimationTime() const {
  const float d = animation ? animation->duration : 0.0f;
  if (d <= 0) return 0;
  if (loop) return std::fmod(std::max(trackTime, 0.0f), d);
  return std::clamp(trackTime, 0.0f, d);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  pending_.reserve(16);
  fired_.reserve(8);
}

AnimationState::~AnimationState() = default;

std::unique_ptr<TrackEntry> AnimationState::NewEntry(int track, const Animation* animation, bool loop) const {
  auto entry = std::make_unique<TrackEntry>();
  entry->animation = animation;
  entry->trackIndex = track;
  entry->loop = loop;
  return entry;
}

TrackEntry* AnimationState::Begin(int track, std::unique_ptr<TrackEntry> entry) {
  if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(static_cast<size_t>(track) + 1);
  auto& slot = tracks_[static_cast<size_t>(track)];
  if (slot) {
    Notify(TrackEventType::Interrupt, slot.get());
    // Queued entries of the replaced one are dropped. An interrupted mix goes on under the new
    // one, up to a few deep.
    Retire(std::move(slot->next));
    TrackEntry* deep = slot.get();
    for (int depth = 2; deep->mixingFrom && depth < kMaxMixDepth; ++depth) deep = deep->mixingFrom.get();
    Retire(std::move(deep->mixingFrom));
    entry->mixingFrom = std::move(slot);
  }
  slot = std::move(entry);
  Notify(TrackEventType::Start, slot.get());
  return slot.get();
}

void AnimationState::Retire(std::unique_ptr<TrackEntry> entry) {
  while (entry) {
    Retire(std::move(entry->mixingFrom));
    std::unique_ptr<TrackEntry> next = std::move(entry->next);
    Notify(TrackEventType::End, entry.get());
    retired_.push_back(std::move(entry));
    entry = std::move(next);
  }
}

void AnimationState::Notify(TrackEventType type, TrackEntry* entry, const Event* event) {
  if (!listener_) return;
  pending_.push_back({type, entry, event ? *event : Event{}});
}

void AnimationState::Drain() {
  if (draining_) return;
  draining_ = true;
  // The listener may set animations, which adds to the queue: read it by index.
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (!listener_) break;
    const Pending p = pending_[i];
    listener_(p.type, *p.entry, p.type == TrackEventType::Event ? &p.event : nullptr);
  }
  pending_.clear();
  retired_.clear();
  draining_ = false;
}

Result<TrackEntry*> AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
  if (track < 0) return Result<TrackEntry*>::Fail(fmt::format("track index must be >= 0: {}", track));
  const Animation* anim = data_->FindAnimation(name);
  if (!anim) return Result<TrackEntry*>::Fail("Animation not found: " + name);
  TrackEntry* entry = Begin(track, NewEntry(track, anim, loop));
  Drain();
  return entry;
}

TrackEntry* AnimationState::Last(TrackEntry* entry) {
  while (entry && entry->next) entry = entry->next.get();
  return entry;
}

Result<TrackEntry*> AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
  if (track < 0) return Result<TrackEntry*>::Fail(fmt::format("track index must be >= 0: {}", track));
  const Animation* anim = data_->FindAnimation(name);
  if (!anim) return Result<TrackEntry*>::Fail("Animation not found: " + name);
  TrackEntry* last = Last(GetCurrent(track));
  if (!last) {
    TrackEntry* entry = Begin(track, NewEntry(track, anim, loop));
    entry->delay = delay;
    Drain();
    return entry;
  }
  last->next = NewEntry(track, anim, loop);
  last->next->delay = delay;
  last->next->queuedAt_ = last->trackTime;
  return last->next.get();
}

TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
  if (track < 0) return nullptr;
  TrackEntry* entry = Begin(track, NewEntry(track, &EmptyAnimation(), false));
  entry->mixDuration = mixDuration;
  Drain();
  return entry;
}

TrackEntry* AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
  if (track < 0) return nullptr;
  TrackEntry* last = Last(GetCurrent(track));
  if (!last) return SetEmptyAnimation(track, mixDuration);
  last->next = NewEntry(track, &EmptyAnimation(), false);
  last->next->mixDuration = mixDuration;
  last->next->delay = delay;
  last->next->queuedAt_ = last->trackTime;
  return last->next.get();
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
  Retire(std::move(tracks_[static_cast<size_t>(track)]));
  Drain();
}

void AnimationState::ClearTracks() {
  for (auto& t : tracks_) Retire(std::move(t));
  tracks_.clear();
  Drain();
}

TrackEntry* AnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)].get();
}

std::vector<TrackEntry*> AnimationState::tracks() const {
  std::vector<TrackEntry*> out;
  for (const auto& t : tracks_) {
    if (t) out.push_back(t.get());
  }
  return out;
}

void AnimationState::CollectEvents(TrackEntry& e) {
  const float d = e.animation->duration;
  const float last = e.lastTrackTime_, now = e.trackTime;
  e.lastTrackTime_ = now;
  if (now < last) return;  // scrubbed back: nothing new has happened
  auto fire = [&](float from, float to) {
    fired_.clear();
    e.animation->CollectEvents(from, to, fired_);
    for (const Event& ev : fired_) Notify(TrackEventType::Event, &e, &ev);
  };
  if (d <= 0) {
    if (last < 0) {
      fire(-1, 0);
      ++e.completedPlays;
      Notify(TrackEventType::Complete, &e);
    }
    return;
  }
  if (!e.loop) {
    fire(last < 0 ? -1.0f : last, std::min(now, d));
    if (now >= d && last < d) {
      ++e.completedPlays;
      Notify(TrackEventType::Complete, &e);
    }
    return;
  }
  // Each pass through the loop fires its events, then one completion at its end.
  const float startLoop = last < 0 ? 0.0f : std::floor(last / d);
  const float endLoop = std::floor(now / d);
  const float first = std::max(startLoop, endLoop - kMaxLoopsPerUpdate);
  for (int k = 0; k <= kMaxLoopsPerUpdate; ++k) {
    const float loopIndex = first + static_cast<float>(k);
    if (loopIndex > endLoop) break;
    const float base = loopIndex * d;
    // A later pass starts at its time 0, which fires too.
    const float from = loopIndex == startLoop && last >= 0 ? last - base : -1.0f;
    const float to = std::min(now - base, d);
    if (to < 0) break;
    fire(from, to);
    if (now - base >= d) {
      ++e.completedPlays;
      Notify(TrackEventType::Complete, &e);
    }
  }
}

void AnimationState::Update(float dt) {
  for (auto& slot : tracks_) {
    if (!slot) continue;
    TrackEntry* t = slot.get();
    // A queued entry starts once the one before reaches its start time.
    if (t->next) {
      TrackEntry& n = *t->next;
      float startAt = n.delay;
      if (n.delay <= 0) {
        const float d = t->animation->duration;
        const float end = t->loop && d > 0 ? d * (std::floor(n.queuedAt_ / d) + 1) : d;
        startAt = std::max(end + n.delay - n.mixDuration, 0.0f);
      }
      const float after = t->trackTime + dt * t->timeScale;
      if (after >= startAt) {
        std::unique_ptr<TrackEntry> next = std::move(t->next);
        const float over = t->timeScale > 0 ? (after - startAt) / t->timeScale : 0.0f;
        t->trackTime = after;
        CollectEvents(*t);
        next->trackTime = over * next->timeScale;
        const int track = next->trackIndex;
        t = Begin(track, std::move(next));
        CollectEvents(*t);
        continue;
      }
    }
    t->trackTime += dt * t->timeScale;
    CollectEvents(*t);
    // Entries being mixed from run on until the entry above has taken them over.
    for (TrackEntry* above = t; above->mixingFrom;) {
      TrackEntry& from = *above->mixingFrom;
      from.trackTime += dt * from.timeScale;
      above->mixTime += dt;
      if (above->mixTime >= above->mixDuration) {
        Retire(std::move(above->mixingFrom));
        break;
      }
      above = &from;
    }
  }
  Drain();
}

void AnimationState::Apply(Skeleton& skeleton) const {
  skeleton.SetBonesToSetupPose();
  for (const auto& t : tracks_) {
    if (!t || !t->animation) continue;
    // The oldest entry first; each one above takes its share of what it keys.
    const TrackEntry* chain[kMaxMixDepth];
    size_t depth = 0;
    for (const TrackEntry* e = t.get(); e && depth < static_cast<size_t>(kMaxMixDepth); e = e->mixingFrom.get()) {
      chain[depth++] = e;
      if (e->mixDuration <= 0) break;  // the entry below no longer shows
    }
    Animation::Over over[kMaxMixDepth];
    for (size_t i = 0; i < depth; ++i) over[i] = {chain[i]->animation, 1 - MixShare(*chain[i])};
    for (size_t i = depth; i-- > 0;) {
      const TrackEntry& e = *chain[i];
      const float alpha = i + 1 < depth ? MixShare(e) : 1.0f;
      e.animation->Apply(skeleton, e.AnimationTime(), alpha, over, i);
    }
  }
}

}  // namespace kestrova::skeletal::spine
