#include "tools/dev_server/dev_api_call.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <iostream>

#include "api/api_ids.h"

namespace kestrova::tools {

using namespace kestrova::api;

std::optional<std::vector<nlohmann::json>> UploadedEvents(const nlohmann::json& commands) {
  for (const auto& c : commands) {
    if (!c.is_object() || c.value("id", "") != ApiIds::Analytics) continue;
    std::vector<nlohmann::json> events;
    const auto it = c.find("json");
    if (it == c.end() || !it->is_string()) return events;
    const auto text = nlohmann::json::parse(it->get<std::string>(), nullptr, false);
    const nlohmann::json* list = &text;
    if (text.is_object() && text.contains("list")) list = &text["list"];
    if (list->is_array()) {
      for (const auto& e : *list)
        if (e.is_object() && e.contains("id") && e["id"].is_string()) events.push_back(e);
    }
    return events;
  }
  return std::nullopt;
}

int32_t DevInt(const String& text, int32_t fallback) {
  if (!text || text->empty()) return fallback;
  int32_t v = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, v);
  return ec == std::errc() && ptr == end ? v : fallback;
}

DevAnswer DevApiCall::Answer() {
  ++account.counts["requests"];
  if (auto answer = Login()) return std::move(*answer);
  if (auto answer = Progress()) return std::move(*answer);
  if (auto answer = Purchases()) return std::move(*answer);
  if (auto answer = Queries()) return std::move(*answer);
  return Refuse("unknown API id \"" + api + "\"");
}

void DevApiCall::Journal(nlohmann::json entry) {
  entry["ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  account.journal.push_back(std::move(entry));
}

UserStatus DevApiCall::Status() const {
  const DevAccount& a = account;
  UserStatus s;
  s.point = a.point;
  s.ticket = a.ticket;
  s.ruby = a.ruby;
  s.lang = a.lang;
  s.free_ticket_time_stamp = a.freeTicketTimeStamp;
  s.video_bonus_time_stamp = a.videoBonusTimeStamp;
  s.email = a.email;
  s.identifier = a.identifier;
  return s;
}

bool DevApiCall::TimedGrant(int32_t& balance, int32_t amount, int32_t& timeStamp, int32_t wait, const char* count) {
  const int32_t now = static_cast<int32_t>(std::time(nullptr));
  if (now < timeStamp) return false;
  balance += amount;
  timeStamp = now + wait;
  ++account.counts[count];
  persist();
  return true;
}

List<GameProgress> DevApiCall::ProgressList() const {
  std::vector<std::optional<GameProgress>> list;
  for (const auto& p : account.progress) list.emplace_back(p);
  return list;
}

List<Nickname> DevApiCall::Nicknames() const {
  Nickname n;
  n.drama_id = DevCatalogue::kDramaId;
  // A reader who never gave a name has none: null, not an empty name.
  if (!account.nickname.empty()) n.nickname = account.nickname;
  n.version = "1";
  return std::vector<std::optional<Nickname>>{n};
}

List<BoughtItem> DevApiCall::Items() const {
  std::vector<std::optional<BoughtItem>> list;
  for (const auto& i : catalogue.storyItems) {
    BoughtItem b;
    b.id = i.id;
    b.key = i.key;
    b.drama_id = DevCatalogue::kDramaId;
    b.episode_id = i.episodeId;
    b.chapter_id = i.chapterId;
    b.ruby_cost = i.rubyCost;
    b.ticket_cost = i.ticketCost;
    auto owned = account.items.find(i.key);
    b.num = owned == account.items.end() ? 0 : owned->second;
    list.emplace_back(std::move(b));
  }
  return list;
}

void DevApiCall::StoreSave(const SaveProgressApi::SaveParams& s) {
  GameProgress p;
  p.drama_id = DevInt(s.drama_id);
  p.episode_id = DevInt(s.episode_id);
  p.story_id = DevInt(s.story_id);
  p.chapter_id = DevInt(s.chapter_id);
  p.command_id = DevInt(s.command_id);
  p.save_slot = DevInt(s.save_slot);
  p.point = DevInt(s.point);
  p.language_id = account.lang;
  p.serial = 1;
  p.version = "1";
  p.data = s.data;
  char when[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
  p.last_played_at = std::string(when);
  // Every place stored, in the order stored: a test sees a late older upload land over a newer one.
  nlohmann::json stored = {{"api", "store"}, {"by", api}, {"episode", p.episode_id}, {"chapter", p.chapter_id},
                           {"sequence", p.command_id}};
  if (s.data) {
    const auto text = nlohmann::json::parse(*s.data, nullptr, false);
    if (text.is_object()) {
      if (auto id = text.find("chapterId"); id != text.end() && id->is_string()) stored["save_chapter"] = *id;
      if (auto id = text.find("commandId"); id != text.end() && id->is_string()) stored["save_command"] = *id;
    }
  }
  Journal(std::move(stored));
  // The last upload received wins, as a plain store would have it.
  for (auto& old : account.progress) {
    if (old.drama_id == p.drama_id && old.episode_id == p.episode_id && old.save_slot == p.save_slot) {
      old = p;
      return;
    }
  }
  account.progress.push_back(p);
}

DevAnswer DevApiCall::Refuse(const std::string& why) {
  std::cerr << "refused: " << why << "\n";
  return DevAnswer{"2", std::string("\x80", 1)};
}

DevAnswer DevApiCall::Fail(const std::string& group) const { return Refuse("undecodable " + group + " request"); }

}  // namespace kestrova::tools
