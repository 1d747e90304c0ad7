#include "tools/dev_server/dev_account.h"

#include "platform/core/files.h"

namespace kestrova::tools {

namespace {

nlohmann::json ProgressJson(const api::GameProgress& p) {
  return {{"drama_id", p.drama_id},     {"episode_id", p.episode_id}, {"story_id", p.story_id},
          {"language_id", p.language_id}, {"chapter_id", p.chapter_id}, {"command_id", p.command_id},
          {"save_slot", p.save_slot},   {"point", p.point},           {"last_played_at", p.last_played_at.value_or("")},
          {"serial", p.serial},         {"version", p.version.value_or("")}, {"data", p.data.value_or("")}};
}

template <typename T>
void Take(const nlohmann::json& json, const char* key, T& out) {
  if (auto it = json.find(key); it != json.end() && !it->is_null()) out = it->get<T>();
}

api::GameProgress ProgressFrom(const nlohmann::json& j) {
  api::GameProgress p;
  Take(j, "drama_id", p.drama_id);
  Take(j, "episode_id", p.episode_id);
  Take(j, "story_id", p.story_id);
  Take(j, "language_id", p.language_id);
  Take(j, "chapter_id", p.chapter_id);
  Take(j, "command_id", p.command_id);
  Take(j, "save_slot", p.save_slot);
  Take(j, "point", p.point);
  Take(j, "serial", p.serial);
  std::string text;
  if (j.contains("last_played_at")) p.last_played_at = j["last_played_at"].get<std::string>();
  if (j.contains("version")) p.version = j["version"].get<std::string>();
  if (j.contains("data")) p.data = j["data"].get<std::string>();
  return p;
}

}  // namespace

nlohmann::json DevAccount::ToJson() const {
  nlohmann::json progressList = nlohmann::json::array();
  for (const auto& p : progress) progressList.push_back(ProgressJson(p));
  return {{"ruby", ruby},
          {"ticket", ticket},
          {"point", point},
          {"lang", lang},
          {"free_ticket_time_stamp", freeTicketTimeStamp},
          {"video_bonus_time_stamp", videoBonusTimeStamp},
          {"identifier", identifier},
          {"email", email},
          {"nickname", nickname},
          {"user_name", userName},
          {"items", items},
          {"progress", progressList},
          {"last_spin_points", lastSpinPoints},
          {"chapter_bonus_ticket", chapterBonusTicket},
          {"chapter_bonus_ruby", chapterBonusRuby},
          {"counts", counts},
          {"analytics", analytics},
          {"device", device},
          {"journal", journal}};
}

platform::Result<DevAccount> DevAccount::FromJson(const nlohmann::json& json) {
  if (!json.is_object()) return platform::Result<DevAccount>::Fail("account state is not a JSON object");
  DevAccount a;
  try {
    Take(json, "ruby", a.ruby);
    Take(json, "ticket", a.ticket);
    Take(json, "point", a.point);
    Take(json, "lang", a.lang);
    Take(json, "free_ticket_time_stamp", a.freeTicketTimeStamp);
    Take(json, "video_bonus_time_stamp", a.videoBonusTimeStamp);
    Take(json, "identifier", a.identifier);
    Take(json, "email", a.email);
    Take(json, "nickname", a.nickname);
    Take(json, "user_name", a.userName);
    Take(json, "items", a.items);
    Take(json, "last_spin_points", a.lastSpinPoints);
    Take(json, "chapter_bonus_ticket", a.chapterBonusTicket);
    Take(json, "chapter_bonus_ruby", a.chapterBonusRuby);
    Take(json, "counts", a.counts);
    Take(json, "analytics", a.analytics);
    Take(json, "device", a.device);
    if (auto it = json.find("journal"); it != json.end() && it->is_array()) a.journal = *it;
    if (auto it = json.find("progress"); it != json.end() && it->is_array()) {
      for (const auto& p : *it) a.progress.push_back(ProgressFrom(p));
    }
  } catch (const nlohmann::json::exception& e) {
    return platform::Result<DevAccount>::Fail(std::string("account state: ") + e.what());
  }
  return a;
}

platform::Result<DevAccount> DevAccount::Load(const std::string& path) {
  if (!platform::Files::FileExists(path)) return DevAccount{};
  auto text = platform::Files::ReadAllText(path);
  if (!text) return platform::Result<DevAccount>::Fail(text.error());
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded()) return platform::Result<DevAccount>::Fail(path + ": not JSON");
  return FromJson(json);
}

platform::Status DevAccount::Save(const std::string& path) const {
  return platform::Files::WriteAtomic(path, ToJson().dump(1) + "\n");
}

}  // namespace kestrova::tools
