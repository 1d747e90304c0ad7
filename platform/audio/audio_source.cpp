/*
 * Keeps a source's settings and playing position in one shared state block, which the constructors
 * hand to the device and the destructor takes back. The calls here only change or read that block
 * under the device lock; Play and PlayOneShot make no sound themselves but leave it to the next
 * mix. Clips, groups and one-shots that get replaced are moved into locals, so that their release
 * happens after the lock is dropped.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace platform {

AudioSource::AudioSource() : state_(std::make_shared<detail::AudioSourceState>()) { AudioDevice::Add(state_); }

AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other), state_(std::make_shared<detail::AudioSourceState>()) {
  {
    // The lock covers the reads of the other source and ends with this scope, before Add.
    // Position, playing flag and one-shots keep their defaults, so the copy starts out stopped at
    // frame 0.
    auto lock = AudioDevice::Lock();
    state_->main.clip = other.state_->main.clip;
    state_->loop = other.state_->loop;
    state_->volume = other.state_->volume;
    state_->group = other.state_->group;
  }
  AudioDevice::Add(state_);
}

AudioSource::~AudioSource() { AudioDevice::Remove(state_.get()); }

std::shared_ptr<AudioClip> AudioSource::clip() const {
  auto lock = AudioDevice::Lock();
  return state_->main.clip;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  std::shared_ptr<AudioClip> previous;  // released outside the lock
  auto lock = AudioDevice::Lock();
  // Setting the clip it already has changes nothing: a playing source goes on from where it is.
  if (state_->main.clip == clip) return;
  previous = std::exchange(state_->main.clip, std::move(clip));
  state_->playing = false;
  state_->main.position = 0.0;
  lock.unlock();
}

bool AudioSource::loop() const {
  auto lock = AudioDevice::Lock();
  return state_->loop;
}

void AudioSource::SetLoop(bool loop) {
  auto lock = AudioDevice::Lock();
  state_->loop = loop;
}

float AudioSource::volume() const {
  auto lock = AudioDevice::Lock();
  return state_->volume;
}

void AudioSource::SetVolume(float volume) {
  const float v = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN too
  auto lock = AudioDevice::Lock();
  state_->volume = v;
}

std::shared_ptr<AudioMixerGroup> AudioSource::outputAudioMixerGroup() const {
  auto lock = AudioDevice::Lock();
  return state_->group;
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
  auto lock = AudioDevice::Lock();
  // After the swap the parameter holds the former group, which is let go when the call ends, with
  // the lock already released.
  std::swap(state_->group, group);
  lock.unlock();
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource: cannot play a source that is disabled or inactive");
    return;
  }
  auto lock = AudioDevice::Lock();
  AudioClip* clip = state_->main.clip.get();
  if (!clip) return;
  // Only a position at or past the end goes back to 0: in a clip of 48000 frames, 48000 starts
  // over and 47999 plays on.
  if (state_->main.position >= static_cast<double>(clip->samples())) state_->main.position = 0.0;
  state_->playing = true;
}

void AudioSource::Stop() {
  std::vector<detail::AudioVoice> cut;
  auto lock = AudioDevice::Lock();
  state_->playing = false;
  state_->main.position = 0.0;
  cut.swap(state_->oneShots);
  lock.unlock();
}

bool AudioSource::isPlaying() const {
  auto lock = AudioDevice::Lock();
  return state_->playing;
}

int64_t AudioSource::samplePosition() const {
  auto lock = AudioDevice::Lock();
  return static_cast<int64_t>(std::floor(state_->main.position));
}

void AudioSource::SetSamplePosition(int64_t frame) {
  auto lock = AudioDevice::Lock();
  const int64_t length = state_->main.clip ? state_->main.clip->samples() : 0;
  // The last frame is length - 1, so 500 in a clip of 100 frames becomes 99. The inner max keeps
  // the upper bound at 0 for an empty or missing clip, as std::clamp needs bounds in order.
  state_->main.position = static_cast<double>(std::clamp<int64_t>(frame, 0, std::max<int64_t>(length - 1, 0)));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip) {
    Log::Warning("AudioSource: PlayOneShot without a clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource: cannot play a source that is disabled or inactive");
    return;
  }
  detail::AudioVoice shot;
  shot.clip = std::move(clip);
  // NaN fails the comparison and becomes 0, as a negative scale does. Unlike the source's volume,
  // the scale has no upper limit.
  shot.volumeScale = volumeScale >= 0.0f ? volumeScale : 0.0f;
  auto lock = AudioDevice::Lock();
  state_->oneShots.push_back(std::move(shot));
}

int AudioSource::oneShotCount() const {
  auto lock = AudioDevice::Lock();
  return static_cast<int>(state_->oneShots.size());
}

// This also rewinds, so a Play after enabling again starts at frame 0 unless a position is set in
// between.
void AudioSource::OnDisable() { Stop(); }

}  // namespace platform
