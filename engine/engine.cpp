/*
 * Prepares story commands into a CommandTimeline and plays it, with the registered modules doing
 * the work of the commands. Modules first name their resources in Prepare; once these have loaded,
 * Apply fills the timeline, whose first event calls Begin. The frame step then advances current_,
 * reports variable changes, delivers input and updates the modules. next_ is the timeline a jump
 * within a segment makes current, and pending_ marks a preparation under way, during which Jump,
 * Load, SetCommands and SetSpan only run their callback. Static entry points act on instance_,
 * while the module registry belongs to no single engine.
 */
#include "engine/engine.h"

#include <algorithm>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "engine/command_fixup.h"
#include "engine/current_provider.h"
#include "engine/story_condition.h"
#include "engine/ui_commands.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/gfx/render_pipeline.h"

namespace kestrova::player {
namespace {

// Runs an engine operation; an exception from a module or a callback ends the
// operation there and is logged instead of leaving the engine.
template <typename F>
void Guarded(const char* operation, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    platform::Log::Error(fmt::format("Engine: {} stopped: {}", operation, e.what()));
  } catch (...) {
    platform::Log::Error(fmt::format("Engine: {} stopped by an unknown error", operation));
  }
}

// Per-module guard for Prepare, Apply and Begin: the failure is dropped and the
// next module is asked.
template <typename F>
bool PerModule(const char* slot, F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    platform::Log::Warning(fmt::format("Engine: a module's {} failed: {}", slot, e.what()));
  } catch (...) {
    platform::Log::Warning(fmt::format("Engine: a module's {} failed", slot));
  }
  return false;
}

// Equal sizes plus a match for each key of a are enough for equality, since map keys are unique; b
// needs no second walk.
bool CompareDict(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  if (&a == &b) return true;
  if (a.size() != b.size()) return false;
  for (const auto& [key, value] : a) {
    auto it = b.find(key);
    if (it == b.end() || it->second != value) return false;
  }
  return true;
}

}  // namespace

// Unlike UnregisterModuleImpl, this works while the registry is locked, so a destroyed module
// leaves no dangling pointer in the list.
IModule::~IModule() { Engine::ForgetModule(this); }

bool EvalStoryCondition(const std::string& condition) { return Engine::EvalCondition(condition); }

// ---- construction -------------------------------------------------------------

Engine::Engine()
    : current_(std::make_shared<CommandTimeline>()), next_(std::make_shared<CommandTimeline>()) {
  // The first engine alive becomes the one the static functions use; a later one leaves it in
  // place, and the destructor clears instance_ only when it points to itself.
  if (!instance_) instance_ = this;
}

Engine::~Engine() {
  *alive_ = false;
  // The alive flag is already false here, so a load completion that runs from now on returns
  // before it touches a member of this engine.
  for (const auto& set : loadingSets_) set->AbandonLoad();
  if (instance_ == this) instance_ = nullptr;
}

// ---- registry -------------------------------------------------------------------

namespace {
// The registry and the modules it owns (extra-command modules) live together,
// so the owned ones are gone before the list they unregister from.
struct RegistryState {
  std::vector<IModule*> modules;
  std::vector<std::unique_ptr<IModule>> owned;
  ~RegistryState() { owned.clear(); }
};
// Built on first use, so a module registered during static initialization of another source file
// still finds a constructed list.
RegistryState& State() {
  static RegistryState state;
  return state;
}
std::vector<std::unique_ptr<IModule>>& OwnedModules() { return State().owned; }
}  // namespace

std::vector<IModule*>& Engine::Registry() { return State().modules; }

bool Engine::IsRegistered(IModule* module) {
  const auto& modules = Registry();
  return std::find(modules.begin(), modules.end(), module) != modules.end();
}

