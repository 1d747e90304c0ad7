#pragma once
// Audio clips: samples decoded whole into memory, or streamed from a seekable
// stream while the clip plays (the stream then stays open for the clip's life).
// Decoding goes through libsndfile (WAV, AIFF, Ogg Vorbis, MP3).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace platform {

enum class AudioFormat { Wav, Mp3, Aiff, Ogg };
const char* AudioFormatName(AudioFormat format);

// A readable, seekable byte stream for the decoder.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  virtual std::int64_t Length() = 0;
  // Bytes read, 0 at the end or on error.
  virtual std::int64_t Read(void* out, std::int64_t count) = 0;
  // whence as fseek's; returns the new position or -1.
  virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;
  virtual std::int64_t Tell() = 0;
  virtual void Close() {}
};

class FileAudioStream : public AudioStream {
 public:
  static Result<std::shared_ptr<FileAudioStream>> Open(const std::string& path);
  ~FileAudioStream() override;
  std::int64_t Length() override;
  std::int64_t Read(void* out, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, int whence) override;
  std::int64_t Tell() override;
  void Close() override;
  bool isOpen() const { return file_ != nullptr; }

  // Files open in the process, for leak tests.
  static int OpenCount() { return openCount_.load(); }

 private:
  explicit FileAudioStream(void* file) : file_(file) {}
  void* file_;  // FILE*
  static std::atomic<int> openCount_;
};

// Reads a byte array it shares, so a streamed clip keeps its bytes alive.
class MemoryAudioStream : public AudioStream {
 public:
  explicit MemoryAudioStream(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Length() override { return static_cast<std::int64_t>(bytes_->size()); }
  std::int64_t Read(void* out, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, int whence) override;
  std::int64_t Tell() override { return position_; }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  std::int64_t position_ = 0;
};

class AudioClip {
 public:
  enum class Error { None, InvalidArgument, Io };
  struct Created {
    std::shared_ptr<AudioClip> clip;
    Error error = Error::None;
    std::string message;
  };

  // Builds a clip from a stream in the given format. background is accepted
  // for the callers' shape; decoding is always finished (or ready to stream)
  // when this returns. A file that is not of the given format, or that the
  // decoder refuses, is an InvalidArgument error. disposeStream closes the
  // stream once the clip no longer needs it.
  static Created CreateClip(std::shared_ptr<AudioStream> stream, AudioFormat format, const std::string& name,
                            bool streaming, bool background = false, bool disposeStream = true);
  // A clip over samples already decoded (interleaved floats).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples, int channels,
                                                int frequency);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  std::string name;
  AudioFormat format() const { return format_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  // Frames (one sample per channel).
  std::int64_t samples() const { return frames_; }
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / frequency_ : 0.0f; }
  bool streaming() const { return decoder_ != nullptr; }
  bool destroyed() const { return destroyed_; }

  // Interleaved frames from `frame` on; returns the frames written (fewer at the end).
  // Safe to call from the mixing thread while the main thread destroys the clip.
  std::int64_t GetData(float* out, std::int64_t frameCount, std::int64_t frame);
  // Releases the samples and closes a streamed clip's stream.
  void Destroy();

  static int LiveCount() { return liveCount_.load(); }

 private:
  AudioClip();
  struct Decoder;

  AudioFormat format_ = AudioFormat::Wav;
  int frequency_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = 0;
  std::vector<float> data_;
  std::unique_ptr<Decoder> decoder_;
  std::atomic<bool> destroyed_{false};
  std::mutex dataMutex_;  // GetData against Destroy (the mixer reads on its own thread)
  static std::atomic<int> liveCount_;
};

}  // namespace platform
