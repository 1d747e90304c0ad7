/*
 * Turns audio commands into timeline events and carries them out on two looping channels and two
 * one-shot channels. Prepare requests the clips, Apply attaches an event for each audio command,
 * and the events later reach PlayAudioLoop or StopLoop for loops, or pass through Once for effects
 * and voices. Begin marks playing loops for stopping, and UpdateModule carries out the marks that
 * no play has cleared. While the engine is catching up, loop events only leave notes, which
 * SettleCatchUp later applies without a fade. Begin, UpdateModule and the loop events all settle
 * those notes before doing their own work.
 */
#include "media/audio.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "content/audio_resource.h"
#include "data/story_records.h"
#include "engine/engine.h"
#include "media/native_video_player.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace kestrova::player {

namespace audio_commands = commands::audio;

// ---- FadingAudioChannel --------------------------------------------------------------------

Audio::FadingAudioChannel::FadingAudioChannel(Audio* owner, platform::Ref<platform::AudioSource> source)
    : _owner(owner), _source(std::move(source)) {
  if (auto* s = _source.get()) s->SetLoop(true);
}

// A handle alone proves nothing, since it stays valid after its routine has finished. The world is
// asked too, and it may already be gone at shutdown, hence TryCurrent.
bool Audio::FadingAudioChannel::RoutineRuns() const {
  auto* world = platform::World::TryCurrent();
  return _routine.valid() && world && world->IsRoutineRunning(_routine);
}

void Audio::FadingAudioChannel::StartFade(platform::Routine routine) {
  // The first step runs inside the start; a fade that ends there leaves a
  // finished handle, which RoutineRuns reports as not running.
  _routine = _owner->StartRoutine(std::move(routine));
}

// Cutting a fade leaves _level, _playing and the assigned clip as the last step wrote them.
// Callers rely on this to go on from the level reached.
void Audio::FadingAudioChannel::StopFade() {
  if (RoutineRuns()) _owner->StopRoutine(_routine);
  _routine = {};
}

// A fade step can overshoot its end, giving a level such as 1.02 or -0.01, so the cube is clamped.
// A level of 0.5 gives a volume of 0.125.
void Audio::FadingAudioChannel::WriteVolume() {
  if (auto* s = _source.get()) s->SetVolume(std::clamp(_level * _level * _level, 0.0f, 1.0f));
}

// Any call first cancels a due stop and a running fade, then picks a case: no clip stops the
// channel, the same name goes on, another clip is switched to at once, cross-faded, or faded in
// from silence.
void Audio::FadingAudioChannel::Play(ClipPtr clip, float fadeTime) {
  _stopPending = false;
  _fadingOut = false;
  StopFade();
  if (!clip) {
    // Half the time matches the fade-out half of a cross-fade. A fadeTime of 0.08 becomes 0.04,
    // which is below kNoFade and so stops at once.
    Stop(fadeTime * 0.5f);
    return;
  }
  auto* source = _source.get();
  if (!source) return;
  const ClipPtr assigned = source->clip();
  const bool sameName = assigned && assigned->name == clip->name;
  if (sameName) {
    if (assigned != clip) {
      // Another object under the same name (a set loaded from another
      // provider): go on where the old one was.
      const int64_t position = source->samplePosition();
      source->Stop();
      // Makes the block below start the source again, now with the new clip object.
      _playing = false;
      source->SetClip(clip);
      source->SetSamplePosition(position);
    }
    if (!_playing) {
      source->Play();
      _playing = true;
    }
    // The level is below 1 when an earlier fade was cut short. Coming back at 0.4 with a fadeTime
    // of 1 second, the fade-in needs only about 0.6 seconds.
    if (_level < 1.0f) {
      if (fadeTime < kNoFade) {
        _level = 1.0f;
        WriteVolume();
      } else {
        StartFade(FadeInCoroutine(fadeTime));
      }
    }
    return;
  }
  if (fadeTime < kNoFade) {
    source->Stop();
    source->SetClip(clip);
    source->Play();
    _level = 1.0f;
    WriteVolume();
    _playing = true;
  } else if (_playing) {
    // The level is left alone here, so a cross-fade that replaces an unfinished fade starts from
    // the loudness reached and not from full volume.
    StartFade(FadeCoroutine(clip, fadeTime));
  } else {
    source->SetClip(clip);
    // The level must be 0 before the source starts, or the clip would be heard at the old volume
    // until the first fade step. Nothing has to fade out, so a fadeTime of 2 seconds gives a 1
    // second fade-in.
    _level = 0.0f;
    WriteVolume();
    source->Play();
    _playing = true;
    StartFade(FadeInCoroutine(fadeTime * 0.5f));
  }
}

