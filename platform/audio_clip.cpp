/*
 * Turns a byte stream into a clip through libsndfile, which reads the stream by way of a small
 * table of callbacks. CreateClip first walks the raw WAV, AIFF or Ogg structure to refuse files
 * cut short, then opens the decoder, and either keeps it for a streaming clip or decodes
 * everything into memory. GetData serves both kinds: a copy from memory, or a seek and read on the
 * decoder. Destroy frees either one while the clip object lives on for its holders.
 */
#include "platform/audio_clip.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

// Raised by Open once the file is open and lowered by Close, so it counts the files open now.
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
  // The destructor calls Close too; after an explicit Close it returns here, so the file is closed
  // and counted down once.
  if (!file_) return;
  std::fclose(static_cast<std::FILE*>(file_));
  file_ = nullptr;
  --openCount_;
}

std::int64_t FileAudioStream::Length() {
  if (!file_) return 0;
  auto* f = static_cast<std::FILE*>(file_);
  // The length is found by moving to the end, so the place is remembered and restored for the next
  // read.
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
  // A closed stream and a failed seek both give -1, which can never equal the position the header
  // walks below ask for.
  if (!file_ || std::fseek(static_cast<std::FILE*>(file_), static_cast<long>(offset), whence) != 0) return -1;
  return Tell();
}

std::int64_t FileAudioStream::Tell() { return file_ ? std::ftell(static_cast<std::FILE*>(file_)) : -1; }

