#pragma once
// The HTTP transfer engine over libcurl's multi interface. Nothing blocks: the
// frame loop calls Poll once per frame, which moves every transfer on and
// completes the finished ones (callbacks run inside Poll, on the main thread).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class HttpRequest;

class HttpClient {
 public:
  struct Options {
    double connectTimeoutSeconds = 15;
    double stallTimeoutSeconds = 30;  // less than one byte per second for this long
    long maxRedirects = 10;
    std::string caFile;  // extra trusted certificates (PEM); empty = the system's
  };

  HttpClient();
  explicit HttpClient(Options options);
  ~HttpClient();  // aborts what is still in flight (no callbacks)
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process-wide client. Sending through it puts a pump component (object
  // "HttpClient") into the current World, whose Update polls it every frame.
  static HttpClient& Instance();
  static void EnsureFramePump();

  void Poll();
  // Completes every request still in flight as failed, on the next poll.
  void AbortAll();
  std::size_t inFlight() const { return active_.size() + finished_.size(); }

  Options& options() { return options_; }

 private:
  friend class HttpRequest;
  void Start(std::shared_ptr<HttpRequest> request);
  void Abort(HttpRequest& request);
  void Finish(const std::shared_ptr<HttpRequest>& request, int curlCode);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* request);

  Options options_;
  void* multi_ = nullptr;  // CURLM*
  std::vector<std::shared_ptr<HttpRequest>> active_;
  // Requests completed outside a transfer (refused, aborted), reported next poll.
  std::vector<std::shared_ptr<HttpRequest>> finished_;
};

}  // namespace platform