void Audio::FadingAudioChannel::Stop(float fadeTime) {
  _stopPending = false;
  _fadingOut = false;
  StopFade();
  if (fadeTime < kNoFade) {
    if (auto* source = _source.get()) {
      source->Stop();
      source->SetClip(nullptr);
    }
    _playing = false;
    return;
  }
  // Set before the start because the first step already runs inside it. The flag stays true after
  // the fade has ended, which is why Begin also asks RoutineRuns.
  _fadingOut = true;
  StartFade(FadeOutCoroutine(fadeTime));
}

// fadeTime is the time for a full run from 1 to 0, so from level 0.5 a 2 second fade ends after
// about 1 second. Callers divert times below kNoFade and a cross-fade halves the rest, so the
// divisor is at least 0.025.
platform::Routine Audio::FadingAudioChannel::FadeOutCoroutine(float fadeTime) {
  while (_level > 0.0f) {
    _level -= platform::Time::deltaTime() / fadeTime;
    WriteVolume();
    co_await platform::NextFrame{};
  }
  _level = 0.0f;
  WriteVolume();
  if (auto* source = _source.get()) {
    source->Stop();
    source->SetClip(nullptr);
  }
  // Cleared only at the very end: until then a Play of the same clip finds the source still
  // running and just raises the level again.
  _playing = false;
}

platform::Routine Audio::FadingAudioChannel::FadeInCoroutine(float fadeTime) {
  while (_level < 1.0f) {
    _level += platform::Time::deltaTime() / fadeTime;
    WriteVolume();
    co_await platform::NextFrame{};
  }
  _level = 1.0f;
  WriteVolume();
}

// The clip is a by-value parameter, so the coroutine frame keeps it alive through the fade-out.
// With a fadeTime of 2 seconds, the old clip takes up to 1 second to go and the new one 1 second
// to come.
platform::Routine Audio::FadingAudioChannel::FadeCoroutine(ClipPtr clip, float fadeTime) {
  co_await FadeOutCoroutine(fadeTime * 0.5f);
  if (auto* source = _source.get()) {
    source->SetClip(clip);
    source->Play();
  }
  // FadeOutCoroutine has left the channel silent, without a clip and marked as not playing, so
  // that state is set up again here before the fade-in.
  _level = 0.0f;
  WriteVolume();
  _playing = true;
  co_await FadeInCoroutine(fadeTime * 0.5f);
}

void Audio::FadingAudioChannel::Begin() {
  if (_fadingOut && RoutineRuns()) return;  // the fade-out goes on
  if (RoutineRuns()) {
    // A fade-in or cross-fade: keep playing at the level reached.
    StopFade();
    return;
  }
  // Only a mark: the source keeps sounding until Update, which gives this frame's commands time to
  // claim the clip by calling Play.
  if (_playing) _stopPending = true;
}

void Audio::FadingAudioChannel::Update() {
  if (!_stopPending) return;
  if (auto* source = _source.get()) source->Stop();
  _playing = false;
  _stopPending = false;
}

// Still gives a name after Update has stopped the source, but none once Stop has finished, because
// only Stop takes the clip away.
std::optional<std::string> Audio::FadingAudioChannel::GetClipName() const {
  auto* source = _source.get();
  if (!source) return std::nullopt;
  const ClipPtr clip = source->clip();
  if (!clip) return std::nullopt;
  return clip->name;
}

// ---- OneShotAudioChannel -------------------------------------------------------------------

void Audio::OneShotAudioChannel::PlayOneShot(const ClipPtr& clip) {
  if (auto* source = _source.get()) source->PlayOneShot(clip);
}

void Audio::OneShotAudioChannel::StopAll() {
  if (auto* source = _source.get()) source->Stop();
}

// ---- the module ----------------------------------------------------------------------------

void Audio::Awake() {
  _ambient = std::make_unique<FadingAudioChannel>(this, _ambientAudioSource);
  _bgm = std::make_unique<FadingAudioChannel>(this, _bgmAudioSource);
  _sfx = std::make_unique<OneShotAudioChannel>(_sfxAudioSource);
  _voice = std::make_unique<OneShotAudioChannel>(_voiceAudioSource);
}

void Audio::OnEnable() { Engine::RegisterModule(this, false, 0); }

void Audio::OnDisable() {
  Engine::UnregisterModule(this);
  // Our routines stop with us.
  if (_ambient) _ambient->ForgetRoutine();
  if (_bgm) _bgm->ForgetRoutine();
}

void Audio::SetEnabled(bool enabled) {
  if (auto* object = sceneObject()) object->SetActive(enabled);
}

