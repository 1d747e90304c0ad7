#pragma once
// Mixer groups and their exposed volume parameters.
//
//   AudioMixerGroup   a bus that sources send to; its gain, and that of every
//                     group above it, scales what they play
//   AudioMixer        owns a "Master" group and the groups below it; volumes
//                     are exposed under names and set in decibels
//
// Gain is 10^(dB/20): 0 dB leaves samples as they are, -6.02 dB halves them,
// and about -897 dB (the log of the smallest float) is silence. The mixing
// thread reads the gains; every change goes through the audio device's lock.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioMixer;

class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  const std::shared_ptr<AudioMixerGroup>& parent() const { return parent_; }  // null for the master
  float volumeDb() const;
  // This group's gain times every ancestor's; the caller holds AudioDevice::Lock().
  float GainLocked() const;

 private:
  friend class AudioMixer;
  AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent, const AudioMixer* mixer)
      : name_(std::move(name)), parent_(std::move(parent)), mixer_(mixer) {}

  std::string name_;
  std::shared_ptr<AudioMixerGroup> parent_;
  const AudioMixer* mixer_;  // identity only: which mixer made the group
  float volumeDb_ = 0.0f;
  float gain_ = 1.0f;
};

class AudioMixer {
 public:
  static std::shared_ptr<AudioMixer> Create(std::string name = "Mixer");
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& name() const { return name_; }
  const std::shared_ptr<AudioMixerGroup>& master() const { return master_; }

  // A new group under `parent` (the master when null). Null when the parent
  // belongs to another mixer.
  std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent = nullptr);
  // The first group of that name, in the order they were made (the master first).
  std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& name) const;

  // Makes the group's volume settable as `parameter`. False when the name is
  // empty or taken, or the group is not this mixer's.
  bool ExposeVolume(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group);
  // Sets an exposed volume in decibels. False for an unknown name, and for NaN
  // or +infinity (they would turn every sample into noise); -infinity is silence.
  bool SetFloat(const std::string& parameter, float dB);
  bool GetFloat(const std::string& parameter, float& dB) const;

  static float DecibelsToGain(float dB);

 private:
  explicit AudioMixer(std::string name);

  std::string name_;
  std::shared_ptr<AudioMixerGroup> master_;
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, std::shared_ptr<AudioMixerGroup>> exposed_;
};

}  // namespace platform
