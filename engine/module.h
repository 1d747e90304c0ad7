#pragma once
// The interfaces through which the story engine knows its command modules.
// Every module implements IModule; the others are optional and found by cast.
// The engine reaches them as Engine::IModule, Engine::IInputModule, ...
//
// Call order per segment: Prepare (request assets) -> Apply per command
// (schedule on the timeline) -> Begin (from the segment's begin event, at
// least twice per installed segment, so it must be harmless to repeat).
// UpdateModule runs every frame, also while the story is paused.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/command.h"
#include "engine/command_timeline.h"
#include "engine/game_settings.h"
#include "engine/resource_cache.h"
#include "platform/core/wake_time.h"

namespace platform {
class RenderTexture;
class SceneObject;
}  // namespace platform

namespace kestrova::player {

// Every step does nothing until a module overrides it: a module overrides
// only the steps it takes part in.
class IModule {
 public:
  // A module that dies while registered leaves the registry (see engine.cpp).
  virtual ~IModule();

  virtual void SetEnabled(bool /*enabled*/) {}
  virtual void Prepare(const std::vector<CommandPtr>& /*commands*/, IResourceRequests& /*requests*/) {}
  // True when the command is this module's kind and was scheduled.
  virtual bool Apply(CommandTimeline& /*timeline*/, const CommandPtr& /*command*/, IResourceLookup& /*lookup*/) {
    return false;
  }
  virtual void Begin(CommandTimeline& /*timeline*/, const std::vector<CommandPtr>& /*commands*/,
                     IResourceLookup& /*lookup*/) {}
  virtual void UpdateModule(CommandTimeline& /*timeline*/, float /*dt*/) { updatesNothing_ = true; }
  // When UpdateModule next changes something by time alone (see
  // platform/core/wake_time.h). A module that does not say gets the idle pace,
  // unless its UpdateModule is this no-op (known once it ran).
  virtual platform::WakeTime NextWake() const {
    return updatesNothing_ ? platform::WakeTime::Never() : platform::WakeTime::IdlePace();
  }

 private:
  bool updatesNothing_ = false;
};

// A module that takes taps.
class IInputModule {
 public:
  virtual ~IInputModule() = default;
  virtual bool IsBusy() = 0;  // while any input module is busy, taps are dropped
  // A tap at screen pixel (x, y), or (-1, -1) for a requested tap; true consumes it.
  virtual bool OnInput(int x, int y, int screenWidth, int screenHeight) = 0;
};

class IVariablesListener {
 public:
  virtual ~IVariablesListener() = default;
  // The live variable map, in the frame after an edit that changed it.
  virtual void OnVariablesChanged(const std::map<std::string, std::string>& variables) = 0;
};

class IResettable {
 public:
  virtual ~IResettable() = default;
  virtual void OnReset() = 0;
};

// A snapshot of one module's state; each stateful module derives its own.
class ModuleState {
 public:
  virtual ~ModuleState() = default;
};

class IStateful {
 public:
  virtual ~IStateful() = default;
  virtual std::shared_ptr<ModuleState> GetState() = 0;
  // Ignores null and snapshots of another module's kind.
  virtual void SetState(const std::shared_ptr<ModuleState>& state) = 0;
};

class IRenderCapture {
 public:
  virtual ~IRenderCapture() = default;
  virtual int GetCaptureOrder() = 0;  // depth of the camera that draws the module, truncated
  virtual void RenderTo(platform::RenderTexture& target) = 0;  // once, sized to the target
  virtual void SetCaptureMode(bool visible) = 0;
};

class ISettingsListener {
 public:
  virtual ~ISettingsListener() = default;
  virtual void ApplySettings(const GameSettings& settings) = 0;
};

class IModuleFactory {
 public:
  virtual ~IModuleFactory() = default;
  // A copy of the module's scene component under `parent`.
  virtual IModule* CreateModule(platform::SceneObject* parent) = 0;
};

// The text module's auto mode, switched by Engine::SetTextMode.
class IAutoModeTarget {
 public:
  virtual ~IAutoModeTarget() = default;
  virtual void SetAutoMode(bool autoMode) = 0;
  virtual void SetAutoEndFlags(bool tapEndsAuto, bool choicesEndAuto) = 0;
};

}  // namespace kestrova::player
