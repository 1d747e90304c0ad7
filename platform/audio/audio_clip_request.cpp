#include "platform/audio/audio_clip_request.h"

#include "platform/net/http_client.h"

namespace platform {

std::shared_ptr<AudioClipRequest> AudioClipRequest::Get(std::string url, AudioFormat format) {
  return std::shared_ptr<AudioClipRequest>(new AudioClipRequest(std::move(url), format));
}

void AudioClipRequest::Send() {
  HttpClient::EnsureFramePump();
  Send(HttpClient::Instance());
}

// The transfer's callback owns this request until it runs, so nothing else has
// to hold it meanwhile, and a client torn down with it in flight frees both.
void AudioClipRequest::Send(HttpClient& client) {
  if (sent_) return;
  sent_ = true;
  auto http = HttpRequest::Get(url_);
  http->SetOnDone([self = shared_from_this()](HttpRequest& done) { self->Complete(done); });
  http->Send(client);
}

void AudioClipRequest::Complete(HttpRequest& http) {
  if (!http.succeeded()) {
    result_ = http.result() == HttpResult::InProgress ? HttpResult::ConnectionError : http.result();
    error_ = "Audio clip " + url_ + ": " + http.error();
  } else {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(http.TakeBody());
    AudioClip::Created created =
        AudioClip::CreateClip(std::make_shared<MemoryAudioStream>(std::move(bytes)), format_, url_, false);
    if (created.clip) {
      clip_ = std::move(created.clip);
      result_ = HttpResult::Success;
    } else {
      result_ = HttpResult::DataProcessingError;
      error_ = created.message;
    }
  }
  auto onDone = std::move(onDone_);
  if (onDone) onDone(*this);
}

}  // namespace platform
