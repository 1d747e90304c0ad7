#pragma once
// Start-up after the first scene: frame pacing, then every other scene of the
// build loaded additively one at a time, then the app is launched.
//
//   Init::Setup()         vSync -1, 30 frames per second, starts LoadScenes
//   Init::LoadScenes()    routine: loads build indices 1.. in order, skipping loaded ones
//   Init::Launch()        runs the installed launcher (the player installs one that
//                         constructs the app controller, which lives for the run)
#include <functional>

#include "platform/core/routine.h"

namespace kestrova::player {

class Init {
 public:
  static constexpr int kVSyncCount = -1;
  static constexpr int kTargetFrameRate = 30;

  static void Setup();
  static platform::Routine LoadScenes();
  static void Launch();

  using Launcher = std::function<void()>;
  static void SetLauncher(Launcher launcher);  // null = launch nothing (tests)
};

}  // namespace kestrova::player
