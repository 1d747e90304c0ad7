#pragma once
// AudioSource: a component that plays one clip (looping or not) and any number
// of overlapping one-shots, at its volume, into a mixer group (or straight to
// the output when it has none). The audio device mixes it on its own thread;
// every call here takes the device's lock.
//
//   clip / SetClip        a different clip stops the source and rewinds it
//   Play / Stop           Play goes on from samplePosition (0 after Stop or a
//                         clip change); Stop also cuts every one-shot
//   samplePosition        the clip frame playing next; settable, also stopped
//   PlayOneShot           a clip played once from its start, beside `clip`
//
// A source that is not active and enabled does not play: Play and PlayOneShot
// are refused with a warning, and disabling it stops it. A clip destroyed
// while it plays (its resource unloaded) stops the source where it was, so a
// clip of the same name can go on from that position.

#include <cstdint>
#include <memory>

#include "platform/audio/audio_device.h"
#include "platform/core/behaviour.h"

namespace platform {

class AudioClip;
class AudioMixerGroup;

class AudioSource : public Behaviour {
 public:
  AudioSource();
  // A copy (Instantiate) takes the settings, not the playing state.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip() const;
  void SetClip(std::shared_ptr<AudioClip> clip);
  bool loop() const;
  void SetLoop(bool loop);
  float volume() const;
  void SetVolume(float volume);  // clamped to 0..1
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup() const;
  void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

  void Play();
  void Stop();
  bool isPlaying() const;  // the clip, not the one-shots
  int64_t samplePosition() const;
  void SetSamplePosition(int64_t frame);  // clamped to the clip

  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  int oneShotCount() const;  // one-shots still sounding

 protected:
  void OnDisable() override;

 private:
  std::shared_ptr<detail::AudioSourceState> state_;
};

}  // namespace platform
