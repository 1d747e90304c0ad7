/*
 * Implements the fakes that let tests watch the engine from outside. Module calls append
 * "name.Call(args)" to a shared Trace, may then throw on request, and last run the test's script;
 * a few calls skip one of these stages. Resource loads write to the log that CurrentResourceLog
 * points at, whose mode decides whether a load completes inside Load, at Flush or not at all.
 * FakeProvider stays installed as the content provider source for its own lifetime.
 */
#include "tests/support/engine_fakes.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

namespace kestrova::testsupport {

std::string Trace::Joined(const char* separator) const {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += separator;
    out += lines[i];
  }
  return out;
}

// Matches whole lines, so "m.OnReset" does not count a line that merely contains it.
size_t Trace::Count(const std::string& line) const {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// throwIn is compared with the slot each caller passes, which can differ from the trace text:
// updates throw on "UpdateModule" but are traced as "Update".
void RecordingModule::MaybeThrow(const char* slot) const {
  if (throwIn == slot) throw std::runtime_error(fmt::format("{} failed in {}", name, slot));
}

void RecordingModule::SetEnabled(bool enabled) {
  // Traced before the throw, so a failing call still shows in the log.
  trace->Add(fmt::format("{}.SetEnabled({})", name, enabled));
  MaybeThrow("SetEnabled");
}

void RecordingModule::Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) {
  trace->Add(fmt::format("{}.Prepare({})", name, commands.size()));
  MaybeThrow("Prepare");
  if (onPrepare) onPrepare(commands, requests);
}

bool RecordingModule::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) {
  // Apply leaves no trace line of its own; a script that wants one must add it.
  MaybeThrow("Apply");
  return onApply && onApply(timeline, command, lookup);
}

void RecordingModule::Begin(CommandTimeline& timeline, const std::vector<CommandPtr>& commands,
                            IResourceLookup& lookup) {
  trace->Add(fmt::format("{}.Begin({})", name, commands.size()));
  MaybeThrow("Begin");
  if (onBegin) onBegin(timeline, commands, lookup);
}

void RecordingModule::UpdateModule(CommandTimeline&, float dt) {
  // Stored ahead of the recordUpdates test and the throw, so updateDts also holds the steps of
  // untraced and failing updates.
  updateDts.push_back(dt);
  if (recordUpdates) trace->Add(fmt::format("{}.Update({:.4f})", name, dt));
  MaybeThrow("UpdateModule");
}

bool RecordingModule::IsBusy() {
  MaybeThrow("IsBusy");
  return busy;
}

bool RecordingModule::OnInput(int x, int y, int screenWidth, int screenHeight) {
  trace->Add(fmt::format("{}.OnInput({},{},{},{})", name, x, y, screenWidth, screenHeight));
  MaybeThrow("OnInput");
  return consumeTaps;
}

void RecordingModule::OnVariablesChanged(const std::map<std::string, std::string>& variables) {
  std::string text;
  // The map iterates in key order, which makes the text stable: b=2 and a=1 give "a=1,b=2".
  for (const auto& [k, v] : variables) text += fmt::format("{}{}={}", text.empty() ? "" : ",", k, v);
  trace->Add(fmt::format("{}.OnVariablesChanged({})", name, text));
  lastVariables = variables;
}

void RecordingModule::OnReset() { trace->Add(name + ".OnReset"); }

void RecordingModule::ApplySettings(const GameSettings& settings) {
  trace->Add(fmt::format("{}.ApplySettings({})", name, settings.mainVolume));
  lastSettings = settings;
}

void RecordingModule::SetAutoMode(bool autoMode) { trace->Add(fmt::format("{}.SetAutoMode({})", name, autoMode)); }

void RecordingModule::SetAutoEndFlags(bool tapEndsAuto, bool choicesEndAuto) {
  trace->Add(fmt::format("{}.SetAutoEndFlags({},{})", name, tapEndsAuto, choicesEndAuto));
}

std::shared_ptr<ModuleState> RecordingModule::GetState() { return std::make_shared<ModuleState>(); }

void RecordingModule::SetState(const std::shared_ptr<ModuleState>&) {}

// Returns a reference to the pointer so that a test can assign it. The log is not owned here and
// must outlive its use.
ResourceLog*& CurrentResourceLog() {
  static ResourceLog* log = nullptr;
  return log;
}

void ResourceLog::Flush() {
  // The list is moved out first because a completion may start another Later load, which appends
  // to waiting. That one runs at the next Flush.
  auto pending = std::move(waiting);
  waiting.clear();
  for (auto& done : pending) done();
}

namespace {
template <typename Value, typename Res>
void LoadFake(Res& resource, const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  const std::string key = ResourceCache::MakeKey(keyParts);
  ResourceLog* log = CurrentResourceLog();
  if (log) log->loads.push_back(key);
  // Set before onDone runs, so the completion already finds the value. It holds the first key
  // part, while the log line above holds the whole key.
  resource.value = std::make_shared<Value>(Value{keyParts.empty() ? "" : keyParts[0]});
  const Completion mode = log ? log->mode : Completion::Now;
  if (mode == Completion::Now) onDone();
  else if (mode == Completion::Later && log) log->waiting.push_back(std::move(onDone));
}
}  // namespace

void FakeTextureResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  LoadFake<FakeTexture>(*this, keyParts, std::move(onDone));
}
void FakeTextureResource::Unload() {
  // Logs the path, and a second Unload logs nothing because the value is gone.
  if (ResourceLog* log = CurrentResourceLog(); log && value) log->unloads.push_back(value->path);
  value.reset();
}
void FakeAudioResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  LoadFake<FakeClip>(*this, keyParts, std::move(onDone));
}
void FakeAudioResource::Unload() {
  if (ResourceLog* log = CurrentResourceLog(); log && value) log->unloads.push_back(value->path);
  value.reset();
}

FakeProvider::FakeProvider() : provider_(std::make_shared<int>(0)) {
  // The callback reads provider_ at each call, so Switch and Remove show without a new Install. It
  // captures this, hence the uninstall in the destructor.
  CurrentProvider::Install([this]() -> std::shared_ptr<const void> { return provider_; });
}

FakeProvider::~FakeProvider() { CurrentProvider::Install(nullptr); }

}  // namespace kestrova::testsupport
