#pragma once
// Address parsing over libcurl's URL API: the parts the content providers
// compare, and percent-unescaping.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HttpUrl {
  std::string scheme;  // lower case
  std::string host;    // lower case
  int port = 0;        // the scheme's default when none is written
  std::string path;    // "/" at least
  std::string query;   // without "?"; empty when none

  // Absolute addresses only (a scheme and a host); nullopt for anything else.
  static std::optional<HttpUrl> Parse(std::string_view text);
};

// Percent-unescaping; nullopt for a malformed escape.
std::optional<std::string> UnescapeURL(std::string_view text);

}  // namespace platform