void Audio::Prepare(const std::vector<CommandPtr>& commands, IResourceRequests& requests) {
  // Commands are remembered by address. An old entry could match a new command placed in reused
  // memory and keep it from sounding.
  _played.clear();
  for (const auto& command : commands) {
    auto* play = dynamic_cast<const audio_commands::PlayCommand*>(command.get());
    if (!play || !play->name || play->name->empty()) continue;
    const bool looping = dynamic_cast<const audio_commands::PlayBGM*>(play) ||
                         dynamic_cast<const audio_commands::PlayAmbient*>(play);
    if (looping) {
      requests.Add<StreamingAudioResource>(play->name.str());
    } else {
      requests.Add<AudioResource>(play->name.str());
    }
  }
  // What the looping sources still hold stays in the new set, so the hand-over
  // between sets keeps the very clips that are playing.
  for (FadingAudioChannel* channel : {_ambient.get(), _bgm.get()}) {
    if (!channel) continue;
    if (auto name = channel->GetClipName(); name && !name->empty()) requests.Add<StreamingAudioResource>(*name);
  }
}

// Returns true only when an event was added, so false before Awake and for commands of other
// kinds. Loop events need no Once: a repeated play finds its own clip name already assigned. A
// repeated one-shot would sound twice, so those events go through it.
bool Audio::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) {
  if (!command || !_bgm) return false;
  // The timeline's begin event owns the resource set, so the set outlives
  // every event of this timeline.
  IResourceLookup* set = &lookup;
  // Serves only as an identity for Once and is not dereferenced, so the StopAll events can hold it
  // without owning the command.
  const Command* key = command.get();

  // Events outlive nothing of ours: a module that is gone lets them pass.
  const platform::Ref<Audio> self(this);

  if (auto c = std::dynamic_pointer_cast<audio_commands::PlayAmbient>(command)) {
    timeline.AddEvent(c->id, c->startTime, [self, c, set](float) {
      if (auto* a = self.get()) a->PlayAudioLoop(*set, c->name, *a->_ambient, c->fadeTime);
    });
    return true;
  }
  if (auto c = std::dynamic_pointer_cast<audio_commands::StopAmbient>(command)) {
    timeline.AddEvent(c->id, c->startTime, [self, c](float) {
      if (auto* a = self.get()) a->StopLoop(*a->_ambient, c->fadeTime);
    });
    return true;
  }
  if (auto c = std::dynamic_pointer_cast<audio_commands::PlayBGM>(command)) {
    timeline.AddEvent(c->id, c->startTime, [self, c, set](float) {
      if (auto* a = self.get()) a->PlayAudioLoop(*set, c->name, *a->_bgm, c->fadeTime);
    });
    return true;
  }
  if (auto c = std::dynamic_pointer_cast<audio_commands::StopBGM>(command)) {
    timeline.AddEvent(c->id, c->startTime, [self, c](float) {
      if (auto* a = self.get()) a->StopLoop(*a->_bgm, c->fadeTime);
    });
    return true;
  }
  if (auto c = std::dynamic_pointer_cast<audio_commands::PlaySFX>(command)) {
    timeline.AddEvent(c->id, c->startTime, [self, c, set, key](float elapsed) {
      if (auto* a = self.get()) a->Once(key, [&] { a->PlayAudio(*set, c->name, *a->_sfx, elapsed); });
    });
    return true;
  }
  if (auto c = std::dynamic_pointer_cast<audio_commands::StopAllSFX>(command)) {
    timeline.AddEvent(c->id, c->startTime, [self, key](float) {
      if (auto* a = self.get()) a->Once(key, [&] { a->_sfx->StopAll(); });
    });
    return true;
  }
  if (auto c = std::dynamic_pointer_cast<audio_commands::PlayVoice>(command)) {
    timeline.AddEvent(c->id, c->startTime, [self, c, set, key](float elapsed) {
      if (auto* a = self.get()) a->Once(key, [&] { a->PlayAudio(*set, c->name, *a->_voice, elapsed); });
    });
    return true;
  }
  if (auto c = std::dynamic_pointer_cast<audio_commands::StopAllVoices>(command)) {
    timeline.AddEvent(c->id, c->startTime, [self, key](float) {
      if (auto* a = self.get()) a->Once(key, [&] { a->_voice->StopAll(); });
    });
    return true;
  }
  return false;
}

void Audio::Begin(CommandTimeline& timeline, const std::vector<CommandPtr>&, IResourceLookup&) {
  // The engine fires a new timeline's begin event more than once as it starts
  // it (the install, then the first tick at 0). A segment begins once: a second
  // Begin would mark a channel whose fade it just cut as stopping.
  const int64_t frame = platform::Time::frameCount();
  if (_begunTimeline == &timeline && _begunFrame == frame) return;
  _begunTimeline = &timeline;
  _begunFrame = frame;
  // Must come before the marking below: settling calls Play or Stop, and both would clear a mark
  // just set.
  SettleCatchUp();
  if (_ambient) _ambient->Begin();
  if (_bgm) _bgm->Begin();
}

