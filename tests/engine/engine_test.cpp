// The engine's operations: registry, switches, taps, variables, preparation,
// jumps, loads, resets, ad-hoc lists and the frame-boundary guard.

#include "tests/engine/engine_test_support.h"

#include "engine/ui_commands.h"

namespace kestrova::player::test {
namespace {

// Lists the modules in registry order. One that is not a RecordingModule has no name to show and
// appears as "?".
std::string Names(const std::vector<IModule*>& modules) {
  std::string out;
  for (IModule* m : modules) {
    if (!out.empty()) out += ",";
    auto* r = dynamic_cast<RecordingModule*>(m);
    out += r ? r->name : "?";
  }
  return out;
}

// ---- registry --------------------------------------------------------------------

class Registry : public testing::Test {
 protected:
  // The registry belongs to the Engine class and not to an object, so whatever one test leaves in
  // it would reach the next.
  void SetUp() override { Engine::ClearRegistry(); }
  void TearDown() override { Engine::ClearRegistry(); }
  Trace trace;
};

TEST_F(Registry, OrderFollowsTheSignOfTheOrderAndTheEnableSequence) {
  NamedModule<10> scene("scene", &trace);
  NamedModule<11> audio("audio", &trace);
  NamedModule<12> text("text", &trace);
  NamedModule<13> qte("qte", &trace);
  scene.Register(false, 0);
  audio.Register(false, 5);
  // Only the sign matters. A negative order puts the module at the front at the time it registers,
  // so "qte" with -1 lands ahead of "text" with -100 because it came later. Zero and positive
  // orders go to the end.
  text.Register(false, -100);
  qte.Register(false, -1);
  EXPECT_EQ(Names(Engine::modules()), "qte,text,scene,audio");
}

TEST_F(Registry, SameClassIsKeptUnlessReplacedAndReplacementGoesToTheEnd) {
  NamedModule<10> backlog1("backlog1", &trace);
  // The same template number makes this the same class as backlog1, and the registry holds one
  // module of a class. Other numbers give separate classes.
  NamedModule<10> backlog2("backlog2", &trace);
  NamedModule<11> other("other", &trace);
  backlog1.Register(false, 0);
  other.Register(false, 0);
  backlog2.Register(false, 0);  // ignored: the class is registered
  EXPECT_EQ(Names(Engine::modules()), "backlog1,other");
  // Replacing removes the old module and appends the new one, so the replacement does not take
  // over the old position.
  backlog2.Register(true, 0);
  EXPECT_EQ(Names(Engine::modules()), "other,backlog2");
  backlog1.Unregister();  // not registered: nothing
  EXPECT_EQ(Names(Engine::modules()), "other,backlog2");
}

TEST_F(Registry, ExactClassMatchIgnoresSubclasses) {
  struct Base : RecordingModule {
    using RecordingModule::RecordingModule;
  };
  struct Derived : Base {
    using Base::Base;
  };
  // A derived object would pass a dynamic_cast to Base. The registry compares the exact class
  // instead, so both are kept.
  Base base("base", &trace);
  Derived derived("derived", &trace);
  Engine::RegisterModule(&base, false, 0);
  Engine::RegisterModule(&derived, false, 0);
  EXPECT_EQ(Names(Engine::modules()), "base,derived");
}

TEST_F(Registry, LockedRegistryIgnoresChangesButExtraCommandsStillRemove) {
  struct Cue : Command {};
  // An extra command is held as a module of its own, which is why the size below is 2.
  Engine::RegisterExtraCommand<Cue>(nullptr, [](Cue&) {});
  NamedModule<10> a("a", &trace);
  a.Register(false, 0);
  ASSERT_EQ(Engine::modules().size(), 2u);
  {
    platform::World world;
    auto* engine = platform::SceneObject::Create("engine")->AddComponent<Engine>();
    (void)engine;
    // Disabling the engine locks the registry while the modules switch off.
    NamedModule<11> b("b", &trace);
    Engine::SetEnabled(false);
    EXPECT_TRUE(Engine::registryLocked());
    b.Register(false, 0);
    a.Unregister();
    // Registering the type again first removes its old module, and that works even while locked.
    // Adding the new one is then ignored, so only "a" is left.
    Engine::RegisterExtraCommand<Cue>(nullptr, nullptr);
    EXPECT_EQ(Names(Engine::modules()), "a");
    Engine::SetEnabled(true);
    EXPECT_FALSE(Engine::registryLocked());
  }
}

TEST_F(Registry, ADestroyedModuleLeavesTheRegistry) {
  {
    // Unregisters itself when it goes out of scope; otherwise the registry would keep a pointer to
    // a dead object.
    NamedModule<10> shortLived("short", &trace);
    shortLived.Register(false, 0);
    EXPECT_EQ(Engine::modules().size(), 1u);
  }
  EXPECT_TRUE(Engine::modules().empty());
}

// ---- the engine ---------------------------------------------------------------------

using EngineTest = EngineFixture;

TEST_F(EngineTest, SecondEngineNeverReplacesTheFirst) {
  auto* second = platform::SceneObject::Create("second")->AddComponent<Engine>();
  EXPECT_EQ(Engine::instance(), engine);
  EXPECT_NE(second, engine);
}

TEST_F(EngineTest, DisableAndEnableKeepMembersAndOrderAndStopTheFrameStep) {
  probe.Register(false, 0);
  const std::string before = Names(Engine::modules());
  // The General module is not a RecordingModule, which is why Names cannot show it by name.
  EXPECT_EQ(before, "story,?,probe");  // ? is the General module
  Engine::SetEnabled(false);
  Frames(2);
  EXPECT_TRUE(probe.updateDts.empty());  // no frame step while disabled
  Engine::SetEnabled(true);
  EXPECT_EQ(Names(Engine::modules()), before);
  // Each switch must reach a module exactly once, even though it stays a member throughout.
  EXPECT_EQ(trace.Count("probe.SetEnabled(false)"), 1u);
  EXPECT_EQ(trace.Count("probe.SetEnabled(true)"), 1u);
  Frames(1);
  EXPECT_EQ(probe.updateDts.size(), 1u);
}

TEST_F(EngineTest, GeneralModuleRegistersWithItsObject) {
  EXPECT_NE(std::find(Engine::modules().begin(), Engine::modules().end(), static_cast<IModule*>(general)),
            Engine::modules().end());
  // Deactivating the object by itself removes the module. Switching the engine off deactivates it
  // too, but the registry is locked then and the module stays a member.
  generalObject->SetActive(false);
  EXPECT_EQ(std::find(Engine::modules().begin(), Engine::modules().end(), static_cast<IModule*>(general)),
            Engine::modules().end());
  // Switching the engine off and on hides and shows the object; membership survives.
  generalObject->SetActive(true);
  const auto before = Engine::modules();
  Engine::SetEnabled(false);
  EXPECT_FALSE(generalObject->activeSelf());
  Engine::SetEnabled(true);
  EXPECT_TRUE(generalObject->activeSelf());
  EXPECT_EQ(Engine::modules(), before);
}

TEST_F(EngineTest, PausingStopsTheTimelineButNotUpdatesOrTaps) {
  Start(MakeChapter({{"s1", {MakeSay("a", 0.2f, "late")}}}));
  Frames(2);
  Engine::SetPaused(true);
  EXPECT_TRUE(Engine::IsPaused());
  // Paused counts as not live, and skipping to the end is refused in that state.
  EXPECT_FALSE(Engine::IsLive());
  EXPECT_FALSE(Engine::SkipToEnd());
  // The story then lets the tap pass unconsumed, but the call is still traced.
  story->takeTaps = false;
  trace.Clear();
  Tap();
  Frames(10);
  // Ten frames have passed and the playhead has not moved, while the tap below was still
  // delivered.
  EXPECT_EQ(Engine::instance()->current()->position(), 0);
  EXPECT_EQ(trace.Count("say:late"), 0u);
  EXPECT_EQ(trace.Count("story.OnInput(100,100,720,1280)"), 1u);
  Engine::SetPaused(false);
  Frames(7);
  EXPECT_EQ(trace.Count("say:late"), 1u);
}

// A real tap must lie on the screen, miss the UI and find no module busy; its coordinates are
// truncated, so 10.7 and 20.2 arrive as 10 and 20. A requested tap has no position and arrives as
// -1,-1. It is still dropped while a module is busy.
TEST_F(EngineTest, TapRouting) {
  struct Case {
    const char* name;
    float x, y;
    bool overUI, busy, requested;
    const char* expected;
  };
  // The screen is 720 wide, so the last valid column is 719 and x = 720 is already outside. The
  // 9999 of the requested case is not passed on, because RequestTap takes no position.
  const Case cases[] = {
      {"inside", 10.7f, 20.2f, false, false, false, "story.OnInput(10,20,720,1280)"},
      {"off the right edge", 720.0f, 5.0f, false, false, false, ""},
      {"below the screen", 5.0f, -1.0f, false, false, false, ""},
      {"over a UI element", 10.0f, 10.0f, true, false, false, ""},
      {"while busy", 10.0f, 10.0f, false, true, false, ""},
      {"requested", 9999.0f, 9999.0f, false, false, true, "story.OnInput(-1,-1,720,1280)"},
      {"requested while busy", 0.0f, 0.0f, false, true, true, ""},
  };
  story->takeTaps = false;
  for (const auto& c : cases) {
    trace.Clear();
    probe.busy = c.busy;
    // The probe is a member only in the busy cases, so that it takes no part in the routing of the
    // others.
    if (!probe.busy) probe.Unregister(); else probe.Register(false, 0);
    platform::Input::SetPointerOverUIHook([&](int) { return c.overUI; });
    if (c.requested) Engine::RequestTap(); else Tap(c.x, c.y);
    story->recordUpdates = false;
    probe.recordUpdates = false;
    Frames(1);
    std::string got;
    for (const auto& line : trace.lines) {
      if (line.find("OnInput") != std::string::npos) got += line;
    }
    EXPECT_EQ(got, c.expected) << c.name;
    // One more frame, so that the input of this case is over before the next one starts.
    Frames(1);
  }
  // The hook is shared state and refers to an entry of the local table, so it must be gone before
  // the test returns.
  platform::Input::SetPointerOverUIHook(nullptr);
}

TEST_F(EngineTest, FirstModuleThatConsumesTheTapEndsRouting) {
  NamedModule<3> second("second", &trace);
  second.consumeTaps = true;
  second.Register(false, 0);
  NamedModule<4> third("third", &trace);
  third.Register(false, 0);
  story->takeTaps = false;
  Engine::RequestTap();
  // Called directly and without a frame, so the trace holds nothing but the routing. The result
  // says whether a module consumed the tap, and "third" is not asked after "second" has.
  EXPECT_TRUE(engine->ProcessInput());
  EXPECT_EQ(trace.Joined(" "), "story.OnInput(-1,-1,720,1280) second.OnInput(-1,-1,720,1280)");
}

TEST_F(EngineTest, VariableEditsNotifyOnlyWhenSomethingChanged) {
  probe.Register(false, 0);
  probe.recordUpdates = false;
  story->recordUpdates = false;
  // Asking for the variables marks them dirty even if nothing is written. The comparison at the
  // next frame decides whether there is anything to report.
  Engine::EditVariables();
  Frames(1);
  EXPECT_EQ(trace.Joined(" "), "|");  // marked dirty, nothing changed: no notice
  trace.Clear();
  Engine::EditVariables()["player"] = "Mia";
  EXPECT_EQ(trace.Joined(" "), "");  // not before the next frame
  Frames(2);
  // Each "|" marks the end of a frame. Both notices come in the first frame, and the second frame
  // does not repeat them.
  EXPECT_EQ(trace.Joined(" "), "story.OnVariablesChanged(player=Mia) probe.OnVariablesChanged(player=Mia) | |");
  trace.Clear();
  Engine::EditVariables()["player"] = "Mia";  // same value
  Frames(1);
  EXPECT_EQ(trace.Joined(" "), "|");
  EXPECT_EQ(Engine::SubstituteVariables("Hi <variable=player/>"), "Hi Mia");
}

TEST_F(EngineTest, ExecuteExpressionOncePerCommandObjectUntilTheStateIsPreparedAgain) {
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "x")}}}));
  Command command;
  Engine::ExecuteExpression(&command, "n++");
  // Skipped because this command object has already run its expression. The memory is kept per
  // object, so the same text in another command would still run.
  Engine::ExecuteExpression(&command, "n++");
  EXPECT_EQ(Engine::EditVariables()["n"], "1");
  // A jump prepares the state again and forgets which commands have run, while the variables keep
  // their values. The next n++ therefore gives 2.
  Engine::Jump("s1", true);
  EXPECT_TRUE(Engine::instance()->executedExpressions().empty());
  Engine::ExecuteExpression(&command, "n++");
  EXPECT_EQ(Engine::EditVariables()["n"], "2");
}

