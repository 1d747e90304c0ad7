#pragma once
// DevApiCall: one "/api" request being answered by the local game server,
// under the server's lock. Each API group's handler (dev_api_call_<group>.cpp)
// reads the request from it, changes the account as the request asks and
// gives the group's answer; the helpers here are what the groups share.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "api/progress_records.h"
#include "api/record_codecs.h"
#include "api/shop_records.h"
#include "api/user_status_api.h"
#include "tools/dev_server/dev_account.h"
#include "tools/dev_server/dev_catalogue.h"

namespace kestrova::tools {

struct DevAnswer {
  std::string xStatus = "1";
  std::string body;
};

// The events of an attached analytics upload: its JSON text is an object
// whose "list" holds them; none when no upload is attached.
std::optional<std::vector<nlohmann::json>> UploadedEvents(const nlohmann::json& commands);

class DevApiCall {
 public:
  DevAccount& account;
  const DevCatalogue& catalogue;
  std::string origin;  // the server's, for the URLs its answers give
  const std::string& api;
  std::span<const uint8_t> bytes;
  const nlohmann::json& commands;
  bool withoutItems = false;
  std::function<void()> persist;

  // The group's answer; the refusal of an unknown id when no group has it.
  DevAnswer Answer();

 private:
  static constexpr int32_t kRefillTickets = 5;
  static constexpr int32_t kRefillWaitSeconds = 3600;
  static constexpr int32_t kVideoBonusPoints = 5;
  static constexpr int32_t kVideoBonusWaitSeconds = 600;
  static constexpr int32_t kSpinTicketCost = 1;

  // Each returns nothing when the id is not one of its group's.
  std::optional<DevAnswer> Login();
  std::optional<DevAnswer> Progress();
  std::optional<DevAnswer> Purchases();
  std::optional<DevAnswer> Queries();

  void Journal(nlohmann::json entry);
  api::UserStatus Status() const;
  // A grant that comes back after a wait: given once its time stamp has passed.
  bool TimedGrant(int32_t& balance, int32_t amount, int32_t& timeStamp, int32_t wait, const char* count);
  api::List<api::GameProgress> ProgressList() const;
  api::List<api::Nickname> Nicknames() const;
  api::List<api::BoughtItem> Items() const;
  void StoreSave(const api::SaveProgressApi::SaveParams& s);
  static DevAnswer Refuse(const std::string& why);
  DevAnswer Fail(const std::string& group) const;

  template <api::Record R>
  static DevAnswer Body(const R& record) {
    const auto encoded = api::EncodeRecord(record);
    return {"1", std::string(encoded.begin(), encoded.end())};
  }
};

// An int in a request's text; `fallback` when there is none or it does not parse.
int32_t DevInt(const api::String& text, int32_t fallback = 0);

}  // namespace kestrova::tools
