#include "platform/video/video_player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/audio/audio_device.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/gfx/image.h"

namespace platform {

namespace {

constexpr size_t kQueuedFrames = 4;
// Sound decoded ahead of what the device has taken.
constexpr double kSoundAhead = 0.25;
// How often a decoder with sound to feed looks whether the device took some.
constexpr auto kSoundPoll = std::chrono::milliseconds(5);
// Sound packets failing in a row before the track is given up: at its start,
// and once some of it played (about 1.5 s of common tracks).
constexpr int kMaxSoundErrorsFirst = 8;
constexpr int kMaxSoundErrorsLater = 64;
// Packets read ahead for one stream while the other is wanted.
constexpr size_t kMaxQueuedBytes = size_t(32) << 20;
constexpr int kMaxDimension = 16384;
// A frame's RGBA pixels; a larger picture would cost gigabytes in the queue.
constexpr int64_t kMaxPixels = int64_t(4096) * 4096;
// The scaler writes whole blocks of pixels and may run this far past a row's end.
constexpr size_t kScaleSlack = 256;
// No single block FFmpeg may ask for: a hostile file's header can claim gigabytes.
constexpr size_t kMaxAvAllocation = size_t(256) << 20;
// How long a player that does not skip frames waits for the decoder in one Update.
constexpr auto kFrameWait = std::chrono::seconds(3);

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool IsNetworkUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

void InitFfmpegOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_FATAL);  // failures reach errorReceived instead
    av_max_alloc(kMaxAvAllocation);
    avformat_network_init();
  });
}

enum class SoundState { Unknown, None, Playing, Failed };

struct Frame {
  uint64_t serial = 0;
  double time = 0.0;    // continuous: loop offset + frame time
  double offset = 0.0;  // loop offset
  std::vector<uint8_t> pixels;
};

}  // namespace

struct VideoPlayer::Decoder {
  Decoder(std::string source, std::shared_ptr<const std::vector<uint8_t>> held,
          std::shared_ptr<AudioStreamVoice> sound)
      : url(std::move(source)), bytes(std::move(held)), voice(std::move(sound)) {}
  ~Decoder() {
    {
      std::lock_guard lock(mutex);
      quit = true;
    }
    changed.notify_all();
    if (thread.joinable()) thread.join();
  }

  void Begin() { thread = std::thread([this] { Run(); }); }

  const std::string url;
  const std::shared_ptr<const std::vector<uint8_t>> bytes;  // null: read url
  const std::shared_ptr<AudioStreamVoice> voice;  // null: the sound is not wanted
  std::atomic<bool> loop{false};

  std::mutex mutex;
  std::condition_variable changed;  // both ways: room in the queue, a new frame, a command
  bool quit = false;
  bool seekPending = false;
  double seekTarget = 0.0;
  uint64_t serial = 0;
  std::deque<Frame> frames;
  std::vector<std::vector<uint8_t>> spare;
  bool opened = false;
  int width = 0;
  int height = 0;
  double length = 0.0;
  std::optional<std::string> error;
  bool atEnd = false;
  SoundState sound = SoundState::Unknown;
  std::vector<std::string> soundNotes;  // log lines for the main thread
  std::thread thread;

  void Recycle(std::vector<uint8_t>&& pixels) {
    if (spare.size() < kQueuedFrames + 2) spare.push_back(std::move(pixels));
  }

 private:
  void Fail(std::string message) {
    std::lock_guard lock(mutex);
    error = std::move(message);
    changed.notify_all();
  }
  void Run();
};

