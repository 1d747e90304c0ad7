#pragma once
// World: owns every SceneObject and steps frames.
//
// One frame (Step), in this order:
//   1. clock      frameCount + 1, deltaTime (fixed or measured), time += deltaTime,
//                 the installed Clock's OnFrame (a TestClock advances)
//   2. phase Input        input sources fill this frame's pointer and key state
//   3. phase UiEvents     the UI event system dispatches pointer events
//   4. Start      of components that became active and enabled since the last frame
//   5. Update     over components in creation order
//   6. routines   waiting for the next frame, seconds, a condition or an AsyncOp
//   7. LateUpdate
//   8. phase Layout       UI layout rebuilds
//   9. phase Render       cameras by depth, then presenting
//  10. end-of-frame routines
//  11. phase EndOfFrame   after every routine (screenshots, frame statistics)
//  12. deferred destroys (OnDisable, OnDestroy, Ref<T>::alive() turns false)
//
// Other layers hook into the named phases with AddPhaseCallback; callbacks run
// in the order they were added. The newest World is the current one (World::Current());
// the previous one comes back when it is destroyed. Making a World resets Time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace platform {

namespace detail {
class RoutineScheduler;
}

enum class FramePhase { Input, UiEvents, Layout, Render, EndOfFrame };

struct WorldSettings {
  double fixedDeltaTime = 1.0 / 30.0;  // seconds per frame; 0 = measure with the clock
  double maximumDeltaTime = 1.0 / 3.0;  // clamp for measured deltas (a stall or a breakpoint)
};

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();      // asserts that one exists
  static World* TryCurrent();

  // --- frames
  void Step();                                   // one frame
  void Run(int64_t frames);                      // Step that many times (or until Quit)
  const WorldSettings& settings() const { return settings_; }
  void SetFixedDeltaTime(double seconds) { settings_.fixedDeltaTime = seconds; }

  using PhaseCallback = std::function<void()>;
  int AddPhaseCallback(FramePhase phase, PhaseCallback callback);  // returns an id
  void RemovePhaseCallback(int id);

  // Pacing for windowed runs: the limiter waits out the rest of 1/targetFrameRate
  // after each frame when the delta is measured. -1 = no limit.
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  int targetFrameRate() const { return targetFrameRate_; }
  // For loops that call Step themselves: sleeps until the next frame is due
  // at the target rate (no wait on fixed steps or without a target). A loop
  // that fell behind starts afresh rather than running frames back to back.
  void WaitForNextFrame();
  // The render phase tells whether it drew. After frames that drew nothing,
  // WaitForNextFrame waits for the next window event instead, for as long as
  // nothing needs a frame by time (SecondsToNextWake): a routine's wait, a
  // component's NextWake, or idleWait for whatever does not say.
  void NoteFrameDrawn(bool drawn) { undrawnFrames_ = drawn ? 0 : undrawnFrames_ + 1; }
  int undrawnFrames() const { return undrawnFrames_; }
  void SetIdleWait(double seconds) { idleWait_ = seconds; }
  double idleWait() const { return idleWait_; }
  // Game seconds from now until something needs a frame by time alone: 0 for
  // every frame, -1 when nothing does (only an event will).
  double SecondsToNextWake() const;
  // The longest idle wait, for loops driven from outside the World (a replay
  // acting on frames or time); < 0 (the default): none.
  void SetMaxIdleWait(double seconds) { maxIdleWait_ = seconds; }
  // Ends an idle wait from any thread (a stop signal's watcher, say).
  static void Wake();
  void SetVSyncCount(int count) { vSyncCount_ = count; }  // read by the window layer
  int vSyncCount() const { return vSyncCount_; }

  // --- application state
  // Sends OnApplicationPause(paused) when the state changes.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // --- objects
  SceneObject* CreateObject(std::string name = "");
  int rootCount() const;
  std::vector<SceneObject*> roots() const;   // top-level objects in creation order
  size_t objectCount() const;                // not counting ones pending destruction
  template <typename T>
  T* FindFirst(bool includeInactive = false) const;  // first in creation order

  // --- per-World state of other facilities (input, scenes, UI event system...):
  // made on first use, destroyed with the World after every object.
  template <typename T>
  T& Service();

  // --- routines (owner null: hosted by nobody, stopped only by Stop)
  RoutineHandle StartRoutine(Routine routine, Behaviour* owner = nullptr);
  void StopRoutine(RoutineHandle handle);
  bool IsRoutineRunning(RoutineHandle handle) const;
  size_t routineCount() const;

 private:
  friend class SceneObject;
  friend class Behaviour;

  void RunPhase(FramePhase phase);
  void StartPhase();
  void UpdatePhase();
  void LateUpdatePhase();
  void ProcessDestroys();

  void Register(Behaviour* component);
  void RefreshHierarchy(SceneObject* object);
  void Sync(Behaviour* component);
  void MarkDestroy(SceneObject* object);
  void MarkDestroy(Behaviour* component);
  void Disable(SceneObject* object);
  void Finalize(SceneObject* object);
  bool NeedsCallbacks(const SceneObject* object) const;
  void Free(SceneObject* object);
  void FreeComponent(Behaviour* component);
  void CompactLists();

  WorldSettings settings_;
  World* previous_ = nullptr;
  std::vector<SceneObject*> objects_;    // owned, creation order; null once freed
  std::vector<Behaviour*> behaviours_;   // creation order; null once freed
  std::vector<Behaviour*> updaters_;     // the ones whose type has an Update, same order
  std::vector<Behaviour*> lateUpdaters_; // ... a LateUpdate
  std::vector<Behaviour*> pendingStart_;
  std::vector<Ref<SceneObject>> destroyObjects_;  // Refs: an entry may be freed with an ancestor first
  std::vector<Ref<Behaviour>> destroyComponents_;
  std::unique_ptr<detail::RoutineScheduler> routines_;
  struct Hook {
    int id;
    FramePhase phase;
    std::shared_ptr<PhaseCallback> callback;  // shared, so running one copies no closure
  };
  std::vector<Hook> hooks_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  int nextHookId_ = 1;
  double lastClock_ = 0.0;
  double nextFrameAt_ = 0.0;  // steady-clock seconds
  int targetFrameRate_ = -1;
  int vSyncCount_ = 1;
  int undrawnFrames_ = 0;
  double idleWait_ = 0.1;
  double maxIdleWait_ = -1.0;
  double sleptFor_ = 0.0;  // the last idle wait, which the next delta may take whole
  bool paused_ = false;
  bool quitRequested_ = false;
  bool listsDirty_ = false;
  bool tearingDown_ = false;
};

template <typename T>
T& World::Service() {
  auto& slot = services_[std::type_index(typeid(T))];
  if (!slot) slot = std::make_shared<T>();
  return *static_cast<T*>(slot.get());
}

template <typename T>
T* World::FindFirst(bool includeInactive) const {
  for (Behaviour* c : behaviours_) {
    if (!c || c->destroying()) continue;
    if (!includeInactive && !c->sceneObject()->activeInHierarchy()) continue;
    if (T* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

// Scene-wide search in the current World.
template <typename T>
T* FindFirst(bool includeInactive = false) {
  return World::Current().FindFirst<T>(includeInactive);
}

}  // namespace platform
