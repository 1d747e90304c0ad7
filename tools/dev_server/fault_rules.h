#pragma once
// Faults a local game server plays on purpose, read from a JSON list:
//
//   [{"api": "060004", "nth": 1, "http_status": 500},
//    {"api": "080002", "nth": 2, "close_mid_body": true},
//    {"api": "013001", "stall": 5},
//    {"api": "050001", "x_status": "4"},
//    {"api": "050001", "maintenance": {"till": 1900000000, "fb": "...", "vk": "..."}},
//    {"api": "050004", "nil_body": true},
//    {"api": "060004", "lost_after_apply": true},
//    {"api": "080002", "drop_reused": true},
//    {"api": "050001", "garbage_body": true},
//    {"api": "050008", "without_items": true}]
//
//   [{"api": "content:images/sky.png", "nth": 1, "stall": 3}]
//
// "api" is the request's first command id ("oauth" for the token grant, and
// "content:" with the path for a content file, where stalls and statuses apply);
// "nth" the 1-based count of that id's requests the rule hits (absent or 0:
// every one). A stall waits before the request is handled; a status, "X-Status"
// value or maintenance answer refuses it unapplied, and so does a drop of a
// request that came on a reused connection (closed without a byte, as a
// server closing an idle connection; one on a fresh connection is served). A
// close mid-body, nil or garbage body or lost answer (the connection closed
// without a byte) comes after the change was applied. Without items, the
// progress load answers without its story item list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace kestrova::tools {

struct FaultRule {
  std::string api;
  int32_t nth = 0;
  int32_t httpStatus = 0;
  std::optional<std::string> xStatus;
  bool maintenance = false;
  int64_t maintenanceTill = 0;
  std::string maintenanceFb;
  std::string maintenanceVk;
  double stallSeconds = 0;
  bool closeMidBody = false;
  bool nilBody = false;
  bool lostAfterApply = false;
  bool dropReused = false;
  bool garbageBody = false;
  bool withoutItems = false;

  bool Refuses() const { return httpStatus != 0 || xStatus.has_value() || maintenance || dropReused; }
};

class FaultRules {
 public:
  static platform::Result<FaultRules> Parse(std::string_view json);
  static platform::Result<FaultRules> Load(const std::string& path);

  // The rule for the `count`-th request (1-based) of `api`, if any; the first listed wins.
  const FaultRule* Find(const std::string& api, int32_t count) const;
  bool empty() const { return rules_.empty(); }
  void Add(FaultRule rule) { rules_.push_back(std::move(rule)); }

 private:
  std::vector<FaultRule> rules_;
};

}  // namespace kestrova::tools
