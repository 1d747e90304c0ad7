// Reads arbitrary bytes as the analytics service's two outside inputs: a
// deferred app link and the content of its queue file. Neither may crash;
// every event a queue yields has an upload form that is valid JSON.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "services/analytics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::player::Analytics;
  (void)Analytics::ReferrerFromLink(std::string_view(reinterpret_cast<const char*>(data), size));

  auto queue = Analytics::DecodeQueue(std::span(data, size));
  if (!queue) return 0;
  for (const auto& event : *queue) {
    if (!event) std::abort();
    const std::string json = event->ToJson();
    if (!nlohmann::json::accept(json)) std::abort();
  }
  return 0;
}
