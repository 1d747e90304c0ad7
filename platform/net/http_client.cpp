/*
 * Drives HTTP requests through a libcurl multi handle without blocking. Start configures an easy
 * handle and puts the request in active_, or puts a refused one in finished_; Abort moves a
 * request from the first list to the second. Poll advances the transfers, collects what has ended
 * and passes each to Finish, which sets the result and runs the callback. The lists share
 * ownership of their requests, so a caller may drop its pointer after sending.
 */
#include "platform/net/http_client.h"

#include <strings.h>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

#include "platform/core/behaviour.h"
#include "platform/net/http_request.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace platform {

namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
};

void EnsureCurl() { static CurlGlobal global; }

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return std::string(s);
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  // The data isn't NUL-terminated, hence the explicit length. "Content-Length: 5\r\n" is stored as
  // name "Content-Length" and value "5"; the blank line that ends the headers has no colon and is
  // skipped. Splitting at the first colon keeps later ones in the value.
  auto* headers = static_cast<HttpHeaders*>(user);
  std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    headers->Clear();  // a new response (after a redirect or 100 Continue)
  } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    headers->Add(std::string(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return size * count;
}

// Lets libcurl's own parser judge, so this check and the transfer read the address alike. Text
// without a scheme fails to parse because no default-scheme flag is given; "ftp" parses but fails
// the comparison.
bool IsHttpScheme(const std::string& url) {
  CURLU* u = curl_url();
  bool ok = false;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
      ok = std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0;
      curl_free(scheme);
    }
  }
  curl_url_cleanup(u);
  return ok;
}

}  // namespace

size_t HttpClient::OnBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<HttpRequest*>(user);
  auto& body = const_cast<std::vector<std::uint8_t>&>(r->body());
  // With a limit of 10 and 8 bytes held, a chunk of 4 is refused whole and the body stays at 8;
  // exactly 10 passes. The flag lets Finish replace libcurl's general write error with the size
  // message.
  if (r->maxBodySize_ != 0 && body.size() + size * count > r->maxBodySize_) {
    r->bodyTooLarge_ = true;
    return 0;  // stops the transfer with a write error
  }
  body.insert(body.end(), data, data + size * count);
  return size * count;
}

HttpClient::HttpClient() : HttpClient(Options()) {}

HttpClient::HttpClient(Options options) : options_(options) {
  // Must come first: the static CurlGlobal is then complete before the client is, so at exit it's
  // destroyed after Instance()'s client and global cleanup follows multi cleanup.
  EnsureCurl();
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  for (auto& r : active_) {
    // Easy handles must leave the multi handle before it is cleaned up; the requests free them in
    // their own destructors. Clearing client_ turns a later Abort on such a request into a no-op.
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
    r->client_ = nullptr;
  }
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::Instance() {
  static HttpClient client;
  return client;
}

namespace {

class HttpPump : public Behaviour {
 public:
  // Answers arrive between frames: polled every frame while any is awaited.
  WakeTime NextWake() const override {
    // inFlight also counts finished_, so a refused or aborted request still gets the poll that
    // reports it.
    return HttpClient::Instance().inFlight() > 0 ? WakeTime::EveryFrame() : WakeTime::Never();
  }

 protected:
  void Update() override { HttpClient::Instance().Poll(); }
};

Ref<HttpPump> g_pump;

}  // namespace

void HttpClient::EnsureFramePump() {
  // Without a World there is no pump, and requests advance only when someone calls Poll. A pump
  // that is no longer alive is replaced on the next send.
  if (g_pump.alive() || !World::TryCurrent()) return;
  g_pump = SceneObject::Create("HttpClient")->AddComponent<HttpPump>();
}

void HttpClient::Start(std::shared_ptr<HttpRequest> r) {
  r->client_ = this;
  if (!IsHttpScheme(r->url_)) {
    r->error_ = "not an http or https address: " + r->url_;
    r->nothingSent_ = true;
    // Queued rather than finished here, so the callback never runs inside Send.
    finished_.push_back(std::move(r));
    return;
  }
  CURL* easy = curl_easy_init();
  r->easy_ = easy;
  curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r->followRedirects_ ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.maxRedirects);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  if (r->sendOnce_) {
    // libcurl resends a request whose reused connection closed without an
    // answer; on a fresh connection it never does.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  }
  const double connect = r->connectTimeout_ > 0 ? r->connectTimeout_ : options_.connectTimeoutSeconds;
  const double stall = r->stallTimeout_ > 0 ? r->stallTimeout_ : options_.stallTimeoutSeconds;
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect * 1000));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // The option takes whole seconds and zero would switch the check off, so the value is rounded
  // and held to at least 1: 2.5 gives 3, 0.2 gives 1.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(stall + 0.5)));
  if (r->totalTimeout_ > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r->totalTimeout_ * 1000));
  if (r->maxBodySize_ != 0) {
    // Catches a length the server announces; OnBody enforces the limit for bodies that arrive
    // without one.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->maxBodySize_));
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r->responseHeaders_);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_);
  // Lets Poll get from a finished easy handle back to its request.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());
  if (r->method_ == HttpRequest::Method::Post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->requestBody_.size()));
    // libcurl keeps this pointer without copying, so requestBody_ must stay unchanged until the
    // transfer ends. The explicit size allows NUL bytes in the body.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r->requestBody_.data());
  }
  curl_slist* list = nullptr;
  for (const HttpHeader& h : r->requestHeaders_) {
    // "Name;" sends a header with an empty value; "Name:" would remove it.
    const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    list = curl_slist_append(list, line.c_str());
  }
  list = curl_slist_append(list, "Expect:");  // no 100-continue round trip for bodies
  // Only what the caller set: no default "Accept: */*" either.
  const bool acceptSet = std::any_of(r->requestHeaders_.begin(), r->requestHeaders_.end(), [](const HttpHeader& h) {
    return strcasecmp(h.name.c_str(), "Accept") == 0;
  });
  if (!acceptSet) list = curl_slist_append(list, "Accept:");
  // libcurl doesn't copy the list either; the request keeps it until its destructor.
  r->headerList_ = list;
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
  active_.push_back(std::move(r));
}

