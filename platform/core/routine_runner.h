#pragma once
// Routines and lifecycle callbacks for plain classes (controllers, services)
// that are not components themselves.
//
//   RoutineRunner          static: hosts routines on one unnamed object made on first use
//   EngineCallbackBridge   forwards a component's Start/Update/enable/pause to callbacks

#include <functional>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace platform {

class SceneObject;

class RoutineRunner {
 public:
  // The component routines are started on; it has no behaviour of its own.
  class Host : public Behaviour {};

  // Makes the host (an object named "") in the current World when there is none.
  static void EnsureHost();
  static RoutineHandle Start(Routine routine);
  static void Stop(RoutineHandle handle);  // no effect on a finished handle
  static Host* host() { return host_.get(); }

 private:
  static Ref<Host> host_;
};

class EngineCallbackBridge {
 public:
  class Callbacks : public Behaviour {
   public:
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void(bool)> onEnabled;
    std::function<void(bool)> onPause;
    // When onUpdate next has work by time alone; without it, the idle pace.
    std::function<WakeTime()> nextWake;

    WakeTime NextWake() const override {
      if (nextWake) return nextWake();
      return onUpdate ? WakeTime::IdlePace() : WakeTime::Never();
    }

   protected:
    void Start() override {
      if (onStart) onStart();
    }
    void Update() override {
      if (onUpdate) onUpdate();
    }
    void OnEnable() override {
      if (onEnabled) onEnabled(true);
    }
    void OnDisable() override {
      if (onEnabled) onEnabled(false);
    }
    void OnApplicationPause(bool paused) override {
      if (onPause) onPause(paused);
    }
  };

  // Makes an unnamed object, inactive while the callbacks are stored, then
  // activates it: onEnabled(true) fires inside the constructor.
  EngineCallbackBridge(std::function<void()> onStart, std::function<void()> onUpdate,
                       std::function<void(bool)> onEnabled, std::function<void(bool)> onPause);
  EngineCallbackBridge(const EngineCallbackBridge&) = delete;
  EngineCallbackBridge& operator=(const EngineCallbackBridge&) = delete;
  // Going away silences the callbacks at once (they usually capture the owner) and
  // destroys the object.
  ~EngineCallbackBridge();

  // Destroys the object when it still exists and forgets it.
  void Release();
  SceneObject* sceneObject() const { return object_.get(); }

 private:
  Ref<SceneObject> object_;
};

}  // namespace platform
