// Resuming a chapter at a saved command: the blocks before the command's
// block are fired again to rebuild what they set up, but what the reader has
// already been through there (popups, questions, quick-time events, jumps,
// waits, the backlog lines) is not played a second time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "data/file_store.h"
#include "platform/core/application.h"

#include "engine/general_commands.h"
#include "story_ui/backlog_recorder.h"
#include "story_ui/qte.h"
#include "tests/story_ui/story_ui_fixture.h"

namespace kestrova::player::test {
namespace {

namespace qte = commands::qte;

class Resume : public StoryUiFixture {
 public:
  void SetUp() override {
    StoryUiFixture::SetUp();
    qteObject = platform::SceneObject::Create("qte");
    module = qteObject->AddComponent<QTE>();
    module->pressed = [] { return false; };  // nobody taps: a running event fails
  }

  // One state of six blocks, closed by a popup, a count event, a yes/no
  // question, a wait (after a question) and a condition that leads back to the
  // start; each later block opens with a text. "won"/"lost" and "yes"/"no" are
  // where the events lead.
  std::shared_ptr<Chapter> Story() {
    auto popup = Cmd<ui::Popup>("p1", 0.1f);
    popup->title = "Tip";
    popup->text = "hello";
    auto count = Cmd<qte::Count>("q1", 0.2f);
    count->count = 1;
    count->time = 0.3f;
    count->nextID = "won";
    count->failID = "lost";
    auto yesNo = Cmd<ui::PopupYesNo>("y1", 0.3f);
    yesNo->title = "";
    yesNo->text = "Follow?";
    yesNo->nextYesID = "yes";
    yesNo->nextNoID = "no";
    auto condition = Cmd<commands::Condition>("k1", 0.4f);
    condition->condition = "1 > 0";
    condition->nextID = "t1";
    condition->elseID = "t1";
    return MakeChapter({{"s1",
                         {Text("t1", 0, "", "one"), popup, Text("t2", 0.1f, "", "two"), count,
                          Text("t3", 0.2f, "", "three"), yesNo, Text("t4", 0.3f, "", "four"),
                          Choice("c1", 0.3f, "Again?", "t1"), Wait("w4", 0.35f, "s2"), condition,
                          Text("t5", 0.45f, "", "five"), Wait("w5", 0.5f, "s2")}},
                        {"s2", {Text("t6", 0, "", "six")}},
                        {"won", {Text("tw", 0, "", "won")}},
                        {"lost", {Text("tl", 0, "", "lost")}},
                        {"yes", {Text("ty", 0, "", "yes")}},
                        {"no", {Text("tn", 0, "", "no")}}});
  }

  platform::SceneObject* qteObject = nullptr;
  QTE* module = nullptr;
};

TEST_F(Resume, ASavedCommandPlaysFromItselfAndNothingBeforeItIsAskedAgain) {
  struct Case {
    const char* at;
    std::vector<std::string> met;     // what the resumed block itself brings
    std::vector<std::string> absent;  // what only the blocks before it hold
    const char* last;                 // the text on screen at the end
  };
  const std::vector<Case> cases = {
      {"t1", {"popup:Tip|hello"}, {}, "one"},
      // The count event of the resumed block runs; nobody taps, so it fails.
      {"t2", {"show:|two"}, {"popup:"}, "lost"},
      {"t3", {"yesno:|Follow?"}, {"popup:", "show:|lost"}, "three"},
      {"t4", {"question:Again?|"}, {"popup:", "yesno:", "show:|lost"}, "four"},
      // The condition before it leads back to the start when it is taken again.
      {"t5", {}, {"popup:", "yesno:", "question:", "show:|lost"}, "five"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    Engine::SetChapter(Story(), nullptr);
    bool ready = false;
    Engine::Load(std::string(c.at), [&] { ready = true; });
    Frames(20);  // long past the count event's time
    EXPECT_TRUE(ready);
    const std::string events = Events();
    for (const auto& line : c.met) EXPECT_NE(events.find(line), std::string::npos) << line << " in " << events;
    for (const auto& line : c.absent) EXPECT_EQ(events.find(line), std::string::npos) << line << " in " << events;
    const size_t shown = events.rfind("show:|");
    ASSERT_NE(shown, std::string::npos) << events;
    EXPECT_EQ(events.substr(shown + 6, events.find(' ', shown) - shown - 6), c.last) << events;
    if (c.at != std::string("t2")) {
      EXPECT_EQ(module->running(), nullptr);
    }
    Engine::Reset();
    Frames(1);
    textUI.popupClose.clear();
    textUI.popupYes.clear();
    textUI.popupNo.clear();
    textUI.questions.clear();
    log.lines.clear();
  }
}

TEST_F(Resume, TheResumedBlockGoesOnAsInPlayAndAWaitBeforeItLeadsNowhere) {
  Engine::SetChapter(Story(), nullptr);
  Engine::Load(std::string("t5"), nullptr);
  Frames(20);
  Events();
  // The first tap meets the resumed block's own wait, not one passed over.
  Tap();
  Frames(3);
  EXPECT_EQ(Events(), "L.input:s2 show:|six");
}

TEST_F(Resume, BacklogKeepsTheLinesOfTheSaveAndAddsOnlyTheResumedOnes) {
  BacklogRecorder recorder;
  Engine::RegisterModule(&recorder, true, 0);
  Engine::SetChapter(Story(), nullptr);
  Engine::Load(std::string("t4"), nullptr);
  Frames(5);
  EXPECT_EQ(recorder.pending(), "four\n");
  Engine::UnregisterModule(&recorder);
}

// A restart in the middle of a segment: what was read of it before is stored
// with the save point and comes back once, and reading on adds after it.
TEST_F(Resume, BacklogKeepsTheLinesReadInTheSegmentBeforeARestart) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-resume-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  data::FileStore::ResetForTesting();
  platform::Application::SetPersistentDataPath(pattern);
  {
    BacklogRecorder first;
    first.Read("en/backlog");
    Engine::RegisterModule(&first, true, 0);
    Engine::SetChapter(Story(), nullptr);
    Engine::Load(std::string("t4"), nullptr);
    Frames(5);
    ASSERT_EQ(first.committed(), "");
    ASSERT_EQ(first.pending(), "four\n");
    first.Save();  // the save point moves on to t5
    Engine::Reset();
    Frames(1);
    Engine::UnregisterModule(&first);
  }
  BacklogRecorder second;
  second.Read("en/backlog");
  Engine::RegisterModule(&second, true, 0);
  Engine::SetChapter(Story(), nullptr);
  Engine::Load(std::string("t5"), nullptr);
  Frames(5);
  EXPECT_EQ(second.GetText(), "four\nfive\n");
  Engine::UnregisterModule(&second);
  data::FileStore::ResetForTesting();
  platform::Application::Reset();
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
}

}  // namespace
}  // namespace kestrova::player::test
