#pragma once
// The web request for audio: an HTTP GET of an audio file's address whose
// answer is decoded whole into a clip of the format asked for. Like every
// request it completes on a later poll of the HTTP client, on the main thread.

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/net/http_request.h"

namespace platform {

class HttpClient;

class AudioClipRequest : public std::enable_shared_from_this<AudioClipRequest> {
 public:
  static std::shared_ptr<AudioClipRequest> Get(std::string url, AudioFormat format);
  AudioClipRequest(const AudioClipRequest&) = delete;
  AudioClipRequest& operator=(const AudioClipRequest&) = delete;

  // Called once, from the poll that completes the request.
  void SetOnDone(std::function<void(AudioClipRequest&)> onDone) { onDone_ = std::move(onDone); }
  // Sends once. While in flight the request is kept alive by the transfer.
  void Send();
  void Send(HttpClient& client);

  const std::string& url() const { return url_; }
  AudioFormat format() const { return format_; }
  bool isDone() const { return result_ != HttpResult::InProgress; }
  // Success only for a finished transfer with a status below 400 whose body
  // decoded; a body that does not decode is a data-processing error.
  HttpResult result() const { return result_; }
  // "Audio clip <url>: " and what went wrong.
  const std::string& error() const { return error_; }
  // The clip of a successful request, else null.
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }

 private:
  AudioClipRequest(std::string url, AudioFormat format) : url_(std::move(url)), format_(format) {}
  void Complete(HttpRequest& http);

  std::string url_;
  AudioFormat format_;
  std::function<void(AudioClipRequest&)> onDone_;
  bool sent_ = false;
  HttpResult result_ = HttpResult::InProgress;
  std::string error_;
  std::shared_ptr<AudioClip> clip_;
};

}  // namespace platform
