#pragma once
// LinkOpener: the one way links that come from the server (banners, the
// maintenance prompt, social and store pages) are opened. Only web links
// (http, https) and the deep-link schemes the configuration names are handed
// to the platform's opener; any other scheme (file, javascript, intent, ...)
// is logged and refused.
//
//   LinkOpener::SetDeepLinkSchemes({"fb", "twitter"});  // from the configuration
//   if (!LinkOpener::Open(url)) ...                      // refused, logged

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::player {

class LinkOpener {
 public:
  // Schemes compare without case; "fb" and "fb:" are the same.
  static void SetDeepLinkSchemes(std::vector<std::string> schemes);
  static const std::vector<std::string>& deepLinkSchemes();
  // The scheme in lower case, or "" when the text has none.
  static std::string SchemeOf(std::string_view url);
  static bool IsAllowed(std::string_view url);
  // Opens an allowed link through platform::Application::OpenURL; false when refused.
  static bool Open(const std::string& url);
  static void Reset();  // no deep-link schemes
};

}  // namespace kestrova::player
