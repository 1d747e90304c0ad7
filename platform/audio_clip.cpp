#include "platform/audio_clip.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

std::atomic<int> FileAudioStream::openCount_{0};
std::atomic<int> AudioClip::liveCount_{0};

const char* AudioFormatName(AudioFormat format) {
  switch (format) {
    case AudioFormat::Wav: return "WAV";
    case AudioFormat::Mp3: return "MP3";
    case AudioFormat::Aiff: return "AIFF";
    case AudioFormat::Ogg: return "Ogg Vorbis";
  }
  return "?";
}

Result<std::shared_ptr<FileAudioStream>> FileAudioStream::Open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Result<std::shared_ptr<FileAudioStream>>::Fail(fmt::format("Cannot open {}", path));
  ++openCount_;
  return std::shared_ptr<FileAudioStream>(new FileAudioStream(f));
}

FileAudioStream::~FileAudioStream() { Close(); }

void FileAudioStream::Close() {
  if (!file_) return;
  std::fclose(static_cast<std::FILE*>(file_));
  file_ = nullptr;
  --openCount_;
}

std::int64_t FileAudioStream::Length() {
  if (!file_) return 0;
  auto* f = static_cast<std::FILE*>(file_);
  const long here = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  const long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end;
}

std::int64_t FileAudioStream::Read(void* out, std::int64_t count) {
  if (!file_ || count <= 0) return 0;
  return static_cast<std::int64_t>(std::fread(out, 1, static_cast<std::size_t>(count), static_cast<std::FILE*>(file_)));
}

std::int64_t FileAudioStream::Seek(std::int64_t offset, int whence) {
  if (!file_ || std::fseek(static_cast<std::FILE*>(file_), static_cast<long>(offset), whence) != 0) return -1;
  return Tell();
}

std::int64_t FileAudioStream::Tell() { return file_ ? std::ftell(static_cast<std::FILE*>(file_)) : -1; }

std::int64_t MemoryAudioStream::Read(void* out, std::int64_t count) {
  const std::int64_t n = std::clamp<std::int64_t>(Length() - position_, 0, std::max<std::int64_t>(count, 0));
  if (n > 0) std::memcpy(out, bytes_->data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t MemoryAudioStream::Seek(std::int64_t offset, int whence) {
  const std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : Length();
  const std::int64_t target = base + offset;
  if (target < 0 || target > Length()) return -1;
  position_ = target;
  return position_;
}

namespace {

sf_count_t VLength(void* user) { return static_cast<AudioStream*>(user)->Length(); }
sf_count_t VSeek(sf_count_t offset, int whence, void* user) { return static_cast<AudioStream*>(user)->Seek(offset, whence); }
sf_count_t VRead(void* out, sf_count_t count, void* user) { return static_cast<AudioStream*>(user)->Read(out, count); }
sf_count_t VWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VTell(void* user) { return static_cast<AudioStream*>(user)->Tell(); }

SF_VIRTUAL_IO kVirtualIo = {VLength, VSeek, VRead, VWrite, VTell};

bool FormatMatches(AudioFormat format, int sfFormat) {
  const int major = sfFormat & SF_FORMAT_TYPEMASK;
  switch (format) {
    case AudioFormat::Wav: return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    case AudioFormat::Aiff: return major == SF_FORMAT_AIFF;
    case AudioFormat::Ogg: return major == SF_FORMAT_OGG;
    case AudioFormat::Mp3: return major == SF_FORMAT_MPEG;
  }
  return false;
}

// Frames and channels a decoded clip may hold: one hour of 8 channels at 192 kHz.
constexpr std::int64_t kMaxSamples = std::int64_t{192000} * 3600 * 8;

}  // namespace

struct AudioClip::Decoder {
  std::shared_ptr<AudioStream> stream;
  SNDFILE* file = nullptr;
  bool disposeStream = true;
  std::int64_t position = 0;
  ~Decoder() {
    if (file) sf_close(file);
    if (stream && disposeStream) stream->Close();
  }
};

AudioClip::AudioClip() { ++liveCount_; }
AudioClip::~AudioClip() { --liveCount_; }

AudioClip::Created AudioClip::CreateClip(std::shared_ptr<AudioStream> stream, AudioFormat format,
                                         const std::string& name, bool streaming, bool /*background*/,
                                         bool disposeStream) {
  Created out;
  if (!stream) {
    out.error = Error::InvalidArgument;
    out.message = "No stream";
    return out;
  }
  auto decoder = std::make_unique<Decoder>();
  decoder->stream = stream;
  decoder->disposeStream = disposeStream;
  SF_INFO info{};
  decoder->file = sf_open_virtual(&kVirtualIo, SFM_READ, &info, stream.get());
  auto refuse = [&](std::string message) {
    out.error = Error::InvalidArgument;
    out.message = fmt::format("Audio clip {}: {}", name, message);
    return out;
  };
  if (!decoder->file) return refuse(sf_strerror(nullptr));
  if (!FormatMatches(format, info.format)) return refuse(fmt::format("not a {} file", AudioFormatName(format)));
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0 || info.frames > kMaxSamples / info.channels) {
    return refuse(fmt::format("{} channels at {} Hz, {} frames", info.channels, info.samplerate, info.frames));
  }

  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name = name;
  clip->format_ = format;
  clip->frequency_ = info.samplerate;
  clip->channels_ = info.channels;
  clip->frames_ = info.frames;
  if (streaming) {
    clip->decoder_ = std::move(decoder);
  } else {
    clip->data_.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(decoder->file, clip->data_.data(), info.frames);
    if (read < info.frames) {
      // A file cut short keeps what could be decoded.
      clip->frames_ = std::max<sf_count_t>(read, 0);
      clip->data_.resize(static_cast<std::size_t>(clip->frames_ * info.channels));
    }
  }
  out.clip = std::move(clip);
  return out;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int frequency) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name = std::move(name);
  clip->channels_ = std::max(channels, 1);
  clip->frequency_ = frequency;
  clip->frames_ = static_cast<std::int64_t>(samples.size()) / clip->channels_;
  clip->data_ = std::move(samples);
  clip->data_.resize(static_cast<std::size_t>(clip->frames_ * clip->channels_));
  return clip;
}

std::int64_t AudioClip::GetData(float* out, std::int64_t frameCount, std::int64_t frame) {
  if (destroyed_ || frame < 0 || frameCount <= 0 || frame >= frames_) return 0;
  const std::int64_t n = std::min(frameCount, frames_ - frame);
  if (!decoder_) {
    std::memcpy(out, data_.data() + frame * channels_, static_cast<std::size_t>(n * channels_) * sizeof(float));
    return n;
  }
  if (decoder_->position != frame) {
    if (sf_seek(decoder_->file, frame, SEEK_SET) < 0) return 0;
    decoder_->position = frame;
  }
  const sf_count_t read = sf_readf_float(decoder_->file, out, n);
  decoder_->position += std::max<sf_count_t>(read, 0);
  return std::max<sf_count_t>(read, 0);
}

void AudioClip::Destroy() {
  destroyed_ = true;
  data_.clear();
  data_.shrink_to_fit();
  decoder_.reset();
}

}  // namespace platform