std::int64_t MemoryAudioStream::Read(void* out, std::int64_t count) {
  // Shortened to what is left: with 100 bytes, position 90 and a count of 20, n is 10. At the end,
  // or for a negative count, it is 0.
  const std::int64_t n = std::clamp<std::int64_t>(Length() - position_, 0, std::max<std::int64_t>(count, 0));
  if (n > 0) std::memcpy(out, bytes_->data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t MemoryAudioStream::Seek(std::int64_t offset, int whence) {
  // Any whence other than SEEK_SET and SEEK_CUR counts from the end.
  const std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : Length();
  const std::int64_t target = base + offset;
  // A target equal to the length is allowed; reads there return 0. A refused seek leaves the
  // position as it was.
  if (target < 0 || target > Length()) return -1;
  position_ = target;
  return position_;
}

namespace {

sf_count_t VLength(void* user) { return static_cast<AudioStream*>(user)->Length(); }
sf_count_t VSeek(sf_count_t offset, int whence, void* user) { return static_cast<AudioStream*>(user)->Seek(offset, whence); }
sf_count_t VRead(void* out, sf_count_t count, void* user) { return static_cast<AudioStream*>(user)->Read(out, count); }
// Fills the table's write slot; the streams are opened for reading only.
sf_count_t VWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VTell(void* user) { return static_cast<AudioStream*>(user)->Tell(); }

SF_VIRTUAL_IO kVirtualIo = {VLength, VSeek, VRead, VWrite, VTell};

bool FormatMatches(AudioFormat format, int sfFormat) {
  // The mask keeps the container type and drops the sample encoding, so 16-bit and float WAV files
  // both match Wav.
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

// WAV sizes have their low byte first, AIFF sizes their high byte first. The top byte is widened
// to unsigned before the shift, since 0x80 or more would run into the sign bit of an int.
std::uint32_t Le32(const std::uint8_t* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24); }
std::uint32_t Be32(const std::uint8_t* b) { return (std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3]; }

// The decoder quietly shortens sample data that a WAV or AIFF header says runs
// past the end of the file; a file cut short is refused instead. Returns the
// declared and available bytes when the data chunk does not fit. Sizes 0 and
// 0xFFFFFFFF mean "to the end" (writers that could not seek back).
bool SampleDataCutShort(AudioStream& stream, AudioFormat format, std::int64_t& declared, std::int64_t& available) {
  if (format != AudioFormat::Wav && format != AudioFormat::Aiff) return false;
  const bool wav = format == AudioFormat::Wav;
  const std::int64_t length = stream.Length();
  std::uint8_t head[12];
  bool cut = false;
  if (stream.Seek(0, SEEK_SET) == 0 && stream.Read(head, 12) == 12 &&
      std::memcmp(head, wav ? "RIFF" : "FORM", 4) == 0) {
    // Every step moves at least 8 bytes forward, so the walk ends.
    for (std::int64_t pos = 12; pos + 8 <= length;) {
      std::uint8_t chunk[8];
      if (stream.Seek(pos, SEEK_SET) != pos || stream.Read(chunk, 8) != 8) break;
      const std::uint32_t size = wav ? Le32(chunk + 4) : Be32(chunk + 4);
      if (std::memcmp(chunk, wav ? "data" : "SSND", 4) == 0) {
        // With the data chunk at 36 in a file of 1044 bytes, 1044 - 36 - 8 = 1000 bytes are there;
        // a declared size of 2000 is cut short.
        declared = size;
        available = length - pos - 8;
        cut = size != 0 && size != 0xFFFFFFFFu && declared > available;
        break;
      }
      // Chunks are padded to an even length and the pad byte is not part of the size: a chunk of
      // size 5 at 12 is followed by one at 12 + 8 + 5 + 1 = 26.
      pos += 8 + std::int64_t{size} + (size & 1);
    }
  }
  // The walk has moved the stream, so it is put back to its start for the next reader.
  stream.Seek(0, SEEK_SET);
  return cut;
}

// The decoder library leaks its stream description when a Vorbis header packet
// is cut off, so an Ogg stream (whatever format was asked for: the library
// tells Ogg by its bytes) must hold its first three packets, the Vorbis
// headers, whole before it is handed over. Other streams pass.
bool OggHeadersComplete(AudioStream& stream) {
  const std::int64_t length = stream.Length();
  std::uint8_t magic[4] = {};
  const bool ogg = stream.Seek(0, SEEK_SET) == 0 && stream.Read(magic, 4) == 4 && std::memcmp(magic, "OggS", 4) == 0;
  if (!ogg) {
    stream.Seek(0, SEEK_SET);
    return true;
  }
  int packets = 0;
  for (std::int64_t pos = 0; packets < 3 && pos + 27 <= length;) {
    std::uint8_t page[27];
    std::uint8_t lacing[255];
    if (stream.Seek(pos, SEEK_SET) != pos || stream.Read(page, 27) != 27 || std::memcmp(page, "OggS", 4) != 0) break;
    // Byte 26 of a page header gives the number of lacing values after it, one byte each, so a
    // table of 255 is large enough. Zero is valid and reads nothing.
    const int segments = page[26];
    if (stream.Read(lacing, segments) != segments) break;
    std::int64_t body = 0;
    for (int i = 0; i < segments; ++i) {
      // Values of 255, 255 and 10 make one packet of 520 bytes; a packet whose length is a
      // multiple of 255 ends with a value of 0. A packet that runs over several pages is counted
      // on the page where it ends.
      body += lacing[i];
      // A lacing value below 255 ends a packet, if its bytes are all there.
      if (lacing[i] < 255 && pos + 27 + segments + body <= length) ++packets;
    }
    // Moves on by at least the 27 header bytes, so the loop ends even when pages are empty.
    pos += 27 + segments + body;
  }
  stream.Seek(0, SEEK_SET);
  return packets >= 3;
}

}  // namespace

// Ties the libsndfile handle to the stream it reads. The handle has only a raw pointer to the
// stream, so the shared pointer here keeps the stream alive, and the destructor closes the handle
// before the stream.
struct AudioClip::Decoder {
  std::shared_ptr<AudioStream> stream;
  SNDFILE* file = nullptr;
  bool disposeStream = true;
  // The frame the handle will decode next; GetData compares with it to decide whether to seek.
  std::int64_t position = 0;
  ~Decoder() {
    if (file) sf_close(file);
    if (stream && disposeStream) stream->Close();
  }
};

AudioClip::AudioClip() { ++liveCount_; }
AudioClip::~AudioClip() { --liveCount_; }

// Given a stream and disposeStream, each refusal closes the stream: the first two by hand, the
// later ones as the Decoder goes out of scope. A clip decoded whole also closes it on return,
// while a streaming clip takes the Decoder over and closes it when that is released.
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
  if (SampleDataCutShort(*stream, format, declared, available)) {
    // No Decoder exists yet that would close the stream.
    if (disposeStream) stream->Close();
    return refuse(fmt::format("file cut short: {} bytes of samples declared, {} present", declared, available));
  }
  if (!OggHeadersComplete(*stream)) {
    if (disposeStream) stream->Close();
    return refuse("file cut short inside its Vorbis headers");
  }
  auto decoder = std::make_unique<Decoder>();
  decoder->stream = stream;
  decoder->disposeStream = disposeStream;
  SF_INFO info{};
  decoder->file = sf_open_virtual(&kVirtualIo, SFM_READ, &info, stream.get());
  // With no handle to ask, a null one makes libsndfile report why the last open failed.
  if (!decoder->file) return refuse(sf_strerror(nullptr));
  // The library picks the format from the bytes, so an Ogg file opened as Wav gets this far and is
  // refused here.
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
      // For an MP3 of 480000 frames the slack is 4800 and frame 475199 is probed; for the other
      // formats it is the very last frame.
      const sf_count_t probe = info.frames - slack - 1;
      const bool reached = sf_seek(decoder->file, probe, SEEK_SET) == probe &&
                           sf_readf_float(decoder->file, last.data(), 1) == 1;
      // The probe moved the handle. It must return to frame 0, because the Decoder's position
      // still says 0 and GetData would not seek for a first read there.
      if (!reached || sf_seek(decoder->file, 0, SEEK_SET) != 0) {
        return refuse(fmt::format("file cut short: frame {} of {} does not decode", probe, info.frames));
      }
    }
    clip->decoder_ = std::move(decoder);
  } else {
    // Dividing the limit avoids an overflow in frames times channels. The limit is 134217728
    // samples, so a stereo clip may have up to 67108864 frames.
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
    // An MP3 that declares 100000 frames has a slack of 1152, so 98848 decoded frames are enough;
    // the other formats must decode in full.
    if (read + slack < info.frames) {
      return refuse(fmt::format("file cut short: {} of {} frames decoded", read, info.frames));
    }
    // The decoded count replaces the declared one, and the resize cuts off the unfilled part of
    // the last block. GetData relies on data_ holding exactly frames_ times channels_ floats.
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
  // The division drops an incomplete last frame: 7 samples in 2 channels make 3 frames, and the
  // vector is cut to 6 samples below.
  clip->frames_ = static_cast<std::int64_t>(samples.size()) / clip->channels_;
  clip->data_ = std::move(samples);
  clip->data_.resize(static_cast<std::size_t>(clip->frames_ * clip->channels_));
  return clip;
}

