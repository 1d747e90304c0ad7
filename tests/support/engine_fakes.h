#pragma once
// Recording fakes for the story engine's neighbours:
//   Trace              one ordered log of "who did what" shared by the fakes
//   RecordingModule    a command module of every optional interface, scripted
//   NamedModule<N>     distinct classes of it, for the exact-class registry
//   FakeResource<T>    a TypedResource that completes at once, later or never
//   FakeProvider       the process-wide content provider identity
//   FakeInput          pointer input for the engine's tap routing

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/current_provider.h"
#include "engine/engine.h"
#include "engine/module.h"
#include "engine/resource.h"

namespace kestrova::testsupport {

using namespace kestrova::player;

// A command of type T with an id and a start time.
template <typename T>
std::shared_ptr<T> Cmd(std::string id, float t) {
  auto c = std::make_shared<T>();
  c->id = std::move(id);
  c->startTime = t;
  return c;
}

// A chapter "ch" of the given segments, each an id with its commands.
inline std::shared_ptr<Chapter> MakeChapter(std::vector<std::pair<std::string, std::vector<CommandPtr>>> states) {
  auto chapter = std::make_shared<Chapter>();
  chapter->id = "ch";
  for (auto& [id, commands] : states) {
    Chapter::CommandState state;
    state.id = id;
    state.commands = std::move(commands);
    chapter->states.push_back(std::move(state));
  }
  return chapter;
}

struct Trace {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  void Clear() { lines.clear(); }
  std::string Joined(const char* separator = "\n") const;
  size_t Count(const std::string& line) const;
};

class RecordingModule : public IModule,
                        public IInputModule,
                        public IVariablesListener,
                        public IResettable,
                        public ISettingsListener,
                        public IAutoModeTarget,
                        public IStateful {
 public:
  RecordingModule(std::string name, Trace* trace) : name(std::move(name)), trace(trace) {}

  std::string name;
  Trace* trace;

  // Scripting. Apply: schedule and claim; null declines everything.
  std::function<bool(CommandTimeline&, const CommandPtr&, IResourceLookup&)> onApply;
  std::function<void(const std::vector<CommandPtr>&, IResourceRequests&)> onPrepare;
  std::function<void(CommandTimeline&, const std::vector<CommandPtr>&, IResourceLookup&)> onBegin;
  bool busy = false;
  bool consumeTaps = false;
  bool recordUpdates = true;
  std::string throwIn;  // slot name that throws ("Prepare", "Apply", "Begin", "UpdateModule", ...)

  std::vector<float> updateDts;
  std::map<std::string, std::string> lastVariables;
  GameSettings lastSettings;

  void SetEnabled(bool enabled) override;
  void Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;
  void Begin(CommandTimeline& timeline, const std::vector<CommandPtr>& commands, IResourceLookup& lookup) override;
  void UpdateModule(CommandTimeline& timeline, float dt) override;
  bool IsBusy() override;
  bool OnInput(int x, int y, int screenWidth, int screenHeight) override;
  void OnVariablesChanged(const std::map<std::string, std::string>& variables) override;
  void OnReset() override;
  void ApplySettings(const GameSettings& settings) override;
  void SetAutoMode(bool autoMode) override;
  void SetAutoEndFlags(bool tapEndsAuto, bool choicesEndAuto) override;
  std::shared_ptr<ModuleState> GetState() override;
  void SetState(const std::shared_ptr<ModuleState>& state) override;

 private:
  void MaybeThrow(const char* slot) const;
};

template <int N>
class NamedModule : public RecordingModule {
 public:
  NamedModule(std::string name, Trace* trace) : RecordingModule(std::move(name), trace) {}
  void Register(bool replace, int order) { Engine::RegisterModule(this, replace, order); }
  void Unregister() { Engine::UnregisterModule(this); }
  // Disabling from the engine hides the module, which unregisters it, as a
  // scene component's OnDisable would; enabling registers it again.
  void SetEnabled(bool enabled) override {
    RecordingModule::SetEnabled(enabled);
    if (enabled) Register(false, order); else Unregister();
  }
  int order = 0;
};

// How a fake resource finishes its load.
enum class Completion { Now, Later, Never };

struct ResourceLog {
  std::vector<std::string> loads;    // keys, in load order
  std::vector<std::string> unloads;  // keys, in unload order
  std::vector<std::function<void()>> waiting;  // Later completions, run by Flush
  Completion mode = Completion::Now;
  void Flush();  // completes every Later load
};

// The log the fakes write to; tests set it before making requests.
ResourceLog*& CurrentResourceLog();

template <typename T, int Kind = 0>
class FakeResource : public TypedResource<T> {
 public:
  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override {
    key_ = ResourceCache::MakeKey(keyParts);
    ResourceLog* log = CurrentResourceLog();
    if (log) log->loads.push_back(key_);
    this->value = MakeValue(key_);
    const Completion mode = log ? log->mode : Completion::Now;
    if (mode == Completion::Now) onDone();
    else if (mode == Completion::Later && log) log->waiting.push_back(std::move(onDone));
  }
  void Unload() override {
    if (ResourceLog* log = CurrentResourceLog()) log->unloads.push_back(key_);
    this->value = T{};
  }

 private:
  static T MakeValue(const std::string& key) {
    if constexpr (std::is_same_v<T, std::string>) return "value:" + key;
    else return T{};
  }
  std::string key_;
};

// Stand-ins for the content layer's texture and audio resources.
struct FakeTexture {
  std::string path;
};
struct FakeClip {
  std::string path;
};
class FakeTextureResource : public TypedResource<std::shared_ptr<FakeTexture>> {
 public:
  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
  void Unload() override;
};
class FakeAudioResource : public TypedResource<std::shared_ptr<FakeClip>> {
 public:
  void Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) override;
  void Unload() override;
};

// Installs itself as the current content provider; Switch() makes a new one.
class FakeProvider {
 public:
  FakeProvider();
  ~FakeProvider();
  void Switch() { provider_ = std::make_shared<int>(++generation_); }
  void Remove() { provider_.reset(); }

 private:
  std::shared_ptr<int> provider_;
  int generation_ = 0;
};

class FakeInput : public IEngineInput {
 public:
  bool down = false;
  float x = 0, y = 0;
  int width = 720, height = 1280;
  bool overUI = false;

  void Tap(float px, float py) { down = true; x = px; y = py; }
  bool PointerWentDown() override {
    const bool was = down;
    down = false;  // one frame only
    return was;
  }
  float PointerX() override { return x; }
  float PointerY() override { return y; }
  int ScreenWidth() override { return width; }
  int ScreenHeight() override { return height; }
  bool IsPointerOverUIObject() override { return overUI; }
};

}  // namespace kestrova::testsupport