TEST_F(EngineTest, HasCommandFindsStatesAndCommandsOrTimelineEventsWithoutAChapter) {
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "x")}}, {"s2", {MakeSay("b", 0.0f, "y")}}}));
  EXPECT_TRUE(Engine::HasCommand("s2"));
  EXPECT_TRUE(Engine::HasCommand("b"));
  EXPECT_FALSE(Engine::HasCommand("zzz"));
  // An ad-hoc list takes the place of the chapter, so lookups now search the current timeline.
  Engine::SetCommands({MakeSay("adhoc", 0.0f, "z")}, nullptr);
  EXPECT_FALSE(Engine::HasCommand("b"));
  // The prepared list sits in the next timeline until SetSpan makes it the current one. Only then
  // can "adhoc" be found.
  Engine::SetSpan(0.0f, 1.0f, false, nullptr);
  EXPECT_TRUE(Engine::HasCommand("adhoc"));
}

TEST_F(EngineTest, ApplySettingsAndTextModeReachTheirListeners) {
  GameSettings settings;
  settings.mainVolume = 0.25f;
  // Null settings are ignored: the expected trace has a single ApplySettings entry, the one from
  // the call below.
  Engine::ApplySettings(nullptr);
  Engine::ApplySettings(&settings);
  Engine::SetTextMode(true, true, false);
  EXPECT_EQ(trace.Joined(" "), "story.ApplySettings(0.25) story.SetAutoMode(true) story.SetAutoEndFlags(true,false)");
}