// Keeps one module per exact dynamic class: a second one is ignored, or takes over when replace is
// set. Only the sign of order counts: -1 and -5 both go to the front, 0 and 7 both to the back. A
// replacement is placed by its own order and does not inherit the old position.
void Engine::RegisterModuleImpl(IModule* module, std::type_index cls, bool replace, int order) {
  if (registryLocked_ || !module) return;
  auto& modules = Registry();
  auto same = std::find_if(modules.begin(), modules.end(),
                           [&](IModule* m) { return std::type_index(typeid(*m)) == cls; });
  if (same != modules.end()) {
    if (!replace) return;
    modules.erase(same);
  }
  if (order < 0) {
    modules.insert(modules.begin(), module);
  } else {
    modules.push_back(module);
  }
}

void Engine::UnregisterModuleImpl(IModule* module) {
  if (registryLocked_) return;
  auto& modules = Registry();
  if (auto it = std::find(modules.begin(), modules.end(), module); it != modules.end()) modules.erase(it);
}

void Engine::RemoveModuleOfClass(std::type_index cls) {
  auto& modules = Registry();
  auto it = std::find_if(modules.begin(), modules.end(),
                         [&](IModule* m) { return std::type_index(typeid(*m)) == cls; });
  if (it == modules.end()) return;
  IModule* removed = *it;
  // Taken out of the list before the owned object is destroyed, so the module's destructor finds
  // nothing left to unregister. A module the registry does not own is only forgotten, not deleted.
  modules.erase(it);
  auto& owned = OwnedModules();
  owned.erase(std::remove_if(owned.begin(), owned.end(), [&](const auto& m) { return m.get() == removed; }),
              owned.end());
}

void Engine::RegisterOwnedModule(std::unique_ptr<IModule> module, std::type_index cls) {
  IModule* raw = module.get();
  // The registry takes ownership only if the pointer really went in. When the class is already
  // present or the registry is locked, the unique_ptr destroys the module on return.
  RegisterModuleImpl(raw, cls, false, 0);
  if (IsRegistered(raw)) OwnedModules().push_back(std::move(module));
}

void Engine::ForgetModule(IModule* module) {
  auto& modules = Registry();
  modules.erase(std::remove(modules.begin(), modules.end(), module), modules.end());
}

void Engine::ClearRegistry() {
  // Owned modules go first, because their destructors still remove themselves from the list.
  // Borrowed modules stay alive and are merely dropped from it.
  OwnedModules().clear();
  Registry().clear();
  registryLocked_ = false;
}

// ---- switches -------------------------------------------------------------------

void Engine::SetPaused(bool paused) {
  if (instance_) instance_->running_ = !paused;
}

bool Engine::IsPaused() { return !instance_ || !instance_->running_; }

bool Engine::IsPreparing() { return instance_ && instance_->pending_ != nullptr; }

// Stricter than not being paused: playback also counts as not live while a segment is being
// prepared.
bool Engine::IsLive() { return instance_ && instance_->running_ && !instance_->pending_; }

// True only in the second half of a Load to a command, while the jump fires the blocks before the
// target's own block. An ordinary Jump never sets resuming_, so it does not count as catching up.
bool Engine::IsCatchingUp() {
  return instance_ && instance_->resuming_ && instance_->current_ && instance_->current_->passingOver();
}

bool Engine::SkipToEnd() {
  if (!instance_ || !instance_->running_) return false;
  bool moved = false;
  Guarded("SkipToEnd", [&] {
    const auto timeline = instance_->current_;  // kept alive through its callbacks
    moved = timeline->SkipToEnd();
  });
  return moved;
}

void Engine::SetEnabled(bool enabled) {
  if (!instance_) return;
  Guarded("SetEnabled", [&] {
    instance_->platform::Behaviour::SetEnabled(enabled);
    // The lock is set before the modules are disabled and lifted only after they have been enabled
    // again. A module that registers or unregisters itself in between is ignored, so the list
    // keeps its members and order across the disabled period.
    if (!enabled) registryLocked_ = true;
    ForEach<IModule>([&](IModule& m) { m.SetEnabled(enabled); });
    if (enabled) registryLocked_ = false;
  });
}

