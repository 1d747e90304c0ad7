// The story audio module on the engine's timeline, 0.1 s frames. The engine
// holds a new timeline for two frames, so an event at t > 0 s of a segment
// entered in frame J (0 for the first) fires in frame J + 10t + 3; events at
// 0 s fire in frame J (frame 1 for the first segment).

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/core/log.h"
#include "tests/media/audio_fixture.h"

namespace kestrova::player::test {
namespace {

constexpr float kAny = std::numeric_limits<float>::quiet_NaN();

// The music channel and the whole output at the end of one frame.
struct Check {
  int frame;
  const char* clip;  // "-": none on the music source
  float volume;      // music source volume
  float out;         // last sample of the frame's output, kAny to skip
  bool playing;
  int64_t position = -1;  // music source sample position, -1 to skip
};

struct TimelineCase {
  const char* what;
  std::vector<std::pair<std::string, std::vector<CommandPtr>>> states;
  std::vector<Check> checks;
};

std::vector<TimelineCase> TimelineCases() {
  using audio::PlayAmbient;
  using audio::PlayBGM;
  using audio::StopAmbient;
  using audio::StopBGM;
  return {
      {"fade below 0.05 s switches at full volume",
       {{"s1", {Play<PlayBGM>("m", 0, "a", 0.04f)}}},
       {{1, "a", 1, 0.5f, true}, {5, "a", 1, 0.5f, true}}},
      {"fade in from silence over half the fade time, volume the level cubed",
       {{"s1", {Play<PlayBGM>("m", 0, "a", 2)}}},
       {{1, "a", 0.001f, 0.0005f, true}, {5, "a", 0.125f, 0.0625f, true}, {10, "a", 1, 0.5f, true},
        {15, "a", 1, 0.5f, true}}},
      {"the clip already playing is not restarted",
       {{"s1", {Play<PlayBGM>("m", 0, "ramp"), Play<PlayBGM>("again", 1, "ramp", 2)}}},
       {{20, "ramp", 1, kAny, true, 2000}}},
      {"cross-fade: the old clip falls for 1 s, the new one rises for 1 s",
       {{"s1", {Play<PlayBGM>("m", 0, "a"), Play<PlayBGM>("x", 1, "b", 2)}}},
       {{12, "a", 1, 0.5f, true}, {13, "a", 0.729f, 0.3645f, true}, {17, "a", 0.125f, 0.0625f, true},
        {22, "a", 0, 0, true}, {23, "b", 0.001f, 0.00025f, true, 100}, {32, "b", 1, 0.25f, true}}},
      {"stop falls over the whole fade time, then the clip is removed",
       {{"s1", {Play<PlayBGM>("m", 0, "a"), StopLoop<StopBGM>("stop", 1, 2)}}},
       {{22, "a", 0.125f, 0.0625f, true}, {35, "-", 0, 0, false}}},
      {"play during a fade-out rises again over the whole fade from the level reached",
       {{"s1", {Play<PlayBGM>("m", 0, "a"), StopLoop<StopBGM>("stop", 1, 2), Play<PlayBGM>("back", 1.5f, "a", 2)}}},
       {{17, "a", 0.421875f, kAny, true}, {18, "a", 0.512f, kAny, true}, {23, "a", 1, 0.5f, true}}},
      {"play after the fade-out ended starts anew over half the fade",
       {{"s1",
         {Play<PlayBGM>("m", 0, "ramp"), StopLoop<StopBGM>("stop", 0.5f, 0.5f), Play<PlayBGM>("new", 2, "ramp", 2)}}},
       {{20, "-", 0, 0, false}, {23, "ramp", 0.001f, kAny, true, 100}, {32, "ramp", 1, kAny, true, 1000}}},
      {"ambience plays beside the music on its own channel",
       {{"s1", {Play<PlayAmbient>("amb", 0, "rain"), Play<PlayBGM>("m", 0, "a"), StopLoop<StopAmbient>("quiet", 1, 0)}}},
       {{5, "a", 1, 0.625f, true}, {13, "a", 1, 0.5f, true}}},
      {"a segment without the music stops it at its start and keeps the clip",
       {{"s1", {Play<PlayBGM>("m", 0, "a"), JumpTo("j", 1, "s2")}}, {"s2", {Mark("mark", 0)}}},
       {{12, "a", 1, 0.5f, true}, {13, "a", 1, 0, false}, {20, "a", 1, 0, false}}},
      {"a segment playing the same clip at its start goes on without a break",
       {{"s1", {Play<PlayBGM>("m", 0, "ramp"), JumpTo("j", 1, "s2")}}, {"s2", {Play<PlayBGM>("m2", 0, "ramp", 2)}}},
       {{13, "ramp", 1, kAny, true, 1300}, {20, "ramp", 1, kAny, true, 2000}}},
      {"the same clip later in the segment stops first, then restarts at full volume",
       {{"s1", {Play<PlayBGM>("m", 0, "ramp"), JumpTo("j", 1, "s2")}},
        {"s2", {Play<PlayBGM>("m2", 0.5f, "ramp", 2)}}},
       {{13, "ramp", 1, 0, false}, {21, "ramp", 1, kAny, true, 100}}},
      {"a segment starting in the falling half of a cross-fade keeps the old clip at the level reached",
       {{"s1", {Play<PlayBGM>("m", 0, "a"), Play<PlayBGM>("x", 0.5f, "b", 2), JumpTo("j", 1, "s2")}},
        {"s2", {Mark("mark", 0)}}},
       {{13, "a", 0.125f, 0.0625f, true}, {30, "a", 0.125f, 0.0625f, true}}},
  };
}

class AudioTimeline : public AudioFixture, public testing::WithParamInterface<TimelineCase> {};

TEST_P(AudioTimeline, MusicFollowsTheCommands) {
  const TimelineCase& c = GetParam();
  Start(MakeChapter(c.states));
  int frame = 0;
  for (const Check& check : c.checks) {
    const float out = Steps(check.frame - frame);
    frame = check.frame;
    SCOPED_TRACE(fmt::format("{}: frame {}", c.what, frame));
    EXPECT_EQ(ClipName(music), check.clip);
    EXPECT_NEAR(music->volume(), check.volume, 1e-4);
    if (!std::isnan(check.out)) {
      EXPECT_NEAR(out, check.out, 1e-4);
    }
    EXPECT_EQ(music->isPlaying(), check.playing);
    if (check.position >= 0) {
      EXPECT_EQ(music->samplePosition(), check.position);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, AudioTimeline, testing::ValuesIn(TimelineCases()),
                         [](const testing::TestParamInfo<TimelineCase>& info) {
                           return fmt::format("case{}", info.index);
                         });

TEST_F(AudioFixture, SameNameFromAnotherProviderGoesOnAtTheOldPosition) {
  Start(MakeChapter({{"s1", {Play<audio::PlayBGM>("m", 0, "ramp"), JumpTo("j", 1, "s2")}},
                     {"s2", {Play<audio::PlayBGM>("m2", 0, "ramp", 2)}}}));
  Steps(12);
  const auto first = music->clip();
  ASSERT_TRUE(first);
  // Another provider: the next set loads its own clip objects.
  ResourceProvider::provider = MakeProvider();
  Step();
  const auto second = music->clip();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->name, "ramp");
  EXPECT_TRUE(first->destroyed()) << "the old set was released";
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->samplePosition(), 1300);
  // The ramp tells the position from the sample itself.
  EXPECT_NEAR(last.back(), 1299 / 32768.0f, 1e-6);
}

TEST_F(AudioFixture, EffectsAndVoicesOverlapUntilTheirStopAll) {
  Start(MakeChapter({{"s1",
                      {Play<audio::PlayVoice>("v1", 0, "line1"), Play<audio::PlayVoice>("v2", 0.2f, "line2"),
                       Play<audio::PlaySFX>("fx", 0.2f, "hit"), Play<audio::StopAllVoices>("hush", 0.5f, ""),
                       JumpTo("j", 1, "s2")}},
                     {"s2", {Play<audio::StopAllSFX>("quiet", 0.3f, "")}}}));
  Step();
  EXPECT_EQ(voice->oneShotCount(), 1);
  EXPECT_NEAR(last.back(), 0.125f, 1e-6);
  Steps(4);  // frame 5: both lines and the effect
  EXPECT_EQ(voice->oneShotCount(), 2);
  EXPECT_EQ(effects->oneShotCount(), 1);
  EXPECT_NEAR(last.back(), 0.125f + 0.25f + 0.25f, 1e-6);
  Steps(3);  // frame 8: the voices are cut, the effect plays on
  EXPECT_EQ(voice->oneShotCount(), 0);
  EXPECT_NEAR(last.back(), 0.25f, 1e-6);

  // An effect still sounding from the last segment is cut by the next one's StopAllSFX.
  auto longClip = platform::AudioClip::FromSamples("long", std::vector<float>(10000, 0.1f), 1, kRate);
  effects->PlayOneShot(longClip);
  Steps(13 + 6 - 8);  // s2 starts in frame 13; its StopAllSFX at 0.3 s fires in frame 19
  EXPECT_EQ(effects->oneShotCount(), 0);
  EXPECT_EQ(last.back(), 0.0f);
}

TEST_F(AudioFixture, PassedOverEffectsPlayOnlyWhileTheyWouldStillSound) {
  // A jump at 0.1 s to the mark passes both 1.1 s after them: "hit" (0.5 s)
  // is over, "ramp" (4 s) is not.
  Start(MakeChapter({{"s1",
                      {Mark("top", 0.05f), JumpTo("skip", 0.1f, "mark"), Play<audio::PlaySFX>("short", 0.2f, "hit"),
                       Play<audio::PlaySFX>("long", 0.2f, "ramp"), JumpTo("end", 1.2f, "mark"), Mark("mark", 1.3f)}}}));
  for (int i = 0; i < 10 && effects->oneShotCount() == 0; ++i) Step();
  EXPECT_EQ(effects->oneShotCount(), 1);
  // Played from its start: the ramp's first frames.
  EXPECT_NEAR(last[0], 0.0f, 1e-6);
  EXPECT_NEAR(last[99], 99 / 32768.0f, 1e-6);
  EXPECT_EQ(module->played().size(), 2u) << "the dropped one counts as played";
}

// Resumed at a saved command: what the blocks before it said and sounded was
// heard before the save. Effects and voices stay silent; music and ambience
// are as the last command before the point left them, at full volume at once.
// Inside the saved command's own block the commands before it run as a jump
// passes them.
TEST_F(AudioFixture, ResumingAtASavedCommandSettlesTheLoopsAndSkipsEarlierLines) {
  using audio::PlayAmbient;
  using audio::PlayBGM;
  using audio::PlaySFX;
  using audio::PlayVoice;
  using audio::StopAmbient;
  using audio::StopBGM;
  // Ends a block; a reader who went on past it was sent on to the saved point.
  auto end = [](std::string id, float t) { return JumpTo(std::move(id), t, "saved"); };
  struct Case {
    const char* what;
    std::vector<CommandPtr> commands;  // resumed at "saved"
    const char* music;
    const char* ambience;
    float out;  // last sample once resumed
    int effects;
    int voices;
  };
  const Case cases[] = {
      {"lines of earlier blocks stay silent",
       {Play<PlaySFX>("fx", 0.1f, "ramp"), end("e1", 0.2f), Play<PlayVoice>("v", 0.3f, "line1"), end("e2", 0.4f),
        Mark("saved", 0.5f)},
       "-", "-", 0.0f, 0, 0},
      {"the last music wins, without its cross-fade",
       {Play<PlayBGM>("m1", 0, "a"), end("e1", 0.1f), Play<PlayBGM>("m2", 0.2f, "b", 2), end("e2", 0.3f),
        Mark("saved", 0.4f)},
       "b", "-", 0.25f, 0, 0},
      {"stopped music and ambience stay stopped; a later ambience plays",
       {Play<PlayBGM>("m1", 0, "a"), Play<PlayAmbient>("r1", 0, "rain"), end("e1", 0.1f),
        StopLoop<StopBGM>("m-", 0.2f, 2), StopLoop<StopAmbient>("r-", 0.2f, 1), end("e2", 0.3f),
        Play<PlayAmbient>("r2", 0.4f, "rain", 2), end("e3", 0.5f), Mark("saved", 0.6f)},
       "-", "rain", 0.125f, 0, 0},
      {"the saved command itself plays",
       {Play<PlayBGM>("m1", 0, "a"), Play<PlaySFX>("fx", 0.05f, "ramp"), end("e1", 0.1f),
        Play<PlayVoice>("saved", 0.2f, "line2")},
       "a", "-", 0.75f, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(MakeChapter({{"s1", c.commands}}), std::string("s1"), std::string("saved"));
    float out = 0.0f;
    for (int i = 0; i < 10 && !Engine::IsLive(); ++i) out = Step();
    out = Step();
    EXPECT_EQ(ClipName(music), c.music);
    EXPECT_EQ(ClipName(ambience), c.ambience);
    EXPECT_EQ(effects->oneShotCount(), c.effects);
    EXPECT_EQ(voice->oneShotCount(), c.voices);
    EXPECT_NEAR(out, c.out, 1e-4);
    EXPECT_NEAR(Steps(20), c.out - (c.voices ? 0.25f : 0.0f), 1e-4) << "steady afterwards";
  }
}

TEST_F(AudioFixture, AnEffectPlaysOnceAPreparationEvenWhenItsEventFiresAgain) {
  // The segment jumps back to its top every 0.8 s, passing the effect again.
  Start(MakeChapter({{"s1", {Mark("top", 0.05f), Play<audio::PlaySFX>("fx", 0.1f, "hit"), JumpTo("again", 0.8f, "top")}}}));
  int started = 0;
  for (int i = 0; i < 40; ++i) {
    const int before = effects->oneShotCount();
    Step();
    if (effects->oneShotCount() > before) ++started;
  }
  EXPECT_EQ(started, 1);
  EXPECT_EQ(module->played().size(), 1u);
  // A new preparation plays it again.
  Start(MakeChapter({{"s1", {Play<audio::PlaySFX>("fx", 0.1f, "hit")}}}));
  Steps(5);
  EXPECT_EQ(effects->oneShotCount(), 1);
}

TEST_F(AudioFixture, MissingClipsAreLoggedAndPlayNothing) {
  platform::LogCapture log;
  Start(MakeChapter({{"s1",
                      {Play<audio::PlayBGM>("m", 0, "a"), Play<audio::PlayBGM>("gone", 1, "missing", 0.04f),
                       Play<audio::PlayVoice>("v", 0.2f, "nothing"), Play<audio::PlayAmbient>("amb", 0.2f, "nowhere", 2)}}}));
  Steps(6);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Audio: clip \"nothing\" is not loaded"));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Audio: clip \"nowhere\" is not loaded"));
  EXPECT_EQ(voice->oneShotCount(), 0);
  EXPECT_EQ(ClipName(ambience), "-");
  EXPECT_EQ(module->played().size(), 1u) << "the voice still counts as played";
  EXPECT_TRUE(music->isPlaying());
  // A missing music clip stops the music over half its fade (here at once).
  Steps(7);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Audio: clip \"missing\" is not loaded"));
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(ClipName(music), "-");
  EXPECT_EQ(last.back(), 0.0f);
  EXPECT_EQ(std::count(provider->loads.begin(), provider->loads.end(), "missing"), 1);
}