TEST_F(EngineTest, RenderSnapshotAnswersAtOnceWithoutATexture) {
  bool called = false;
  // No frame runs here, so the callback must be called before RenderSnapshot returns, and with a
  // null target.
  Engine::RenderSnapshot(10, 10, {}, 0.0f, [&](platform::RenderTexture* target) {
    called = true;
    EXPECT_EQ(target, nullptr);
  });
  EXPECT_TRUE(called);
}

// ---- preparation, jumps and loads -----------------------------------------------------

TEST_F(EngineTest, JumpToASecondStateWaitsForItsResources) {
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "one")}},
                     {"s2", {MakePicture("p", 0.0f, "bg.png"), MakeSay("b", 0.0f, "two")}}}));
  // Loads are now held back until Flush, which keeps the jump in its preparing stage for as long
  // as the test needs.
  resources.mode = Completion::Later;
  trace.Clear();
  Engine::Jump("s2", true);
  EXPECT_TRUE(Engine::IsPreparing());
  EXPECT_FALSE(Engine::IsLive());
  EXPECT_EQ(Engine::instance()->current()->blocks()[0]->events.size(), 0u);  // cleared at once
  bool loaded = false;
  // A refused load still runs its callback at once, because a caller waiting for it would
  // otherwise hang. The jump below behaves the same way.
  Engine::Load("s1", [&] { loaded = true; });  // refused while preparing
  EXPECT_TRUE(loaded);
  bool jumped = false;
  Engine::Jump("s1", true, [&] { jumped = true; });
  EXPECT_TRUE(jumped);
  Frames(2);
  EXPECT_EQ(trace.Count("say:two"), 0u);
  // The last resource to report finishes the preparation inside this call, so the picture is
  // applied and the new state's first commands fire without another frame.
  resources.Flush();
  EXPECT_FALSE(Engine::IsPreparing());
  EXPECT_EQ(trace.Count("picture:bg.png:loaded"), 1u);
  EXPECT_EQ(trace.Count("say:two"), 1u);
}