void Engine::RequestTap() {
  if (instance_) instance_->tapRequested_ = true;
}

void Engine::RenderSnapshot(int, int, const Commands&, float, std::function<void(platform::RenderTexture*)> onDone) {
  if (onDone) onDone(nullptr);
}

// ---- variables ---------------------------------------------------------------------

std::map<std::string, std::string>& Engine::EditVariables() {
  if (!instance_) {
    // Nothing to edit without an engine; a scratch map keeps callers safe.
    static std::map<std::string, std::string> scratch;
    platform::Log::Warning("Engine: EditVariables without an engine");
    // Emptied on each call, so edits made without an engine do not show up for the next caller.
    scratch.clear();
    return scratch;
  }
  // The flag is raised when the map is handed out, before the caller has changed anything; the
  // frame step later compares the contents to see whether anything did change. Callers should ask
  // again for each round of edits, because a write through a kept reference does not raise the
  // flag.
  instance_->variablesDirty_ = true;
  return instance_->variables_.variables;
}

std::string Engine::SubstituteVariables(const std::string& text) {
  if (!instance_) return text;
  return VariableStore::Substitute(text, instance_->variables_.variables);
}

bool Engine::EvalCondition(const std::string& condition) {
  // With no engine, a condition counts as false.
  return instance_ && instance_->variables_.Compare(condition);
}

void Engine::ExecuteExpression(const Command* command, const std::string& expression) {
  if (!instance_) return;
  // Keyed by the command's address, so a command's expression runs once until the set is cleared,
  // which happens when a chapter segment is installed. An expression that adds 1 therefore adds it
  // once even if its event fires again in a loop or after a jump.
  if (!instance_->executedExpressions_.insert(command).second) return;
  instance_->variables_.Execute(expression);
}

// With a chapter loaded, searches the ids of its states and of all their commands, not just the
// segment being played; without one, only the current timeline can answer.
bool Engine::HasCommand(const OptionalId& id) {
  if (!instance_) return false;
  if (const auto& chapter = instance_->chapter_) {
    for (const auto& state : chapter->states) {
      if (state.id == id) return true;
      for (const auto& command : state.commands) {
        if (command && command->id == id) return true;
      }
    }
    return false;
  }
  return instance_->current_->HasEvent(id);
}

// ---- forwarding -----------------------------------------------------------------------

void Engine::ApplySettings(const GameSettings* settings) {
  if (!settings || !instance_) return;
  Guarded("ApplySettings", [&] { ForEach<ISettingsListener>([&](ISettingsListener& l) { l.ApplySettings(*settings); }); });
}

void Engine::SetTextMode(bool autoMode, bool tapEndsAuto, bool choicesEndAuto) {
  Guarded("SetTextMode", [&] {
    ForEach<IAutoModeTarget>([&](IAutoModeTarget& t) {
      t.SetAutoMode(autoMode);
      t.SetAutoEndFlags(tapEndsAuto, choicesEndAuto);
    });
  });
}

// ---- frame step -------------------------------------------------------------------------

void Engine::Update() { FrameStep(platform::Time::deltaTime()); }

platform::WakeTime Engine::NextWake() const {
  using platform::WakeTime;
  // Each of these is work the next frame step must do or count down, so the engine cannot sleep
  // however still the timeline is.
  if (pending_ || !loadingSets_.empty() || holdFrames_ >= 1 || variablesDirty_ || tapRequested_)
    return WakeTime::EveryFrame();
  if (running_ && current_) {
    const CommandTimeline& t = *current_;
    // A timeline at its end stays still at positive speed unless it loops, and at speed 0 it stays
    // still anywhere. Negative speed and a pending start always count as moving.
    const bool moving = t.startPending() || t.Speed() < 0.0f ||
                        (t.Speed() > 0.0f && (t.looping() || t.position() < t.GetEndMs()));
    if (moving) return WakeTime::EveryFrame();
  }
  WakeTime wake = WakeTime::Never();
  for (IModule* module : Registry()) {
    wake = wake.Sooner(module->NextWake());
    // Nothing is sooner than every frame, so the remaining modules need not be asked.
    if (wake.everyFrame()) break;
  }
  return wake;
}

