/*
 * Gives each test its own world with an Engine, a General and a Content component, and points the
 * engine's input and Content's static UI and listener at fakes the fixture owns. A test builds a
 * chapter with the inline command helpers, passes it to Start, then moves it along with Frames,
 * Tap, Key and Pick. The text UI and the listener write to one shared log, which Events reads and
 * empties.
 */
#pragma once
// A World with the engine, the General module and the text module, a recording
// text UI and listener, and small chapters built in code.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/story_records.h"
#include "engine/engine.h"
#include "engine/general.h"
#include "engine/general_commands.h"
#include "platform/core/input.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "story_ui/content.h"
#include "tests/story_ui/support/story_ui_fakes.h"
#include "tests/support/engine_fakes.h"

namespace kestrova::player::test {

namespace ui = commands::ui;

using testsupport::Cmd;
inline CommandPtr Text(std::string id, float t, std::string speaker, std::string text, bool noTyping = false) {
  auto c = Cmd<ui::Text>(std::move(id), t);
  c->speaker = std::move(speaker);
  c->text = std::move(text);
  c->disableTyping = noTyping;
  return c;
}
inline CommandPtr Wait(std::string id, float t, std::optional<std::string> next) {
  auto c = Cmd<ui::WaitInput>(std::move(id), t);
  c->nextID = std::move(next);
  return c;
}
inline CommandPtr Choice(std::string id, float t, std::string text, std::optional<std::string> next,
                         std::string condition = "") {
  auto c = Cmd<ui::Choice>(std::move(id), t);
  c->text = std::move(text);
  c->nextID = std::move(next);
  c->condition = std::move(condition);
  return c;
}

using testsupport::MakeChapter;

class StoryUiFixture : public testing::Test {
 public:
  void SetUp() override {
    Engine::ClearRegistry();
    platform::Screen::SetSize(720, 1280);
    engineObject = platform::SceneObject::Create("engine");
    engine = engineObject->AddComponent<Engine>();
    engine->SetInput(&input);
    generalObject = platform::SceneObject::Create("general");
    generalObject->AddComponent<General>();
    // These statics are set before the Content component is added, so whatever it does from then
    // on finds the fakes in place.
    Content::SetTextUI(&textUI);
    Content::listener = &listener;
    contentObject = platform::SceneObject::Create("content");
    content = contentObject->AddComponent<Content>();
    content->frameTime = [] { return 0.1f; };
    // Drops whatever the setup logged, so the first Events of a test holds only what the test
    // caused.
    log.lines.clear();
  }
  void TearDown() override {
    // The fakes are members and die with the fixture, while these statics live on, so the pointers
    // must go before the next test.
    Content::SetTextUI(nullptr);
    Content::listener = nullptr;
    Engine::ClearRegistry();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step();
  }
  void Tap() { input.Tap(100, 100); }
  // Keys go through the platform's static queue, whereas Tap goes to the FakeInput given to the
  // engine.
  void Key(platform::Key key) {
    platform::InputEvent e;
    e.kind = platform::InputEvent::Kind::KeyDown;
    e.key = key;
    platform::Input::Queue(e);
  }
  // Variables are set after the chapter, which starts with none.
  void Start(std::shared_ptr<Chapter> chapter, std::map<std::string, std::string> vars = {}) {
    Engine::SetChapter(std::move(chapter), nullptr);
    for (auto& [k, v] : vars) Engine::EditVariables()[k] = v;
    Engine::Load(std::nullopt, nullptr);
    Frames(3);
  }
  // Takes option i (from 0) as the UI would: the callback may clear the list.
  void Pick(size_t i) {
    // A copy keeps the function alive while it runs, since clearing the list destroys the stored
    // one. An index past the last option throws from at().
    auto onChoice = textUI.questions.at(i).second;
    onChoice();
  }
  // The log without the per-frame visibility and ready-icon lines.
  std::string Events() {
    // Lines "show:Ann|Hi", "ready:1", "finish" come back as "show:Ann|Hi finish". The skipped
    // lines are cleared too, so a later call can't find them.
    std::string out;
    for (const auto& line : log.lines) {
      if (line.rfind("box:", 0) == 0 || line.rfind("ready:", 0) == 0) continue;
      if (!out.empty()) out += ' ';
      out += line;
    }
    log.lines.clear();
    return out;
  }

  platform::World world{platform::WorldSettings{0.1, 0.1}};
  // Declared before the two recorders, which keep its address, so it is built before them and
  // destroyed after them.
  testsupport::CallLog log;
  testsupport::RecordingTextUI textUI{&log};
  testsupport::RecordingListener listener{&log};
  testsupport::FakeInput input;
  platform::SceneObject* engineObject = nullptr;
  platform::SceneObject* generalObject = nullptr;
  platform::SceneObject* contentObject = nullptr;
  Engine* engine = nullptr;
  Content* content = nullptr;
};

}  // namespace kestrova::player::test
