#include "platform/video/video_player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/core/time.h"

namespace platform {

namespace {

constexpr size_t kQueuedFrames = 4;
constexpr int kMaxDimension = 16384;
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
    avformat_network_init();
  });
}

struct Frame {
  uint64_t serial = 0;
  double time = 0.0;    // continuous: loop offset + frame time
  double offset = 0.0;  // loop offset
  std::vector<uint8_t> pixels;
};

}  // namespace

struct VideoPlayer::Decoder {
  explicit Decoder(std::string source) : url(std::move(source)) {}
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
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ~AvHandles() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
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
  av_dict_set(&options, "protocol_whitelist", IsNetworkUrl(url) ? "http,https,tcp,tls" : "file", 0);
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
  if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) {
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

  uint64_t mySerial;
  {
    std::lock_guard lock(mutex);
    opened = true;
    width = w;
    height = h;
    this->length = length;
    mySerial = serial;
  }

  double offset = 0.0;       // added to frame times on this pass through the file
  double passEnd = 0.0;      // end of the latest frame of this pass
  double skipBefore = -1.0;  // after a seek: frames that end before this are not shown
  const size_t rowBytes = size_t(w) * 4;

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
    pixels.resize(rowBytes * size_t(h));
    // Textures store the bottom row first: write the rows upwards.
    uint8_t* planes[4] = {pixels.data() + rowBytes * size_t(h - 1), nullptr, nullptr, nullptr};
    int strides[4] = {-int(rowBytes), 0, 0, 0};
    sws_scale(av.scaler, decoded->data, decoded->linesize, 0, h, planes, strides);
    std::lock_guard lock(mutex);
    if (serial != mySerial) return;  // a seek came in meanwhile
    frames.push_back({mySerial, offset + t, offset, std::move(pixels)});
    changed.notify_all();
  };

  auto receiveAll = [&] {
    while (avcodec_receive_frame(av.codec, av.frame) == 0) {
      emit(av.frame);
      av_frame_unref(av.frame);
    }
  };

  auto seekTo = [&](double seconds) {
    int64_t ts = startPts + int64_t(seconds / timeBase);
    av_seek_frame(av.format, streamIndex, ts, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(av.codec);
  };

  for (;;) {
    std::optional<double> seek;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return quit || seekPending || (frames.size() < kQueuedFrames && !atEnd); });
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
      offset = 0.0;
      passEnd = 0.0;
      skipBefore = *seek;
      continue;
    }
    status = av_read_frame(av.format, av.packet);
    if (status < 0) {
      // End of file, or a damaged tail: show what decoded, then loop or stop.
      avcodec_send_packet(av.codec, nullptr);
      receiveAll();
      if (loop.load() && passEnd > 0.0) {
        seekTo(0.0);
        offset += passEnd;
        passEnd = 0.0;
        skipBefore = -1.0;
      } else {
        std::lock_guard lock(mutex);
        if (serial == mySerial) atEnd = true;
        changed.notify_all();
      }
      continue;
    }
    if (av.packet->stream_index == streamIndex && avcodec_send_packet(av.codec, av.packet) >= 0) receiveAll();
    av_packet_unref(av.packet);
  }
}

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

float VideoPlayer::GetDirectAudioVolume(uint16_t track) const {
  auto it = volumes_.find(track);
  return it == volumes_.end() ? 1.0f : it->second;
}

void VideoPlayer::Prepare() {
  if (decoder_) return;
  prepared_ = false;
  errorReported_ = false;
  clock_ = 0.0;
  shownOffset_ = 0.0;
  serial_ = 0;
  showNext_ = true;
  decoder_ = std::make_shared<Decoder>(url);
  decoder_->loop = isLooping;
  if (url.empty()) {
    decoder_->error = "No video source set";
    return;
  }
  decoder_->Begin();
}

void VideoPlayer::Play() {
  if (!decoder_) Prepare();
  playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
  playing_ = false;
  if (decoder_) SetTime(0.0);
}

double VideoPlayer::time() const { return std::max(0.0, clock_ - shownOffset_); }

void VideoPlayer::SetTime(double seconds) {
  if (!decoder_) return;
  seconds = std::max(0.0, seconds);
  {
    std::lock_guard lock(decoder_->mutex);
    serial_ = ++decoder_->serial;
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
  {
    std::lock_guard lock(decoder_->mutex);
    if (decoder_->error && !errorReported_) {
      errorReported_ = true;
      error = decoder_->error;
    }
  }
  if (error) {
    playing_ = false;
    errorReceived.Invoke(*error);
    return;
  }
  if (playing_ && prepared_) clock_ += Time::deltaTime();
  ShowDueFrame();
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
  if (ended && playing_ && !isLooping) playing_ = false;
}

void VideoPlayer::OnDestroy() {
  decoder_.reset();
  playing_ = false;
}

}  // namespace platform