namespace {

// FFmpeg handles, freed in one place whichever way the decoder ends.
struct AvHandles {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVCodecContext* soundCodec = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVIOContext* memory = nullptr;  // reads a video held in memory
  std::deque<AVPacket*> videoPackets;
  std::deque<AVPacket*> soundPackets;
  ~AvHandles() {
    DropPackets(videoPackets);
    DropPackets(soundPackets);
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    sws_freeContext(scaler);
    avcodec_free_context(&soundCodec);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (memory) {
      av_freep(&memory->buffer);
      avio_context_free(&memory);
    }
  }
  static void DropPackets(std::deque<AVPacket*>& packets) {
    for (AVPacket* p : packets) av_packet_free(&p);
    packets.clear();
  }
};

// Reading position over a video held in memory.
struct MemoryReader {
  const std::vector<uint8_t>* bytes = nullptr;
  int64_t at = 0;

  static int Read(void* opaque, uint8_t* out, int size) {
    auto* self = static_cast<MemoryReader*>(opaque);
    const int64_t left = int64_t(self->bytes->size()) - self->at;
    if (left <= 0) return AVERROR_EOF;
    const int n = int(std::min<int64_t>(left, size));
    std::memcpy(out, self->bytes->data() + self->at, size_t(n));
    self->at += n;
    return n;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<MemoryReader*>(opaque);
    const int64_t size = int64_t(self->bytes->size());
    if (whence & AVSEEK_SIZE) return size;
    int64_t to = offset;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: break;
      case SEEK_CUR: to = self->at + offset; break;
      case SEEK_END: to = size + offset; break;
      default: return AVERROR(EINVAL);
    }
    if (to < 0 || to > size) return AVERROR(EINVAL);
    self->at = to;
    return to;
  }
};

// The device's format and where the resampler was set up from.
struct SoundFormat {
  int outRate = 0;
  int outChannels = 0;
  int inRate = 0;
  int inFormat = -1;
  AVChannelLayout inLayout{};
  SoundFormat() = default;
  SoundFormat(const SoundFormat&) = delete;
  ~SoundFormat() { av_channel_layout_uninit(&inLayout); }
  bool Matches(const AVFrame& f) const {
    return inRate == f.sample_rate && inFormat == f.format && av_channel_layout_compare(&inLayout, &f.ch_layout) == 0;
  }
};

}  // namespace

