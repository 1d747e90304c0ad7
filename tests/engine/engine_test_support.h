/*
 * Plays chapters made of small commands against a real Engine and turns what happens into one
 * string a test can compare. The Make functions fill the commands; StoryModule turns them into
 * timeline events that write to the shared trace as they fire. A test installs and loads a
 * chapter, steps the world with Frames, queues input with Tap, and reads and empties the trace
 * with Take. A live wait leaves its target in nextId, which a later tap uses up in OnInput.
 */
#pragma once
// Small chapters built in test code, and a fixture with a World, the engine
// component, the General module and recording modules.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/blocking_command.h"
#include "engine/engine.h"
#include "engine/general.h"
#include "engine/general_commands.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "tests/support/engine_fakes.h"

namespace kestrova::player::test {

using namespace kestrova::testsupport;

// A line of text: an event that writes "say:<text>" to the trace.
struct Say : Command {
  std::string text;
};
// A wait for a tap: an event, then a block break; a tap goes on at nextID.
struct Wait : BlockingCommand {
  // Left empty, this wait gives a tap nowhere to go, and OnInput declines the tap unless SkipToEnd
  // takes it.
  OptionalId nextID;
};
// A command no module handles.
struct Unhandled : Command {};
// A command that asks for a resource.
struct Picture : Command {
  std::string path;
};

inline CommandPtr MakeSay(std::string id, float t, std::string text) {
  auto c = std::make_shared<Say>();
  c->id = std::move(id);
  c->startTime = t;
  c->text = std::move(text);
  return c;
}
inline CommandPtr MakeWait(std::string id, float t, OptionalId next) {
  auto c = std::make_shared<Wait>();
  c->id = std::move(id);
  c->startTime = t;
  c->nextID = std::move(next);
  return c;
}
inline CommandPtr MakeJump(std::string id, float t, OptionalId next) {
  auto c = std::make_shared<commands::Jump>();
  c->id = std::move(id);
  c->startTime = t;
  c->nextID = std::move(next);
  return c;
}
// With score at 3, "score > 2" leads to next; with score never set it leads to otherwise.
inline CommandPtr MakeCondition(std::string id, float t, std::string condition, OptionalId next, OptionalId otherwise) {
  auto c = std::make_shared<commands::Condition>();
  c->id = std::move(id);
  c->startTime = t;
  c->condition = std::move(condition);
  c->nextID = std::move(next);
  c->elseID = std::move(otherwise);
  return c;
}
inline CommandPtr MakeExpression(std::string id, float t, std::string expression) {
  auto c = std::make_shared<commands::Expression>();
  c->id = std::move(id);
  c->startTime = t;
  c->expression = std::move(expression);
  return c;
}
inline CommandPtr MakePicture(std::string id, float t, std::string path) {
  auto c = std::make_shared<Picture>();
  c->id = std::move(id);
  c->startTime = t;
  c->path = std::move(path);
  return c;
}

using testsupport::MakeChapter;

// The stand-in text module: schedules Say and Wait, requests Picture
// resources, takes taps at a finished wait and jumps to its next id.
class StoryModule : public NamedModule<1> {
 public:
  explicit StoryModule(Trace* trace) : NamedModule<1>("story", trace) {
    order = -100;
    // Keeps story.Update lines out of the trace, so frame times come from the probe alone.
    recordUpdates = false;
    onPrepare = [](const std::vector<CommandPtr>& commands, IResourceRequests& requests) {
      for (const auto& c : commands) {
        if (auto* p = dynamic_cast<Picture*>(c.get())) requests.Add<FakeTextureResource>(p->path);
      }
    };
    // True claims the command. Jump, Condition, Expression and Unhandled fall through to false
    // here.
    onApply = [this](CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) -> bool {
      if (auto say = std::dynamic_pointer_cast<Say>(command)) {
        // The event holds the command by shared pointer, so the text stays valid however late it
        // fires.
        timeline.AddEvent(say->id, say->startTime, [this, say](float) {
          this->trace->Add(fmt::format("say:{}{}{}", say->text, Engine::IsLive() ? "" : " (not live)",
                                       Engine::IsCatchingUp() ? " (caught up)" : ""));
        });
        return true;
      }
      if (auto wait = std::dynamic_pointer_cast<Wait>(command)) {
        timeline.AddEvent(wait->id, wait->startTime, [this, wait](float) {
          this->trace->Add("wait:" + wait->id.value_or(""));
          // A wait that fires while the engine is not live is traced but gives taps no target.
          if (Engine::IsLive()) nextId = wait->nextID;
        });
        // Added after the event, so the wait still fires in the block it closes and commands
        // applied later fall into the next one.
        timeline.AddBreak();
        return true;
      }
      if (auto picture = std::dynamic_pointer_cast<Picture>(command)) {
        // Looked up while the command is applied, not from an event, so the line tells whether the
        // texture was there at that moment.
        const bool found = lookup.Get<std::shared_ptr<FakeTexture>>(picture->path) != nullptr;
        this->trace->Add(fmt::format("picture:{}:{}", picture->path, found ? "loaded" : "missing"));
        return true;
      }
      return false;
    };
    // A target left by an earlier wait must not survive into a new begin, or a tap could jump to a
    // stale id.
    onBegin = [this](CommandTimeline&, const std::vector<CommandPtr>&, IResourceLookup&) { nextId.reset(); };
  }
  // Records the tap before deciding, so a declined tap shows in the trace too. SkipToEnd gets the
  // first chance; only when it returns false does the tap jump to the wait's target.
  bool OnInput(int x, int y, int w, int h) override {
    RecordingModule::OnInput(x, y, w, h);
    if (!takeTaps) return false;
    if (Engine::SkipToEnd()) return true;
    if (!nextId) return false;
    const OptionalId next = nextId;
    // Cleared before the jump, because a wait fired during the jump may set nextId again and a
    // later reset would lose it.
    nextId.reset();
    Engine::Jump(next, true);
    return true;
  }
  bool takeTaps = true;
  OptionalId nextId;
};

class EngineFixture : public testing::Test {
 public:
  void SetUp() override {
    Engine::ClearRegistry();
    platform::Screen::SetSize(720, 1280);
    testsupport::CurrentResourceLog() = &resources;
    engineObject = platform::SceneObject::Create("engine");
    engine = engineObject->AddComponent<Engine>();
    generalObject = platform::SceneObject::Create("general");
    general = generalObject->AddComponent<General>();
    story = std::make_unique<StoryModule>(&trace);
    // Order -100 against the probe's 0 matches the expected traces, where story stands before
    // probe in each pair.
    story->Register(false, -100);
  }
  void TearDown() override {
    story.reset();
    // The log is a member of this fixture, so the shared pointer to it must not outlive the test.
    testsupport::CurrentResourceLog() = nullptr;
    Engine::ClearRegistry();
  }