void Audio::UpdateModule(CommandTimeline&, float) {
  // Settled first, so that a clip started from a note also drops any due stop before Update looks
  // for one.
  SettleCatchUp();
  if (_ambient) _ambient->Update();
  if (_bgm) _bgm->Update();
}

platform::WakeTime Audio::NextWake() const {
  const bool due = _ambientAfterCatchUp || _bgmAfterCatchUp || (_ambient && _ambient->stopPending()) ||
                   (_bgm && _bgm->stopPending());
  return due ? platform::WakeTime::EveryFrame() : platform::WakeTime::Never();
}

void Audio::ApplySettings(const GameSettings& settings) {
  // The lower bound keeps the logarithm finite: 1.0 gives 0 dB, 0.5 about -6 dB, and 0 roughly
  // -897 dB instead of minus infinity.
  const float v = std::clamp(settings.mainVolume, std::numeric_limits<float>::denorm_min(), 1.0f);
  const float dB = 20.0f * std::log10(v);
  if (_mixer && !_mixer->SetFloat(_mixerMaster, dB)) {
    platform::Log::Warning(fmt::format("Audio: cannot set the mixer's \"{}\" to {} dB", _mixerMaster, dB));
  }
  NativeVideoPlayer::SetGlobalVolume(settings.mainVolume);
}

void Audio::OnReset() {
  _played.clear();
  // Dropped along with the sound, or the next settling would start music from before the reset.
  _ambientAfterCatchUp.reset();
  _bgmAfterCatchUp.reset();
  if (_ambient) _ambient->Stop(0.0f);
  if (_bgm) _bgm->Stop(0.0f);
  if (auto* s = _sfxAudioSource.get()) s->Stop();
  if (auto* s = _voiceAudioSource.get()) s->Stop();
}

// The command is recorded before the action runs, so it counts as done even when its clip was
// missing or the engine was catching up, and a later firing stays silent.
void Audio::Once(const Command* command, const std::function<void()>& after) {
  if (!_played.insert(command).second) return;
  after();
}

void Audio::WarnMissing(const std::optional<std::string>& name) {
  // A command without a name is a plain stop or nothing; only a named clip is missing.
  if (name && !name->empty()) platform::Log::Warning(fmt::format("Audio: clip \"{}\" is not loaded", *name));
}

// For a 3 second clip, an event reached 2 seconds late still plays it whole, while one reached 3
// seconds late or more skips it.
void Audio::PlayAudio(IResourceLookup& lookup, const std::optional<std::string>& name,
                      OneShotAudioChannel& controller, float timeSinceEvent) {
  const ClipPtr clip = lookup.Get<ClipPtr>(name.value_or(""));
  if (!clip) {
    WarnMissing(name);
    return;
  }
  // Lines and effects before a resumed command were heard before the save.
  if (Engine::IsCatchingUp()) return;
  // Passed over by a jump: only while it would still be sounding, from its start.
  if (timeSinceEvent < clip->length()) controller.PlayOneShot(clip);
}

void Audio::PlayAudioLoop(IResourceLookup& lookup, const std::optional<std::string>& name,
                          FadingAudioChannel& channel, float fadeTime) {
  const ClipPtr clip = lookup.Get<ClipPtr>(name.value_or(""));
  if (!clip) WarnMissing(name);
  if (Engine::IsCatchingUp()) {
    (&channel == _bgm.get() ? _bgmAfterCatchUp : _ambientAfterCatchUp) = clip;
    return;
  }
  // A note still waiting is older than this command. Settled later, it would replace the clip
  // started here.
  SettleCatchUp();
  channel.Play(clip, fadeTime);  // none: the channel stops over half the fade
}

// During catch-up the note is set to a null clip, which means "stopped" and differs from an empty
// optional, which means that nothing was noted.
void Audio::StopLoop(FadingAudioChannel& channel, float fadeTime) {
  if (Engine::IsCatchingUp()) {
    (&channel == _bgm.get() ? _bgmAfterCatchUp : _ambientAfterCatchUp) = ClipPtr{};
    return;
  }
  SettleCatchUp();
  channel.Stop(fadeTime);
}

void Audio::SettleCatchUp() {
  if (Engine::IsCatchingUp()) return;
  // The state the saved point had, at once: no fade from a block already played.
  auto settle = [](std::optional<ClipPtr>& after, FadingAudioChannel* channel) {
    if (!after || !channel) return;
    // The note is emptied as it is read, so it is applied once and later calls leave the channel
    // alone.
    const ClipPtr clip = *std::exchange(after, std::nullopt);
    if (clip) {
      channel->Play(clip, 0.0f);
    } else {
      channel->Stop(0.0f);
    }
  };
  settle(_ambientAfterCatchUp, _ambient.get());
  settle(_bgmAfterCatchUp, _bgm.get());
}

}  // namespace kestrova::player
