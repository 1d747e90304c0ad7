#pragma once
// Behaviour: the base of every component on a SceneObject.
//
// Lifecycle, as the World calls it (all on the main thread):
//   Awake()        once, the first time the component is on an object that is
//                  active in the hierarchy (also when the component is disabled);
//                  always before its first OnEnable.
//   OnEnable()     each time it becomes active and enabled: AddComponent on an
//                  active object, SetActive(true) of the object or an ancestor,
//                  SetEnabled(true). Called inside that call.
//   Start()        once, in the Start phase of the next frame that begins with
//                  the component active and enabled; never inside SetActive or
//                  AddComponent. Always before its first Update.
//   Update()       every frame while active, enabled and started.
//   LateUpdate()   every frame after all Updates and routine steps.
//   OnDisable()    when it stops being active and enabled (SetActive(false) on it
//                  or an ancestor, SetEnabled(false), destruction). Routines it
//                  owns are stopped just before.
//   OnDestroy()    at the end of the frame in which Destroy() was called, after
//                  OnDisable; only for components that were awoken.
//   OnApplicationPause(paused)  on pause and resume, to awoken components of
//                  objects active in the hierarchy.
//   NextWake()     asked of components with an Update or LateUpdate when the
//                  frame loop may sleep: when those next change what shows by
//                  time alone (see wake_time.h). Not said: the idle pace.
//
// Order between components: a subtree switches on or off parent first, the
// components of one object in the order they were added, children in child
// order; Start and Update run over components in creation order. A component
// added or enabled during Update gets Start (and its first Update) next frame.
// After Destroy() a component gets no more Update/LateUpdate.
//
// Instantiate copies components with their copy constructor: a Behaviour copy
// carries only `enabled`; override RemapReferences to point Ref members that
// target the copied tree at the copy.

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/wake_time.h"

namespace platform {

class SceneObject;
class World;
class RefRemap;
namespace detail {
class RoutineScheduler;
}

class Behaviour : public Object {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Object(other), enabled_(other.enabled_) {}
  Behaviour& operator=(const Behaviour&) = delete;
  ~Behaviour() override = default;

  SceneObject* sceneObject() const { return object_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return live_; }

  // Deferred to the end of the frame; a second call is harmless.
  void Destroy();
  bool destroying() const { return destroying_; }

  // Routines hosted by this component; they stop when it is disabled or destroyed.
  // Refused (empty handle, warning) when the component is not active and enabled.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  virtual WakeTime NextWake() const { return WakeTime::IdlePace(); }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void RemapReferences(const RefRemap& /*remap*/) {}

 private:
  friend class SceneObject;
  friend class World;
  friend class detail::RoutineScheduler;
  friend SceneObject* Instantiate(const SceneObject&, SceneObject*);
  using Cloner = Behaviour* (*)(const Behaviour&);

  // What the World needs to know of a component type. Types that do not
  // override Update or LateUpdate are left out of those loops altogether.
  struct Kind {
    Cloner clone;
    bool update;
    bool lateUpdate;
  };
  template <typename T>
  static const Kind* KindOf();

  bool updatable() const { return live_ && started_ && !destroying_; }

  SceneObject* object_ = nullptr;
  const Kind* kind_ = nullptr;
  uint32_t updateIndex_ = 0;
  uint32_t lateIndex_ = 0;
  int64_t routineCount_ = 0;
  uint32_t worldIndex_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable called, OnDisable not yet
  bool started_ = false;
  bool destroying_ = false;
};

// An override is found when &T::F is not Behaviour's own member (a protected
// override cannot even be named from here); only Behaviour's no-op is skipped.
template <typename T>
const Behaviour::Kind* Behaviour::KindOf() {
  constexpr bool update = [] {
    if constexpr (requires { &T::Update; }) return !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
    return true;
  }();
  constexpr bool lateUpdate = [] {
    if constexpr (requires { &T::LateUpdate; })
      return !std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
    return true;
  }();
  static const Kind kind{[](const Behaviour& source) -> Behaviour* {
                           if constexpr (std::is_copy_constructible_v<T>) {
                             return new T(static_cast<const T&>(source));
                           } else {
                             return nullptr;
                           }
                         },
                         update, lateUpdate};
  return &kind;
}

}  // namespace platform