bool Engine::PlatformInput::PointerWentDown() { return platform::Input::PointerWentDown(); }
float Engine::PlatformInput::PointerX() { return platform::Input::pointerPosition().x; }
float Engine::PlatformInput::PointerY() { return platform::Input::pointerPosition().y; }
int Engine::PlatformInput::ScreenWidth() { return platform::Screen::width(); }
int Engine::PlatformInput::ScreenHeight() { return platform::Screen::height(); }
bool Engine::PlatformInput::IsPointerOverUIObject() {
  if (platform::Input::IsPointerOverUI()) return true;
  // Checks the touches that began in this frame by finger id as well, since the plain query above
  // names no finger.
  for (const auto& touch : platform::Input::touches()) {
    if (touch.phase == platform::TouchPhase::Began && platform::Input::IsPointerOverUI(touch.fingerId)) return true;
  }
  return false;
}

void Engine::FrameStep(float frameTime) {
  float dt = frameTime;
  const int32_t held = holdFrames_;
  // The counter keeps falling below 0 on later frames; the test stops it at the minimum, where
  // another decrement would overflow. After a jump sets it to 2, the frames that read 2 and 1
  // advance by 0, and the frame that reads 0 is the first with real time.
  if (held > std::numeric_limits<int32_t>::min()) holdFrames_ = held - 1;
  if (held >= 1) dt = 0.0f;

  inFrameStep_ = true;
  Guarded("frame step", [&] {
    // A preparation whose resources never report is failed after a while
    // (also a cancelled one, which still owes its onDone).
    if (!loadingSets_.empty()) {
      // Walks a copy, because a set that fails here can complete its preparation, and that may
      // start another one and add to loadingSets_. The watchdog gets frameTime rather than dt, so
      // held frames count towards the timeout too.
      const auto sets = loadingSets_;
      for (const auto& set : sets) set->UpdateWatchdog(frameTime);
      loadingSets_.erase(std::remove_if(loadingSets_.begin(), loadingSets_.end(),
                                        [](const auto& set) { return !set->loading(); }),
                         loadingSets_.end());
    }

    if (running_) {
      // The local pointer keeps the timeline alive while its callbacks run, even if one of them
      // replaces current_. The replacement then gets a tick of zero length in the same frame,
      // before variables, input and module updates are handled.
      const auto timeline = current_;
      timeline->Tick(dt);
      if (current_ != timeline) {
        const auto installed = current_;
        installed->Tick(0.0f);
      }
    }

    if (variablesDirty_) {
      // Cleared before the listeners run, so a variable edited by a listener raises it again and
      // is looked at in the next frame. An edit that puts back the old value, such as "1" to "2"
      // to "1" within a frame, notifies nobody.
      variablesDirty_ = false;
      if (!CompareDict(variables_.variables, variablesSnapshot_)) {
        variablesSnapshot_ = variables_.variables;
        ForEach<IVariablesListener>([&](IVariablesListener& l) { l.OnVariablesChanged(variables_.variables); });
      }
    }

    ProcessInput();

    const auto timeline = current_;
    ForEach<IModule>([&](IModule& m) { m.UpdateModule(*timeline, dt); });
  });
  inFrameStep_ = false;
  // Adds up real frame time while a preparation is pending, whatever dt was; LateUpdate stops
  // holding the picture once this reaches kMaxHoldSeconds.
  if (pending_) {
    heldFor_ += frameTime;
  } else {
    heldFor_ = 0.0f;
  }
}

