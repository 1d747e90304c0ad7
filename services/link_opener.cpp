/*
 * Decides by its scheme whether a link may leave the app. Open asks IsAllowed, which gets the
 * scheme from SchemeOf and accepts http, https or an entry of one process-wide list that
 * SetDeepLinkSchemes replaces and Reset empties. List and link go through the same lower-casing,
 * so a plain string comparison is enough.
 */
#include "services/link_opener.h"

#include <algorithm>
#include <cctype>

#include "platform/core/application.h"
#include "platform/core/log.h"

namespace kestrova::player {

namespace {

std::vector<std::string>& Schemes() {
  static std::vector<std::string> schemes;
  return schemes;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void LinkOpener::SetDeepLinkSchemes(std::vector<std::string> schemes) {
  for (std::string& s : schemes) {
    if (!s.empty() && s.back() == ':') s.pop_back();
    s = Lower(s);
  }
  // Entries given as "" or ":" are empty by now and would match nothing, so they go.
  schemes.erase(std::remove(schemes.begin(), schemes.end(), std::string()), schemes.end());
  Schemes() = std::move(schemes);
}

const std::vector<std::string>& LinkOpener::deepLinkSchemes() { return Schemes(); }

std::string LinkOpener::SchemeOf(std::string_view url) {
  // scheme = letter *( letter / digit / "+" / "-" / "." ) ":"
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  // "my app:x" fails here at the space and yields "", which IsAllowed refuses.
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return Lower(url.substr(0, colon));
}

bool LinkOpener::IsAllowed(std::string_view url) {
  const std::string scheme = SchemeOf(url);
  if (scheme.empty()) return false;
  if (scheme == "http" || scheme == "https") return true;
  const auto& allowed = Schemes();
  return std::find(allowed.begin(), allowed.end(), scheme) != allowed.end();
}

bool LinkOpener::Open(const std::string& url) {
  if (!IsAllowed(url)) {
    const std::string scheme = SchemeOf(url);
    // Logs the scheme alone, not the link.
    platform::Log::Warning("LinkOpener: refused a link with " +
                           (scheme.empty() ? std::string("no scheme") : "the scheme \"" + scheme + "\""));
    return false;
  }
  platform::Application::OpenURL(url);
  return true;
}

void LinkOpener::Reset() { Schemes().clear(); }

}  // namespace kestrova::player