// A load that reports between frames (after the frame's updates, before its
// picture): the segment's instant-0 commands run and then every module updates
// once at zero time, so the first picture shows the settled segment. A load
// that finishes inside the frame step leaves that update to the step.
// A module that draws the story's picture.
class PictureModule : public NamedModule<4>, public IRenderCapture {
 public:
  using NamedModule<4>::NamedModule;
  int GetCaptureOrder() override { return 0; }
  void RenderTo(platform::RenderTexture&) override {}
  void SetCaptureMode(bool) override {}
};

TEST_F(EngineTest, ASegmentWhoseLoadReportsBetweenFramesIsSettledBeforeItsFirstPicture) {
  PictureModule picture("picture", &trace);
  picture.Register(false, 0);
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "one"), MakeWait("w", 0.0f, "s3")}},
                     {"s2", {MakePicture("p", 0.0f, "bg.png"), MakeSay("b", 0.0f, "two")}},
                     {"s3", {MakeSay("c", 0.0f, "three")}}}));
  // The probe is a member as well but draws no picture, and the check below shows that it gets no
  // update at zero time.
  probe.Register(false, 0);
  Frames(1);
  resources.mode = Completion::Later;
  Engine::Jump("s2", true);
  Frames(1);
  trace.Clear();
  resources.Flush();
  const std::string settled = Take();
  const size_t said = settled.find("say:two");
  ASSERT_NE(said, std::string::npos) << settled;
  // The search begins at the position of the say, so this also proves the order: the commands run
  // first and the update sees their result.
  EXPECT_NE(settled.find("picture.Update(0.0000)", said), std::string::npos) << settled;
  EXPECT_EQ(settled.find("probe.Update"), std::string::npos) << "only the picture settles: " << settled;

  // A tap at the wait jumps inside the frame step; that frame's own update follows.
  resources.mode = Completion::Now;
  Engine::Jump("s1", true);
  Frames(1);
  trace.Clear();
  Tap();
  Frames(1);
  const std::string tapped = Take();
  EXPECT_NE(tapped.find("say:three"), std::string::npos) << tapped;
  size_t updates = 0;
  for (size_t at = tapped.find("picture.Update"); at != std::string::npos; at = tapped.find("picture.Update", at + 1))
    ++updates;
  // One update only. A second one would mean that the load inside the frame step had settled the
  // segment too, on top of the step's own update.
  EXPECT_EQ(updates, 1u) << tapped;
}

