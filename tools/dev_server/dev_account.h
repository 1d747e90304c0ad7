#pragma once
// The one account a local game server keeps: balances, owned story items,
// stored progress, nickname and the counts of what it charged and granted.
// Kept as a JSON file when the server is given one, rewritten atomically
// after every change so a restart resumes where the last answer left it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "api/progress_records.h"
#include "platform/core/result.h"

namespace kestrova::tools {

struct DevAccount {
  int32_t ruby = 100;
  int32_t ticket = 10;
  int32_t point = 0;
  int32_t lang = 1;
  int32_t freeTicketTimeStamp = 0;
  int32_t videoBonusTimeStamp = 0;
  std::string identifier = "dev-user-1";
  std::string email;
  std::string nickname;
  std::string userName;  // the name the last password grant gave
  std::map<std::string, int32_t> items;  // story item key -> owned count
  std::vector<api::GameProgress> progress;
  int32_t lastSpinPoints = 0;
  // What every chapter end grants this reader (a state file may set a reader
  // who earns rubies there and no tickets).
  int32_t chapterBonusTicket = 1;
  int32_t chapterBonusRuby = 0;
  // What the server did: purchases, exchanges, spins, refills, ...
  std::map<std::string, int32_t> counts;
  // Every analytics event an upload carried (each once, by its id), and the
  // device headers the latest request that had them sent.
  std::vector<nlohmann::json> analytics;
  std::map<std::string, std::string> device;
  // Every charge and grant applied, in order: {"api", "ms", ...what it was for}.
  nlohmann::json journal = nlohmann::json::array();

  nlohmann::json ToJson() const;
  // Absent members keep their defaults.
  static platform::Result<DevAccount> FromJson(const nlohmann::json& json);

  static platform::Result<DevAccount> Load(const std::string& path);
  platform::Status Save(const std::string& path) const;
};

}  // namespace kestrova::tools