void VideoPlayer::Decoder::Run() {
  InitFfmpegOnce();
  AvHandles av;
  AVDictionary* options = nullptr;
  // Only plain files and http(s): a source name must not reach FFmpeg's other
  // protocols (pipes, concatenation, subfiles) or its image-sequence patterns.
  std::string source = IsNetworkUrl(url) ? url : "file:" + url;
  // Held in memory, the video may name nothing else to open (playlists, concatenations).
  av_dict_set(&options, "protocol_whitelist", bytes ? "none" : IsNetworkUrl(url) ? "http,https,tcp,tls" : "file", 0);
  av_dict_set(&options, "rw_timeout", "15000000", 0);
  av_dict_set(&options, "tls_verify", "1", 0);  // an https source proves who it is
  av.format = avformat_alloc_context();
  if (!av.format) return Fail("Out of memory opening " + url);
  // A release must not wait out a stalled download.
  av.format->interrupt_callback.callback = [](void* opaque) -> int {
    auto* self = static_cast<Decoder*>(opaque);
    std::lock_guard lock(self->mutex);
    return self->quit ? 1 : 0;
  };
  av.format->interrupt_callback.opaque = this;
  MemoryReader reader{bytes.get(), 0};
  if (bytes) {
    // No protocol at all: FFmpeg reads the bytes through this context only.
    constexpr int kChunk = 32 * 1024;
    auto* chunk = static_cast<uint8_t*>(av_malloc(kChunk));
    if (chunk) av.memory = avio_alloc_context(chunk, kChunk, 0, &reader, MemoryReader::Read, nullptr, MemoryReader::Seek);
    if (!av.memory) {
      av_free(chunk);
      av_dict_free(&options);
      return Fail("Out of memory opening " + url);
    }
    av.format->pb = av.memory;
    av.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    source.clear();
  }
  int status = avformat_open_input(&av.format, source.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (status < 0) return Fail(fmt::format("Cannot open video {}: {}", url, AvError(status)));
  if ((status = avformat_find_stream_info(av.format, nullptr)) < 0) {
    return Fail(fmt::format("Cannot read video {}: {}", url, AvError(status)));
  }
  const AVCodec* codec = nullptr;
  int streamIndex = av_find_best_stream(av.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (streamIndex < 0 || !codec) return Fail(fmt::format("No playable video stream in {}", url));
  AVStream* stream = av.format->streams[streamIndex];
  av.codec = avcodec_alloc_context3(codec);
  if (!av.codec || avcodec_parameters_to_context(av.codec, stream->codecpar) < 0 ||
      (status = avcodec_open2(av.codec, codec, nullptr)) < 0) {
    return Fail(fmt::format("Cannot decode video {}: {}", url, AvError(status)));
  }
  const int w = av.codec->width;
  const int h = av.codec->height;
  if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension || int64_t(w) * h > kMaxPixels) {
    return Fail(fmt::format("Video {} has an unusable size {}x{}", url, w, h));
  }
  av.packet = av_packet_alloc();
  av.frame = av_frame_alloc();
  if (!av.packet || !av.frame) return Fail("Out of memory decoding " + url);

  const double timeBase = av_q2d(stream->time_base);
  const int64_t startPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  AVRational rate = av_guess_frame_rate(av.format, stream, nullptr);
  const double frameStep = rate.num > 0 && rate.den > 0 ? 1.0 / av_q2d(rate) : 1.0 / 30.0;
  double length = 0.0;
  if (stream->duration != AV_NOPTS_VALUE) length = stream->duration * timeBase;
  else if (av.format->duration > 0) length = double(av.format->duration) / AV_TIME_BASE;

  // Track 0: the file's first audio stream.
  int soundIndex = -1;
  for (unsigned i = 0; voice && i < av.format->nb_streams; ++i) {
    if (av.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      soundIndex = int(i);
      break;
    }
  }
  std::string soundProblem;
  if (soundIndex >= 0) {
    const AVCodecParameters* params = av.format->streams[soundIndex]->codecpar;
    const AVCodec* soundDecoder = avcodec_find_decoder(params->codec_id);
    if (!soundDecoder) {
      soundProblem = fmt::format("no decoder for its format {}", avcodec_get_name(params->codec_id));
    } else {
      av.soundCodec = avcodec_alloc_context3(soundDecoder);
      int opened = AVERROR(ENOMEM);
      if (av.soundCodec && (opened = avcodec_parameters_to_context(av.soundCodec, params)) >= 0) {
        av.soundCodec->pkt_timebase = av.format->streams[soundIndex]->time_base;
        opened = avcodec_open2(av.soundCodec, soundDecoder, nullptr);
      }
      if (opened < 0) {
        soundProblem = fmt::format("its {} decoder does not open: {}", soundDecoder->name, AvError(opened));
        avcodec_free_context(&av.soundCodec);
      }
    }
    if (!soundProblem.empty()) soundIndex = -1;
  }
  const double origin = startPts * timeBase;  // both streams count from the first picture
  double soundTimeBase = 0.0;
  // Where the track ends; encoders pad the last packet past it.
  double soundEnd = std::numeric_limits<double>::infinity();
  if (soundIndex >= 0) {
    const AVStream* track = av.format->streams[soundIndex];
    soundTimeBase = av_q2d(track->time_base);
    if (track->duration != AV_NOPTS_VALUE && track->duration > 0) {
      const int64_t first = track->start_time == AV_NOPTS_VALUE ? 0 : track->start_time;
      soundEnd = double(first + track->duration) * soundTimeBase - origin;
    }
  }

  uint64_t mySerial;
  {
    std::lock_guard lock(mutex);
    opened = true;
    width = w;
    height = h;
    this->length = length;
    mySerial = serial;
    sound = soundIndex >= 0 ? SoundState::Playing : soundProblem.empty() ? SoundState::None : SoundState::Failed;
    if (!soundProblem.empty()) {
      soundNotes.push_back(fmt::format(
          "Video {}: the sound track cannot be played ({}); the pictures play on without sound", url, soundProblem));
    }
  }
  if (voice && soundIndex < 0) voice->Finish(mySerial);

  double offset = 0.0;        // added to frame times on this pass through the file
  double passEnd = 0.0;       // end of the latest frame of this pass
  double soundPassEnd = 0.0;  // end of the latest sound of this pass
  double skipBefore = -1.0;   // after a seek: frames that end before this are not shown
  const size_t rowBytes = size_t(w) * 4;
  bool demuxEnd = false, videoDrained = false, soundDrained = soundIndex < 0;
  size_t queuedBytes = 0;
  int soundErrors = 0;        // failed sound packets in a row
  bool soundDecoded = false;  // some sound decoded
  std::string damage;         // the first decoding error
  bool damageNoted = false;
  SoundFormat soundFormat;
  std::vector<float> converted;
  double soundNext = std::numeric_limits<double>::quiet_NaN();  // time after the last sound written
  bool pictures = false;  // some frame was ever made

  auto emit = [&](AVFrame* decoded) {
    int64_t pts = decoded->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = decoded->pts;
    const double t = pts == AV_NOPTS_VALUE ? passEnd : (pts - startPts) * timeBase;
    passEnd = std::max(passEnd, t + frameStep);
    if (t + frameStep <= skipBefore + 1e-6) return;
    if (decoded->width != w || decoded->height != h) return;  // a size change mid-stream is not followed
    av.scaler = sws_getCachedContext(av.scaler, w, h, AVPixelFormat(decoded->format), w, h, AV_PIX_FMT_RGBA,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!av.scaler) return;
    std::vector<uint8_t> pixels;
    {
      std::lock_guard lock(mutex);
      if (!spare.empty()) {
        pixels = std::move(spare.back());
        spare.pop_back();
      }
    }
    // Rows are written downwards, so what the scaler writes past a row's end
    // is overwritten by the next row, and past the last one lands in slack.
    pixels.resize(rowBytes * size_t(h) + kScaleSlack);
    uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {int(rowBytes), 0, 0, 0};
    sws_scale(av.scaler, decoded->data, decoded->linesize, 0, h, planes, strides);
    pixels.resize(rowBytes * size_t(h));
    FlipRowsInPlace(pixels, rowBytes);  // textures store the bottom row first
    std::lock_guard lock(mutex);
    if (serial != mySerial) return;  // a seek came in meanwhile
    frames.push_back({mySerial, offset + t, offset, std::move(pixels)});
    pictures = true;
    changed.notify_all();
  };

  auto receiveAll = [&] {
    while (avcodec_receive_frame(av.codec, av.frame) == 0) {
      emit(av.frame);
      av_frame_unref(av.frame);
    }
  };

  auto dropSound = [&](std::string why) {
    avcodec_free_context(&av.soundCodec);
    swr_free(&av.resampler);
    for (AVPacket* p : av.soundPackets) queuedBytes -= size_t(p->size);
    AvHandles::DropPackets(av.soundPackets);
    soundIndex = -1;
    soundDrained = true;
    voice->Finish(mySerial);
    std::lock_guard lock(mutex);
    sound = SoundState::Failed;
    soundNotes.push_back(
        fmt::format("Video {}: the sound track cannot be played ({}); the pictures play on without sound", url, why));
  };

  // Converts one decoded sound frame (null: what the resampler holds back)
  // to the device's format and hands it to the voice at its time.
  auto playSound = [&](AVFrame* decoded) {
    const int outRate = AudioDevice::frequency();
    const int outChannels = AudioDevice::channels();
    if (outRate != soundFormat.outRate || outChannels != soundFormat.outChannels) {
      // The device opened in another format than the one the voice was made in.
      if ((voice->frequency() != outRate || voice->channels() != outChannels) &&
          !voice->Reformat(mySerial, outRate, outChannels)) {
        return;  // a seek is on its way
      }
      swr_free(&av.resampler);
      soundFormat.outRate = outRate;
      soundFormat.outChannels = outChannels;
    }
    if (decoded && (!av.resampler || !soundFormat.Matches(*decoded))) {
      swr_free(&av.resampler);
      AVChannelLayout in{};
      if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoded->ch_layout.nb_channels <= 0) {
        av_channel_layout_default(&in, std::max(decoded->ch_layout.nb_channels, 1));
      } else if (av_channel_layout_copy(&in, &decoded->ch_layout) < 0) {
        return;
      }
      // A mono track feeds every channel at full level, as mono clips do;
      // other layouts are mixed to the device's.
      AVChannelLayout out{};
      av_channel_layout_default(&out, in.nb_channels == 1 ? 1 : outChannels);
      const int made = swr_alloc_set_opts2(&av.resampler, &out, AV_SAMPLE_FMT_FLT, outRate, &in,
                                           AVSampleFormat(decoded->format), decoded->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&out);
      av_channel_layout_uninit(&soundFormat.inLayout);
      soundFormat.inLayout = in;
      soundFormat.inRate = decoded->sample_rate;
      soundFormat.inFormat = decoded->format;
      if (made < 0 || swr_init(av.resampler) < 0) {
        swr_free(&av.resampler);
        return dropSound("its samples cannot be converted");
      }
    }
    if (!av.resampler) return;
    const int inSamples = decoded ? decoded->nb_samples : 0;
    const int room = swr_get_out_samples(av.resampler, inSamples);
    if (room <= 0) return;
    const bool spread = soundFormat.inLayout.nb_channels == 1 && outChannels > 1;
    converted.resize(size_t(room) * size_t(outChannels));
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
    const int got = swr_convert(av.resampler, outPlanes, room,
                                decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr, inSamples);
    if (got <= 0) return;
    if (spread) {
      for (int i = got - 1; i >= 0; --i) {
        std::fill_n(converted.begin() + std::ptrdiff_t(i) * outChannels, outChannels, converted[size_t(i)]);
      }
    }
    double t = soundNext;  // what the resampler held back follows on
    if (decoded) {
      int64_t pts = decoded->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) pts = decoded->pts;
      if (pts != AV_NOPTS_VALUE) {
        const double at = pts * soundTimeBase - origin;
        soundPassEnd =
            std::max(soundPassEnd, std::min(soundEnd, at + double(inSamples) / std::max(decoded->sample_rate, 1)));
        t = offset + at;
      }
    }
    int64_t keep = got;
    if (std::isfinite(t)) {
      const double room = (offset + soundEnd - t) * outRate;
      if (room < double(got)) keep = room > 0.0 ? std::llround(room) : 0;
      soundNext = t + double(keep) / outRate;
    }
    if (keep > 0) voice->Write(mySerial, t, converted.data(), keep);
  };

  // Damage is bridged by silence and logged once; a track that never
  // decodes, or stops for good, is given up.
  auto noteDamage = [&] {
    if (damageNoted || damage.empty()) return;
    damageNoted = true;
    std::lock_guard lock(mutex);
    soundNotes.push_back(
        fmt::format("Video {}: the sound track is damaged ({}); the damaged parts are silent", url, damage));
  };
  auto soundDamaged = [&](int code) {
    if (damage.empty()) damage = AvError(code);
    if (soundDecoded) noteDamage();
    if (++soundErrors >= (soundDecoded ? kMaxSoundErrorsLater : kMaxSoundErrorsFirst)) {
      dropSound(fmt::format("it does not decode: {}", AvError(code)));
    }
  };

  auto decodeSound = [&](AVPacket* packet) {
    int result = avcodec_send_packet(av.soundCodec, packet);
    if (result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF) return soundDamaged(result);
    while ((result = avcodec_receive_frame(av.soundCodec, av.frame)) == 0) {
      soundErrors = 0;
      soundDecoded = true;
      noteDamage();  // a damaged start
      playSound(av.frame);
      av_frame_unref(av.frame);
      if (soundIndex < 0) return;  // dropped while converting
    }
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) soundDamaged(result);
  };

  auto seekTo = [&](double seconds) {
    int64_t ts = startPts + int64_t(seconds / timeBase);
    av_seek_frame(av.format, streamIndex, ts, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(av.codec);
    if (av.soundCodec) avcodec_flush_buffers(av.soundCodec);
    swr_free(&av.resampler);  // its held-back samples belong before the seek
    AvHandles::DropPackets(av.videoPackets);
    AvHandles::DropPackets(av.soundPackets);
    queuedBytes = 0;
    demuxEnd = false;
    videoDrained = false;
    soundDrained = soundIndex < 0;
  };

  for (;;) {
    std::optional<double> seek;
    bool wantVideo = false, wantSound = false;
    {
      std::unique_lock lock(mutex);
      auto wants = [&] {
        wantVideo = !videoDrained && frames.size() < kQueuedFrames;
        wantSound = !soundDrained && voice->position().bufferedSeconds < kSoundAhead;
        return wantVideo || wantSound;
      };
      // A pass whose streams are both drained ends (or loops) at once.
      auto ready = [&] { return quit || seekPending || (!atEnd && ((videoDrained && soundDrained) || wants())); };
      // Nothing tells this thread when the device takes sound: look again now and then.
      if (!soundDrained) {
        while (!ready()) changed.wait_for(lock, kSoundPoll);
      } else {
        changed.wait(lock, ready);
      }
      if (quit) return;
      if (seekPending) {
        seekPending = false;
        seek = seekTarget;
        mySerial = serial;
        atEnd = false;
      }
    }
    if (seek) {
      seekTo(*seek);
      soundNext = std::numeric_limits<double>::quiet_NaN();
      offset = 0.0;
      passEnd = 0.0;
      soundPassEnd = 0.0;
      skipBefore = *seek;
      continue;
    }
    if (wantVideo && !av.videoPackets.empty()) {
      AVPacket* p = av.videoPackets.front();
      av.videoPackets.pop_front();
      queuedBytes -= size_t(p->size);
      if (avcodec_send_packet(av.codec, p) >= 0) receiveAll();
      av_packet_free(&p);
      continue;
    }
    if (wantSound && !av.soundPackets.empty()) {
      AVPacket* p = av.soundPackets.front();
      av.soundPackets.pop_front();
      queuedBytes -= size_t(p->size);
      decodeSound(p);
      av_packet_free(&p);
      continue;
    }
    if (!demuxEnd) {
      // Packets of the stream not wanted yet wait in their queue; a file whose
      // sound lies far from its pictures plays without it.
      if (queuedBytes > kMaxQueuedBytes && soundIndex >= 0) {
        dropSound("it is stored too far from the pictures");
        continue;
      }
      status = av_read_frame(av.format, av.packet);
      if (status < 0) {
        demuxEnd = true;  // end of file, or a damaged tail: play what came, then loop or stop
        continue;
      }
      if (av.packet->stream_index == streamIndex || av.packet->stream_index == soundIndex) {
        AVPacket* kept = av_packet_clone(av.packet);
        if (kept) {
          queuedBytes += size_t(kept->size);
          (kept->stream_index == streamIndex ? av.videoPackets : av.soundPackets).push_back(kept);
        }
      }
      av_packet_unref(av.packet);
      continue;
    }
    // The file is read and the wanted queue is empty: drain the decoders.
    if (!videoDrained && av.videoPackets.empty()) {
      avcodec_send_packet(av.codec, nullptr);
      receiveAll();
      videoDrained = true;
      continue;
    }
    if (!soundDrained && av.soundPackets.empty()) {
      // The pass's sound is all there: the voice ends once drained, and the
      // frames keep the time until a next pass brings sound again.
      decodeSound(nullptr);
      if (soundIndex >= 0) {
        playSound(nullptr);
        voice->Finish(mySerial);
      }
      soundDrained = true;
      continue;
    }
    if (!videoDrained || !soundDrained) continue;
    if (loop.load() && passEnd > 0.0) {
      const double passLength = std::max(passEnd, soundPassEnd);
      seekTo(0.0);
      offset += passLength;
      passEnd = 0.0;
      soundPassEnd = 0.0;
      skipBefore = -1.0;
    } else if (!pictures) {
      // Opened, read to the end and not one frame: it would never be prepared.
      return Fail(fmt::format("Video {} holds no picture that decodes", url));
    } else {
      std::lock_guard lock(mutex);
      if (serial == mySerial) atEnd = true;
      changed.notify_all();
    }
  }
}

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

