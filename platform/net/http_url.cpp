/*
 * Splits an absolute address into lower-case scheme and host, port, path and query through
 * libcurl's URL API, and separately decodes percent escapes. Parse turns away blanks and control
 * characters first, then copies the parts out of one CURLU handle and releases it before
 * returning.
 */
#include "platform/net/http_url.h"

#include <curl/curl.h>

#include <cstdlib>

namespace platform {

namespace {

// libcurl allocates the returned string, so it is copied and then released with curl_free; a part
// that is absent gives nullopt.
std::optional<std::string> Part(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(u, part, &value, flags) != CURLUE_OK || !value) return std::nullopt;
  std::string out(value);
  curl_free(value);
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

std::optional<HttpUrl> HttpUrl::Parse(std::string_view text) {
  // Control characters and spaces are never part of an address we fetch.
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7F) return std::nullopt;
  }
  CURLU* u = curl_url();
  std::optional<HttpUrl> out;
  if (curl_url_set(u, CURLUPART_URL, std::string(text).c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    auto scheme = Part(u, CURLUPART_SCHEME);
    auto host = Part(u, CURLUPART_HOST);
    auto port = Part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto path = Part(u, CURLUPART_PATH);
    if (scheme && host && !host->empty()) {
      HttpUrl url;
      url.scheme = Lower(*scheme);
      url.host = Lower(*host);
      // A scheme libcurl has no default port for, with no port written, leaves 0 here.
      url.port = port ? std::atoi(port->c_str()) : 0;
      url.path = path && !path->empty() ? *path : "/";
      url.query = Part(u, CURLUPART_QUERY).value_or("");
      out = std::move(url);
    }
  }
  curl_url_cleanup(u);
  return out;
}

std::optional<std::string> UnescapeURL(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text, so "%4" at the end fails; "%2F" gives 2 * 16 + 15 =
    // 47, a slash.
    if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return std::nullopt;
    out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
    i += 2;
  }
  return out;
}

}  // namespace platform