void Engine::LateUpdate() {
  // Until the segment being prepared has run its instant-0 commands, the
  // picture is the last segment's as its Begin reset it, or a pass-through's on
  // its way: the screen keeps the last settled one. A load that takes longer
  // than a moment shows what there is rather than a frozen screen.
  if (pending_ && heldFor_ < kMaxHoldSeconds) platform::RenderPipeline::HoldFrame();
}

bool Engine::ProcessInput() {
  // A requested tap keeps the position -1, -1 and skips the pointer, screen and UI checks, so
  // input modules must accept coordinates outside the screen.
  int x = -1, y = -1;
  if (tapRequested_) {
    tapRequested_ = false;
  } else {
    if (!input_ || !input_->PointerWentDown()) return false;
    const float px = input_->PointerX(), py = input_->PointerY();
    const int width = input_->ScreenWidth(), height = input_->ScreenHeight();
    const bool onScreen = px >= 0.0f && px < static_cast<float>(width) && py >= 0.0f && py < static_cast<float>(height);
    if (!onScreen || input_->IsPointerOverUIObject()) return false;
    x = static_cast<int>(px);
    y = static_cast<int>(py);
  }
  // All modules get the chance to report busy before one sees the input; a single busy module
  // discards the tap, including a requested one, which is not kept for later.
  bool busy = false;
  ForEach<IInputModule>([&](IInputModule& m) { busy = busy || m.IsBusy(); });
  if (busy) return false;
  const int width = input_ ? input_->ScreenWidth() : 0;
  const int height = input_ ? input_->ScreenHeight() : 0;
  bool consumed = false;
  ForEach<IInputModule>([&](IInputModule& m) {
    // The first module to accept the input ends its delivery; the later ones are not called.
    if (!consumed) consumed = m.OnInput(x, y, width, height);
  });
  return consumed;
}

// ---- preparation --------------------------------------------------------------------------

void Engine::PrepareCommands(const Commands& commandsIn, const OptionalId& nextStateId,
                             std::shared_ptr<PrepareOptions> options) {
  // Set before any module runs, so a Jump or Load made from a module's Prepare is turned away
  // instead of starting a second preparation.
  pending_ = options;
  // The expanded list is shared, because the load completion and the begin event use it after this
  // function, and perhaps the caller's list, are gone.
  auto commands = std::make_shared<Commands>(CommandFixup::Expand(commandsIn, nextStateId));
  auto set = std::make_shared<ResourceCache>();
  set->loadTimeout = resourceLoadTimeout;
  options->resources = set;
  auto timeline = std::make_shared<CommandTimeline>();

  ForEach<IModule>([&](IModule& m) {
    PerModule("Prepare", [&] {
      m.Prepare(*commands, *set);
      return true;
    });
  });

  std::shared_ptr<ResourceCache> previous;
  const auto provider = CurrentProvider::Get();
  const auto last = lastProvider_.lock();
  // Old assets are taken over only if a provider exists and is the same object as last time;
  // holding it weakly means a destroyed provider never matches. Otherwise the old set is released
  // before the new one loads. An adopted-from set is kept until CompletePreparation releases it.
  if (last && last == provider) {
    previous = resources_;
    if (previous) set->Adopt(previous.get(), true);
  } else {
    lastProvider_ = provider;
    if (resources_) {
      resources_->Release();
      resources_.reset();
    }
  }

  std::weak_ptr<bool> alive = alive_;
  set->Load([this, alive, options, commands, set, timeline, previous] {
    // this is a plain pointer, so the flag has to be checked before any member is used.
    if (alive.expired() || !*alive.lock()) return;
    Guarded("segment preparation", [&] { CompletePreparation(options, commands, set, timeline, previous); });
  });
  // A set that has finished by the time Load returns needs no watching. One still loading is
  // listed for the frame step's watchdog and for the destructor, which abandons it.
  if (set->loading()) loadingSets_.push_back(set);
}

