/*
 * Gives classes that are not components a way to run routines and receive lifecycle calls, by
 * creating nameless objects that carry a component for them. The routine host is shared and
 * created again when its reference is no longer alive, while each bridge holds an object of its
 * own.
 */
#include "platform/core/routine_runner.h"

#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace platform {

Ref<RoutineRunner::Host> RoutineRunner::host_;

void RoutineRunner::EnsureHost() {
  if (host_.alive()) return;
  host_ = SceneObject::Create("")->AddComponent<Host>();
}

RoutineHandle RoutineRunner::Start(Routine routine) {
  EnsureHost();
  return host_->StartRoutine(std::move(routine));
}

// Creates a host if none is alive, so this call also needs a current World.
void RoutineRunner::Stop(RoutineHandle handle) {
  EnsureHost();
  host_->StopRoutine(handle);
}

EngineCallbackBridge::EngineCallbackBridge(std::function<void()> onStart, std::function<void()> onUpdate,
                                           std::function<void(bool)> onEnabled,
                                           std::function<void(bool)> onPause) {
  SceneObject* object = SceneObject::Create("");
  object_ = object;
  // Attach syncs a new component at once; on an active object, OnEnable could run while onEnabled
  // is still empty and the call would be lost.
  object->SetActive(false);
  auto* callbacks = object->AddComponent<Callbacks>();
  callbacks->onStart = std::move(onStart);
  callbacks->onUpdate = std::move(onUpdate);
  callbacks->onEnabled = std::move(onEnabled);
  callbacks->onPause = std::move(onPause);
  object->SetActive(true);
}

// The callbacks are emptied before Release because destruction is deferred, and a late OnDisable
// would otherwise call into an owner that is already gone. The owner thus gets no onEnabled(false)
// from here.
EngineCallbackBridge::~EngineCallbackBridge() {
  if (!object_.alive()) return;
  if (auto* callbacks = object_->GetComponent<Callbacks>()) {
    callbacks->onStart = nullptr;
    callbacks->onUpdate = nullptr;
    callbacks->onEnabled = nullptr;
    callbacks->onPause = nullptr;
  }
  Release();
}

void EngineCallbackBridge::Release() {
  if (object_.alive()) object_->Destroy();
  object_.reset();
}

}  // namespace platform
