/*
 * Sets the frame pacing, loads the remaining scenes one after another in a routine, then calls the
 * installed launcher. SetLauncher has to run before that routine ends, or Launch finds nothing to
 * call.
 */
#include "app/start_up.h"

#include <utility>

#include "platform/core/routine_runner.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"

namespace kestrova::player {
namespace {

Init::Launcher& launcher() {
  static Init::Launcher value;
  return value;
}

}  // namespace

void Init::SetLauncher(Launcher value) { launcher() = std::move(value); }

void Init::Setup() {
  auto& world = platform::World::Current();
  world.SetVSyncCount(kVSyncCount);
  world.SetTargetFrameRate(kTargetFrameRate);
  platform::RoutineRunner::Start(LoadScenes());
}

platform::Routine Init::LoadScenes() {
  // The count is read again for every index: a scene may register more.
  for (int i = 1; i < platform::SceneManager::sceneCount(); ++i) {
    if (platform::SceneManager::IsLoaded(i)) continue;
    platform::AsyncOp op = platform::SceneManager::LoadAdditiveAsync(i);
    while (!op.isDone()) co_await platform::NextFrame{};
    // A scene that did not load is passed over, and the active scene stays as it was.
    if (platform::SceneManager::IsLoaded(i)) platform::SceneManager::SetActive(i);
  }
  Launch();
}

void Init::Launch() {
  if (launcher()) launcher()();
}

}  // namespace kestrova::player