void Engine::CompletePreparation(const std::shared_ptr<PrepareOptions>& options,
                                 const std::shared_ptr<Commands>& commands,
                                 const std::shared_ptr<ResourceCache>& set,
                                 const std::shared_ptr<CommandTimeline>& timeline,
                                 const std::shared_ptr<ResourceCache>& previous) {
  if (options->onTimeline) {
    // The begin event is added first, so it precedes everything else at 0.
    // The event lives in the timeline, so a plain pointer back to it is safe.
    CommandTimeline* raw = timeline.get();
    timeline->AddEvent(std::nullopt, 0.0f, [raw, commands, set](float) {
      ForEach<IModule>([&](IModule& m) {
        PerModule("Begin", [&] {
          m.Begin(*raw, *commands, *set);
          return true;
        });
      });
    });
    for (const auto& command : *commands) {
      if (!command) continue;
      bool handled = false;
      ForEach<IModule>([&](IModule& m) {
        // Every module is offered the command, even after one has handled it, so several can add
        // entries for it. A module that throws counts as not having handled it.
        if (PerModule("Apply", [&] { return m.Apply(*timeline, command, *set); })) handled = true;
      });
      if (!handled && command->id && !command->id->empty()) {
        timeline->AddEvent(command->id, command->startTime, nullptr);  // still a jump target
      }
    }
    options->onTimeline(timeline);
    resources_ = set;
  } else {
    set->Release();
  }
  // A reset may already have put a newer preparation in pending_, and that one must stay. Clearing
  // comes before onDone, so the callback can itself start a Jump or Load without being refused.
  if (pending_ == options) pending_.reset();
  if (previous) previous->Release();
  // tickFirst decides whether the entries at time 0 play before or after onDone. The comparison
  // with current_ skips the tick when the timeline was only stored in next_, as SetCommands does,
  // or was replaced again, as a reset does.
  if (options->tickFirst && timeline == current_) timeline->Tick(0.0f);
  if (options->onDone) options->onDone();
  if (!options->tickFirst && timeline == current_) timeline->Tick(0.0f);
  // A load that reports after this frame's updates: the segment's first
  // picture must already show its nodes as its instant-0 commands left them.
  // Only the modules that draw the picture settle; the others (a timed tap
  // game) keep their first update for the frame step, after its input.
  if (!inFrameStep_ && timeline == current_) {
    ForEach<IModule>([&](IModule& m) {
      if (!dynamic_cast<IRenderCapture*>(&m)) return;
      PerModule("UpdateModule", [&] {
        m.UpdateModule(*timeline, 0.0f);
        return true;
      });
    });
  }
}

// ---- jumps, loads, resets ---------------------------------------------------------------

void Engine::JumpImpl(const OptionalId& id, bool play, bool tickFirst, Callback onDone) {
  // Takes effect at once, even when the target state still has to load.
  running_ = play;
  if (chapter_) {
    auto& states = chapter_->states;
    // State ids are tried before command ids, so a name used by both means the state. A match
    // prepares that state from the start, even if it is already playing; any other id falls
    // through to a jump inside the prepared timeline.
    for (size_t s = 0; s < states.size(); ++s) {
      if (id && states[s].id != id) continue;  // a null id matches the first state
      current_->ClearImpl();
      const OptionalId nextStateId = s + 1 < states.size() ? states[s + 1].id : std::nullopt;
      auto options = std::make_shared<PrepareOptions>();
      options->onTimeline = [this](const std::shared_ptr<CommandTimeline>& timeline) {
        executedExpressions_.clear();
        // Making both the same lets later jumps within this segment reuse the timeline; the
        // fallback path below clears current_ only when the two differ.
        current_ = next_ = timeline;
        timeline->JumpImpl(std::nullopt, false);  // fires only the begin event
        holdFrames_ = 2;
      };
      options->onDone = std::move(onDone);
      options->tickFirst = tickFirst;
      const Commands commands = states[s].commands;  // the chapter may change meanwhile
      PrepareCommands(commands, nextStateId, std::move(options));
      return;
    }
  }
  // A jump the timeline cannot take does nothing: say why, as the file checks do.
  if (id && chapter_ && next_ && !next_->HasEvent(id)) {
    platform::Log::Error(fmt::format(
        "Engine: the jump to \"{}\" goes nowhere: it names no state of this chapter nor a command of the state being played",
        *id));
  }
  // They differ after SetCommands, for example: the old timeline is emptied, then the prepared one
  // takes its place. With next_ null, after a reset, nothing is left to jump in, yet onDone still
  // runs.
  if (current_ != next_) current_->ClearImpl();
  if (next_) {
    current_ = next_;
    const auto timeline = current_;
    timeline->JumpImpl(id, play);
  }
  holdFrames_ = 2;
  if (onDone) onDone();
}