TEST_F(AudioFixture, MainVolumeSetsTheMasterInDecibelsAndReachesTheVideoPlayers) {
  Start(MakeChapter({{"s1", {Play<audio::PlayBGM>("m", 0, "a")}}}));
  Steps(2);
  struct Case {
    float mainVolume;
    float db;
    float out;
  };
  const std::vector<Case> cases = {
      {1.0f, 0.0f, 0.5f},
      {0.5f, -6.0206f, 0.25f},
      {0.0f, -897.0f, 0.0f},
      {-1.0f, -897.0f, 0.0f},
      {1.5f, 0.0f, 0.5f},
  };
  for (const Case& c : cases) {
    GameSettings settings;
    settings.mainVolume = c.mainVolume;
    Engine::ApplySettings(&settings);
    float db = 1.0f;
    ASSERT_TRUE(mixer->GetFloat("MasterVolume", db));
    EXPECT_NEAR(db, c.db, 0.5f) << c.mainVolume;
    EXPECT_NEAR(Step(), c.out, 1e-4) << c.mainVolume;
    if (c.out == 0.0f) {
      EXPECT_LT(std::fabs(last.back()), 1e-30f) << "silence";
    }
    EXPECT_EQ(NativeVideoPlayer::GetGlobalVolume(), c.mainVolume) << "passed on unclamped";
  }

  platform::LogCapture log;
  module->_mixerMaster = "NoSuchParameter";
  GameSettings settings;
  Engine::ApplySettings(&settings);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Audio: cannot set the mixer's \"NoSuchParameter\" to 0 dB"));
}

