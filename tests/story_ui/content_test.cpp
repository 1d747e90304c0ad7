/*
 * Story playback is driven from outside: a test starts a small chapter, advances it by frames,
 * taps, keys or dialog callbacks, and compares the text that Events() returns. Reading the log
 * empties it, so an expected string covers only what happened since the last read or clear, in
 * order. Entries starting with "L." come from the listener, the rest mostly from the text UI.
 * Commands at time 0 already run within Start, which is why many tests check events before the
 * first frame. Loops that reuse the engine usually reset it and step one frame before the next
 * chapter.
 */
#include <gtest/gtest.h>

#include "engine/game_settings.h"
#include "tests/story_ui/story_ui_fixture.h"

namespace kestrova::player::test {
namespace {

using Content_ = StoryUiFixture;

TEST_F(Content_, TapGoesOnFromAFinishedWait) {
  // The text and the wait share time 0, so the wait is already reached when Start returns and the
  // first tap finds it finished.
  Start(MakeChapter({{"s1", {Text("t1", 0, "Ai", "Hello"), Wait("w1", 0, "s2")}},
                     {"s2", {Text("t2", 0, "", "Bye"), Wait("w2", 0, std::nullopt)}}}));
  EXPECT_EQ(Events(), "show:Ai|Hello");
  Tap();
  Frames(4);
  EXPECT_EQ(Events(), "L.input:s2 show:|Bye");
  Tap();  // a wait with no next id: nothing happens
  Frames(2);
  EXPECT_EQ(Events(), "");
  EXPECT_FALSE(content->IsBusy());
}

TEST_F(Content_, FirstTapPlaysTheBlockThenFinishesTheReveal) {
  // Keeps a reveal open until something finishes it, so a "finish" in the log can only come from
  // the tap.
  textUI.holdTyping = true;
  // "two" is due at 5 s and the wait at 6 s, yet a single 0.1 s frame follows the tap: only
  // skipping to the end of the block can show it that early.
  Start(MakeChapter({{"s1", {Text("t1", 0, "", "one"), Text("t2", 5, "", "two"), Wait("w1", 6, "s2")}},
                     {"s2", {Text("t3", 0, "", "three")}}}));
  EXPECT_EQ(Events(), "show:|one");
  Tap();
  Frames(1);
  // The block played to its end, and the reveal that started on the way finished.
  EXPECT_EQ(Events(), "show:|two finish");
  // The wait at 6 s was reached by the skip, so this tap has nothing left to finish and jumps.
  Tap();
  Frames(3);
  EXPECT_EQ(Events(), "L.input:s2 show:|three");
}

TEST_F(Content_, TextShowsWholeWhenTypingIsOff) {
  struct Case {
    const char* name;
    bool disableTyping;
    bool animation;
    bool finished;
  };
  // Either switch alone is enough to show the line whole. The first row is the control: with
  // typing on and animation on, no "finish" follows the show.
  for (const Case c : {Case{"typed", false, true, false}, Case{"disableTyping", true, true, true},
                       Case{"animation off", false, false, true}}) {
    GameSettings settings;
    settings.textAnimation = c.animation;
    content->ApplySettings(settings);
    Start(MakeChapter({{"s1", {Text("t1", 0, "", "x", c.disableTyping), Wait("w", 0, std::nullopt)}}}));
    // The opacity entry comes from ApplySettings above. It has not been read yet, so it leads the
    // string.
    EXPECT_EQ(Events(), std::string("opacity:0.6 show:|x") + (c.finished ? " finish" : "")) << c.name;
    Engine::Reset();
    Frames(1);
    // Drops whatever the reset logged, so the next row's string starts with its own opacity entry.
    log.lines.clear();
  }
}

TEST_F(Content_, SettingsSetTheAutoDelays) {
  struct Case {
    float speed;
    float minDelay;
    float perChar;
  };
  // The three rows lie on straight lines: the minimum is 3 - 2 * speed and the delay per character
  // 0.05 - 0.04 * speed. Speed 0.5 gives 2.0 s and 0.03 s.
  for (const Case c : {Case{0.5f, 2.0f, 0.03f}, Case{0.0f, 3.0f, 0.05f}, Case{1.0f, 1.0f, 0.01f}}) {
    GameSettings settings;
    settings.autoModeSpeed = c.speed;
    content->ApplySettings(settings);
    EXPECT_FLOAT_EQ(content->autoMinDelay, c.minDelay);
    EXPECT_NEAR(content->autoDelayPerChar, c.perChar, 1e-6);
  }
}

// Frames from a shown text to the automatic jump, at 0.1 s per frame.
TEST_F(Content_, AutoModeWaitsByTextLength) {
  struct Case {
    std::string text;
    float seconds;
  };
  std::string faces;  // 50 characters outside the basic plane: 100 UTF-16 units
  for (int i = 0; i < 50; ++i) faces += "\xF0\x9F\x98\x80";
  // The delay is the larger of the 2 s minimum and 0.03 s per UTF-16 unit. 100 letters give 3.0 s;
  // 10 letters give 0.3 s and so fall back to 2.0 s. The faces tell the units apart: 100 units
  // give 3.0 s, while 50 code points would give 2.0 s and 200 bytes 6.0 s.
  for (const Case& c : {Case{std::string(100, 'a'), 3.0f}, Case{std::string(10, 'a'), 2.0f}, Case{faces, 3.0f}}) {
    Start(MakeChapter({{"s1", {Text("t1", 0, "", c.text), Wait("w", 0, "s2")}},
                       {"s2", {Text("t2", 0, "", "next"), Wait("w2", 0, std::nullopt)}}}));
    // The countdown is set when the text shows, even with auto mode still off; switching it on
    // afterwards uses the value already there.
    EXPECT_FLOAT_EQ(content->autoTimer, c.seconds);
    content->SetAutoMode(true);
    log.lines.clear();
    int frames = 0;
    // Events() empties the log on each pass, so the search sees one frame at a time. The cap of
    // 100 frames ends the loop if the jump never comes, and the check below then fails.
    while (Events().find("L.input:s2") == std::string::npos && frames < 100) {
      Frames(1);
      ++frames;
    }
    // 3.0 s at 0.1 s a frame rounds to 30 frames. One frame either way is allowed, as the
    // countdown is a sum of float steps.
    EXPECT_NEAR(frames, static_cast<int>(c.seconds / 0.1f + 0.5f), 1) << c.text.size() << " bytes";
    content->SetAutoMode(false);
    Engine::Reset();
    Frames(1);
  }
}

TEST_F(Content_, AutoCountdownStandsWhilePausedAndATapOnlyEndsAuto) {
  Start(MakeChapter({{"s1", {Text("t1", 0, "", "abc"), Wait("w", 0, "s2")}}, {"s2", {Text("t2", 0, "", "n")}}}));
  content->SetAutoMode(true);
  Engine::SetPaused(true);
  // 30 frames are 3 s, longer than the whole 2 s countdown, so a timer that ran during the pause
  // would show here.
  Frames(30);
  EXPECT_FLOAT_EQ(content->autoTimer, 2.0f);
  Engine::SetPaused(false);
  log.lines.clear();
  Tap();
  Frames(1);
  EXPECT_EQ(Events(), "auto:0");
  EXPECT_FALSE(content->autoMode);
  // 4 s, twice the delay: a countdown that outlived auto mode would have jumped by now.
  Frames(40);
  EXPECT_EQ(Events(), "");  // auto mode is off: no going on by itself
}

TEST_F(Content_, ChoicesConditionsVetoAndJump) {
  // With love at 3, "love > 5" hides "No" and "love > 1" keeps "Maybe". The hidden choice still
  // uses up its number, so the keys end in 0, 2 and 3.
  Start(MakeChapter({{"s1",
                      {Text("t1", 0, "", "Pick"), Choice("c1", 0, "Yes", "s2"), Choice("c2", 0, "No", "s3", "love > 5"),
                       Choice("c3", 0, "Maybe", "s3", "love > 1"), Choice("c4", 0, "Empty", "")}},
                     {"s2", {Text("t2", 0, "", "chose yes"), Wait("w", 0, std::nullopt)}},
                     {"s3", {Text("t3", 0, "", "chose maybe")}}}),
        {{"love", "3"}});
  EXPECT_EQ(Events(), "show:|Pick question:Yes|choice_ch_0_0 question:Maybe|choice_ch_0_2 question:Empty|choice_ch_0_3");
  ASSERT_EQ(textUI.questions.size(), 3u);
  EXPECT_TRUE(content->IsBusy());
  Tap();
  Frames(1);
  EXPECT_EQ(Events(), "");  // taps are swallowed while choosing
  // Pick counts the options on screen, not the choices in the chapter: 2 is "Empty", 0 is "Yes".
  Pick(2);  // empty next id: nothing
  EXPECT_EQ(Events(), "");
  // The listener is asked before anything changes. On a refusal the call is logged but no "clear"
  // follows, and the module stays busy, so the same option can be picked again.
  listener.allowChoices = false;
  Pick(0);
  EXPECT_EQ(Events(), "L.choice:c1>s2|choice_ch_0_0");
  EXPECT_TRUE(content->IsBusy());
  listener.allowChoices = true;
  Pick(0);
  Frames(3);
  EXPECT_EQ(Events(), "L.choice:c1>s2|choice_ch_0_0 clear show:|chose yes");
  EXPECT_FALSE(content->IsBusy());
}

// A choice whose target is a label of its own segment used to leave the
// module busy for good, so no tap went on afterwards.
TEST_F(Content_, ChoiceIntoItsOwnSegmentFreesTheTaps) {
  // "t2" is the id of a text command in the middle of s1, not of a segment. The wait before it has
  // no next id, so only the choice leads there.
  Start(MakeChapter({{"s1",
                      {Choice("c1", 0, "Go", "t2"), Wait("w0", 0, std::nullopt), Text("t2", 1, "", "after"),
                       Wait("w1", 1, "s2")}},
                     {"s2", {Text("t3", 0, "", "end")}}}));
  ASSERT_EQ(textUI.questions.size(), 1u);
  Pick(0);
  Frames(3);
  EXPECT_EQ(Events(), "question:Go|choice_ch_0_0 L.choice:c1>t2|choice_ch_0_0 clear show:|after");
  EXPECT_FALSE(content->IsBusy());
  Tap();
  Frames(3);
  EXPECT_EQ(Events(), "L.input:s2 show:|end");
}

TEST_F(Content_, PopupClosesAndResumesAfterIt) {
  auto popup = Cmd<ui::Popup>("p1", 0);
  popup->title = "Note";
  popup->text = "Hi <variable player/>";
  Start(MakeChapter({{"s1", {popup, Text("t1", 0, "", "after popup"), Wait("w", 0, std::nullopt)}}}));
  // The text at the same time 0 is held back until the popup closes. No variable is set here, so
  // the tag reaches the popup as written.
  EXPECT_EQ(Events(), "popup:Note|Hi <variable player/>");
  EXPECT_TRUE(content->IsBusy());
  ASSERT_EQ(textUI.popupClose.size(), 1u);
  textUI.popupClose[0]();
  Frames(3);
  EXPECT_EQ(Events(), "show:|after popup");
  EXPECT_EQ(content->openPopups, 0);
}

// An earlier lerp that runs past the popup pushes the next block's start
// later; the resume label used to be dropped, leaving playback at the break.
TEST_F(Content_, PopupResumeLabelSurvivesALongLerpBeforeIt) {
  struct Slide : Command {};
  testsupport::Trace trace;
  testsupport::NamedModule<3> slider("slider", &trace);
  // Claims only Slide commands and gives them a 3 s lerp, which outlasts the popup at 1 s.
  slider.onApply = [](CommandTimeline& timeline, const CommandPtr& c, IResourceLookup&) {
    if (!dynamic_cast<Slide*>(c.get())) return false;
    timeline.AddLerp(c->id, c->startTime, 3.0f, [](float) {});
    return true;
  };
  slider.Register(false, 0);
  auto popup = Cmd<ui::Popup>("p1", 1);
  popup->text = "Mid";
  Start(MakeChapter({{"s1", {Cmd<Slide>("sl", 0), popup, Text("t1", 3.5f, "", "resumed"), Wait("w", 3.5f, std::nullopt)}}}));
  // 3 s, enough for both the popup at 1 s and the end of the lerp. The text due at 3.5 s must not
  // show, since the popup is still open.
  Frames(30);
  EXPECT_EQ(Events(), "popup:|Mid");
  textUI.popupClose.at(0)();
  Frames(10);
  EXPECT_EQ(Events(), "show:|resumed");
}

TEST_F(Content_, YesNoPopupJumpsByAnswer) {
  // Builds a new command for each chapter, so the second run shares no object with the first.
  auto make = [] {
    auto yn = Cmd<ui::PopupYesNo>("y1", 0);
    yn->title = "Q";
    yn->text = "Go?";
    yn->nextYesID = "s2";
    yn->nextNoID = "";
    return yn;
  };
  Start(MakeChapter({{"s1", {make()}}, {"s2", {Text("t2", 0, "", "yes!")}}}));
  EXPECT_EQ(Events(), "yesno:Q|Go?");
  textUI.popupNo.at(0)();  // empty target: closes, stays
  Frames(3);
  EXPECT_EQ(Events(), "");
  EXPECT_FALSE(content->IsBusy());
  Engine::Reset();
  Frames(1);
  // The callbacks of the first popup are still in the list; without this, at(0) would answer the
  // old popup instead of the new one.
  textUI.popupYes.clear();
  Start(MakeChapter({{"s1", {make()}}, {"s2", {Text("t2", 0, "", "yes!")}}}));
  log.lines.clear();
  textUI.popupYes.at(0)();
  Frames(3);
  EXPECT_EQ(Events(), "show:|yes!");
}

TEST_F(Content_, ClosingTheTextBoxPausesUntilTapOrEscape) {
  Start(MakeChapter({{"s1", {Text("t1", 0, "", "x"), Wait("w", 0, "s2")}}, {"s2", {Text("t2", 0, "", "y")}}}));
  Events();
  // The same pause is ended once by a tap and once by Escape, and both must log the same.
  for (bool escape : {false, true}) {
    content->Pause();
    Frames(1);
    EXPECT_TRUE(Engine::IsPaused());
    EXPECT_EQ(log.Take(), "L.paused:1 box:0");
    if (escape) Key(platform::Key::Escape);
    else Tap();
    Frames(1);
    EXPECT_FALSE(Engine::IsPaused());
    EXPECT_EQ(Events(), "L.paused:0") << escape;  // the tap only reopened the box
    Frames(1);
    log.lines.clear();
  }
  // The wait reached at the start is still pending after two pauses: neither way of reopening the
  // box used it up.
  Tap();
  Frames(3);
  EXPECT_EQ(Events(), "L.input:s2 show:|y");
}

TEST_F(Content_, VariableChangeShowsTheTextAgainWhole) {
  Start(MakeChapter({{"s1", {Text("t1", 0, "<variable player/>", "Hi <variable player/>"), Wait("w", 0, std::nullopt)}}}),
        {{"player", "Mia"}});
  EXPECT_EQ(Events(), "show:Mia|Hi Mia");
  // The shown line does not use this variable, so changing it must not show the line again.
  Engine::EditVariables()["other"] = "1";
  Frames(2);
  EXPECT_EQ(Events(), "");
  Engine::EditVariables()["player"] = "Noa";
  Frames(2);
  // Both the speaker and the text are filled in again, and "finish" follows at once, so the reader
  // does not watch the same line being typed twice.
  EXPECT_EQ(Events(), "show:Noa|Hi Noa finish");
}

TEST_F(Content_, EndingsReportAndSwitchAutoOff) {
  auto jump = Cmd<ui::JumpToChapter>("j", 0);
  jump->chapterId = "ch9";
  struct Case {
    CommandPtr command;
    const char* expected;
  };
  for (const Case& c : {Case{Cmd<ui::ChapterEnd>("e", 0), "auto:1 auto:0 L.chapterEnd:e"},
                        Case{jump, "auto:1 auto:0 L.jumpToChapter:j>ch9"},
                        Case{Cmd<ui::EpisodeEnd>("x", 0), "auto:1 auto:0 L.episodeEnd:x"}}) {
    // Auto mode goes on before Start so that the ending has something to switch off; "auto:0" must
    // be logged before the listener hears of the ending.
    content->SetAutoMode(true);
    Start(MakeChapter({{"s1", {c.command}}}));
    EXPECT_EQ(Events(), c.expected);
    Engine::Reset();
    Frames(1);
  }
}

TEST_F(Content_, NoTextUiDeclinesEverything) {
  // With no text UI the tap is declined as well: no "L.input" appears, although a wait with a next
  // id stands in the chapter.
  Content::SetTextUI(nullptr);
  Start(MakeChapter({{"s1", {Text("t1", 0, "", "x"), Wait("w", 0, "s2")}}, {"s2", {Text("t2", 0, "", "y")}}}));
  Tap();
  Frames(3);
  EXPECT_EQ(Events(), "");
}

}  // namespace
}  // namespace kestrova::player::test