void Engine::Jump(const OptionalId& id, bool play, Callback onDone) {
  if (!instance_ || instance_->pending_) {
    if (onDone) onDone();
    return;
  }
  Guarded("Jump", [&] { instance_->JumpImpl(id, play, false, std::move(onDone)); });
}

void Engine::ResetModules() {
  ForEach<IResettable>([](IResettable& r) { r.OnReset(); });
}

void Engine::Load(const OptionalId& id, Callback onReady) {
  if (!instance_) {
    if (onReady) onReady();
    return;
  }
  // Sorts out what the id names: a state starts from its beginning, anything else is passed on as
  // a command id for LoadImpl to find.
  if (id && instance_->chapter_) {
    for (const auto& state : instance_->chapter_->states) {
      if (state.id == id) {
        Load(id, std::nullopt, std::move(onReady));
        return;
      }
    }
  }
  Load(std::nullopt, id, std::move(onReady));
}

void Engine::Load(const OptionalId& stateId, const OptionalId& commandId, Callback onReady) {
  if (!instance_ || instance_->pending_) {
    if (onReady) onReady();
    return;
  }
  Guarded("Load", [&] { instance_->LoadImpl(stateId, commandId, std::move(onReady)); });
}

// Resets the modules, then settles on a state: the given one, the first state that holds the
// command, or the chapter's first when both ids are null. With no chapter or an unknown command,
// nothing is played and onReady runs straight away.
void Engine::LoadImpl(const OptionalId& stateIdIn, const OptionalId& commandId, Callback onReady) {
  ResetModules();
  if (!chapter_) {
    if (onReady) onReady();
    return;
  }
  OptionalId stateId = stateIdIn;
  if (!stateId) {
    if (!commandId) {
      JumpImpl(std::nullopt, true, true, std::move(onReady));
      return;
    }
    for (const auto& state : chapter_->states) {
      const bool holds = std::any_of(state.commands.begin(), state.commands.end(),
                                     [&](const CommandPtr& c) { return c && c->id == commandId; });
      if (holds) {
        stateId = state.id;
        break;
      }
    }
    if (!stateId) {
      if (onReady) onReady();
      return;
    }
  }
  if (commandId) {
    std::weak_ptr<bool> alive = alive_;
    // Two steps: the state is prepared first, then the jump to the command happens inside its
    // timeline. tickFirst is false, so that jump comes before the first tick; otherwise the
    // entries at time 0 would play as normal playback before the catch-up begins.
    JumpImpl(stateId, true, false, [this, alive, commandId, onReady = std::move(onReady)]() mutable {
      if (alive.expired() || !*alive.lock()) return;
      // Drops the flag even if the jump throws. The explicit reset below is still needed, since
      // onReady runs inside this scope and must not see the engine as catching up.
      struct Resuming {
        bool& flag;
        ~Resuming() { flag = false; }
      } resuming{resuming_};
      resuming_ = true;
      JumpImpl(commandId, true, true, nullptr);
      resuming_ = false;
      if (onReady) onReady();
    });
  } else {
    JumpImpl(stateId, true, true, std::move(onReady));
  }
}

