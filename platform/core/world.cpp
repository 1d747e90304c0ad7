/*
 * Runs the frame loop and the life cycle of scene objects and their components. Step sets the
 * frame's time, runs the phases in a fixed order and carries out destruction last. MarkDestroy
 * only flags and queues; ProcessDestroys later runs the callbacks and frees. Callbacks may change
 * the lists being walked, so loops go by index, freed entries are nulled in place, and
 * CompactLists closes the gaps afterwards. Between frames WaitForNextFrame paces or sleeps, and
 * Wake ends an idle sleep from another thread.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <SDL.h>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/time.h"

namespace platform {
namespace {

World* g_current = nullptr;

// Wakes without a window: Wake() from another thread, or the time is up.
std::mutex g_wakeMutex;
std::condition_variable g_wakeSignal;
// Stays set until a wait consumes it, so a Wake that comes before the wait is not lost, and
// several in a row count as one.
std::atomic<bool> g_wakeRequested{false};
std::atomic<uint32_t> g_wakeEvent{0};  // an SDL user event type, once registered

// Seconds < 0: until an event.
void IdleWait(double seconds) {
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    // Registered on the first wait that finds SDL's events running. SDL returns -1 when it has no
    // types left, which Wake checks for.
    if (g_wakeEvent.load() == 0) g_wakeEvent.store(SDL_RegisterEvents(1));
    // A Wake before the type was known sent no event.
    if (g_wakeRequested.exchange(false)) return;
    // Rounded up: waking a millisecond early would cost a whole extra frame.
    if (seconds < 0.0) {
      // With a null pointer SDL leaves the event in the queue, where the input source can still
      // read it.
      SDL_WaitEvent(nullptr);
    } else {
      // 0.0161 s becomes 17 ms, not 16.
      SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000.0)));
    }
    return;
  }
  std::unique_lock<std::mutex> lock(g_wakeMutex);
  // Tests and clears the flag in one step; a spurious wakeup finds it false and goes on waiting.
  auto woken = [] { return g_wakeRequested.exchange(false); };
  if (seconds < 0.0) {
    g_wakeSignal.wait(lock, woken);
  } else {
    g_wakeSignal.wait_for(lock, std::chrono::duration<double>(seconds), woken);
  }
}

}  // namespace

void World::Wake() {
  // The flag is set before the type is read, while IdleWait stores the type before it tests the
  // flag. Whichever thread comes second sees the other's store, so either the wait returns at once
  // or an event is pushed.
  g_wakeRequested.store(true);
  const uint32_t type = g_wakeEvent.load();
  if (type != 0 && type != static_cast<uint32_t>(-1) && SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
  }
  { std::lock_guard<std::mutex> lock(g_wakeMutex); }  // a waiter between its check and its sleep sees the flag
  g_wakeSignal.notify_all();
}

// Seconds until the next frame needed by time: 0 means the next frame, negative means none.
double World::SecondsToNextWake() const {
  // Queued starts and destroys are handled only inside a frame, so one is needed right away.
  if (!pendingStart_.empty() || !destroyObjects_.empty() || !destroyComponents_.empty()) return 0.0;
  const double now = Time::state_.time;
  double soonest = routines_->SecondsToNextWake(now, Clock::Current().MonotonicSeconds(), idleWait_);
  auto ask = [&](const std::vector<Behaviour*>& list) {
    for (const Behaviour* c : list) {
      if (soonest == 0.0) return;
      if (!c || !c->updatable()) continue;
      const double s = c->NextWake().SecondsFrom(now, idleWait_);
      // Negative stands for "no wake", so the first real answer replaces it and later ones must be
      // smaller: -1, then 0.5, then 0.2 ends at 0.2.
      if (s >= 0.0 && (soonest < 0.0 || s < soonest)) soonest = s;
    }
  };
  ask(updaters_);
  ask(lateUpdaters_);
  return soonest;
}

// ---------------------------------------------------------------- Behaviour

void Behaviour::SetEnabled(bool enabled) {
  // Without an object only the flag changes; with one, Sync applies the change at once, including
  // OnEnable or OnDisable.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_) object_->world().Sync(this);
}

void Behaviour::Destroy() {
  if (object_) object_->world().MarkDestroy(this);
}

// Returns an empty handle when refused. The test uses enabled_ rather than live_, because live_ is
// still false while Awake runs.
RoutineHandle Behaviour::StartRoutine(Routine routine) {
  // Awake may start routines: the component is about to be enabled then.
  if (!object_ || destroying_ || !enabled_ || !object_->activeInHierarchy()) {
    Log::Warning("StartRoutine: the component is not active and enabled; the routine was not started");
    return {};
  }
  return object_->world().StartRoutine(std::move(routine), this);
}

void Behaviour::StopRoutine(RoutineHandle handle) {
  if (object_) object_->world().StopRoutine(handle);
}

void Behaviour::StopAllRoutines() {
  if (object_ && routineCount_ > 0) object_->world().routines_->StopOwnedBy(this);
}

// ---------------------------------------------------------------- World

World::World(WorldSettings settings)
    : settings_(settings), previous_(g_current), routines_(std::make_unique<detail::RoutineScheduler>()) {
  // The destructor puts previous_ back, so nested Worlds must be destroyed in the reverse order of
  // their creation.
  g_current = this;
  // The time state is static, so making a World restarts game time and the frame count for
  // everything that reads Time.
  Time::state_ = {};
  Time::state_.realStart = Clock::Current().MonotonicSeconds();
  lastClock_ = Time::state_.realStart;
}

World::~World() {
  tearingDown_ = true;
  // Components may make objects while going away; a few rounds catch those.
  for (int round = 0; round < 4; ++round) {
    bool any = false;
    for (SceneObject* o : objects_) {
      // Only roots are marked, as marking covers the whole subtree.
      if (o && !o->parent_ && !o->destroying_) {
        MarkDestroy(o);
        any = true;
      }
    }
    if (!any) break;
    ProcessDestroys();
  }
  routines_->StopAll();
  // What is left after the rounds is freed without OnDisable or OnDestroy. Free nulls the entries
  // of the descendants too, so this loop does not meet them again.
  for (SceneObject* o : objects_) {
    if (o && !o->parent_) Free(o);
  }
  // Must come after the frees above, since FreeComponent still calls the scheduler.
  routines_.reset();
  services_.clear();
  g_current = previous_;
}

// Requires a World to exist; code that may run without one uses TryCurrent.
World& World::Current() {
  assert(g_current && "no platform::World exists");
  return *g_current;
}

World* World::TryCurrent() { return g_current; }

// ---------------------------------------------------------------- frames

void World::Step() {
  Clock& clock = Clock::Current();
  const double now = clock.MonotonicSeconds();
  // A positive fixed step ignores the clock. Otherwise the elapsed time is capped: with a maximum
  // of 0.1, a gap of 2.05 s gives 0.1, but after an idle sleep of 2 s it counts in full.
  double dt = settings_.fixedDeltaTime;
  // After an idle wait the time slept counts whole: nothing moved meanwhile,
  // and timers must not fall behind the clock.
  if (dt <= 0.0) dt = std::clamp(now - lastClock_, 0.0, settings_.maximumDeltaTime + sleptFor_);
  sleptFor_ = 0.0;
  lastClock_ = now;

  Time::State& ts = Time::state_;
  // Time moves on before any phase runs, so all callbacks of one frame read the same values.
  ++ts.frameCount;
  ts.deltaTime = dt;
  ts.time += dt;
  clock.OnFrame(dt);

  RunPhase(FramePhase::Input);
  RunPhase(FramePhase::UiEvents);
  StartPhase();
  UpdatePhase();
  // The clock is read again because the phases above have taken time.
  routines_->StepFrame(ts.frameCount, ts.time, clock.MonotonicSeconds());
  LateUpdatePhase();
  RunPhase(FramePhase::Layout);
  RunPhase(FramePhase::Render);
  routines_->StepEndOfFrame();
  RunPhase(FramePhase::EndOfFrame);
  // Last, so objects destroyed during the frame stay allocated while its phases run.
  ProcessDestroys();
}

void World::Run(int64_t frames) {
  using Steady = std::chrono::steady_clock;
  for (int64_t i = 0; i < frames && !quitRequested_; ++i) {
    const auto begin = Steady::now();
    Step();
    // A fixed step runs without pauses. Otherwise the rest of the budget is slept: at 60 frames
    // per second, 5 ms of work leaves about 11.7 ms.
    if (settings_.fixedDeltaTime <= 0.0 && targetFrameRate_ > 0) {
      const auto budget = std::chrono::duration<double>(1.0 / targetFrameRate_);
      const auto spent = Steady::now() - begin;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
}

void World::WaitForNextFrame() {
  if (settings_.fixedDeltaTime > 0.0 || targetFrameRate_ <= 0) return;
  using Steady = std::chrono::steady_clock;
  const double now = std::chrono::duration<double>(Steady::now().time_since_epoch()).count();
  const double budget = 1.0 / targetFrameRate_;
  // Idling is considered only after more than one undrawn frame; until then 0 keeps the normal
  // pace.
  double wake = undrawnFrames_ > 1 ? SecondsToNextWake() : 0.0;
  // A limit of zero or more replaces an endless wait as well as a longer one; a negative limit
  // leaves the wait as it is.
  if (maxIdleWait_ >= 0.0 && (wake < 0.0 || wake > maxIdleWait_)) wake = maxIdleWait_;
  // At 60 frames per second the budget is about 16.7 ms: a wake 0.5 s away sleeps idle, while one
  // 10 ms away is left to the normal pacing below.
  if (wake < 0.0 || wake > budget) {
    // Nothing showed a change: sleep until the window has an event, or
    // something needs its frame by time.
    IdleWait(wake);
    const double woke = std::chrono::duration<double>(Steady::now().time_since_epoch()).count();
    // The next Step raises its time cap by this amount.
    sleptFor_ = std::max(0.0, woke - now);
    nextFrameAt_ = woke;
    return;
  }
  // Counting from the planned time rather than from now keeps small oversleeps from adding up.
  nextFrameAt_ += budget;
  // When the plan has fallen behind, or lies more than one budget ahead, it restarts from now, so
  // lost frames are not made up in a burst.
  if (nextFrameAt_ <= now || nextFrameAt_ > now + budget) {
    nextFrameAt_ = now;
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt_ - now));
}

int World::AddPhaseCallback(FramePhase phase, PhaseCallback callback) {
  const int id = nextHookId_++;
  // Shared ownership lets RunPhase hold the callback while it runs, even if it removes itself.
  hooks_.push_back({id, phase, std::make_shared<PhaseCallback>(std::move(callback))});
  return id;
}

void World::RemovePhaseCallback(int id) {
  for (Hook& h : hooks_) {
    if (h.id == id) h.callback = nullptr;  // erased after the frame, as a phase may be running
  }
}

void World::RunPhase(FramePhase phase) {
  // The size is read on each turn, so a hook added for the running phase still runs in this pass.
  for (size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].phase != phase || !hooks_[i].callback) continue;
    const std::shared_ptr<PhaseCallback> callback = hooks_[i].callback;  // the list may grow while it runs
    (*callback)();
  }
}

void World::StartPhase() {
  // Components enabled by a Start join the end of this list and are started in the same pass,
  // before the updates.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* c = pendingStart_[i];
    // A component switched off before its Start is dropped here; Sync queues it again when it is
    // next enabled. One queued twice is stopped by started_.
    if (!c || c->started_ || !c->live_ || c->destroying_) continue;
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
}

void World::UpdatePhase() {
  const size_t n = updaters_.size();  // components added now wait for their Start
  for (size_t i = 0; i < n; ++i) {
    Behaviour* c = updaters_[i];
    if (c && c->updatable()) c->Update();
  }
}

void World::LateUpdatePhase() {
  const size_t n = lateUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* c = lateUpdaters_[i];
    if (c && c->updatable()) c->LateUpdate();
  }
}

void World::SetApplicationPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* c = behaviours_[i];
    // Disabled components are told too, provided they have had Awake and their object is active.
    if (c && c->awoken_ && !c->destroying_ && c->object_->activeInHierarchy_) c->OnApplicationPause(paused);
  }
}

// ---------------------------------------------------------------- objects

SceneObject* World::CreateObject(std::string name) {
  auto* o = new SceneObject(*this, std::move(name));
  // The slot is remembered so that Free can null it without a search.
  o->worldIndex_ = static_cast<uint32_t>(objects_.size());
  objects_.push_back(o);
  return o;
}

// Objects marked for destruction leave rootCount, roots and objectCount at once, though they are
// freed later.
int World::rootCount() const {
  int n = 0;
  for (SceneObject* o : objects_)
    if (o && !o->parent_ && !o->destroying_) ++n;
  return n;
}

std::vector<SceneObject*> World::roots() const {
  std::vector<SceneObject*> out;
  for (SceneObject* o : objects_)
    if (o && !o->parent_ && !o->destroying_) out.push_back(o);
  return out;
}

size_t World::objectCount() const {
  size_t n = 0;
  for (SceneObject* o : objects_)
    if (o && !o->destroying_) ++n;
  return n;
}

void World::Register(Behaviour* c) {
  c->worldIndex_ = static_cast<uint32_t>(behaviours_.size());
  behaviours_.push_back(c);
  // A component without a kind joins both update lists; one with a kind joins only those the kind
  // asks for.
  if (!c->kind_ || c->kind_->update) {
    c->updateIndex_ = static_cast<uint32_t>(updaters_.size());
    updaters_.push_back(c);
  }
  if (!c->kind_ || c->kind_->lateUpdate) {
    c->lateIndex_ = static_cast<uint32_t>(lateUpdaters_.size());
    lateUpdaters_.push_back(c);
  }
}

void World::RefreshHierarchy(SceneObject* o) {
  const bool parentActive = !o->parent_ || o->parent_->activeInHierarchy_;
  const bool now = parentActive && o->activeSelf_;
  // An unchanged state means the subtree is already right, so the walk stops here.
  if (now == o->activeInHierarchy_) return;
  o->activeInHierarchy_ = now;
  // A callback may flip this object again; its own refresh then finished the job.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Sync(o->components_[i]);
    if (o->activeInHierarchy_ != now) return;
  }
  for (size_t i = 0; i < o->children_.size(); ++i) {
    RefreshHierarchy(o->children_[i]);
    if (o->activeInHierarchy_ != now) return;
  }
}

// Brings a component in line with its object's active state and its own enabled flag, calling
// Awake, OnEnable or OnDisable as needed. Each flag is set before its callback, so a nested Sync
// does not repeat it.
void World::Sync(Behaviour* c) {
  if (c->destroying_) return;  // the end of the frame disables it
  SceneObject* o = c->object_;
  if (o->activeInHierarchy_ && !c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    if (c->destroying_) return;
  }
  // Worked out after Awake, which may have disabled the component or deactivated its object.
  const bool want = o->activeInHierarchy_ && c->enabled_;
  if (want && !c->live_) {
    c->live_ = true;
    if (!c->started_) pendingStart_.push_back(c);
    c->OnEnable();
  } else if (!want && c->live_) {
    c->live_ = false;
    if (c->routineCount_ > 0) routines_->StopOwnedBy(c);
    c->OnDisable();
  } else if (!want && c->routineCount_ > 0) {
    routines_->StopOwnedBy(c);  // started in Awake, switched off before it was enabled
  }
}

void World::MarkDestroy(SceneObject* o) {
  if (o->destroying_) return;
  // Only the top of the subtree is queued. The Ref tells ProcessDestroys if the object has already
  // gone with an ancestor.
  destroyObjects_.push_back(Ref<SceneObject>(o));
  struct Mark {
    static void Subtree(SceneObject* s) {
      s->destroying_ = true;
      for (Behaviour* c : s->components_) c->destroying_ = true;
      for (SceneObject* child : s->children_) Subtree(child);
    }
  };
  Mark::Subtree(o);
}

void World::MarkDestroy(Behaviour* c) {
  if (c->destroying_) return;
  c->destroying_ = true;
  destroyComponents_.push_back(Ref<Behaviour>(c));
}

// Runs over the whole subtree before Finalize does, so components live at that point get OnDisable
// before any of them gets OnDestroy.
void World::Disable(SceneObject* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Behaviour* c = o->components_[i];
    if (!c->live_) continue;
    c->live_ = false;
    if (c->routineCount_ > 0) routines_->StopOwnedBy(c);
    c->OnDisable();
  }
  for (size_t i = 0; i < o->children_.size(); ++i) Disable(o->children_[i]);
}

void World::Finalize(SceneObject* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Behaviour* c = o->components_[i];
    if (c->live_) {  // joined the subtree during this teardown
      c->live_ = false;
      if (c->routineCount_ > 0) routines_->StopOwnedBy(c);
      c->OnDisable();
    }
    if (c->awoken_) {
      c->awoken_ = false;  // once
      c->OnDestroy();
    }
    // World::StartRoutine does not check its owner's state, so the callbacks above may have left
    // new routines behind.
    if (c->routineCount_ > 0) routines_->StopOwnedBy(c);
  }
  for (size_t i = 0; i < o->children_.size(); ++i) Finalize(o->children_[i]);
}

// True while anything in the subtree still owes an OnDisable or OnDestroy; this decides whether
// ProcessDestroys makes another pass.
bool World::NeedsCallbacks(const SceneObject* o) const {
  for (const Behaviour* c : o->components_)
    if (c->live_ || c->awoken_) return true;
  for (const SceneObject* child : o->children_)
    if (NeedsCallbacks(child)) return true;
  return false;
}

// Frees the children first and runs no OnDisable or OnDestroy. A parent outside the subtree must
// have let go of `o` beforehand.
void World::Free(SceneObject* o) {
  for (SceneObject* child : o->children_) {
    child->parent_ = nullptr;  // detached here, so Free does not touch the list it walks
    Free(child);
  }
  o->children_.clear();
  for (Behaviour* c : o->components_) FreeComponent(c);
  if (o->worldIndex_ < objects_.size() && objects_[o->worldIndex_] == o) objects_[o->worldIndex_] = nullptr;
  listsDirty_ = true;
  delete o;
}

void World::FreeComponent(Behaviour* c) {
  if (c->routineCount_ > 0) routines_->StopOwnedBy(c);
  auto clear = [c](std::vector<Behaviour*>& list, uint32_t index) {
    // The pointer is compared as well, because a component missing from a list has no valid index
    // there and must not clear another's slot.
    if (index < list.size() && list[index] == c) list[index] = nullptr;
  };
  clear(behaviours_, c->worldIndex_);
  clear(updaters_, c->updateIndex_);
  clear(lateUpdaters_, c->lateIndex_);
  // This list keeps no indices and may hold a component twice, so the whole list is searched.
  std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Behaviour*>(nullptr));
  listsDirty_ = true;
}

void World::ProcessDestroys() {
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    // Callbacks below may destroy more; those are handled in the next round.
    std::vector<Ref<Behaviour>> components = std::move(destroyComponents_);
    std::vector<Ref<SceneObject>> objects = std::move(destroyObjects_);
    // A moved-from vector has no guaranteed contents, so both are emptied explicitly for new
    // requests.
    destroyComponents_.clear();
    destroyObjects_.clear();

    for (auto& ref : components) {
      Behaviour* c = ref.get();
      if (!c) continue;
      if (c->live_) {
        c->live_ = false;
        if (c->routineCount_ > 0) routines_->StopOwnedBy(c);
        c->OnDisable();
      }
      if (c->awoken_) {
        c->awoken_ = false;
        c->OnDestroy();
      }
      if (!ref.alive()) continue;  // its object went in a callback
      auto& list = c->object_->components_;
      // Taken out of its object's list before the delete, so the object keeps no dangling pointer.
      list.erase(std::find(list.begin(), list.end(), c));
      FreeComponent(c);
      delete c;
    }
    for (auto& ref : objects) {
      // Callbacks may hang new children or components on the dying subtree;
      // those get their OnDisable/OnDestroy in the next pass.
      for (int pass = 0; pass < 8 && ref.alive() && NeedsCallbacks(ref.get()); ++pass) {
        Disable(ref.get());
        // OnDisable may have led to the object being freed, so the reference is checked again.
        if (ref.alive()) Finalize(ref.get());
      }
      if (!ref.alive()) continue;
      SceneObject* o = ref.get();
      if (o->parent_) {
        auto& siblings = o->parent_->children_;
        // Free does not unlink from the parent, so that happens here.
        siblings.erase(std::find(siblings.begin(), siblings.end(), o));
        o->parent_ = nullptr;
      }
      Free(o);
    }
  }
  if (listsDirty_) CompactLists();
  // Hooks removed during the frame are erased only now, when no phase is walking the list.
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return !h.callback; }),
               hooks_.end());
}

// Closing gaps moves entries, so the stored indices are rewritten: in [A, null, B], B goes from 2
// to 1. It must not run while one of these lists is being walked.
void World::CompactLists() {
  listsDirty_ = false;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = static_cast<uint32_t>(i);
  behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->worldIndex_ = static_cast<uint32_t>(i);
  updaters_.erase(std::remove(updaters_.begin(), updaters_.end(), nullptr), updaters_.end());
  for (size_t i = 0; i < updaters_.size(); ++i) updaters_[i]->updateIndex_ = static_cast<uint32_t>(i);
  lateUpdaters_.erase(std::remove(lateUpdaters_.begin(), lateUpdaters_.end(), nullptr), lateUpdaters_.end());
  for (size_t i = 0; i < lateUpdaters_.size(); ++i) lateUpdaters_[i]->lateIndex_ = static_cast<uint32_t>(i);
  pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Routine routine, Behaviour* owner) {
  // The owner is not checked here; Behaviour::StartRoutine does that before calling.
  return routines_->Start(std::move(routine), owner);
}

void World::StopRoutine(RoutineHandle handle) { routines_->Stop(handle); }

bool World::IsRoutineRunning(RoutineHandle handle) const { return routines_->IsRunning(handle); }

size_t World::routineCount() const { return routines_->count(); }

}  // namespace platform
