// Taps that must do exactly one thing: finish what is on screen, or go on.

#include <gtest/gtest.h>

#include "engine/game_settings.h"
#include "tests/story_ui/story_ui_fixture.h"

namespace kestrova::player::test {
namespace {

class ContentTaps : public StoryUiFixture {
 protected:
  struct Slide : Command {};
  // A module whose command is a lerp of `seconds`, so a block takes time to play.
  void RegisterSlide(float seconds) {
    slider.onApply = [seconds](CommandTimeline& timeline, const CommandPtr& c, IResourceLookup&) {
      if (!dynamic_cast<Slide*>(c.get())) return false;
      timeline.AddLerp(c->id, c->startTime, seconds, [](float) {});
      return true;
    };
    slider.Register(false, 0);
  }
  testsupport::Trace trace;
  testsupport::NamedModule<3> slider{"slider", &trace};
};

// With text animation off a line appears whole at the end of an entrance; the
// tap that skips the entrance shows it, and only the next tap goes on.
TEST_F(ContentTaps, ATapThatSkipsToALineDoesNotAlsoGoOn) {
  GameSettings settings;
  settings.textAnimation = false;
  content->ApplySettings(settings);
  RegisterSlide(2.0f);
  Start(MakeChapter({{"s1", {Cmd<Slide>("sl", 0), Text("t1", 2, "", "line"), Wait("w", 2, "s2")}},
                     {"s2", {Text("t2", 0, "", "next"), Wait("w2", 0, std::nullopt)}}}));
  Frames(5);
  log.lines.clear();
  Tap();
  Frames(1);
  const std::string first = Events();
  EXPECT_NE(first.find("show:|line"), std::string::npos) << first;
  EXPECT_EQ(first.find("L.input"), std::string::npos) << "one tap skipped and went on: " << first;
  Tap();
  Frames(3);
  EXPECT_NE(Events().find("L.input:s2"), std::string::npos);
}

// Auto mode switched on while a popup is open reaches the tap path: nothing
// behind the popup moves, not even a line left waiting for its tap.
TEST_F(ContentTaps, NothingPassesWhileAPopupIsOpen) {
  auto popup = Cmd<ui::Popup>("p1", 0);
  popup->text = "Mid";
  Start(MakeChapter({{"s1", {Text("t0", 0, "", "before"), popup, Text("t1", 0, "", "after"), Wait("w", 0, "s2")}},
                     {"s2", {Text("t2", 0, "", "next")}}}));
  Frames(10);
  ASSERT_EQ(content->openPopups, 1);
  log.lines.clear();
  content->SetAutoMode(true);
  Frames(60);
  content->nextId = "s2";  // as if a wait had been reached before the popup opened
  EXPECT_FALSE(content->Proceed());
  Frames(3);
  const std::string during = Events();
  EXPECT_EQ(during.find("show:|"), std::string::npos) << during;
  EXPECT_EQ(during.find("L.input"), std::string::npos) << during;
  EXPECT_EQ(content->openPopups, 1);
  ASSERT_EQ(textUI.popupClose.size(), 1u);
  textUI.popupClose[0]();
  Frames(3);
  EXPECT_NE(Events().find("show:|after"), std::string::npos) << "the popup closed, the story goes on";
}

}  // namespace
}  // namespace kestrova::player::test
