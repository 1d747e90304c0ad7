// Parses arbitrary text as a content manifest: never crashes, and the asset
// table of whatever parses holds each path once and no chapter or scene file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "content/content_manifest.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::player::ContentManifest;
  platform::Log::SetConsoleEnabled(false);
  auto manifest = ContentManifest::Parse(std::string(reinterpret_cast<const char*>(data), size));
  if (!manifest) return 0;
  std::set<std::string> paths;
  for (const auto& asset : manifest->GetAssets()) {
    if (!asset.path || asset.path->empty() || !paths.insert(*asset.path).second) std::abort();
  }
  for (const auto& e : manifest->episodes) {
    for (const auto& c : e.chapters) {
      if ((c.path && paths.count(*c.path)) || (c.canvas && paths.count(*c.canvas))) std::abort();
    }
  }
  return 0;
}
