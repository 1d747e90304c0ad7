#pragma once
// AudioStreamVoice: sound that a producer (a video decoder) pushes while it
// plays, in the device's own format, mixed straight to the output at the
// voice's volume (no mixer group). The frames lie on a timeline in seconds:
// the first one at the time of the last Restart, each further one 1/rate
// later, so the frames the device has taken tell the time being heard, which
// is the clock a video keeps its pictures to.
//
//   Write(serial, time, ...)   frames that begin at `time`: a gap before them
//                              is filled with silence, an overlap with what is
//                              there already is cut; NaN appends. Writes of an
//                              older serial (from before a seek) are dropped
//   Finish(serial)             no more frames for now: the voice ends once
//                              drained, until a next Write
//   Restart(serial, time)      forgets everything; the timeline starts anew
//   Reformat(serial, ...)      the device's format changed: drops what is
//                              buffered; the timeline goes on from the time heard
//   SkipTo(time)               frames before `time` count as heard without
//                              sounding, now and as they arrive (nothing drains
//                              the voice while no device runs)
//
// Producer calls may come from any thread; all state is guarded by
// AudioDevice::Lock(). While the voice's format differs from the device's, the
// device takes its frames as time passes and plays none of them.

#include <cstdint>
#include <memory>

#include "platform/audio/audio_device.h"

namespace platform {

class AudioStreamVoice {
 public:
  // The voice joins the device until it goes.
  AudioStreamVoice(int frequency, int channels);
  ~AudioStreamVoice();
  AudioStreamVoice(const AudioStreamVoice&) = delete;
  AudioStreamVoice& operator=(const AudioStreamVoice&) = delete;

  // Producer. False when the serial is not the voice's (nothing changed).
  bool Write(uint64_t serial, double time, const float* frames, int64_t count);
  void Finish(uint64_t serial);
  bool Reformat(uint64_t serial, int frequency, int channels);

  // Controller.
  void Restart(uint64_t serial, double time);
  void SetPlaying(bool playing);
  void SetVolume(float volume);  // clamped to 0..1 (NaN: 0)
  void SkipTo(double time);

  struct Position {
    uint64_t serial = 0;
    double time = 0.0;  // of the next frame to be heard
    double bufferedSeconds = 0.0;
    bool finished = false;  // no more frames coming for now
    bool ended = false;     // finished and drained
  };
  Position position() const;
  int frequency() const;
  int channels() const;
  bool playing() const;
  float volume() const;

 private:
  std::shared_ptr<detail::AudioStreamState> state_;
};

}  // namespace platform
