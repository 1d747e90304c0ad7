// Arbitrary text as an address, and as a name under a provider's base
// address: parsing never crashes, what parses is consistent, and an address
// the provider gives out for a name never leaves its base path.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "content/file_util.h"
#include "content/url_resource_provider.h"
#include "platform/core/log.h"
#include "platform/net/http_url.h"

namespace {

struct Provider : kestrova::player::UrlResourceProvider {
  using UrlResourceProvider::UrlResourceProvider;
  using UrlResourceProvider::TryGetPathImplementation;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Log::SetConsoleEnabled(false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (auto url = platform::HttpUrl::Parse(text)) {
    for (char c : url->scheme + url->host)
      if (c >= 'A' && c <= 'Z') std::abort();
    if (url->port < 0 || url->port > 65535) std::abort();
  }
  (void)kestrova::player::files::StaysBelow(text);
  (void)kestrova::player::files::IsPlainComponent(text);

  static Provider provider("https://cdn.test/base/", false);
  std::optional<std::string> address;
  provider.TryGetPathImplementation(text, address);
  if (address) {
    auto given = platform::HttpUrl::Parse(*address);
    // An address that does not parse is never fetched; one that does stays under the base.
    if (given && (given->host != "cdn.test" || given->path.rfind("/base/", 0) != 0)) std::abort();
  }
  return 0;
}
