/*
 * Turns a JSON list into fault rules and picks the one that applies to a request. Load reads the
 * file and hands its text to Parse, which gives back either the whole list or the first error.
 * Find scans the rules in list order and relies on the caller's request count, keeping none
 * itself.
 */
#include "tools/dev_server/fault_rules.h"

#include <nlohmann/json.hpp>

#include "platform/core/files.h"

namespace kestrova::tools {

platform::Result<FaultRules> FaultRules::Parse(std::string_view text) {
  using R = platform::Result<FaultRules>;
  // With exceptions off, malformed text comes back as a discarded value, tested next.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_array()) return R::Fail("faults: expected a JSON list of rules");
  FaultRules rules;
  try {
    for (const auto& j : json) {
      if (!j.is_object() || !j.contains("api") || !j["api"].is_string()) {
        return R::Fail("faults: every rule needs an \"api\" id text");
      }
      FaultRule r;
      r.api = j["api"].get<std::string>();
      // A value of the wrong type, such as "nth": "2", throws here and ends in the catch below.
      r.nth = j.value("nth", 0);
      r.httpStatus = j.value("http_status", 0);
      if (j.contains("x_status")) {
        const auto& v = j["x_status"];
        // A bare number works too: 4 is dumped as the text "4".
        r.xStatus = v.is_string() ? v.get<std::string>() : v.dump();
      }
      if (j.contains("maintenance")) {
        const auto& m = j["maintenance"];
        r.maintenance = true;
        if (m.is_object()) {
          r.maintenanceTill = m.value("till", int64_t{0});
          r.maintenanceFb = m.value("fb", std::string());
          r.maintenanceVk = m.value("vk", std::string());
        }
      }
      r.stallSeconds = j.value("stall", 0.0);
      r.closeMidBody = j.value("close_mid_body", false);
      r.nilBody = j.value("nil_body", false);
      r.lostAfterApply = j.value("lost_after_apply", false);
      r.dropReused = j.value("drop_reused", false);
      r.garbageBody = j.value("garbage_body", false);
      r.withoutItems = j.value("without_items", false);
      if (r.httpStatus != 0 && (r.httpStatus < 100 || r.httpStatus > 599)) {
        return R::Fail("faults: http_status " + std::to_string(r.httpStatus) + " is no HTTP status");
      }
      rules.rules_.push_back(std::move(r));
    }
  } catch (const nlohmann::json::exception& e) {
    return R::Fail(std::string("faults: ") + e.what());
  }
  return rules;
}

platform::Result<FaultRules> FaultRules::Load(const std::string& path) {
  auto text = platform::Files::ReadAllText(path);
  if (!text) return platform::Result<FaultRules>::Fail(text.error());
  return Parse(*text);
}

// The result points into rules_, so a later Add can invalidate it.
const FaultRule* FaultRules::Find(const std::string& api, int32_t count) const {
  for (const auto& r : rules_) {
    // An nth 0 rule hides later ones for the same api.
    if (r.api == api && (r.nth == 0 || r.nth == count)) return &r;
  }
  return nullptr;
}

}  // namespace kestrova::tools
