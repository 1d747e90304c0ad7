/*
 * Builds and validates requests, then hands them to an HttpClient, which fills in the answer
 * through friendship. Headers must be set before Send, because the client turns them into its own
 * list at that point. Each request is owned by shared_ptr, which Send relies on to share ownership
 * with the client.
 */
#include "platform/net/http_request.h"

#include <curl/curl.h>

#include "platform/net/http_client.h"

namespace platform {

namespace {

bool SameIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 folds upper case to lower: 'A' (0x41) becomes 'a' (0x61). Bytes from 0x80 up
  // keep their high bit and don't match.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

// Searches from the back so the last duplicate wins. The view points into the stored header and is
// invalid once the headers are changed or destroyed.
std::optional<std::string_view> HttpHeaders::Get(std::string_view name) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (it->name == name) return std::string_view(it->value);
  }
  return std::nullopt;
}

std::optional<std::string_view> HttpHeaders::GetIgnoreCase(std::string_view name) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (SameIgnoreCase(it->name, name)) return std::string_view(it->value);
  }
  return std::nullopt;
}

HttpRequest::HttpRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

HttpRequest::~HttpRequest() {
  if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
  // Finish clears easy_, so this frees only the handle of a request that never got there, such as
  // one whose client was destroyed.
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
  return std::shared_ptr<HttpRequest>(new HttpRequest(Method::Get, std::move(url)));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body, std::string contentType) {
  auto r = std::shared_ptr<HttpRequest>(new HttpRequest(Method::Post, std::move(url)));
  r->requestBody_ = std::move(body);
  if (!contentType.empty()) (void)r->SetRequestHeader("Content-Type", std::move(contentType));
  return r;
}

std::shared_ptr<HttpRequest> HttpRequest::PostForm(std::string url,
                                                   const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // The '=' makes body non-empty after the first field, even with an empty name. Fields ("a b",
    // "1&2") and ("c", "") give "a%20b=1%262&c=".
    if (!body.empty()) body.push_back('&');
    body += EscapeURL(name);
    body.push_back('=');
    body += EscapeURL(value);
  }
  return Post(std::move(url), std::move(body), "application/x-www-form-urlencoded");
}

Status HttpRequest::SetRequestHeader(std::string name, std::string value) {
  if (sent_) return Status::Fail("request already sent");
  if (name.empty()) return Status::Fail("empty header name");
  for (unsigned char c : name) {
    if (!IsTokenChar(c)) return Status::Fail("invalid character in header name " + name);
  }
  // unsigned char keeps bytes from 0x80 up out of the control range, so UTF-8 values pass.
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return Status::Fail("invalid character in the value of header " + name);
  }
  // Appends without replacing: setting a name twice sends both headers.
  requestHeaders_.push_back({std::move(name), std::move(value)});
  return Status::Ok();
}

void HttpRequest::Send() {
  HttpClient::EnsureFramePump();
  Send(HttpClient::Instance());
}

void HttpRequest::Send(HttpClient& client) {
  // A second Send is silently ignored, even with another client.
  if (sent_) return;
  sent_ = true;
  client.Start(shared_from_this());
}

void HttpRequest::Abort() {
  // client_ is null before Send and after completion, so aborting then does nothing.
  if (client_ && !isDone()) client_->Abort(*this);
}

std::string EscapeURL(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '-' || c == '.' || c == '_' ||
        c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high half comes first: 0xE9 gives "%E9". A space becomes "%20", not '+'.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

}  // namespace platform
