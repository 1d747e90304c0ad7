#include "platform/audio/audio_clip.h"

#include <fmt/format.h>
#include <ogg/ogg.h>
#include <sndfile.h>
#include <vorbis/codec.h>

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

// Samples a clip decoded whole may hold (512 MiB of floats); longer sounds stream.
constexpr std::int64_t kMaxDecodedSamples = (std::int64_t{512} << 20) / std::int64_t{sizeof(float)};
// Frames decoded per read, so memory follows the data actually there, not the header.
constexpr sf_count_t kReadBlockFrames = 65536;

std::uint32_t Le32(const std::uint8_t* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24); }
std::uint32_t Be32(const std::uint8_t* b) { return (std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3]; }

// A chunk id fit for a log line: anything but printable ASCII becomes '?'.
std::string SanitisedChunkId(std::string id) {
  for (char& c : id) {
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  return id;
}

// The decoder quietly shortens sample data that a WAV or AIFF header says runs
// past the end of the file; a file cut short is refused instead. Returns the
// declared and available bytes of the chunk that does not fit: the sample data
// (sizes 0 and 0xFFFFFFFF mean "to the end", from writers that could not seek
// back), or an earlier chunk, whose id then goes to cutChunk. The decoder tells
// the container by its bytes, whatever format was asked for, so the walk does too.
bool SampleDataCutShort(AudioStream& stream, std::int64_t& declared, std::int64_t& available, std::string& cutChunk) {
  const std::int64_t length = stream.Length();
  std::uint8_t head[12];
  bool cut = false;
  const bool read = stream.Seek(0, SEEK_SET) == 0 && stream.Read(head, 12) == 12;
  const bool wav = read && std::memcmp(head, "RIFF", 4) == 0;
  const bool aiff = read && std::memcmp(head, "FORM", 4) == 0;
  if (wav || aiff) {
    // Every step moves at least 8 bytes forward, so the walk ends.
    for (std::int64_t pos = 12; pos + 8 <= length;) {
      std::uint8_t chunk[8];
      if (stream.Seek(pos, SEEK_SET) != pos || stream.Read(chunk, 8) != 8) break;
      const std::uint32_t size = wav ? Le32(chunk + 4) : Be32(chunk + 4);
      if (std::memcmp(chunk, wav ? "data" : "SSND", 4) == 0) {
        declared = size;
        available = length - pos - 8;
        cut = size != 0 && size != 0xFFFFFFFFu && declared > available;
        break;
      }
      // A chunk before the samples that runs past the end: the samples are
      // not there (and the decoder can spin for ever walking such a chunk).
      if (pos + 8 + std::int64_t{size} > length) {
        declared = size;
        available = length - pos - 8;
        cutChunk.assign(reinterpret_cast<const char*>(chunk), 4);
        cut = true;
        break;
      }
      pos += 8 + std::int64_t{size} + (size & 1);
    }
  }
  stream.Seek(0, SEEK_SET);
  return cut;
}

// Where the audio data starts: past any ID3 tags in front, which the decoder
// library skips before it looks at a file's first bytes.
std::int64_t StartPastId3Tags(AudioStream& stream) {
  std::int64_t pos = 0;
  for (int tags = 0; tags < 16; ++tags) {
    std::uint8_t header[10] = {};
    if (stream.Seek(pos, SEEK_SET) != pos || stream.Read(header, 10) != 10 || std::memcmp(header, "ID3", 3) != 0) break;
    const std::int64_t size = (std::int64_t{header[6] & 0x7f} << 21) | (std::int64_t{header[7] & 0x7f} << 14) |
                              (std::int64_t{header[8] & 0x7f} << 7) | std::int64_t{header[9] & 0x7f};
    pos += 10 + size + ((header[5] & 0x10) ? 10 : 0);
  }
  return pos;
}

// The decoder library leaks its stream description when it meets a Vorbis
// header it cannot take, and crashes seeking in a stream whose setup header
// parses but whose packets name modes it lacks. So an Ogg stream (whatever
// format was asked for: the library tells Ogg by its bytes) must hold its first
// three packets whole and, when they are Vorbis headers, headers the Vorbis
// codec accepts and sets up from, followed by audio packets it can size, before
// it is handed over. Other streams pass.
bool OggHeadersSound(AudioStream& stream) {
  const std::int64_t start = StartPastId3Tags(stream);
  std::uint8_t magic[4] = {};
  const bool ogg = stream.Seek(start, SEEK_SET) == start && stream.Read(magic, 4) == 4 && std::memcmp(magic, "OggS", 4) == 0;
  if (!ogg) {
    stream.Seek(0, SEEK_SET);
    return true;
  }
  stream.Seek(start, SEEK_SET);

  ogg_sync_state sync;
  ogg_sync_init(&sync);
  ogg_stream_state logical;
  bool logicalStarted = false;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  constexpr long kChunk = 64 * 1024;
  int packets = 0;
  bool vorbis = false;
  bool sound = true;
  // After the headers, the first audio packets must name modes the setup has.
  constexpr int kAudioPacketsChecked = 64;
  int wanted = 3 + kAudioPacketsChecked;
  while (sound && packets < wanted) {
    ogg_page page;
    const int found = ogg_sync_pageout(&sync, &page);
    if (found == 0) {
      char* buffer = ogg_sync_buffer(&sync, kChunk);
      const std::int64_t read = buffer ? stream.Read(buffer, kChunk) : -1;
      if (read <= 0) break;
      ogg_sync_wrote(&sync, static_cast<long>(read));
      continue;
    }
    if (found < 0) continue;  // bytes skipped before a page: keep looking
    if (!logicalStarted) {
      ogg_stream_init(&logical, ogg_page_serialno(&page));
      logicalStarted = true;
    }
    if (ogg_page_serialno(&page) != logical.serialno) continue;  // another stream's page
    if (ogg_stream_pagein(&logical, &page) != 0) {
      sound = false;
      break;
    }
    ogg_packet packet;
    while (sound && packets < wanted) {
      const int got = ogg_stream_packetout(&logical, &packet);
      if (got == 0) break;
      if (got < 0) {
        sound = false;
        break;
      }
      if (packets == 0) {
        vorbis = packet.bytes >= 7 && packet.packet[0] == 1 && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
      }
      if (packets < 3) {
        if (vorbis && vorbis_synthesis_headerin(&info, &comment, &packet) != 0) sound = false;
      } else if (!vorbis) {
        wanted = 3;  // another codec: its headers whole is all that is asked
        break;
      } else if (vorbis_packet_blocksize(&info, &packet) <= 0) {
        sound = false;
      }
      ++packets;
    }
  }
  // Headers the codec parses can still describe a stream it cannot set up to
  // decode; the decoder library goes on to seek in such a stream and crashes.
  if (sound && vorbis && packets >= 3) {
    vorbis_dsp_state dsp;
    if (vorbis_synthesis_init(&dsp, &info) != 0) {
      sound = false;
    } else {
      vorbis_dsp_clear(&dsp);
    }
  }
  if (logicalStarted) ogg_stream_clear(&logical);
  ogg_sync_clear(&sync);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  stream.Seek(0, SEEK_SET);
  return sound && packets >= 3;
}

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
  auto refuse = [&](std::string message) {
    out.error = Error::InvalidArgument;
    out.message = fmt::format("Audio clip {}: {}", name, message);
    return out;
  };
  std::int64_t declared = 0, available = 0;
  std::string cutChunk;
  if (SampleDataCutShort(*stream, declared, available, cutChunk)) {
    if (disposeStream) stream->Close();
    if (!cutChunk.empty()) {
      return refuse(fmt::format("file cut short: a \"{}\" chunk of {} bytes with {} present",
                                SanitisedChunkId(cutChunk), declared, std::max<std::int64_t>(available, 0)));
    }
    return refuse(fmt::format("file cut short: {} bytes of samples declared, {} present", declared, available));
  }
  if (!OggHeadersSound(*stream)) {
    if (disposeStream) stream->Close();
    return refuse("Vorbis stream cut short or damaged near its start");
  }
  auto decoder = std::make_unique<Decoder>();
  decoder->stream = stream;
  decoder->disposeStream = disposeStream;
  SF_INFO info{};
  decoder->file = sf_open_virtual(&kVirtualIo, SFM_READ, &info, stream.get());
  if (!decoder->file) return refuse(sf_strerror(nullptr));
  if (!FormatMatches(format, info.format)) return refuse(fmt::format("not {} audio", AudioFormatName(format)));
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
    return refuse(fmt::format("{} channels at {} Hz, {} frames", info.channels, info.samplerate, info.frames));
  }
  // An Ogg stream cut short has no last page to tell its length.
  if (info.frames == SF_COUNT_MAX) return refuse("length unknown (file cut short?)");

  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name = name;
  clip->format_ = format;
  clip->frequency_ = info.samplerate;
  clip->channels_ = info.channels;
  clip->frames_ = info.frames;
  // MP3 lengths may be estimated from the bit rate: one frame or 1% of slack.
  const sf_count_t slack = format == AudioFormat::Mp3 ? std::max<sf_count_t>(1152, info.frames / 100) : 0;
  if (streaming) {
    // A streamed file cut short would play on into silence: its last frame must decode.
    if (info.frames > slack) {
      std::vector<float> last(static_cast<std::size_t>(info.channels));
      const sf_count_t probe = info.frames - slack - 1;
      const bool reached = sf_seek(decoder->file, probe, SEEK_SET) == probe &&
                           sf_readf_float(decoder->file, last.data(), 1) == 1;
      if (!reached || sf_seek(decoder->file, 0, SEEK_SET) != 0) {
        return refuse(fmt::format("file cut short: frame {} of {} does not decode", probe, info.frames));
      }
    }
    clip->decoder_ = std::move(decoder);
  } else {
    if (info.frames > kMaxDecodedSamples / info.channels) {
      return refuse(fmt::format("{} frames of {} channels are too long to decode whole", info.frames, info.channels));
    }
    sf_count_t read = 0;
    while (read < info.frames) {
      const sf_count_t want = std::min<sf_count_t>(kReadBlockFrames, info.frames - read);
      clip->data_.resize(static_cast<std::size_t>((read + want) * info.channels));
      const sf_count_t got = sf_readf_float(decoder->file, clip->data_.data() + read * info.channels, want);
      if (got <= 0) break;
      read += got;
    }
    if (read + slack < info.frames) {
      return refuse(fmt::format("file cut short: {} of {} frames decoded", read, info.frames));
    }
    clip->frames_ = read;
    clip->data_.resize(static_cast<std::size_t>(read * info.channels));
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
  std::lock_guard<std::mutex> lock(dataMutex_);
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
  std::lock_guard<std::mutex> lock(dataMutex_);
  destroyed_ = true;
  data_.clear();
  data_.shrink_to_fit();
  decoder_.reset();
}

}  // namespace platform