TEST_F(EngineTest, NullJumpRestartsTheFirstState) {
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "first")}}, {"s2", {MakeSay("b", 0.0f, "second")}}}), "s2");
  trace.Clear();
  // A null id means the first state of the chapter, not the start of the state being played, which
  // is "s2" here.
  Engine::Jump(std::nullopt, true);
  EXPECT_EQ(trace.Count("say:first"), 1u);
}

TEST_F(EngineTest, LoadStartsAtStatesAndCommands) {
  // Builds a new chapter for each load, so that no case sees command objects used by an earlier
  // one.
  auto chapter = [] {
    return MakeChapter({{"s1", {MakeSay("a", 0.0f, "s1")}},
                        {"s2", {MakeSay("b", 0.0f, "s2")}},
                        {"s3", {MakeSay("c0", 0.0f, "s3 start"), MakeSay("c1", 0.02f, "s3 early"),
                                MakeWait("w", 0.05f, "c2"), MakeSay("c2", 0.1f, "s3 later")}}});
  };
  struct Case {
    OptionalId at;
    const char* first;  // the first say after the load
    int32_t block;
  };
  // A state id starts that state at its beginning, in block 0. A command id loads the state that
  // holds it. The wait in "s3" splits the state into two blocks, so "c2" lies in block 1 and block
  // 0 is delivered as caught up, while "c1" lies in block 0, which simply plays.
  const Case cases[] = {{std::nullopt, "say:s1", 0},
                       {"s2", "say:s2", 0},
                       {"c2", "say:s3 start (caught up)", 1},
                       {"c1", "say:s3 start", 0}};
  for (const auto& c : cases) {
    trace.Clear();
    Start(chapter(), c.at);
    std::string firstSay;
    for (const auto& line : trace.lines) {
      if (line.rfind("say:", 0) == 0) {
        firstSay = line;
        break;
      }
    }
    EXPECT_EQ(firstSay, c.first) << c.at.value_or("null");
    EXPECT_EQ(Engine::instance()->current()->currentBlock(), c.block) << c.at.value_or("null");
  }
  // Landing on a command of a later block fast-forwards to it.
  trace.Clear();
  Start(chapter(), "c2");
  EXPECT_EQ(trace.Count("say:s3 later"), 1u);
  // "c2" is set at 0.1f, which becomes 99 ms.
  EXPECT_EQ(Engine::instance()->current()->position(), 99);
  // A command no state holds: the modules reset, nothing plays, onReady runs.
  bool ready = false;
  trace.Clear();
  Engine::Load("nowhere", [&] { ready = true; });
  EXPECT_TRUE(ready);
  EXPECT_EQ(trace.Joined(" "), "story.OnReset");
}

// Landing on a saved command fires the blocks before its own as caught up:
// their jumps and conditions are not taken again and their expressions not
// run on the saved variables again; the command's own block plays as ever. A jump in play passes over blocks as it always has.
TEST_F(EngineTest, LoadCatchesUpTheBlocksBeforeTheCommandWithoutPlayingThemAgain) {
  // The condition, the jump and the wait divide "s1" into blocks. The expression shows whether the
  // first one was played or only caught up: playing it adds 1 to love.
  auto chapter = [] {
    return MakeChapter({{"s1",
                         {MakeSay("a", 0.0f, "one"), MakeExpression("e", 0.005f, "love = love + 1"),
                          MakeCondition("k", 0.01f, "1 > 0", "a", "a"),
                          MakeSay("b", 0.02f, "two"), MakeJump("j", 0.03f, "c"), MakeSay("c", 0.04f, "three"),
                          MakeWait("w", 0.05f, "s2")}},
                        {"s2", {MakeSay("d", 0.0f, "four")}}});
  };
  struct Case {
    const char* at;
    const char* says;  // the first three says from the load on
    const char* love;  // the saved 1, after the load
  };
  // Loading at "a" plays the first block, so love goes from 1 to 2. Loading at "b" or "c" only
  // catches it up, and love stays at 1.
  const Case cases[] = {
      // In play the condition leads back to where playback stands: nothing moves.
      {"a", "say:one", "2"},
      {"b", "say:one (caught up)|say:two|say:three", "1"},
      {"c", "say:one (caught up)|say:two (caught up)|say:three", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    trace.Clear();
    Engine::SetChapter(chapter(), nullptr);
    // Set after SetChapter and before Load, in the place of variables restored from a save.
    Engine::EditVariables()["love"] = "1";
    Engine::Load(std::string(c.at), nullptr);
    Frames(6);
    std::string says;  // the first three
    int n = 0;
    for (const auto& line : trace.lines) {
      if (line.rfind("say:", 0) != 0 || n == 3) continue;
      says += (n++ ? "|" : "") + line;
    }
    EXPECT_EQ(says, c.says) << trace.Joined(" ");
    EXPECT_EQ(Engine::EditVariables()["love"], c.love);
    EXPECT_FALSE(Engine::IsCatchingUp());
  }
}

// The slips read_chapter --check names are logged in the same words where the story meets them.
TEST_F(EngineTest, ABadExpressionAndAConditionWithNowhereToGoAreLogged) {
  platform::LogCapture capture;
  // The column in the expected message counts from 1: in "warmth = = 2" the second equals sign is
  // character 10. The condition is false and has no elseID, so it is logged and playback stays in
  // this state.
  Start(MakeChapter({{"s1", {MakeExpression("e1", 0.0f, "warmth = = 2"), MakeCondition("k1", 0.01f, "love > 5", "s2", std::nullopt)}},
                     {"s2", {MakeSay("b", 0.0f, "two"), MakeJump("j", 0.01f, "s9")}}}));
  Frames(4);
  // The bad jump belongs to "s2" and is reported only once that state plays, not when the chapter
  // is set.
  EXPECT_FALSE(capture.Contains("goes nowhere"));
  Engine::Jump("s2", true);
  Frames(4);
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error,
                               "Engine: the jump to \"s9\" goes nowhere: it names no state of this chapter nor a command "
                               "of the state being played"));
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error,
                               "Kestrova.Player.Commands.Expression id \"e1\": expression \"warmth = = 2\" does not parse at "
                               "column 10: expected a value, found '='"));
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error,
                               "Kestrova.Player.Commands.Condition id \"k1\": elseID is missing: a false condition has nowhere to go"));
}

