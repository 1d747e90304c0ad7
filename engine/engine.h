#pragma once
// The story player's single engine: owns the chapter being played, the command
// timelines, the story variables and the resource set of the segment on
// screen, and drives every registered command module once per frame.
//
// All operations are static and act on the single instance (the first engine
// made; a later one replaces it only after it is gone). Sections:
//   play control      SetChapter, Reset, Load, Jump, SetCommands, SetSpan, pause/enable
//   variables         EditVariables, SubstituteVariables, EvalCondition, ExecuteExpression
//   forwarding        ApplySettings, SetTextMode
//   registry          RegisterModule, UnregisterModule, RegisterExtraCommand
//   frame step        FrameStep (hold frames, timeline, variable notices, taps, modules)
//
// Exceptions from modules and timeline callbacks never leave the engine: they
// are caught at the boundary of the engine operation that made the call (for
// the frame step, the rest of the frame is skipped), logged, and play goes on.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/command.h"
#include "engine/command_timeline.h"
#include "engine/extra_command_module.h"
#include "engine/game_settings.h"
#include "engine/module.h"
#include "engine/resource_cache.h"
#include "engine/variable_store.h"
#include "platform/core/behaviour.h"

namespace kestrova::player {

// What the engine reads of the pointer each frame. By default the platform's
// input and screen; tests and tools may install another source.
class IEngineInput {
 public:
  virtual ~IEngineInput() = default;
  virtual bool PointerWentDown() = 0;      // primary button or first touch, this frame
  virtual float PointerX() = 0;            // pixels from the left
  virtual float PointerY() = 0;            // pixels from the bottom
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // False without a UI event system; else the pointer, or a touch begun this
  // frame, is over a UI element.
  virtual bool IsPointerOverUIObject() = 0;
};

// The engine is a scene component: the World's Update runs its frame step
// while it is enabled.
class Engine : public platform::Behaviour {
 public:
  using IModule = player::IModule;
  using IInputModule = player::IInputModule;
  using IVariablesListener = player::IVariablesListener;
  using IResettable = player::IResettable;
  using IStateful = player::IStateful;
  using IRenderCapture = player::IRenderCapture;
  using ISettingsListener = player::ISettingsListener;
  using IModuleFactory = player::IModuleFactory;
  using ModuleState = player::ModuleState;
  template <typename T>
  using ExtraCommandModule = player::ExtraCommandModule<T>;
  using Callback = std::function<void()>;
  using Commands = std::vector<CommandPtr>;

  struct PrepareOptions {
    std::function<void(const std::shared_ptr<CommandTimeline>&)> onTimeline;  // null: cancelled
    Callback onDone;
    std::shared_ptr<ResourceCache> resources;
    bool tickFirst = false;
  };

  Engine();
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* instance() { return instance_; }

  // ---- play control
  static void SetChapter(std::shared_ptr<Chapter> chapter, Callback onReady);
  static void Reset();
  static void Load(const OptionalId& id, Callback onReady);
  static void Load(const OptionalId& stateId, const OptionalId& commandId, Callback onReady);
  static void Jump(const OptionalId& id, bool play, Callback onDone = nullptr);
  static void SetCommands(const Commands& commands, Callback onReady);
  static void SetSpan(float start, float end, bool loop, Callback onReady);
  static void SetPaused(bool paused);
  static bool IsPaused();
  static bool IsPreparing();
  static bool IsLive();
  // True while Load lands on a saved command and fires the blocks before the
  // command's block to rebuild the scene: those were already read, so their
  // popups, questions, quick-time events, jumps, expressions and ends are not
  // played again (the saved variables already hold what they did).
  static bool IsCatchingUp();
  static bool SkipToEnd();
  static void SetEnabled(bool enabled);
  static void RequestTap();
  // Capture is not implemented: the callback gets no texture at once.
  static void RenderSnapshot(int width, int height, const Commands& commands, float time,
                             std::function<void(platform::RenderTexture*)> onDone);
  static void AssignChoiceIds(Chapter* chapter);

  // ---- variables and ids
  static std::map<std::string, std::string>& EditVariables();
  static std::string SubstituteVariables(const std::string& text);
  static bool EvalCondition(const std::string& condition);
  static void ExecuteExpression(const Command* command, const std::string& expression);
  static bool HasCommand(const OptionalId& id);

  // ---- forwarding to modules
  static void ApplySettings(const GameSettings* settings);
  static void SetTextMode(bool autoMode, bool tapEndsAuto, bool choicesEndAuto);

  // ---- registry (exact-class match; order < 0 goes to the front)
  template <typename T>
  static void RegisterModule(T* module, bool replace, int order) {
    static_assert(std::is_base_of_v<IModule, T>, "modules implement Engine::IModule");
    RegisterModuleImpl(static_cast<IModule*>(module), typeid(T), replace, order);
  }
  template <typename T>
  static void UnregisterModule(T* module) {
    UnregisterModuleImpl(static_cast<IModule*>(module));
  }
  template <typename T>
  static void RegisterExtraCommand(std::function<void(T&)> prepare, std::function<void(T&)> apply) {
    RemoveModuleOfClass(typeid(ExtraCommandModule<T>));
    RegisterOwnedModule(std::make_unique<ExtraCommandModule<T>>(std::move(prepare), std::move(apply)),
                        typeid(ExtraCommandModule<T>));
  }
  static const std::vector<IModule*>& modules() { return Registry(); }
  static bool registryLocked() { return registryLocked_; }
  // Drops a dying module from the registry, locked or not.
  static void ForgetModule(IModule* module);
  // Empties the registry (between tests).
  static void ClearRegistry();