float VideoPlayer::GetDirectAudioVolume(uint16_t track) const {
  auto it = volumes_.find(track);
  return it == volumes_.end() ? 1.0f : it->second;
}

void VideoPlayer::SetDirectAudioVolume(uint16_t track, float volume) {
  volumes_[track] = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN too
  if (track == 0 && voice_) voice_->SetVolume(volumes_[track]);
}

void VideoPlayer::Prepare() {
  if (decoder_) return;
  prepared_ = false;
  errorReported_ = false;
  soundOn_ = false;
  soundClock_ = false;
  clock_ = 0.0;
  shownOffset_ = 0.0;
  serial_ = 0;
  showNext_ = true;
  lastRendered_ = AudioDevice::renderedFrames();
  voice_.reset();
  if (audioOutputMode == VideoAudioOutputMode::Direct) {
    voice_ = std::make_shared<AudioStreamVoice>(AudioDevice::frequency(), AudioDevice::channels());
    voice_->SetVolume(GetDirectAudioVolume(0));
    voice_->Restart(0, 0.0);
  }
  decoder_ = std::make_shared<Decoder>(url, bytes, voice_);
  decoder_->loop = isLooping;
  if (url.empty() && !bytes) {
    decoder_->error = "No video source set";
    return;
  }
  decoder_->Begin();
}

