/*
 * Keeps one list of scene builders for the whole process and, in each World, a record of what was
 * loaded there. A load request stores an operation and starts a routine that runs the builder a
 * frame later, then marks the scene loaded and completes the operation. Later requests for that
 * index get the stored operation back.
 */
#include "platform/core/scene_manager.h"

#include <map>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {
namespace {

struct SceneEntry {
  std::string name;
  SceneManager::Builder builder;
};

std::vector<SceneEntry>& Registry() {
  static std::vector<SceneEntry> registry;
  return registry;
}

// Loaded scenes belong to the World they were loaded into.
struct LoadedScenes {
  std::map<int, AsyncOp> ops;
  std::map<int, bool> loaded;
  int active = -1;
};

LoadedScenes& Loaded() { return World::Current().Service<LoadedScenes>(); }

bool Valid(int i) { return i >= 0 && i < static_cast<int>(Registry().size()); }

Routine Build(int index, AsyncOp op) {
  co_await NextFrame{};
  // Runs a copy of the builder, because a builder that registers further scenes may reallocate the
  // registry. A scene with an empty builder still counts as loaded.
  if (auto builder = Registry()[static_cast<size_t>(index)].builder) builder();
  // Set before Complete, so code that sees the operation done also finds IsLoaded true.
  Loaded().loaded[index] = true;
  op.Complete();
}

}  // namespace

int SceneManager::Register(std::string name, Builder builder) {
  Registry().push_back({std::move(name), std::move(builder)});
  return static_cast<int>(Registry().size()) - 1;
}

int SceneManager::sceneCount() { return static_cast<int>(Registry().size()); }

// The reference points into the registry, and a later Register or ClearRegistry can invalidate it;
// an unknown index gives a shared empty string.
const std::string& SceneManager::name(int buildIndex) {
  static const std::string none;
  return Valid(buildIndex) ? Registry()[static_cast<size_t>(buildIndex)].name : none;
}

AsyncOp SceneManager::LoadAdditiveAsync(int buildIndex) {
  if (!Valid(buildIndex)) {
    Log::Error("LoadAdditiveAsync: no scene with build index " + std::to_string(buildIndex));
    AsyncOp failed;
    failed.Complete();  // nothing will load; waiting on it must not hang
    return failed;
  }
  LoadedScenes& scenes = Loaded();
  if (auto it = scenes.ops.find(buildIndex); it != scenes.ops.end()) return it->second;
  AsyncOp op;
  // Stored before the routine starts, so a second request made while the scene is loading finds
  // it.
  scenes.ops[buildIndex] = op;
  World::Current().StartRoutine(Build(buildIndex, op));
  return op;
}

// Stays false while a load is pending, and is false without a current World.
bool SceneManager::IsLoaded(int buildIndex) {
  World* w = World::TryCurrent();
  if (!w) return false;
  auto& loaded = w->Service<LoadedScenes>().loaded;
  auto it = loaded.find(buildIndex);
  return it != loaded.end() && it->second;
}

bool SceneManager::SetActive(int buildIndex) {
  if (!IsLoaded(buildIndex)) return false;
  Loaded().active = buildIndex;
  return true;
}

int SceneManager::activeScene() {
  World* w = World::TryCurrent();
  return w ? w->Service<LoadedScenes>().active : -1;
}

// Load records in a World remain, while new registrations count from 0 again.
void SceneManager::ClearRegistry() { Registry().clear(); }

}  // namespace platform
