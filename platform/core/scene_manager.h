#pragma once
// Scenes: builders registered by build index, loaded additively into the
// current World and never unloaded.
//
//   SceneManager::Register(name, builder) -> build index (0, 1, ...)
//   sceneCount()                            registered scenes
//   LoadAdditiveAsync(i) -> AsyncOp         the builder runs in the routine phase of the
//                                           next frame; its components wake then; the op
//                                           is done from then on
//   IsLoaded(i), SetActive(i), activeScene()
//   ClearRegistry()                         forget the builders (tests)
// Loading a loaded (or loading) scene again builds nothing and reports the same op.

#include <functional>
#include <string>

#include "platform/core/routine.h"

namespace platform {

class SceneManager {
 public:
  using Builder = std::function<void()>;
  static int Register(std::string name, Builder builder);
  static int sceneCount();
  static const std::string& name(int buildIndex);

  static AsyncOp LoadAdditiveAsync(int buildIndex);
  static bool IsLoaded(int buildIndex);
  static bool SetActive(int buildIndex);  // false unless loaded
  static int activeScene();               // -1 before any is active
  static void ClearRegistry();
};

}  // namespace platform
