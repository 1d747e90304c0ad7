/*
 * Keeps a tree of groups whose gains multiply from a group up to its root, and a table of
 * parameter names that point at groups. SetFloat finds the group by name, works out the linear
 * gain before it takes the device lock, and stores decibels and gain together under it. GainLocked
 * takes no lock of its own, so a caller can read the whole chain under the one it holds.
 */
#include "platform/audio/audio_mixer.h"

#include <cmath>
#include <limits>

#include "platform/audio/audio_device.h"

namespace platform {

float AudioMixerGroup::volumeDb() const {
  auto lock = AudioDevice::Lock();
  return volumeDb_;
}

float AudioMixerGroup::GainLocked() const {
  float gain = 1.0f;
  for (const AudioMixerGroup* g = this; g; g = g->parent_.get()) gain *= g->gain_;
  return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  master_.reset(new AudioMixerGroup("Master", nullptr, this));
  groups_.push_back(master_);
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
  return std::shared_ptr<AudioMixer>(new AudioMixer(std::move(name)));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent) {
  if (!parent) parent = master_;
  // A parent of another mixer is refused, so each chain of parents stays within one mixer and ends
  // at its master.
  if (parent->mixer_ != this) return nullptr;
  std::shared_ptr<AudioMixerGroup> group(new AudioMixerGroup(std::move(name), std::move(parent), this));
  groups_.push_back(group);
  return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(const std::string& name) const {
  for (const auto& group : groups_) {
    if (group->name_ == name) return group;
  }
  return nullptr;
}

bool AudioMixer::ExposeVolume(const std::string& parameter, const std::shared_ptr<AudioMixerGroup>& group) {
  // A taken name is refused, not pointed at the new group; one group may still be exposed under
  // several names.
  if (parameter.empty() || !group || group->mixer_ != this || exposed_.count(parameter)) return false;
  exposed_[parameter] = group;
  return true;
}

float AudioMixer::DecibelsToGain(float dB) {
  // For example -20 dB gives 10^-1 = 0.1, and -infinity gives exactly 0.
  return static_cast<float>(std::pow(10.0, static_cast<double>(dB) / 20.0));
}

bool AudioMixer::SetFloat(const std::string& parameter, float dB) {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  if (std::isnan(dB) || dB == std::numeric_limits<float>::infinity()) return false;
  const float gain = DecibelsToGain(dB);
  auto lock = AudioDevice::Lock();
  it->second->volumeDb_ = dB;
  it->second->gain_ = gain;
  return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& dB) const {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  // volumeDb() takes the device lock itself, and std::mutex is not recursive, so the lock must not
  // be held here.
  dB = it->second->volumeDb();
  return true;
}

}  // namespace platform