std::int64_t AudioClip::GetData(float* out, std::int64_t frameCount, std::int64_t frame) {
  if (destroyed_ || frame < 0 || frameCount <= 0 || frame >= frames_) return 0;
  // Near the end fewer frames come back than were asked for: 200 from frame 900 of 1000 give 100.
  const std::int64_t n = std::min(frameCount, frames_ - frame);
  if (!decoder_) {
    std::memcpy(out, data_.data() + frame * channels_, static_cast<std::size_t>(n * channels_) * sizeof(float));
    return n;
  }
  // Reads that follow one another need no seek; only a jump to another frame does.
  if (decoder_->position != frame) {
    if (sf_seek(decoder_->file, frame, SEEK_SET) < 0) return 0;
    decoder_->position = frame;
  }
  const sf_count_t read = sf_readf_float(decoder_->file, out, n);
  // Moves by the frames really decoded, so after a short read the next call still knows where the
  // handle stands.
  decoder_->position += std::max<sf_count_t>(read, 0);
  return std::max<sf_count_t>(read, 0);
}

// Afterwards GetData returns 0, while the name, format and length stay readable. clear() alone
// would keep the memory, hence shrink_to_fit, and releasing the decoder also closes a stream it
// was told to dispose of.
void AudioClip::Destroy() {
  destroyed_ = true;
  data_.clear();
  data_.shrink_to_fit();
  decoder_.reset();
}

}  // namespace platform