void Engine::Reset() {
  if (instance_) Guarded("Reset", [] { instance_->ResetImpl(); });
}

void Engine::ResetImpl() {
  ResetModules();
  if (pending_) {
    pending_->onTimeline = nullptr;  // cancelled: installs nothing, its onDone still runs
    pending_.reset();
  }
  chapter_.reset();
  variables_.variables.clear();
  current_ = std::make_shared<CommandTimeline>();
  next_.reset();
  running_ = false;
  auto options = std::make_shared<PrepareOptions>();
  // Runs an empty segment through the normal preparation, so modules get Prepare and Begin with an
  // empty command list. A blank timeline replaces it afterwards, which also keeps
  // CompletePreparation from ticking it.
  options->onTimeline = [this](const std::shared_ptr<CommandTimeline>& timeline) {
    current_ = timeline;
    timeline->JumpImpl(std::nullopt, false);  // every module gets Begin with no commands
    current_ = std::make_shared<CommandTimeline>();
  };
  PrepareCommands({}, std::nullopt, std::move(options));
}

void Engine::SetChapter(std::shared_ptr<Chapter> chapter, Callback onReady) {
  if (!instance_) {
    if (onReady) onReady();
    return;
  }
  Guarded("SetChapter", [&] {
    if (chapter) AssignChoiceIds(chapter.get());
    // ResetImpl drops chapter_, so the new chapter can only be stored after it. A null chapter
    // simply leaves the engine without one.
    instance_->ResetImpl();
    instance_->chapter_ = std::move(chapter);
    if (onReady) onReady();
  });
}

// Fills in missing purchase ids; choices that have one keep it and use up no number. k counts only
// the states in which an id was assigned: in a chapter "a" whose states hold 0, 2 and 1 choices
// without ids, the results are choice_a_0_0, choice_a_0_1 and choice_a_1_0. Reordering states or
// choices therefore changes the generated ids.
void Engine::AssignChoiceIds(Chapter* chapter) {
  if (!chapter) return;
  const std::string chapterId = chapter->id.value_or("");
  int k = 0;
  for (auto& state : chapter->states) {
    int j = 0;
    for (auto& command : state.commands) {
      auto* choice = dynamic_cast<commands::ui::Choice*>(command.get());
      if (!choice || (choice->purchaseID && !choice->purchaseID->empty())) continue;
      choice->purchaseID = fmt::format("choice_{}_{}_{}", chapterId, k, j);
      ++j;
    }
    if (j > 0) ++k;
  }
}

void Engine::SetCommands(const Commands& commands, Callback onReady) {
  if (!instance_ || instance_->pending_) {
    if (onReady) onReady();
    return;
  }
  Guarded("SetCommands", [&] {
    Engine* engine = instance_;
    engine->chapter_.reset();
    auto options = std::make_shared<PrepareOptions>();
    // Only parks the timeline in next_: the current one goes on until a Jump switches over. With
    // chapter_ gone, that jump takes the timeline path and does not look for a state.
    options->onTimeline = [engine](const std::shared_ptr<CommandTimeline>& timeline) { engine->next_ = timeline; };
    options->onDone = std::move(onReady);
    engine->PrepareCommands(commands, std::nullopt, std::move(options));
  });
}

void Engine::SetSpan(float start, float end, bool loop, Callback onReady) {
  if (!instance_ || instance_->pending_) {
    if (onReady) onReady();
    return;
  }
  Engine* engine = instance_;
  std::weak_ptr<bool> alive = engine->alive_;
  // The range is set in the callback because the jump may have to load the first state, and
  // current_ is the right timeline only after that. Playback is left paused, since the jump is
  // made with play false.
  Jump(std::nullopt, false, [engine, alive, start, end, loop, onReady = std::move(onReady)] {
    if (!alive.expired() && *alive.lock()) {
      const auto timeline = engine->current_;
      timeline->SetRange(start, end, loop);
    }
    if (onReady) onReady();
  });
}

}  // namespace kestrova::player
