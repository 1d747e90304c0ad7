#pragma once
// VideoPlayer: the engine's own video player component. FFmpeg opens and
// decodes on a thread of the player's own; the main thread advances the
// playback clock in Update and uploads the frame due into the player's
// texture. Nothing renders to a camera or material: callers draw `texture()`
// themselves.
//
//   url, isLooping, playOnAwake (true: Play at Start), skipOnDrop
//   bytes              a video in memory instead of the file or address in url
//   Prepare()          open and decode the first frame, asynchronously
//   isPrepared()       the first frame is in texture(); true until the player goes
//   errorReceived      a message when the source cannot be opened or decoded
//   Play / Pause / Stop (pause and rewind to the start) / isPlaying
//   time / SetTime     position in seconds; SetTime seeks and shows the frame there
//   SetDirectAudioVolume(track, v)   0..1, 1 until set
//
// Sound: with direct output the video's first audio track (track 0) is
// decoded beside the pictures, converted to the audio device's format and
// played through an AudioStreamVoice at track 0's volume, past every mixer
// group; other tracks are not played. The clock is the sound's while the
// device takes it in step with the frames (an open device while the frames
// follow the wall clock, or, with no device open, the mixer rendered by hand
// since the last frame) and the track has not ended; otherwise it is the
// frame time, and sound the clock has passed is skipped. A sound track that
// cannot be played is logged once and the pictures play on alone.
//
// skipOnDrop false (tests, captures): Update waits for the decoder to deliver
// the frame due instead of showing the latest one it has.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_stream_voice.h"
#include "platform/core/behaviour.h"
#include "platform/gfx/texture.h"
#include "platform/core/ui_event.h"

namespace platform {

enum class VideoAudioOutputMode { None, Direct };

class VideoPlayer : public Behaviour {
 public:
  VideoPlayer();
  ~VideoPlayer() override;
  VideoPlayer(const VideoPlayer&) = delete;

  bool playOnAwake = true;
  bool skipOnDrop = true;
  VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
  std::string url;  // a local path, or an http(s) URL
  // A video held in memory, read in place of url (which then only names it).
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  bool isLooping = false;
  UiEvent<const std::string&> errorReceived;

  void Prepare();
  bool isPrepared() const { return prepared_; }
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  int width() const { return texture_ ? texture_->width() : 0; }
  int height() const { return texture_ ? texture_->height() : 0; }
  double length() const { return length_; }

  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const { return playing_; }

  double time() const;
  void SetTime(double seconds);

  void SetDirectAudioVolume(uint16_t track, float volume);
  float GetDirectAudioVolume(uint16_t track) const;
  // The video has a sound track that plays (known once prepared), and the
  // voice it plays through (tests feed the device from it).
  bool hasSound() const { return soundOn_; }
  const std::shared_ptr<AudioStreamVoice>& soundVoice() const { return voice_; }

  // Frames uploaded into texture() so far.
  int64_t framesShown() const { return framesShown_; }

  struct Decoder;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Frames are due while it plays or prepares; a paused decoder's thread may
  // still report, so it is looked at now and then.
  WakeTime NextWake() const override {
    if (!decoder_) return WakeTime::Never();
    return playing_ || !prepared_ ? WakeTime::EveryFrame() : WakeTime::IdlePace();
  }

 private:
  void AdvanceClock();
  void ShowDueFrame();
  void SyncVoice();

  std::shared_ptr<Decoder> decoder_;
  std::shared_ptr<AudioStreamVoice> voice_;  // direct output of track 0
  std::shared_ptr<Texture2D> texture_;
  std::map<uint16_t, float> volumes_;
  double clock_ = 0.0;           // continuous playback time (loops add up)
  double shownOffset_ = 0.0;     // loop offset of the frame on show
  double length_ = 0.0;
  uint64_t serial_ = 0;          // frames of older serials predate a seek
  int64_t framesShown_ = 0;
  bool prepared_ = false;
  bool playing_ = false;
  bool showNext_ = false;        // the next frame shows whatever its time (first one, after a seek)
  bool errorReported_ = false;
  bool soundOn_ = false;         // the decoder plays a sound track
  bool soundClock_ = false;      // this frame's clock came from the sound
  int64_t lastRendered_ = 0;     // the device's frame count at the last Update
};

}  // namespace platform