  // ---- frame step
  // One frame: hold frames, timeline advance, variable notices, tap routing,
  // module updates. Update runs it with the frame time.
  void FrameStep(float dt);
  bool ProcessInput();
  // Every frame while a timeline plays or something is being prepared;
  // otherwise what the modules say.
  platform::WakeTime NextWake() const override;

  // ---- wiring and state (for the component, tests and tools)
  void SetInput(IEngineInput* input) { input_ = input ? input : &platformInput_; }
  float resourceLoadTimeout = ResourceCache::kDefaultLoadTimeoutSeconds;
  // Longest a preparation holds the screen's last picture (frame time).
  static constexpr float kMaxHoldSeconds = 1.0f;

  const std::shared_ptr<CommandTimeline>& current() const { return current_; }
  const std::shared_ptr<CommandTimeline>& next() const { return next_; }
  const std::shared_ptr<ResourceCache>& resources() const { return resources_; }
  const std::shared_ptr<PrepareOptions>& pending() const { return pending_; }
  const std::shared_ptr<Chapter>& chapter() const { return chapter_; }
  bool running() const { return running_; }
  int32_t holdFrames() const { return holdFrames_; }
  VariableStore& variables() { return variables_; }
  const std::set<const Command*>& executedExpressions() const { return executedExpressions_; }

 protected:
  void Update() override;
  // Holds the coming frame's picture while a segment is being prepared.
  void LateUpdate() override;

 private:
  // The platform's pointer, touches and screen.
  class PlatformInput : public IEngineInput {
   public:
    bool PointerWentDown() override;
    float PointerX() override;
    float PointerY() override;
    int ScreenWidth() override;
    int ScreenHeight() override;
    bool IsPointerOverUIObject() override;
  };

  void PrepareCommands(const Commands& commands, const OptionalId& nextStateId,
                       std::shared_ptr<PrepareOptions> options);
  void CompletePreparation(const std::shared_ptr<PrepareOptions>& options,
                           const std::shared_ptr<Commands>& commands,
                           const std::shared_ptr<ResourceCache>& set,
                           const std::shared_ptr<CommandTimeline>& timeline,
                           const std::shared_ptr<ResourceCache>& previous);
  void JumpImpl(const OptionalId& id, bool play, bool tickFirst, Callback onDone);
  void LoadImpl(const OptionalId& stateId, const OptionalId& commandId, Callback onReady);
  void ResetImpl();
  void ResetModules();

  static std::vector<IModule*>& Registry();
  static std::vector<IModule*> Snapshot() { return Registry(); }
  static bool IsRegistered(IModule* module);
  static void RegisterModuleImpl(IModule* module, std::type_index cls, bool replace, int order);
  static void UnregisterModuleImpl(IModule* module);
  static void RemoveModuleOfClass(std::type_index cls);
  static void RegisterOwnedModule(std::unique_ptr<IModule> module, std::type_index cls);
  template <typename I, typename F>
  static void ForEach(F&& f);

  static inline Engine* instance_ = nullptr;
  static inline bool registryLocked_ = false;

  std::shared_ptr<PrepareOptions> pending_;
  std::shared_ptr<ResourceCache> resources_;
  std::weak_ptr<const void> lastProvider_;
  std::shared_ptr<CommandTimeline> current_;
  std::shared_ptr<CommandTimeline> next_;
  std::shared_ptr<Chapter> chapter_;
  bool running_ = false;
  bool resuming_ = false;
  std::set<const Command*> executedExpressions_;
  VariableStore variables_;
  std::map<std::string, std::string> variablesSnapshot_;
  bool variablesDirty_ = false;
  bool tapRequested_ = false;
  // True while the engine steps its frame: a preparation that finishes then is
  // followed by the step's own module updates.
  bool inFrameStep_ = false;
  float heldFor_ = 0.0f;  // frame time the current preparation has held the picture
  int32_t holdFrames_ = 0;
  PlatformInput platformInput_;
  IEngineInput* input_ = &platformInput_;
  std::vector<std::shared_ptr<ResourceCache>> loadingSets_;  // watched until they finish, cancelled ones too
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <typename I, typename F>
void Engine::ForEach(F&& f) {
  // Over a snapshot, skipping modules that left the registry meanwhile.
  for (IModule* module : Snapshot()) {
    if (!IsRegistered(module)) continue;
    if constexpr (std::is_same_v<I, IModule>) {
      f(*module);
    } else if (auto* typed = dynamic_cast<I*>(module)) {
      f(*typed);
    }
  }
}

}  // namespace kestrova::player
