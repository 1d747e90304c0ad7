/*
 * Mixes the registered clip and stream voices into interleaved float frames, either from SDL's
 * audio callback or when a caller pulls frames through Render. Both paths end in RenderLocked, so
 * they advance the same voice positions, frame count and capture. The state is one process-wide
 * object whose mutex is held for a whole render, which lets other threads change voices between
 * blocks but not during one. Open takes on the frequency and channel count the device really got,
 * and the mixing follows those values.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"

namespace platform {
namespace {

// The mutex guards what the audio thread touches. The lists share ownership of their entries, so a
// registered source or stream stays alive until it is removed.
struct DeviceState {
  std::mutex mutex;
  int frequency = AudioDevice::kDefaultFrequency;
  int channels = AudioDevice::kDefaultChannels;
  std::vector<std::shared_ptr<detail::AudioSourceState>> sources;
  std::vector<std::shared_ptr<detail::AudioStreamState>> streams;
  AudioDevice::Capture capture;
  // Reused by one voice after another while the lock is held, so its contents mean nothing once a
  // voice has been mixed.
  std::vector<float> scratch;  // clip frames fetched for one block
  int64_t rendered = 0;
  SDL_AudioDeviceID device = 0;
  bool subsystem = false;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

// Output frames mixed per block, so the fetched clip frames stay small.
constexpr int kBlockFrames = 1024;

// Reads `count` frames of the clip from `start` into dst, going round to the
// clip's start when looping and padding with silence past its end. Returns the
// frames the clip delivered (0: it could not be read at all).
int64_t Fetch(AudioClip& clip, int64_t start, int64_t count, bool loop, float* dst) {
  // Needs a clip with at least one frame when looping. With 100 frames, a start of 90 and a count
  // of 30, looping reads 10 frames and then 20 from the clip's start; without looping the last 20
  // are silence.
  const int64_t length = clip.samples();
  const int channels = clip.channels();
  int64_t done = 0;
  int64_t delivered = 0;
  int64_t pos = start;
  while (done < count) {
    if (pos >= length) {
      if (!loop) break;
      pos = 0;
    }
    const int64_t want = std::min(count - done, length - pos);
    const int64_t got = clip.GetData(dst + done * channels, want, pos);
    // A read that yields nothing ends the loop, which would otherwise spin forever on a clip that
    // has stopped delivering.
    if (got <= 0) break;
    done += got;
    delivered += got;
    pos += got;
  }
  if (done < count) std::fill(dst + done * channels, dst + count * channels, 0.0f);
  return delivered;
}

// Ended means the clip ran out and Unreadable that it gave no data. The caller rewinds the main
// voice only for the first.
enum class VoiceState { Playing, Ended, Unreadable };

// Adds one voice into out. A voice whose clip was destroyed (its resource
// unloaded) or fails to read stops where it was, so a clip of the same name
// can take over from there.
VoiceState MixVoice(detail::AudioVoice& voice, bool loop, float gain, float* out, int frames, int outChannels,
              int outRate, std::vector<float>& scratch) {
  AudioClip* clip = voice.clip.get();
  if (!clip || clip->destroyed() || clip->samples() <= 0 || clip->frequency() <= 0) return VoiceState::Unreadable;
  const int64_t length = clip->samples();
  const int channels = clip->channels();
  // Clip frames to advance per output frame: a 22050 Hz clip on a 44100 Hz output gives 0.5, so
  // every second output frame falls halfway between two clip frames.
  const double step = static_cast<double>(clip->frequency()) / outRate;
  std::vector<float> frame(static_cast<size_t>(channels));

  for (int f = 0; f < frames;) {
    if (!loop && voice.position >= static_cast<double>(length)) return VoiceState::Ended;
    const int n = std::min(frames - f, kBlockFrames);
    const int64_t base = static_cast<int64_t>(std::floor(voice.position));
    // The last frame read is the one after the final position, for interpolation.
    const int64_t last = static_cast<int64_t>(std::floor(voice.position + (n - 1) * step)) + 1;
    // With a step of 0.5 from position 0, a block of 1024 ends at 511.5; last is then 512 and 513
    // frames are fetched, so s1 below stays inside scratch.
    const int64_t need = last - base + 1;
    scratch.resize(static_cast<size_t>(need * channels));
    if (Fetch(*clip, base, need, loop, scratch.data()) == 0) return VoiceState::Unreadable;

    for (int i = 0; i < n; ++i) {
      const double p = voice.position + i * step;
      // The fetch pads past the end with silence, so the final clip frame interpolates towards
      // zero; from there on nothing more is added.
      if (!loop && p >= static_cast<double>(length)) break;
      const double whole = std::floor(p);
      const auto index = static_cast<int64_t>(whole) - base;
      const auto frac = static_cast<float>(p - whole);
      const float* s0 = &scratch[static_cast<size_t>(index * channels)];
      const float* s1 = s0 + channels;
      for (int c = 0; c < channels; ++c) frame[static_cast<size_t>(c)] = s0[c] + (s1[c] - s0[c]) * frac;

      float* dst = out + static_cast<size_t>(f + i) * outChannels;
      // One output channel gets the average of the clip's channels. Otherwise a mono clip goes to
      // every output channel, and other clips map channel to channel: surplus outputs get nothing
      // and surplus clip channels are dropped.
      if (outChannels == 1) {
        float sum = 0.0f;
        for (float v : frame) sum += v;
        dst[0] += sum / static_cast<float>(channels) * gain;
      } else {
        for (int k = 0; k < outChannels; ++k) {
          const float v = channels == 1 ? frame[0] : k < channels ? frame[static_cast<size_t>(k)] : 0.0f;
          dst[k] += v * gain;
        }
      }
    }
    voice.position += n * step;
    // The remainder keeps the fraction, so the loop point stays smooth: 100.5 in a clip of 100
    // frames becomes 0.5.
    if (loop) voice.position = std::fmod(voice.position, static_cast<double>(length));
    f += n;
  }
  return loop || voice.position < static_cast<double>(length) ? VoiceState::Playing : VoiceState::Ended;
}

// Adds what a stream voice has buffered, as far as it goes; an underrun is
// silence and the voice's clock waits for it. A voice in another format than
// the output's is not heard, but its time passes.
void MixStream(detail::AudioStreamState& stream, float* out, int frames, int outChannels, int outRate) {
  if (!stream.playing || stream.frequency <= 0 || stream.channels <= 0) return;
  // Both counters are in frames, whereas head is an index into the interleaved samples.
  const int64_t buffered = stream.written - stream.consumed;
  if (buffered <= 0) return;
  int64_t take = 0;
  if (stream.frequency != outRate || stream.channels != outChannels) {
    // The fraction left over is carried to the next block so the clock doesn't drift. A 44100 Hz
    // stream on a 48000 Hz output is due 940.8 frames per 1024: 940 are taken and 0.8 stays, and
    // the next block takes 941.
    stream.pending += static_cast<double>(frames) * stream.frequency / outRate;
    take = std::min(buffered, static_cast<int64_t>(stream.pending));
    stream.pending -= static_cast<double>(take);
  } else {
    take = std::min<int64_t>(buffered, frames);
    const float* src = stream.samples.data() + stream.head;
    const size_t count = static_cast<size_t>(take) * static_cast<size_t>(outChannels);
    for (size_t i = 0; i < count; ++i) out[i] += src[i] * stream.volume;
  }
  stream.head += static_cast<size_t>(take) * static_cast<size_t>(stream.channels);
  stream.consumed += take;
  // Keep the buffer from growing: drop the played part once it is half of it.
  if (stream.head > 0 && stream.head * 2 >= stream.samples.size()) {
    // At least half is played by now, so the erase moves no more samples than it drops, and its
    // cost stays in proportion to what was played.
    stream.samples.erase(stream.samples.begin(), stream.samples.begin() + static_cast<std::ptrdiff_t>(stream.head));
    stream.head = 0;
  }
}

// The caller must hold the state's mutex. The buffer is zeroed first because every voice adds to
// what is already there.
void RenderLocked(DeviceState& state, float* out, int frames) {
  const int outChannels = state.channels;
  std::fill(out, out + static_cast<size_t>(frames) * outChannels, 0.0f);
  for (const auto& source : state.sources) {
    if (!source->playing && source->oneShots.empty()) continue;
    const float gain = source->volume * (source->group ? source->group->GainLocked() : 1.0f);
    if (source->playing) {
      const VoiceState main =
          MixVoice(source->main, source->loop, gain, out, frames, outChannels, state.frequency, state.scratch);
      // An unreadable clip keeps its position, while one that ended goes back to the start for the
      // next play.
      if (main != VoiceState::Playing) source->playing = false;
      if (main == VoiceState::Ended) source->main.position = 0.0;
    }
    auto& shots = source->oneShots;
    // The predicate does the mixing as well as the test. remove_if calls it exactly once per
    // element, so each one-shot is heard once per render, even while the main voice is stopped.
    shots.erase(std::remove_if(shots.begin(), shots.end(),
                               [&](detail::AudioVoice& shot) {
                                 return MixVoice(shot, false, gain * shot.volumeScale, out, frames, outChannels,
                                                 state.frequency, state.scratch) != VoiceState::Playing;
                               }),
                shots.end());
  }
  for (const auto& stream : state.streams) MixStream(*stream, out, frames, outChannels, state.frequency);
  // Clamped only after all voices are summed, so loud voices can still cancel each other out
  // before the limit applies.
  for (size_t i = 0; i < static_cast<size_t>(frames) * outChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  state.rendered += frames;
  // The capture sees the final clamped block and runs with the mutex held, so calling a locking
  // AudioDevice function from it would deadlock.
  if (state.capture) state.capture(out, frames, outChannels);
}

void Callback(void*, Uint8* stream, int length) {
  DeviceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The length is in bytes: 8192 bytes of stereo floats are 1024 frames.
  const int frames = length / static_cast<int>(sizeof(float)) / state.channels;
  RenderLocked(state, reinterpret_cast<float*>(stream), frames);
}

}  // namespace

// The mutex is not recursive, so a holder must release it before calling the other functions here
// that lock.
std::unique_lock<std::mutex> AudioDevice::Lock() { return std::unique_lock<std::mutex>(State().mutex); }

bool AudioDevice::Configure(int frequency, int channels) {
  DeviceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The format is fixed while a device is open, since its callback buffers are laid out for it.
  if (state.device != 0 || frequency < 1 || channels < 1 || channels > 8) return false;
  state.frequency = frequency;
  state.channels = channels;
  return true;
}

int AudioDevice::frequency() {
  auto lock = Lock();
  return State().frequency;
}

int AudioDevice::channels() {
  auto lock = Lock();
  return State().channels;
}

void AudioDevice::Render(float* out, int frames) {
  if (frames <= 0) return;
  DeviceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Needs no open device; out must have room for frames times the current channel count.
  RenderLocked(state, out, frames);
}

std::vector<float> AudioDevice::Render(int frames) {
  std::vector<float> out(static_cast<size_t>(std::max(frames, 0)) * static_cast<size_t>(channels()));
  Render(out.data(), frames);
  return out;
}

int64_t AudioDevice::renderedFrames() {
  auto lock = Lock();
  return State().rendered;
}

Status AudioDevice::Open(bool headless) {
  DeviceState& state = State();
  if (isOpen()) return Status::Ok();
  // SDL picks its driver when the audio subsystem starts, so the hint has to be set before that.
  if (headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (!state.subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Status::Fail(fmt::format("SDL audio: {}", SDL_GetError()));
    state.subsystem = true;
  }
  SDL_AudioSpec want{};
  want.freq = frequency();
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(channels());
  want.samples = 1024;
  want.callback = Callback;
  SDL_AudioSpec got{};
  // Sample format changes are not allowed, so SDL converts if the hardware differs and the
  // callback can rely on floats.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  // The subsystem stays up after this failure. A later Open skips starting it, and Close shuts it
  // down even with no device open.
  if (device == 0) return Status::Fail(fmt::format("SDL audio device: {}", SDL_GetError()));
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.frequency = got.freq;
    state.channels = got.channels;
    state.device = device;
  }
  // SDL opens devices paused, so the callback first runs here, after the real format has been
  // stored.
  SDL_PauseAudioDevice(device, 0);
  return Status::Ok();
}

void AudioDevice::Close() {
  DeviceState& state = State();
  SDL_AudioDeviceID device = 0;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    device = state.device;
  }
  // Closing waits for a running callback, which takes the lock: not held here.
  if (device != 0) SDL_CloseAudioDevice(device);
  std::lock_guard<std::mutex> lock(state.mutex);
  state.device = 0;
  if (state.subsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.subsystem = false;
  }
}

bool AudioDevice::isOpen() {
  auto lock = Lock();
  return State().device != 0;
}

void AudioDevice::Reset() {
  // Has to come before taking the lock, as Close locks the same mutex. The registered sources and
  // streams are kept.
  Close();
  std::lock_guard<std::mutex> lock(State().mutex);
  State().frequency = kDefaultFrequency;
  State().channels = kDefaultChannels;
  State().rendered = 0;
  State().capture = nullptr;
}

void AudioDevice::Add(const std::shared_ptr<detail::AudioSourceState>& source) {
  auto lock = Lock();
  State().sources.push_back(source);
}

void AudioDevice::Remove(const detail::AudioSourceState* source) {
  auto lock = Lock();
  auto& sources = State().sources;
  sources.erase(std::remove_if(sources.begin(), sources.end(), [source](const auto& s) { return s.get() == source; }),
                sources.end());
}

void AudioDevice::Add(const std::shared_ptr<detail::AudioStreamState>& stream) {
  auto lock = Lock();
  State().streams.push_back(stream);
}

void AudioDevice::Remove(const detail::AudioStreamState* stream) {
  auto lock = Lock();
  auto& streams = State().streams;
  streams.erase(std::remove_if(streams.begin(), streams.end(), [stream](const auto& s) { return s.get() == stream; }),
                streams.end());
}

void AudioDevice::SetCapture(Capture capture) {
  Capture previous;  // released outside the lock
  auto lock = Lock();
  previous = std::exchange(State().capture, std::move(capture));
  // Unlocking here lets the old capture's destructor run without the mutex, so whatever it
  // releases may call back into the device.
  lock.unlock();
}

}  // namespace platform