  // Steps frames; each frame's trace lines are closed by "|".
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world.Step();
      trace.Add("|");
      // The release is queued only after a frame has run, so press and release reach the engine in
      // different frames.
      if (pendingUp) {
        platform::Input::Queue(*pendingUp);
        pendingUp.reset();
      }
    }
  }
  std::string Take() {
    std::string out = trace.Joined(" ");
    trace.Clear();
    return out;
  }
  // Only queues the press; nothing happens until Frames runs. A second Tap before that replaces
  // the pending release, leaving two presses with one release.
  void Tap(float x = 100, float y = 100) {
    platform::InputEvent down;
    down.kind = platform::InputEvent::Kind::Down;
    down.position = {x, y};
    platform::Input::Queue(down);
    platform::InputEvent up = down;
    up.kind = platform::InputEvent::Kind::Up;
    pendingUp = up;
  }
  void Start(std::shared_ptr<Chapter> chapter, OptionalId at = std::nullopt) {
    Engine::SetChapter(std::move(chapter), nullptr);
    Engine::Load(at, nullptr);
  }

  platform::World world;
  // Declared before story and probe, which keep its address: members are destroyed in reverse
  // order, so the trace outlives both.
  Trace trace;
  ResourceLog resources;
  FakeProvider provider;
  platform::SceneObject* engineObject = nullptr;
  Engine* engine = nullptr;
  platform::SceneObject* generalObject = nullptr;
  General* general = nullptr;
  std::unique_ptr<StoryModule> story;
  std::optional<platform::InputEvent> pendingUp;
  // A module whose update times show the held frames.
  NamedModule<2> probe{"probe", &trace};
};

}  // namespace kestrova::player::test