namespace kestrova::player::test {
namespace {

// A segment whose movements run past its popup: the texts and the wait at the
// popup's time come after it, whether the reader taps while the movements run
// (skipping to the popup) or waits for it, and closing the popup leads on.
TEST_F(Content_, MovementsRunningPastAPopupKeepWhatFollowsIt) {
  struct Slide : Command {};
  struct Case {
    float slide;  // seconds the segment's movement runs
    bool tap;     // the reader taps while it runs
  };
  // The popup comes at 0.5 s, so a slide of 1.0 s runs past it and one of 0.4 s ends before it;
  // both are tried with and without a tap.
  for (const Case c : {Case{1.0f, true}, Case{1.0f, false}, Case{0.4f, true}, Case{0.4f, false}}) {
    SCOPED_TRACE(testing::Message() << "slide " << c.slide << (c.tap ? ", tapped" : ""));
    testsupport::Trace trace;
    testsupport::NamedModule<3> slider("slider", &trace);
    float progress = 0;
    slider.onApply = [&](CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
      if (!dynamic_cast<Slide*>(command.get())) return false;
      timeline.AddLerp(command->id, command->startTime, c.slide, [&progress](float t) { progress = t; });
      return true;
    };
    slider.Register(false, 0);
    auto popup = Cmd<ui::Popup>("p1", 0.5f);
    popup->text = "Tip";
    Start(MakeChapter({{"s1",
                        {Cmd<Slide>("sl", 0), Text("t4", 0, "", "first", true), popup, Text("t5", 0.5f, "", "after"),
                         Wait("w", 0.5f, "s2")}},
                       {"s2", {Text("t6", 0, "", "next", true), Wait("w2", 0, std::nullopt)}}}));
    if (c.tap) Tap();  // 0.3 s in
    // After a tap two frames must be enough to reach the popup; without one, 10 frames add a full
    // second, well past 0.5 s.
    Frames(c.tap ? 2 : 10);
    std::string events = Events();
    EXPECT_NE(events.find("popup:|Tip"), std::string::npos) << events;
    ASSERT_EQ(textUI.popupClose.size(), 1u);
    textUI.popupClose[0]();
    // Leaves the list empty, so the size check finds exactly one popup in the next case too.
    textUI.popupClose.clear();
    Frames(20);
    events = Events();
    EXPECT_NE(events.find("show:|after"), std::string::npos) << events;
    EXPECT_NEAR(progress, 1.0f, 0.002f) << "the movement ends";
    // The first tap may be spent on finishing the line, so there are two. A spare one does no
    // harm: the wait in s2 has no next id.
    for (int i = 0; i < 2; ++i) {
      Tap();
      Frames(3);
    }
    events = Events();
    EXPECT_NE(events.find("show:|next"), std::string::npos) << "stuck after the popup: " << events;
    // onApply refers to this pass's progress and case, so the module is taken out before they go
    // out of scope.
    slider.Unregister();
  }
}

}  // namespace
}  // namespace kestrova::player::test
