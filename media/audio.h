#pragma once
// Audio: the story command module for music, ambience, sound effects and
// voices. A scene component beside the story engine: registers (replace
// false, order 0) when enabled, unregisters when disabled.
//
// Music and ambience each play on a looping FadingAudioChannel with fades and
// cross-fades; effects and voices on a OneShotAudioChannel, where lines
// overlap until a StopAll. The clips come from the segment's resource set:
// music and ambience streamed, effects and voices decoded whole, each named
// after its resource name, which is how the looping channels tell clips apart.
//
// Segment rule: Begin marks a looping channel that is simply playing as "stop
// pending"; a play of the same clip in the same frame clears the mark, else
// the module's Update stops it (the clip stays assigned, so the next Prepare
// requests it again and the hand-over between resource sets keeps it).

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/module.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace platform {
class AudioClip;
}

namespace kestrova::player {

class Audio : public platform::Behaviour, public IModule, public ISettingsListener, public IResettable {
 public:
  using ClipPtr = std::shared_ptr<platform::AudioClip>;

  // Music and ambience: one looping source with a fade level whose cube is the
  // source's volume. At most one fade routine runs, hosted by the module.
  class FadingAudioChannel {
   public:
    static constexpr float kNoFade = 0.05f;  // fade times below this switch at once

    FadingAudioChannel(Audio* owner, platform::Ref<platform::AudioSource> source);

    void Play(ClipPtr clip, float fadeTime);
    void Stop(float fadeTime);
    void Begin();
    void Update();
    std::optional<std::string> GetClipName() const;

    // State, for tests and tools.
    bool playing() const { return _playing; }
    bool stopPending() const { return _stopPending; }
    bool fadingOut() const { return _fadingOut; }
    float level() const { return _level; }
    bool RoutineRuns() const;
    // The module went inactive: its routines were stopped with it.
    void ForgetRoutine() { _routine = {}; }

   private:
    platform::Routine FadeCoroutine(ClipPtr clip, float fadeTime);
    platform::Routine FadeOutCoroutine(float fadeTime);
    platform::Routine FadeInCoroutine(float fadeTime);
    void StartFade(platform::Routine routine);
    void StopFade();
    void WriteVolume();

    Audio* _owner;
    platform::Ref<platform::AudioSource> _source;
    platform::RoutineHandle _routine;
    bool _playing = false;
    bool _stopPending = false;
    bool _fadingOut = false;
    float _level = 1.0f;
  };

  // Effects and voices: one-shots that overlap on one source.
  class OneShotAudioChannel {
   public:
    explicit OneShotAudioChannel(platform::Ref<platform::AudioSource> source) : _source(std::move(source)) {}
    void PlayOneShot(const ClipPtr& clip);
    void StopAll();

   private:
    platform::Ref<platform::AudioSource> _source;
  };

  // Set in the scene before the component wakes up.
  platform::Ref<platform::AudioSource> _ambientAudioSource;
  platform::Ref<platform::AudioSource> _bgmAudioSource;
  platform::Ref<platform::AudioSource> _sfxAudioSource;
  platform::Ref<platform::AudioSource> _voiceAudioSource;
  std::shared_ptr<platform::AudioMixer> _mixer;
  std::string _mixerMaster;  // the mixer's exposed master volume, in decibels

  // Engine::IModule
  void SetEnabled(bool enabled) override;
  void Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;
  void Begin(CommandTimeline& timeline, const std::vector<CommandPtr>& commands, IResourceLookup& lookup) override;
  void UpdateModule(CommandTimeline& timeline, float dt) override;
  // A state to settle or a stop due; fades are routines of their own.
  platform::WakeTime NextWake() const override;
  // Engine::ISettingsListener
  void ApplySettings(const GameSettings& settings) override;
  // Engine::IResettable
  void OnReset() override;

  // Made on wake-up; null before.
  FadingAudioChannel* bgm() { return _bgm.get(); }
  FadingAudioChannel* ambient() { return _ambient.get(); }
  const std::set<const Command*>& played() const { return _played; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlayAudio(IResourceLookup& lookup, const std::optional<std::string>& name, OneShotAudioChannel& controller,
                 float timeSinceEvent);
  void PlayAudioLoop(IResourceLookup& lookup, const std::optional<std::string>& name,
                     FadingAudioChannel& channel, float fadeTime);
  void Once(const Command* command, const std::function<void()>& after);
  void StopLoop(FadingAudioChannel& channel, float fadeTime);
  void SettleCatchUp();
  static void WarnMissing(const std::optional<std::string>& name);

  std::unique_ptr<FadingAudioChannel> _bgm;
  std::unique_ptr<FadingAudioChannel> _ambient;
  std::unique_ptr<OneShotAudioChannel> _sfx;
  std::unique_ptr<OneShotAudioChannel> _voice;
  std::set<const Command*> _played;  // by identity
  // While a load passes over the blocks before the saved command, the looping
  // channels only note where they end (null: stopped); the last note starts once after.
  std::optional<ClipPtr> _ambientAfterCatchUp;
  std::optional<ClipPtr> _bgmAfterCatchUp;
  const CommandTimeline* _begunTimeline = nullptr;  // the segment Begin last ran for, and in which frame
  int64_t _begunFrame = -1;
};

}  // namespace kestrova::player
