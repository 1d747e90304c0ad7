#pragma once
// The audio output: sums every playing AudioSource (and its one-shots) through
// their mixer groups, and every AudioStreamVoice, into interleaved float frames.
//
//   Render(out, frames)   mixes the next frames on the caller's thread: the
//                         headless entry, and what the device callback runs
//   Open(headless)        an SDL2 output device whose callback renders; the
//                         "dummy" driver when headless
//   Configure             output rate and channels (while no device is open)
//   Lock()                the one mutex between the main thread and mixing
//
// Clips at another rate are resampled linearly; at the output rate their
// samples come out exactly (times gain). Mono clips feed every channel; a mono
// output takes the mean of a clip's channels. The sum is limited to -1..1.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/result.h"

namespace platform {

class AudioClip;
class AudioMixerGroup;

namespace detail {

// One voice: a clip and where it is, in clip frames.
struct AudioVoice {
  std::shared_ptr<AudioClip> clip;
  double position = 0.0;
  float volumeScale = 1.0f;
};

// What the mixer reads of one AudioSource; guarded by AudioDevice::Lock().
struct AudioSourceState {
  AudioVoice main;
  bool playing = false;
  bool loop = false;
  float volume = 1.0f;
  std::shared_ptr<AudioMixerGroup> group;
  std::vector<AudioVoice> oneShots;
};

// What the mixer reads of one AudioStreamVoice; guarded by AudioDevice::Lock().
// Frame indices count from the last restart: [consumed, written) is buffered.
struct AudioStreamState {
  int frequency = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved; the unplayed frames start at `head`
  size_t head = 0;             // in floats
  double startTime = 0.0;      // timeline time of frame 0
  int64_t consumed = 0;        // frames heard or skipped
  int64_t written = 0;         // frames placed on the timeline
  int64_t skipTo = 0;          // frames before this are dropped as they arrive
  double pending = 0.0;        // a part of a frame owed while the formats differ
  uint64_t serial = 0;
  bool playing = false;
  bool finished = false;
  float volume = 1.0f;
};

}  // namespace detail

class AudioDevice {
 public:
  static constexpr int kDefaultFrequency = 48000;
  static constexpr int kDefaultChannels = 2;

  // False (nothing changed) while a device is open, or for a rate below 1 or
  // a channel count outside 1..8.
  static bool Configure(int frequency, int channels);
  static int frequency();
  static int channels();

  // Mixes `frames` frames (frames × channels() floats) into out, overwriting it.
  static void Render(float* out, int frames);
  static std::vector<float> Render(int frames);
  static int64_t renderedFrames();

  static Status Open(bool headless);
  static void Close();
  static bool isOpen();

  // Closes the device and restores the default format (between tests).
  static void Reset();

  static std::unique_lock<std::mutex> Lock();

  // Sources and stream voices join while they exist.
  static void Add(const std::shared_ptr<detail::AudioSourceState>& source);
  static void Remove(const detail::AudioSourceState* source);
  static void Add(const std::shared_ptr<detail::AudioStreamState>& stream);
  static void Remove(const detail::AudioStreamState* stream);

  // Tests: sees every block the device mixes (frames × channels floats), from
  // the device's thread or Render's caller, with Lock() held. Empty: none.
  using Capture = std::function<void(const float* samples, int frames, int channels)>;
  static void SetCapture(Capture capture);
};

}  // namespace platform