TEST_F(EngineTest, JumpWithPlayEndsAPauseEvenWhenNothingMatches) {
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "x")}}}));
  Engine::SetPaused(true);
  bool done = false;
  Engine::Jump("missing", true, [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_FALSE(Engine::IsPaused());
  // A jump with play sets the hold frames even if its target does not exist.
  EXPECT_EQ(Engine::instance()->holdFrames(), 2);
}

TEST_F(EngineTest, ResetDuringAPendingPreparationCancelsIt) {
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "one")}}, {"s2", {MakePicture("p", 0.0f, "bg.png")}}}));
  resources.mode = Completion::Later;
  bool done = false;
  Engine::Jump("s2", true, [&] { done = true; });
  Engine::Reset();
  EXPECT_FALSE(Engine::IsPreparing());
  EXPECT_EQ(Engine::instance()->chapter(), nullptr);
  trace.Clear();
  // The load that was already under way still completes. Its preparation is cancelled, so the
  // asset is unloaded at once and not applied, and the jump's callback runs all the same.
  resources.Flush();
  EXPECT_TRUE(done);
  EXPECT_EQ(trace.Count("picture:bg.png:loaded"), 0u);  // never applied
  EXPECT_EQ(resources.unloads, std::vector<std::string>{"bg.png"});
  EXPECT_TRUE(Engine::instance()->current()->blocks()[0]->events.empty());
}

TEST_F(EngineTest, AdHocCommandsPlayThroughASpan) {
  story->recordUpdates = false;
  Engine::SetCommands({MakeSay("a", 0.0f, "zero"), MakeSay("b", 0.1f, "tenth"), MakeSay("c", 0.3f, "third")}, nullptr);
  // The list is prepared in a second timeline while the current one stays in place; SetSpan then
  // swaps it in.
  EXPECT_NE(Engine::instance()->next(), Engine::instance()->current());
  trace.Clear();
  bool ready = false;
  Engine::SetSpan(0.05f, 0.2f, true, [&] { ready = true; });
  EXPECT_TRUE(ready);
  // SetSpan leaves the engine paused, so playback has to be released by hand.
  EXPECT_TRUE(Engine::IsPaused());
  EXPECT_EQ(Engine::instance()->current(), Engine::instance()->next());
  Engine::SetPaused(false);
  trace.Clear();
  Frames(10);
  // Loops inside 49..199 ms: "tenth" fires on every wrap, "third" never.
  EXPECT_GE(trace.Count("say:tenth"), 2u);
  EXPECT_EQ(trace.Count("say:third"), 0u);
}