void VideoPlayer::Play() {
  if (!decoder_) Prepare();
  playing_ = true;
  SyncVoice();
}

void VideoPlayer::Pause() {
  playing_ = false;
  SyncVoice();
}

void VideoPlayer::Stop() {
  playing_ = false;
  SyncVoice();
  if (decoder_) SetTime(0.0);
}

double VideoPlayer::time() const { return std::max(0.0, clock_ - shownOffset_); }

void VideoPlayer::SetTime(double seconds) {
  if (!decoder_) return;
  seconds = std::max(0.0, seconds);
  {
    std::lock_guard lock(decoder_->mutex);
    serial_ = ++decoder_->serial;
    // The sound starts over before the decoder can hear of the seek.
    if (voice_) voice_->Restart(serial_, seconds);
    decoder_->seekPending = true;
    decoder_->seekTarget = seconds;
    decoder_->atEnd = false;
    while (!decoder_->frames.empty()) {
      decoder_->Recycle(std::move(decoder_->frames.front().pixels));
      decoder_->frames.pop_front();
    }
  }
  decoder_->changed.notify_all();
  clock_ = seconds;
  shownOffset_ = 0.0;
  showNext_ = true;
}

void VideoPlayer::Start() {
  if (playOnAwake) Play();
}

void VideoPlayer::Update() {
  if (!decoder_) return;
  decoder_->loop = isLooping;
  std::optional<std::string> error;
  std::vector<std::string> notes;
  {
    std::lock_guard lock(decoder_->mutex);
    if (decoder_->error && !errorReported_) {
      errorReported_ = true;
      error = decoder_->error;
    }
    soundOn_ = voice_ && decoder_->sound == SoundState::Playing;
    notes.swap(decoder_->soundNotes);
  }
  for (const std::string& note : notes) Log::Warning(note);
  if (error) {
    playing_ = false;
    SyncVoice();
    errorReceived.Invoke(*error);
    return;
  }
  soundClock_ = false;
  if (playing_ && prepared_) AdvanceClock();
  lastRendered_ = AudioDevice::renderedFrames();
  ShowDueFrame();
  SyncVoice();
}

