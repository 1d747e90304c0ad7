// Arbitrary text as a download list, then the list as the web provider's
// index: entries or an error, lookups by every listed name; no crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/download_list.h"
#include "content/web_res_provider.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::player::WebResProvider;
  platform::Log::SetConsoleEnabled(false);
  auto entries = kestrova::player::ParseDownloadList(std::string(reinterpret_cast<const char*>(data), size));
  if (!entries) return 0;
  WebResProvider provider(*entries, false, "/nonexistent/cache", std::nullopt);
  std::vector<std::string> names;
  for (const auto& entry : *entries) {
    if (!provider.Find(entry.name) && !entry.name.empty()) std::abort();
    names.push_back(entry.name);
    (void)provider.GetCachePath(entry);
  }
  (void)provider.GetMissingEntries(names);
  (void)provider.GetDownloadSizeKb(names);
  return 0;
}