TEST_F(EngineTest, ChoicesWithoutAPurchaseIdAreNamedPerState) {
  auto choice = [](std::optional<std::string> purchase) {
    auto c = std::make_shared<commands::ui::Choice>();
    c->purchaseID = std::move(purchase);
    return c;
  };
  auto premium = std::make_shared<commands::ui::PremiumChoice>();
  auto named = choice("bought_dress");
  auto c1 = choice(std::nullopt), c2 = choice(""), c3 = choice(std::nullopt);
  // The first number counts only the states with a choice to name, so "s1", whose choice already
  // has an id, and "s3", which is empty, use none up: "s2" gets 0 and "s4" gets 1. The second
  // number counts the named choices within a state, premium ones included.
  auto chapter = MakeChapter({{"s1", {MakeSay("a", 0, "x"), named}}, {"s2", {c1, c2}}, {"s3", {}}, {"s4", {premium, c3}}});
  Engine::SetChapter(chapter, nullptr);
  EXPECT_EQ(named->purchaseID, "bought_dress");
  EXPECT_EQ(c1->purchaseID, "choice_ch_0_0");
  EXPECT_EQ(c2->purchaseID, "choice_ch_0_1");
  EXPECT_EQ(premium->purchaseID, "choice_ch_1_0");
  EXPECT_EQ(c3->purchaseID, "choice_ch_1_1");
}

TEST_F(EngineTest, UnchangedProviderKeepsLoadedAssetsAChangedOneReloads) {
  Start(MakeChapter({{"s1", {MakePicture("p", 0, "shared.png"), MakePicture("q", 0, "only1.png")}},
                     {"s2", {MakePicture("p2", 0, "shared.png")}},
                     {"s3", {MakePicture("p3", 0, "shared.png")}}}));
  // Loads run in name order, not in the order of the commands, so "only1.png" comes first.
  EXPECT_EQ(resources.loads, (std::vector<std::string>{"only1.png", "shared.png"}));
  Engine::Jump("s2", true);
  EXPECT_EQ(resources.loads.size(), 2u);  // taken over, not loaded twice
  EXPECT_EQ(resources.unloads, std::vector<std::string>{"only1.png"});
  // The provider has changed, so an asset of the same name may have different content and must not
  // be taken over. "shared.png" is loaded again.
  provider.Switch();
  Engine::Jump("s3", true);
  EXPECT_EQ(resources.loads.back(), "shared.png");
  EXPECT_EQ(resources.loads.size(), 3u);
}

TEST_F(EngineTest, ANeverFinishingResourceIsFailedByTheWatchdog) {
  // A short limit, so that twenty frames are enough to pass it.
  engine->resourceLoadTimeout = 0.5f;
  resources.mode = Completion::Never;
  platform::LogCapture capture;
  Start(MakeChapter({{"s1", {MakePicture("p", 0, "stuck.png"), MakeSay("a", 0, "plays anyway")}}}));
  EXPECT_TRUE(Engine::IsPreparing());
  Frames(20);
  // The stuck resource counts as failed and no longer holds up the segment, so the say plays
  // without its picture.
  EXPECT_FALSE(Engine::IsPreparing());
  EXPECT_EQ(trace.Count("say:plays anyway"), 1u);
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "\"stuck.png\" did not finish loading"));
}

// ---- extra commands --------------------------------------------------------------------

struct Cue : Command {
  std::string name;
};

CommandPtr MakeCue(std::string id, float t) {
  auto c = std::make_shared<Cue>();
  c->id = std::move(id);
  c->startTime = t;
  // Reads the id back from the command because the parameter has been moved from.
  c->name = *c->id;
  return c;
}

TEST_F(EngineTest, ExtraCommandAppliesEachIdOncePerSegment) {
  std::vector<std::string> prepared, applied;
  // The first callback runs during preparation, the second when the playhead reaches the command.
  // Both hold references to the local vectors.
  Engine::RegisterExtraCommand<Cue>([&](Cue& c) { prepared.push_back(c.name); },
                                    [&](Cue& c) { applied.push_back(c.name); });
  // The jump fires in the same advance as the cue and plays the block out
  // from that advance's start: the cue's event is delivered a second time.
  Start(MakeChapter({{"s1", {MakeCue("c1", 0.01f), MakeJump("j", 0.02f, "t"), MakeSay("t", 0.03f, "target")}}}));
  Frames(4);
  EXPECT_EQ(trace.Count("say:target"), 1u);
  EXPECT_EQ(prepared, (std::vector<std::string>{"c1"}));
  // One entry although the event was delivered twice: the module remembers the ids it has applied
  // in this segment.
  EXPECT_EQ(applied, (std::vector<std::string>{"c1"}));
  Engine::Jump("s1", true);  // prepared anew: the begin event empties the applied ids
  Frames(4);
  EXPECT_EQ(applied, (std::vector<std::string>{"c1", "c1"}));
  // Registering again replaces the module of this type.
  const size_t before = Engine::modules().size();
  Engine::RegisterExtraCommand<Cue>(nullptr, nullptr);
  EXPECT_EQ(Engine::modules().size(), before);
}

