/*
 * Places pushed frames on a timeline counted in frames, where startTime plus consumed / frequency
 * is the time being heard. Write compares a block's timestamp with the end of what is written,
 * then pads or trims, and Append alone puts frames into the buffer. SkipTo drops what is buffered
 * and leaves a mark that Append applies to frames still to come. The serial set by Restart decides
 * which producer calls count, so blocks from before a seek are turned away.
 */
#include "platform/audio/audio_stream_voice.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Timestamps this close to where the buffered frames end are taken as joining
// them: resampling and rounding move them by less.
constexpr double kJoinTolerance = 0.005;
// A longer gap is a broken timestamp, not a pause in the sound.
constexpr double kMaxGap = 10.0;

// Saturates: a broken timestamp must not overflow the count.
int64_t Frames(double seconds, int frequency) {
  return static_cast<int64_t>(std::llround(std::clamp(seconds * frequency, -1e15, 1e15)));
}

// Adds count frames at the end of the timeline, silence when frames is null. With skipTo at 1000,
// written at 900 and 300 frames coming in, the first 100 count as heard and 200 are stored:
// consumed becomes 1000 and written 1200.
void Append(detail::AudioStreamState& s, const float* frames, int64_t count) {
  // Frames the controller skipped past are heard already.
  const int64_t skip = std::clamp<int64_t>(s.skipTo - s.written, 0, count);
  s.written += skip;
  s.consumed = std::max(s.consumed, std::min(s.written, s.skipTo));
  const size_t channels = static_cast<size_t>(s.channels);
  if (count > skip) {
    if (frames) {
      s.samples.insert(s.samples.end(), frames + skip * static_cast<int64_t>(channels), frames + count * channels);
    } else {
      s.samples.resize(s.samples.size() + static_cast<size_t>(count - skip) * channels, 0.0f);
    }
    s.written += count - skip;
  }
}

// Leaves serial, startTime, format, playing and volume alone; the callers set those they mean to
// change.
void Clear(detail::AudioStreamState& s) {
  s.samples.clear();
  s.head = 0;
  s.consumed = 0;
  s.written = 0;
  s.skipTo = 0;
  s.pending = 0.0;
  s.finished = false;
}

}  // namespace

AudioStreamVoice::AudioStreamVoice(int frequency, int channels) : state_(std::make_shared<detail::AudioStreamState>()) {
  // At least 1, because frame counts are divided by the frequency to get seconds.
  state_->frequency = std::max(frequency, 1);
  state_->channels = std::clamp(channels, 1, 8);
  AudioDevice::Add(state_);
}

AudioStreamVoice::~AudioStreamVoice() { AudioDevice::Remove(state_.get()); }

bool AudioStreamVoice::Write(uint64_t serial, double time, const float* frames, int64_t count) {
  auto lock = AudioDevice::Lock();
  detail::AudioStreamState& s = *state_;
  if (serial != s.serial) return false;
  // An empty block is accepted before finished is cleared, so it does not revive a voice that has
  // ended.
  if (count <= 0 || !frames) return true;
  s.finished = false;  // a looping producer goes on after a pass
  if (std::isfinite(time)) {
    // At 48000 Hz, with startTime 2.0 and 24000 frames written, the end is 2.5 s. A block stamped
    // 2.6 gets 4800 frames of silence before it, one stamped 2.4 loses its first 4800 frames, and
    // one stamped 2.503 joins as it is.
    const double end = s.startTime + static_cast<double>(s.written) / s.frequency;
    const double gap = time - end;
    if (gap > kJoinTolerance) {
      Append(s, nullptr, Frames(std::min(gap, kMaxGap), s.frequency));
    } else if (gap < -kJoinTolerance) {
      // A block that lies wholly before the end shrinks to a count of 0, and Append then stores
      // nothing.
      const int64_t overlap = std::min(count, Frames(-gap, s.frequency));
      frames += overlap * s.channels;
      count -= overlap;
    }
  }
  Append(s, frames, count);
  return true;
}

void AudioStreamVoice::Finish(uint64_t serial) {
  auto lock = AudioDevice::Lock();
  if (serial == state_->serial) state_->finished = true;
}

bool AudioStreamVoice::Reformat(uint64_t serial, int frequency, int channels) {
  auto lock = AudioDevice::Lock();
  detail::AudioStreamState& s = *state_;
  if (serial != s.serial || frequency < 1 || channels < 1 || channels > 8) return false;
  // Must be worked out before Clear zeroes consumed, and with the old frequency, which is the one
  // consumed was counted in.
  const double heard = s.startTime + static_cast<double>(s.consumed) / s.frequency;
  const bool finished = s.finished;
  Clear(s);
  s.finished = finished;
  s.startTime = heard;
  s.frequency = frequency;
  s.channels = channels;
  return true;
}

void AudioStreamVoice::Restart(uint64_t serial, double time) {
  std::vector<float> released;  // freed outside the lock
  auto lock = AudioDevice::Lock();
  released.swap(state_->samples);
  Clear(*state_);
  // From here on, calls that carry an earlier serial change nothing. The playing flag, volume and
  // format carry over.
  state_->serial = serial;
  state_->startTime = time;
  lock.unlock();
}

void AudioStreamVoice::SetPlaying(bool playing) {
  auto lock = AudioDevice::Lock();
  state_->playing = playing;
}

void AudioStreamVoice::SetVolume(float volume) {
  const float v = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN too
  auto lock = AudioDevice::Lock();
  state_->volume = v;
}

void AudioStreamVoice::SkipTo(double time) {
  auto lock = AudioDevice::Lock();
  detail::AudioStreamState& s = *state_;
  if (!std::isfinite(time)) return;
  const int64_t target = Frames(time - s.startTime, s.frequency);
  // The mark only moves forward until Restart or Reformat resets it, so an earlier time has no
  // effect.
  if (target <= s.skipTo) return;
  s.skipTo = target;
  // Only frames already written can be dropped now; Append skips the rest as they arrive.
  const int64_t drop = std::clamp<int64_t>(target - s.consumed, 0, s.written - s.consumed);
  s.head += static_cast<size_t>(drop) * static_cast<size_t>(s.channels);
  s.consumed += drop;
  // Compacts once the dropped part is at least half of the vector, so the floats moved never
  // outnumber those removed.
  if (s.head * 2 >= s.samples.size()) {
    s.samples.erase(s.samples.begin(), s.samples.begin() + static_cast<std::ptrdiff_t>(s.head));
    s.head = 0;
  }
}

AudioStreamVoice::Position AudioStreamVoice::position() const {
  auto lock = AudioDevice::Lock();
  const detail::AudioStreamState& s = *state_;
  Position p;
  p.serial = s.serial;
  p.time = s.startTime + static_cast<double>(s.consumed) / s.frequency;
  p.bufferedSeconds = static_cast<double>(s.written - s.consumed) / s.frequency;
  p.finished = s.finished;
  // Finished alone is not the end, as buffered frames are still to be heard; a later Write can
  // take both flags back.
  p.ended = s.finished && s.written <= s.consumed;
  return p;
}

int AudioStreamVoice::frequency() const {
  auto lock = AudioDevice::Lock();
  return state_->frequency;
}

int AudioStreamVoice::channels() const {
  auto lock = AudioDevice::Lock();
  return state_->channels;
}

bool AudioStreamVoice::playing() const {
  auto lock = AudioDevice::Lock();
  return state_->playing;
}

float AudioStreamVoice::volume() const {
  auto lock = AudioDevice::Lock();
  return state_->volume;
}

}  // namespace platform