void VideoPlayer::AdvanceClock() {
  // The sound keeps the time while the device takes it in step with the
  // frames: an open device plays in real time, so only frames measured in
  // real time follow it (headless runs step fixed frames and keep to them);
  // without a device, whoever renders the mixer by hand is the device.
  const World* world = World::TryCurrent();
  const bool realTime = !world || world->settings().fixedDeltaTime <= 0.0;
  const bool deviceRuns = AudioDevice::isOpen() ? realTime : AudioDevice::renderedFrames() != lastRendered_;
  if (soundOn_ && deviceRuns) {
    const AudioStreamVoice::Position heard = voice_->position();
    if (heard.serial == serial_ && !heard.ended) {
      soundClock_ = true;
      clock_ = std::max(clock_, heard.time);
      return;
    }
  }
  clock_ += Time::deltaTime();
  if (soundOn_) voice_->SkipTo(clock_);
}

void VideoPlayer::SyncVoice() {
  if (voice_) voice_->SetPlaying(playing_ && prepared_ && soundOn_);
}

void VideoPlayer::ShowDueFrame() {
  Decoder& d = *decoder_;
  Frame due;
  bool have = false;
  const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
  std::unique_lock lock(d.mutex);
  for (;;) {
    while (!d.frames.empty() && d.frames.front().serial != serial_) {
      d.Recycle(std::move(d.frames.front().pixels));
      d.frames.pop_front();
    }
    while (!d.frames.empty() && (showNext_ || d.frames.front().time <= clock_ + 1e-6)) {
      if (have) d.Recycle(std::move(due.pixels));
      due = std::move(d.frames.front());
      d.frames.pop_front();
      have = true;
      showNext_ = false;
    }
    // A player that does not skip waits until it knows the frame it shows is the due one.
    const bool waitForDecoder = !skipOnDrop && (playing_ || !prepared_ || showNext_) && d.frames.empty() &&
                                !d.atEnd && !d.error;
    if (!waitForDecoder || d.changed.wait_until(lock, deadline) == std::cv_status::timeout) break;
  }
  const bool ended = d.atEnd && d.frames.empty();
  if (d.opened) length_ = d.length;
  soundOn_ = voice_ && d.sound == SoundState::Playing;  // it may have opened while this waited
  const int w = d.width;
  const int h = d.height;
  lock.unlock();
  d.changed.notify_all();

  if (have) {
    if (!texture_ || texture_->width() != w || texture_->height() != h) {
      texture_ = Texture2D::Create(w, h, TextureFormat::RGBA32, false, false);
      texture_->name = "VideoPlayer";
    }
    // Uploads happen here, on the main thread, never on the decoder's.
    if (texture_->UpdatePixels(due.pixels).ok()) ++framesShown_;
    shownOffset_ = due.offset;
    if (clock_ < due.time) clock_ = due.time;
    prepared_ = true;
    std::lock_guard relock(d.mutex);
    d.Recycle(std::move(due.pixels));
  }
  // With the sound as the clock the video ends when the sound has played out too.
  if (ended && playing_ && !isLooping && !soundClock_) playing_ = false;
}

void VideoPlayer::OnDestroy() {
  decoder_.reset();
  voice_.reset();
  playing_ = false;
}

}  // namespace platform