TEST_F(EngineTest, ExtraCommandWithoutApplyStillClaimsItsCommands) {
  // Null callbacks are allowed. The module still claims the command type, so the engine does not
  // treat the cue as one that nobody handles.
  Engine::RegisterExtraCommand<Cue>(nullptr, nullptr);
  Start(MakeChapter({{"s1", {MakeCue("cue", 0.0f), MakeSay("x", 0.0f, "x")}}}));
  EXPECT_FALSE(Engine::instance()->current()->HasEvent("cue"));  // no placeholder event
  EXPECT_TRUE(Engine::instance()->current()->HasEvent("x"));
}

TEST_F(EngineTest, ACancelledPreparationWhoseLoadNeverEndsStillRunsItsOnDone) {
  engine->resourceLoadTimeout = 0.5f;
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "one")}}, {"s2", {MakePicture("p", 0.0f, "stuck.png")}}}));
  // Set after the start, so only the load for "s2" hangs.
  resources.mode = Completion::Never;
  bool done = false;
  Engine::Jump("s2", true, [&] { done = true; });
  Engine::Reset();
  platform::LogCapture capture;
  // No resource reports here, so it is the timeout that ends the cancelled set. Without it the
  // jump's callback would never run and the asset would never be given back.
  Frames(20);
  EXPECT_TRUE(done);
  EXPECT_EQ(resources.unloads, std::vector<std::string>{"stuck.png"});
}

TEST_F(EngineTest, AnEngineDestroyedDuringALoadLeavesNothingBehind) {
  resources.mode = Completion::Never;
  Start(MakeChapter({{"s1", {MakePicture("p", 0.0f, "stuck.png")}}}));
  EXPECT_TRUE(Engine::IsPreparing());
  engineObject->Destroy();
  // Gives the destruction a frame to take effect before the instance is checked.
  Frames(1);
  EXPECT_EQ(Engine::instance(), nullptr);  // and the sanitizer sees no leaked set
}

// ---- failures --------------------------------------------------------------------------

TEST_F(EngineTest, ModuleFailuresInPrepareApplyAndBeginAreContainedPerModule) {
  probe.Register(false, 0);
  platform::LogCapture capture;
  // One failure per stage. The story handles the say in the same stages, so its line shows that
  // the failure did not reach the other modules.
  for (const char* slot : {"Prepare", "Apply", "Begin"}) {
    probe.throwIn = slot;
    trace.Clear();
    Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "still plays")}}}));
    EXPECT_EQ(trace.Count("say:still plays"), 1u) << slot;
  }
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "a module's Apply failed"));
}

TEST_F(EngineTest, AFailingUpdateSkipsTheRestOfTheFrameAndPlayGoesOn) {
  NamedModule<3> after("after", &trace);
  probe.Register(false, 0);
  after.Register(false, 0);
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "x"), MakeSay("b", 0.1f, "later")}}}));
  probe.throwIn = "UpdateModule";
  platform::LogCapture capture;
  // Only the updates after the failing module are lost. The timeline itself keeps moving, so
  // "later" is still played exactly once.
  Frames(3);
  EXPECT_TRUE(after.updateDts.empty());  // skipped after the failing module, every frame
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "Engine: frame step stopped: probe failed in UpdateModule"));
  probe.throwIn.clear();
  Frames(3);
  EXPECT_EQ(after.updateDts.size(), 3u);
  EXPECT_EQ(trace.Count("say:later"), 1u);
}

TEST_F(EngineTest, ACallbackThatBreaksTheTimelineIsLoggedAtTheFrameBoundary) {
  NamedModule<3> adder("adder", &trace);
  adder.onApply = [](CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
    // Returning false leaves the command to the other modules, so the say is still handled by the
    // story.
    if (command->id != "bad") return false;
    CommandTimeline* t = &timeline;
    // The inner AddEvent hits the block that is being walked and makes the advance throw. The
    // captured pointer is valid because the timeline holds the event that uses it.
    timeline.AddEvent(command->id, 0.05f, [t](float) { t->AddEvent("late", 0.09f, nullptr); });
    return true;
  };
  adder.Register(false, 0);
  auto bad = std::make_shared<Command>();
  bad->id = "bad";
  Start(MakeChapter({{"s1", {bad, MakeSay("b", 0.08f, "after")}}}));
  platform::LogCapture capture;
  // Each abandoned advance leaves the playhead before the bad event, so the next frame meets it
  // again and "after" is not reached.
  Frames(6);
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "entries were added to the block being played"));
  EXPECT_EQ(trace.Count("say:after"), 0u);  // the abandoned advance leaves the playhead
  // The engine itself goes on: the next chapter plays.
  adder.Unregister();
  Start(MakeChapter({{"s1", {MakeSay("a", 0.0f, "next chapter")}}}));
  Frames(1);
  EXPECT_EQ(trace.Count("say:next chapter"), 1u);
}

}  // namespace
}  // namespace kestrova::player::test