TEST_F(AudioFixture, ResetSilencesEveryChannel) {
  Start(MakeChapter({{"s1",
                      {Play<audio::PlayBGM>("m", 0, "a", 2), Play<audio::PlayAmbient>("amb", 0, "rain"),
                       Play<audio::PlaySFX>("fx", 0, "hit"), Play<audio::PlayVoice>("v", 0, "line1")}}}));
  Steps(3);
  ASSERT_GT(last.back(), 0.0f);
  Engine::Reset();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(ambience->isPlaying());
  EXPECT_EQ(ClipName(music), "-");
  EXPECT_EQ(ClipName(ambience), "-");
  EXPECT_EQ(effects->oneShotCount(), 0);
  EXPECT_EQ(voice->oneShotCount(), 0);
  EXPECT_TRUE(module->played().empty());
  EXPECT_FALSE(module->bgm()->RoutineRuns()) << "the fade-in was cancelled";
  EXPECT_EQ(platform::AudioDevice::Render(10), std::vector<float>(10, 0.0f));
}

TEST_F(AudioFixture, RegistersWhileEnabledAndRequestsWhatTheLoopingSourcesHold) {
  auto registered = [this] {
    const auto& m = Engine::modules();
    return std::count(m.begin(), m.end(), static_cast<IModule*>(module));
  };
  EXPECT_EQ(registered(), 1);
  // A second audio module does not join.
  auto* other = platform::SceneObject::Create("audio2")->AddComponent<Audio>();
  EXPECT_EQ(std::count(Engine::modules().begin(), Engine::modules().end(), static_cast<IModule*>(other)), 0);
  // Switched off by the engine, it deactivates its object and stays registered.
  Engine::SetEnabled(false);
  EXPECT_FALSE(moduleObject->activeSelf());
  EXPECT_EQ(registered(), 1);
  Engine::SetEnabled(true);
  EXPECT_TRUE(moduleObject->activeSelf());
  moduleObject->SetActive(false);
  EXPECT_EQ(registered(), 0);
  moduleObject->SetActive(true);

  // The music still assigned is asked for again by the next segment's Prepare,
  // so the same provider's next set hands over the very clip.
  Start(MakeChapter({{"s1", {Play<audio::PlayBGM>("m", 0, "a"), Play<audio::PlayAmbient>("amb", 0, "rain"),
                             JumpTo("j", 1, "s2")}},
                     {"s2", {Play<audio::PlaySFX>("fx", 0, "hit")}}}));
  Steps(2);
  const auto clip = music->clip();
  provider->loads.clear();
  Steps(11);
  EXPECT_EQ(music->clip(), clip);
  EXPECT_FALSE(clip->destroyed());
  EXPECT_EQ(provider->loads, std::vector<std::string>{"hit"});
  const auto& entries = Engine::instance()->resources()->entries();
  EXPECT_TRUE(entries.count("a") && entries.count("rain") && entries.count("hit"));
}

}  // namespace
}  // namespace kestrova::player::test
