/*
 * Runs timed press events through the engine: a small chapter is loaded, frames run until the
 * module reports a running event, and the branch the story takes shows the result as a text line.
 * In the fixture's tests the presses come from a scripted queue in place of the input, while a
 * separate test feeds queued input events to the module's own press check. The last test turns to
 * the margin commands, which shift a text box that layout positions as well. The frame counts take
 * a frame as 0.1 s.
 */
#include "story_ui/qte.h"

#include <gtest/gtest.h>

#include <map>

#include "content/resource_provider.h"
#include "platform/gfx/image.h"
#include "platform/core/log.h"
#include "story_ui/experimental.h"
#include "tests/story_ui/story_ui_fixture.h"

namespace kestrova::player::test {
namespace {

namespace qte = commands::qte;

class Qte : public StoryUiFixture {
 public:
  void SetUp() override {
    StoryUiFixture::SetUp();
    qteObject = platform::SceneObject::Create("qte");
    module = qteObject->AddComponent<QTE>();
    // Each call uses up one entry, so a script of true, false, true counts two presses over three
    // calls. An empty queue reads as not pressed, which lets a test run more frames than it
    // scripts.
    module->pressed = [this] {
      const bool p = !presses.empty() && presses.front();
      if (!presses.empty()) presses.erase(presses.begin());
      return p;
    };
  }
  // Success leads to the line "won" and failure to "lost", so the event log alone tells which ID
  // was followed.
  std::shared_ptr<Chapter> CountChapter(int count, float time) {
    auto c = Cmd<qte::Count>("q", 0);
    c->count = count;
    c->time = time;
    c->nextID = "win";
    c->failID = "lose";
    return MakeChapter({{"s1", {c}}, {"win", {Text("w", 0, "", "won")}}, {"lose", {Text("l", 0, "", "lost")}}});
  }
  platform::SceneObject* qteObject = nullptr;
  QTE* module = nullptr;
  std::vector<bool> presses;  // per module update, front first
};

TEST_F(Qte, CountIsJudgedWhenTheTimeRunsOut) {
  struct Case {
    int count;
    float time;
    std::vector<bool> presses;
    const char* expected;
  };
  // Two presses out of three lose, and a count of 0 wins with no press. With a time of 0 one press
  // is still read before the judgement, as the third and fourth rows differ in nothing else.
  const std::vector<Case> cases = {
      {3, 2.0f, {true, true, true}, "show:|won"},
      {3, 2.0f, {true, false, true}, "show:|lost"},
      {1, 0.0f, {true}, "show:|won"},
      {1, 0.0f, {false}, "show:|lost"},
      {0, 0.5f, {}, "show:|won"},
  };
  for (const auto& c : cases) {
    platform::LogCapture capture;
    Engine::SetChapter(CountChapter(c.count, c.time), nullptr);
    Engine::Load(std::nullopt, nullptr);
    // Frames until the event starts, then the scripted presses.
    while (!module->running()) Frames(1);
    // Filled once the event runs, so that no update before its start can use up a scripted press.
    presses = c.presses;
    // A time of 2.0 gives 20 + 4 = 24 frames; the extra four leave room for the end and the
    // branch, also when the time is 0.
    Frames(static_cast<int>(c.time / 0.1f) + 4);
    EXPECT_EQ(Events(), c.expected) << c.count << " " << c.time;
    // Index 6 is the first letter after "show:|", so 'w' stands for won.
    EXPECT_TRUE(capture.Contains(c.expected[6] == 'w' ? "finished! True" : "finished! False"));
    Engine::Reset();
    Frames(1);
    log.lines.clear();
  }
}

// Frame images come through the current provider; one is missing.
class FrameProvider : public ResourceProvider {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> asked;
  using ResourceProvider::LoadDataImplementation;
  // Answers before it returns, with null for an unknown name, so the frames are settled by the
  // time the event is seen running.
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override {
    asked.push_back(name);
    auto it = files.find(name);
    onLoaded(it == files.end() ? nullptr : std::make_shared<Bytes>(it->second));
  }
};

TEST_F(Qte, RythmLoadsItsFramesEndsAfterThemAndResetForgetsAnEvent) {
  auto provider = std::make_shared<FrameProvider>();
  provider->files["f1.png"] = platform::EncodePng(platform::Image(8, 8)).value();
  ResourceProvider::provider = provider;
  auto r = Cmd<qte::Rythm>("r", 0);
  r->frames = {"f1.png", "f2.png"};
  r->speed = 100;
  r->width = 50;  // two frames of 0.5 s
  r->nextID = "win";
  r->failID = "lose";
  platform::LogCapture capture;
  Engine::SetChapter(MakeChapter({{"s1", {r}}, {"win", {Text("w", 0, "", "won")}}, {"lose", {Text("l", 0, "", "lost")}}}),
                     nullptr);
  Engine::Load(std::nullopt, nullptr);
  while (!module->running()) Frames(1);
  EXPECT_EQ(provider->asked, (std::vector<std::string>{"f1.png", "f2.png"}));
  auto* rythm = dynamic_cast<QTE::RythmEvent*>(module->running());
  ASSERT_NE(rythm, nullptr);
  ASSERT_EQ(rythm->frames.size(), 2u);
  ASSERT_NE(rythm->frames[0], nullptr);
  EXPECT_EQ(rythm->frames[0]->name, "f1.png");
  // A frame that fails to load keeps its slot as null, so the later indexes still match the
  // command's list, and the event plays on.
  EXPECT_EQ(rythm->frames[1], nullptr);
  EXPECT_TRUE(capture.Contains("QTE r: rhythm frame \"f2.png\" did not load"));
  presses = {true, false, false, true};
  Frames(15);
  EXPECT_EQ(Events(), "show:|won");
  // The provider is static and would otherwise serve later tests.
  ResourceProvider::provider = nullptr;

  Engine::SetChapter(CountChapter(1, 5.0f), nullptr);
  Engine::Load(std::nullopt, nullptr);
  while (!module->running()) Frames(1);
  Engine::Reset();
  // 60 frames make 6 s, past the 5 s limit: an event that survived the reset would have shown
  // "lost" by now.
  Frames(60);
  EXPECT_EQ(module->running(), nullptr);
  EXPECT_EQ(Events(), "");
}

TEST(QtePress, PointerMustBeInsideTheScreen) {
  platform::World world;
  platform::Screen::SetSize(100, 100);
  struct Case {
    bool down;
    float x, y;
    bool space;
    bool expected;
  };
  // On a screen 100 wide, x = 100 is already outside. Space counts wherever the pointer is, as the
  // row with x = 200 shows.
  for (const Case c : {Case{true, 10, 10, false, true}, Case{true, 100, 10, false, false},
                       Case{true, -1, 10, false, false}, Case{true, 200, 10, true, true},
                       Case{false, 0, 0, true, true}, Case{false, 0, 0, false, false}}) {
    if (c.down) {
      platform::InputEvent e;
      e.kind = platform::InputEvent::Kind::Down;
      e.position = {c.x, c.y};
      platform::Input::Queue(e);
    }
    if (c.space) {
      platform::InputEvent k;
      k.kind = platform::InputEvent::Kind::KeyDown;
      k.key = platform::Key::Space;
      platform::Input::Queue(k);
    }
    world.Step();
    EXPECT_EQ(QTE::WasPressed(), c.expected) << c.x << " " << c.space;
    // Releases the pointer and steps once more, so the next row's Down is a new press.
    platform::InputEvent up;
    up.kind = platform::InputEvent::Kind::Up;
    platform::Input::Queue(up);
    world.Step();
  }
}

TEST_F(Qte, TextBoxMarginMovesOnlyXAndLayoutKeepsIt) {
  // A box stretched along the bottom of a 400-wide parent: layout puts it at x 0.
  auto parent = platform::RectOf(platform::SceneObject::Create("canvas"));
  parent->SetSizeDelta({400, 800});
  auto* object = platform::SceneObject::Create("box");
  object->SetParent(parent->sceneObject(), false);
  object->SetLocalPosition({5, 7, 9});
  auto* box = platform::RectOf(object);
  box->SetAnchors({0, 0}, {1, 0});
  box->SetPivot({0.5f, 0});
  box->SetSizeDelta({-32, 200});
  const glm::vec3 laidOut = box->localPosition();
  // Layout replaces the x and y set above and keeps z: the bottom edge of an 800-high parent lies
  // at -400 from its centre, and at -500 once the height is 1000.
  ASSERT_EQ(laidOut, glm::vec3(0, -400, 9));
  auto* margin = platform::SceneObject::Create("margin")->AddComponent<Experimental>();
  margin->_textBoxRect = box;
  auto m1 = Cmd<commands::experimental::TextBoxLeftMargin>("m1", 0);
  m1->value = 40;
  auto m2 = Cmd<commands::experimental::TextBoxLeftMargin>("m2", 1);
  m2->value = 0;
  Start(MakeChapter({{"s1", {m1, m2, Wait("w", 2, std::nullopt)}}}));
  EXPECT_EQ(box->localPosition(), glm::vec3(40, -400, 9));
  // The parent grows: layout runs again and the box keeps the story's x.
  parent->SetSizeDelta({600, 1000});
  EXPECT_EQ(box->localPosition(), glm::vec3(40, -500, 9));
  // 12 frames pass the second command's time of 1, whose value 0 takes the margin back.
  Frames(12);
  EXPECT_EQ(box->localPosition(), glm::vec3(0, -500, 9));
  CommandTimeline timeline;
  testsupport::FakeProvider provider;
  // A command of another kind is declined and leaves no event on the timeline.
  EXPECT_FALSE(margin->Apply(timeline, Text("t", 0, "", "x"), *std::make_shared<ResourceCache>()));
  EXPECT_FALSE(timeline.HasEvent(std::string("t")));
}

}  // namespace
}  // namespace kestrova::player::test