void HttpClient::Abort(HttpRequest& request) {
  auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& r) { return r.get() == &request; });
  if (it == active_.end()) return;
  // active_ may hold the last reference, so this copy keeps the request alive past the erase.
  std::shared_ptr<HttpRequest> r = *it;
  active_.erase(it);
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(r->easy_));
  r->error_ = "request aborted";
  finished_.push_back(std::move(r));
}

void HttpClient::AbortAll() {
  while (!active_.empty()) Abort(*active_.front());
}

void HttpClient::Finish(const std::shared_ptr<HttpRequest>& r, int code) {
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(r->easy_), CURLINFO_RESPONSE_CODE, &status);
    r->responseCode_ = status;
    // The body and headers of a 404 stay readable beside its error. A 302 with redirects switched
    // off counts as Success.
    if (status >= 400) {
      r->error_ = "HTTP error " + std::to_string(status);
      r->result_ = HttpResult::ProtocolError;
    } else {
      r->result_ = HttpResult::Success;
    }
  } else if (code == CURLE_ABORTED_BY_CALLBACK && !r->error_.empty()) {
    r->result_ = HttpResult::ConnectionError;  // refused or aborted: its reason is set
  } else {
    long requestBytes = 0;
    if (r->easy_) {
      curl_easy_getinfo(static_cast<CURL*>(r->easy_), CURLINFO_RESPONSE_CODE, &r->responseCode_);
      curl_easy_getinfo(static_cast<CURL*>(r->easy_), CURLINFO_REQUEST_SIZE, &requestBytes);
    }
    // The buffer stays empty when libcurl has no detail to give; the generic text for the code
    // then serves.
    r->error_ = r->errorBuffer_[0] ? std::string(r->errorBuffer_) : curl_easy_strerror(static_cast<CURLcode>(code));
    if (r->bodyTooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
      r->error_ = "body larger than " + std::to_string(r->maxBodySize_) + " bytes";
    }
    // Only failures of the connection phase, and only with no request byte written.
    const bool connectPhase = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
                              code == CURLE_COULDNT_CONNECT || code == CURLE_SSL_CONNECT_ERROR ||
                              code == CURLE_OPERATION_TIMEDOUT;
    // A timeout can also strike while waiting for the reply; requestBytes is then above zero and
    // the request isn't reported as unsent.
    r->nothingSent_ = connectPhase && requestBytes == 0;
    r->result_ = (code == CURLE_BAD_CONTENT_ENCODING || code == CURLE_WRITE_ERROR) ? HttpResult::DataProcessingError
                                                                                    : HttpResult::ConnectionError;
  }
  r->client_ = nullptr;
  if (r->easy_) {
    curl_easy_cleanup(static_cast<CURL*>(r->easy_));
    r->easy_ = nullptr;
  }
  // Result and cleanup are complete before the callback runs, so it sees a finished request.
  // Moving the function out frees its captures on return, even if they hold the request itself.
  auto onDone = std::move(r->onDone_);
  if (onDone) onDone(*r);
}

void HttpClient::Poll() {
  // Those completed outside a transfer first, taken out before callbacks run so
  // requests started by a callback wait for the next poll.
  std::vector<std::shared_ptr<HttpRequest>> done;
  done.swap(finished_);
  int running = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &running);
  std::vector<std::pair<std::shared_ptr<HttpRequest>, int>> completed;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpRequest* raw = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
    // Read before the handle is removed, because removal invalidates msg.
    const int code = msg->data.result;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), msg->easy_handle);
    auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& r) { return r.get() == raw; });
    if (it == active_.end()) continue;
    // Collected first and finished after the loop, so callbacks can start or abort requests
    // without disturbing active_ during the search.
    completed.emplace_back(*it, code);
    active_.erase(it);
  }
  for (auto& r : done) {
    if (r->easy_) {
      curl_easy_cleanup(static_cast<CURL*>(r->easy_));
      r->easy_ = nullptr;
    }
    Finish(r, CURLE_ABORTED_BY_CALLBACK);
  }
  for (auto& [r, code] : completed) Finish(r, code);
}

}  // namespace platform
