#pragma once
// One HTTP request: GET, or POST with a raw or form body; ordered request
// headers; the answer buffered in memory with the server's reply headers.
// Transfers run inside HttpClient, which is polled once per frame on the main
// thread; completion (isDone, the done callback) always comes on a later poll.
// Only http and https are fetched, also on redirects; TLS peers are verified.
// Only the headers set are sent (no default "Accept").

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/result.h"

namespace platform {

struct HttpHeader {
  std::string name;
  std::string value;
};

// Reply headers as the server spelled them, in arrival order (of the final
// response when redirects were followed).
class HttpHeaders {
 public:
  void Add(std::string name, std::string value) { items_.push_back({std::move(name), std::move(value)}); }
  // The last header of exactly this name.
  std::optional<std::string_view> Get(std::string_view name) const;
  // The last header of this name in any letter case.
  std::optional<std::string_view> GetIgnoreCase(std::string_view name) const;
  const std::vector<HttpHeader>& items() const { return items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<HttpHeader> items_;
};

enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

class HttpClient;

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  enum class Method { Get, Post };

  static std::shared_ptr<HttpRequest> Get(std::string url);
  static std::shared_ptr<HttpRequest> Post(std::string url, std::string body, std::string contentType);
  // application/x-www-form-urlencoded, fields in the given order.
  static std::shared_ptr<HttpRequest> PostForm(std::string url,
                                               const std::vector<std::pair<std::string, std::string>>& fields);
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Refuses names that are not HTTP tokens and values holding CR, LF, NUL or
  // other control characters (tab allowed), so nothing can be smuggled in.
  Status SetRequestHeader(std::string name, std::string value);
  // Fail when connecting takes longer, or when fewer than one byte arrives per
  // second for this long. Zero or less keeps the client's default.
  void SetConnectTimeout(double seconds) { connectTimeout_ = seconds; }
  void SetStallTimeout(double seconds) { stallTimeout_ = seconds; }
  // Fail when the whole exchange takes longer; zero or less: no limit.
  void SetTimeout(double seconds) { totalTimeout_ = seconds; }
  // Fail (and stop receiving) once the body grows past this many bytes, or
  // when the server announces a longer one; zero: no limit.
  void SetMaxBodySize(std::uint64_t bytes) { maxBodySize_ = bytes; }
  // Off: a redirect answer completes the request as it is (with its 3xx
  // status), so credentials in the headers reach only the address given.
  void SetFollowRedirects(bool follow) { followRedirects_ = follow; }
  // For requests that must not take effect twice: sent on a connection of its
  // own, never on a kept-alive one, so a connection that dies without an answer
  // is reported as a failure instead of being resent by the transfer library.
  void SetSendOnce(bool once) { sendOnce_ = once; }
  bool sendOnce() const { return sendOnce_; }
  // Called on the main thread, from the poll that completes the request.
  void SetOnDone(std::function<void(HttpRequest&)> onDone) { onDone_ = std::move(onDone); }

  // Hands the request to the client. A request is sent once; an address that
  // is not http or https completes with a connection error on the next poll.
  void Send();
  void Send(HttpClient& client);
  // Stops a transfer; it completes as failed on the next poll.
  void Abort();

  const std::string& url() const { return url_; }
  Method method() const { return method_; }
  const std::vector<HttpHeader>& requestHeaders() const { return requestHeaders_; }

  bool isDone() const { return result_ != HttpResult::InProgress; }
  HttpResult result() const { return result_; }
  // A completed transfer with a status below 400.
  bool succeeded() const { return result_ == HttpResult::Success; }
  long responseCode() const { return responseCode_; }
  const std::string& error() const { return error_; }
  // A failure before any byte of the request reached the network (the name did
  // not resolve, the connection or TLS handshake failed, the address was
  // refused): repeating it cannot have an effect twice.
  bool nothingSent() const { return nothingSent_; }
  const std::vector<std::uint8_t>& body() const { return body_; }
  std::vector<std::uint8_t> TakeBody() { return std::move(body_); }
  std::string text() const { return {body_.begin(), body_.end()}; }
  const HttpHeaders& responseHeaders() const { return responseHeaders_; }

 private:
  friend class HttpClient;
  HttpRequest(Method method, std::string url);

  Method method_;
  std::string url_;
  std::string requestBody_;
  std::vector<HttpHeader> requestHeaders_;
  double connectTimeout_ = 0;
  double stallTimeout_ = 0;
  double totalTimeout_ = 0;
  std::uint64_t maxBodySize_ = 0;
  bool bodyTooLarge_ = false;
  bool nothingSent_ = false;
  bool followRedirects_ = true;
  bool sendOnce_ = false;
  std::function<void(HttpRequest&)> onDone_;

  HttpResult result_ = HttpResult::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::vector<std::uint8_t> body_;
  HttpHeaders responseHeaders_;

  HttpClient* client_ = nullptr;
  void* easy_ = nullptr;   // CURL*, owned while in flight
  void* headerList_ = nullptr;  // curl_slist*
  bool sent_ = false;
  char errorBuffer_[256] = {};
};

// Escapes every byte outside the unreserved set as %XX.
std::string EscapeURL(std::string_view text);

}  // namespace platform
