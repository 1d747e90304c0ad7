#include "tools/dev_server/dev_server.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <type_traits>

#include "api/api_ids.h"
#include "api/asset_command_records.h"
#include "api/bonus_records.h"
#include "api/catalogue_records.h"
#include "api/chapter_flow_records.h"
#include "api/header_names.h"
#include "api/language_records.h"
#include "api/login_api.h"
#include "api/msgpack_json.h"
#include "api/progress_records.h"
#include "api/record_codecs.h"
#include "api/report_records.h"
#include "api/shop_records.h"
#include "api/user_status_api.h"
#include "platform/core/files.h"
#include "platform/net/http_request.h"

namespace kestrova::tools {

namespace {

using namespace kestrova::api;

constexpr int32_t kRefillTickets = 5;
constexpr int32_t kRefillWaitSeconds = 3600;
constexpr int32_t kVideoBonusPoints = 5;
constexpr int32_t kVideoBonusWaitSeconds = 600;
constexpr int32_t kSpinTicketCost = 1;
constexpr int32_t kChapterBonusTickets = 1;

int32_t Now() { return static_cast<int32_t>(std::time(nullptr)); }

int32_t ToInt(const String& text, int32_t fallback = 0) {
  if (!text || text->empty()) return fallback;
  int32_t v = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, v);
  return ec == std::errc() && ptr == end ? v : fallback;
}

template <Record R>
std::string Body(const R& record) {
  const auto bytes = EncodeRecord(record);
  return std::string(bytes.begin(), bytes.end());
}

std::span<const uint8_t> Bytes(const std::string& body) {
  return {reinterpret_cast<const uint8_t*>(body.data()), body.size()};
}

// The events of an attached analytics upload: its JSON text is an object
// whose "list" holds them; none when no upload is attached.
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

// The ids of those events, which the answer acknowledges.
StringList UploadedEventIds(const nlohmann::json& commands) {
  const auto events = UploadedEvents(commands);
  if (!events) return std::nullopt;
  std::vector<String> ids;
  for (const auto& e : *events) ids.push_back(e["id"].get<std::string>());
  return ids;
}

// A content path in a URL: each segment escaped, the slashes kept.
std::string UrlPath(const std::string& path) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    out += platform::EscapeURL(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    out.push_back('/');
    start = slash + 1;
  }
  return out;
}

// Keeps the events of an attached upload the account has not seen yet.
// True when one was added.
bool KeepEvents(DevAccount& account, const nlohmann::json& commands) {
  const auto events = UploadedEvents(commands);
  if (!events) return false;
  bool added = false;
  for (const auto& e : *events) {
    const bool seen = std::any_of(account.analytics.begin(), account.analytics.end(),
                                  [&e](const nlohmann::json& kept) { return kept.value("id", "") == e["id"]; });
    if (seen) continue;
    account.analytics.push_back(e);
    added = true;
  }
  return added;
}

template <typename R>
void Acknowledge(R& answer, const nlohmann::json& commands) {
  if constexpr (std::is_base_of_v<AnalyticsApi::EventList, R>) answer.eventIds = UploadedEventIds(commands);
}

}  // namespace

// ---- construction ------------------------------------------------------------------

platform::Result<std::unique_ptr<DevServer>> DevServer::Create(DevServerOptions options) {
  using R = platform::Result<std::unique_ptr<DevServer>>;
  auto catalogue = DevCatalogue::Scan(options.contentDir);
  if (!catalogue) return R::Fail(catalogue.error());
  DevAccount account;
  if (!options.stateFile.empty()) {
    auto loaded = DevAccount::Load(options.stateFile);
    if (!loaded) return R::Fail(loaded.error());
    account = std::move(*loaded);
  }
  return std::unique_ptr<DevServer>(new DevServer(std::move(options), std::move(*catalogue), std::move(account)));
}

DevServer::DevServer(DevServerOptions options, DevCatalogue catalogue, DevAccount account)
    : options_(std::move(options)), catalogue_(std::move(catalogue)), account_(std::move(account)) {
  http_.SetKeepAlive(100);
  httplib::Server& server = http_.server();
  server.Post("/oauth", [this](const httplib::Request& q, httplib::Response& r) { HandleOauth(q, r); });
  server.Post("/api", [this](const httplib::Request& q, httplib::Response& r) { HandleApi(q, r); });
  server.Get(R"(/content/(.+))", [this](const httplib::Request& q, httplib::Response& r) { HandleContent(q, r); });
}

DevServer::~DevServer() { Stop(); }

bool DevServer::Start(int port) { return http_.Start(port); }

void DevServer::Stop() { http_.Stop(); }

DevAccount DevServer::Account() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return account_;
}

void DevServer::SetAccount(DevAccount account) {
  std::lock_guard<std::mutex> lock(mutex_);
  account_ = std::move(account);
  Persist();
}

void DevServer::SetFaults(FaultRules faults) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_.faults = std::move(faults);
}

int32_t DevServer::RequestCount(const std::string& api) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = requestCounts_.find(api);
  return it == requestCounts_.end() ? 0 : it->second;
}

void DevServer::Persist() {
  if (options_.stateFile.empty()) return;
  if (auto saved = account_.Save(options_.stateFile); !saved) std::cerr << "state not saved: " << saved.error() << "\n";
}

void DevServer::Fired(const char* kind) {
  ++account_.counts["faults_fired"];
  ++account_.counts[std::string("fault:") + kind];
  Persist();
}

void DevServer::Stall(double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!http_.stopping() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void DevServer::SendBroken(httplib::Response& res, std::string body, bool halfBody) {
  auto shared = std::make_shared<std::string>(std::move(body));
  const size_t promised = std::max<size_t>(shared->size(), 2);
  res.set_content_provider(promised, "application/x-msgpack",
                           [shared, halfBody](size_t offset, size_t, httplib::DataSink& sink) {
                             if (offset == 0 && halfBody && !shared->empty()) {
                               sink.write(shared->data(), std::max<size_t>(shared->size() / 2, 1));
                             }
                             return false;  // close with the rest missing
                           });
}

// ---- OAuth ---------------------------------------------------------------------------

void DevServer::HandleOauth(const httplib::Request& req, httplib::Response& res) {
  const bool reused = LoopbackServer::RequestsOnConnection(req) > 1;
  FaultRule fault;
  bool faulty = false;
  std::string token;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t count = ++requestCounts_["oauth"];
    if (const FaultRule* f = options_.faults.Find("oauth", count)) {
      fault = *f;
      faulty = !fault.dropReused || reused;
      if (faulty) Fired("oauth");
    }
  }
  if (faulty && fault.dropReused) {
    LoopbackServer::DropConnection(req);
    return;
  }
  if (faulty && fault.stallSeconds > 0) Stall(fault.stallSeconds);
  if (faulty && fault.httpStatus != 0) {
    res.status = fault.httpStatus;
    return;
  }
  if (req.get_param_value("grant_type") != "password" || req.get_param_value("username").empty() ||
      req.get_param_value("password").empty()) {
    res.status = 400;
    res.set_content(R"({"error":"invalid_request"})", "application/json");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    token = "dev-token-" + std::to_string(++tokenSerial_);
    tokens_.insert(token);
    const std::string user = req.get_param_value("username");
    if (account_.userName != user) {
      account_.userName = user;
      Persist();
    }
  }
  const nlohmann::json answer = {{"token_type", "Bearer"},
                                 {"expires_in", 3600},
                                 {"access_token", token},
                                 {"refresh_token", "dev-refresh-" + token.substr(10)}};
  if (faulty && fault.lostAfterApply) {
    LoopbackServer::DropConnection(req);
    return;
  }
  if (faulty && fault.closeMidBody) {
    SendBroken(res, answer.dump(), true);
    return;
  }
  res.set_content(answer.dump(), "application/json");
}

// ---- API -----------------------------------------------------------------------------

void DevServer::HandleApi(const httplib::Request& req, httplib::Response& res) {
  auto json = MsgPackToJson(Bytes(req.body));
  nlohmann::json commands = json ? nlohmann::json::parse(*json, nullptr, false) : nlohmann::json();
  if (!commands.is_array()) {
    res.status = 400;
    return;
  }
  std::string api;
  if (!commands.empty() && commands[0].is_object()) api = commands[0].value("id", "");

  const bool reused = LoopbackServer::RequestsOnConnection(req) > 1;
  FaultRule fault;
  bool faulty = false;
  bool tokenKnown = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t count = ++requestCounts_[api];
    if (const FaultRule* f = options_.faults.Find(api, count)) {
      fault = *f;
      // A drop on a reused connection cannot happen on a fresh one.
      faulty = !fault.dropReused || reused;
      if (faulty) Fired(fault.dropReused        ? "drop_reused"
                        : fault.lostAfterApply  ? "lost_after_apply"
                        : fault.closeMidBody    ? "close_mid_body"
                        : fault.nilBody         ? "nil_body"
                        : fault.garbageBody     ? "garbage_body"
                        : fault.withoutItems    ? "without_items"
                        : fault.maintenance     ? "maintenance"
                        : fault.xStatus         ? "x_status"
                        : fault.httpStatus != 0 ? "http_status"
                                                : "stall");
    }
    const std::string auth = req.get_header_value("Authorization");
    tokenKnown = auth.rfind("Bearer ", 0) == 0 && tokens_.count(auth.substr(7)) != 0;
  }
  if (options_.logRequests) std::cerr << "api " << (api.empty() ? "?" : api) << (faulty ? " (fault)" : "") << "\n";
  if (faulty && fault.dropReused) {
    LoopbackServer::DropConnection(req);
    return;
  }
  if (faulty && fault.stallSeconds > 0) Stall(fault.stallSeconds);
  if (faulty && fault.httpStatus != 0) {
    res.status = fault.httpStatus;
    return;
  }
  if (faulty && fault.maintenance) {
    res.set_header(std::string(HeaderNames::XStatus), "100");
    res.set_header(std::string(HeaderNames::XMaintenanceTill), std::to_string(fault.maintenanceTill));
    if (!fault.maintenanceFb.empty()) res.set_header(std::string(HeaderNames::XMaintenanceFb), fault.maintenanceFb);
    if (!fault.maintenanceVk.empty()) res.set_header(std::string(HeaderNames::XMaintenanceVk), fault.maintenanceVk);
    res.set_content(std::string("\x80", 1), "application/x-msgpack");
    return;
  }
  if (faulty && fault.xStatus) {
    res.set_header(std::string(HeaderNames::XStatus), *fault.xStatus);
    res.set_content(std::string("\x80", 1), "application/x-msgpack");
    return;
  }
  if (!tokenKnown) {
    res.set_header(std::string(HeaderNames::XStatus), "4");
    res.set_content(std::string("\x80", 1), "application/x-msgpack");
    return;
  }
  Answer answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bool changed = KeepEvents(account_, commands);
    for (std::string_view name : {HeaderNames::XAppVersion, HeaderNames::XCountryCode, HeaderNames::XDeviceName,
                                  HeaderNames::XReferrer}) {
      const std::string key(name);
      if (!req.has_header(key)) continue;
      const std::string value = req.get_header_value(key);
      if (account_.device[key] == value) continue;
      account_.device[key] = value;
      changed = true;
    }
    if (changed) Persist();
    answer = Dispatch(api, req.body, commands, faulty && fault.withoutItems);
  }
  if (faulty && fault.lostAfterApply) {
    // Applied, and not one byte of the answer leaves.
    LoopbackServer::DropConnection(req);
    return;
  }
  res.set_header(std::string(HeaderNames::XStatus), answer.xStatus);
  if (faulty && fault.closeMidBody) {
    SendBroken(res, std::move(answer.body), true);
    return;
  }
  if (faulty && fault.nilBody) answer.body = std::string("\xc0", 1);
  // Bytes that decode as no answer record: a truncated map of a reserved type.
  if (faulty && fault.garbageBody) answer.body = std::string("\xc1\xde\x00\x09garbage", 12);
  res.set_content(std::move(answer.body), "application/x-msgpack");
}

DevServer::Answer DevServer::Dispatch(const std::string& api, const std::string& body,
                                      const nlohmann::json& commands, bool withoutItems) {
  DevAccount& a = account_;
  const auto journal = [&a](nlohmann::json entry) {
    entry["ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    a.journal.push_back(std::move(entry));
  };
  const auto status = [&a] {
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
  };
  // A grant that comes back after a wait: given once its time stamp has passed.
  const auto timedGrant = [&a, this](int32_t& balance, int32_t amount, int32_t& timeStamp, int32_t wait,
                                     const char* count) {
    const int32_t now = Now();
    if (now < timeStamp) return false;
    balance += amount;
    timeStamp = now + wait;
    ++a.counts[count];
    Persist();
    return true;
  };
  const auto progressList = [&a]() -> List<GameProgress> {
    std::vector<std::optional<GameProgress>> list;
    for (const auto& p : a.progress) list.emplace_back(p);
    return list;
  };
  const auto nicknames = [&a]() -> List<Nickname> {
    Nickname n;
    n.drama_id = DevCatalogue::kDramaId;
    // A reader who never gave a name has none: null, not an empty name.
    if (!a.nickname.empty()) n.nickname = a.nickname;
    n.version = "1";
    return std::vector<std::optional<Nickname>>{n};
  };
  const auto items = [&a, this]() -> List<BoughtItem> {
    std::vector<std::optional<BoughtItem>> list;
    for (const auto& i : catalogue_.storyItems) {
      BoughtItem b;
      b.id = i.id;
      b.key = i.key;
      b.drama_id = DevCatalogue::kDramaId;
      b.episode_id = i.episodeId;
      b.chapter_id = i.chapterId;
      b.ruby_cost = i.rubyCost;
      b.ticket_cost = i.ticketCost;
      auto owned = a.items.find(i.key);
      b.num = owned == a.items.end() ? 0 : owned->second;
      list.emplace_back(std::move(b));
    }
    return list;
  };
  const auto storeSave = [&a](const SaveProgressApi::SaveParams& s) {
    GameProgress p;
    p.drama_id = ToInt(s.drama_id);
    p.episode_id = ToInt(s.episode_id);
    p.story_id = ToInt(s.story_id);
    p.chapter_id = ToInt(s.chapter_id);
    p.command_id = ToInt(s.command_id);
    p.save_slot = ToInt(s.save_slot);
    p.point = ToInt(s.point);
    p.language_id = a.lang;
    p.serial = 1;
    p.version = "1";
    p.data = s.data;
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
    p.last_played_at = std::string(when);
    // The last upload received wins, as a plain store would have it.
    for (auto& old : a.progress) {
      if (old.drama_id == p.drama_id && old.episode_id == p.episode_id && old.save_slot == p.save_slot) {
        old = p;
        return;
      }
    }
    a.progress.push_back(p);
  };
  const auto refuse = [](const std::string& why) {
    std::cerr << "refused: " << why << "\n";
    return Answer{"2", std::string("\x80", 1)};
  };
  const auto bytes = Bytes(body);
  const auto fail = [&](const std::string& group) { return refuse("undecodable " + group + " request"); };
  ++a.counts["requests"];

  if (api == ApiIds::Login) {
    auto req = DecodeRecord<LoginApi::Request>(bytes);
    if (!req) return fail("login");
    LoginApi::Response r;
    r.loginBonus.emplace().bonus = CurrencyAmount{};
    AdBanner banner;
    banner.url = "https://example.org/another-story";
    // The picture comes from this server, so runs against it fetch nothing from elsewhere.
    banner.image = Origin() + "/content/images/room.png";
    banner.package_name = "dev.other.story";
    banner.weight = 1;
    banner.at = std::vector<String>{std::string("menu")};
    r.banners.emplace().dramas = std::vector<std::optional<AdBanner>>{banner};
    DramaInfo drama;
    drama.drama_id = DevCatalogue::kDramaId;
    drama.version = "1";
    drama.serial = 1;
    drama.title = "Development drama";
    drama.package_name = req->drama ? req->drama->package_name : std::nullopt;
    std::vector<std::optional<EpisodeInfo>> episodes(catalogue_.episodes.begin(), catalogue_.episodes.end());
    drama.episode_list = episodes;
    ManifestInfo manifest;
    manifest.drama_id = DevCatalogue::kDramaId;
    manifest.url = Origin() + "/content/" + DevCatalogue::kManifestPath;
    manifest.hash = catalogue_.manifestMd5;
    manifest.version = "1";
    manifest.serial = 1;
    drama.manifest_list = std::vector<std::optional<ManifestInfo>>{manifest};
    r.drama = drama;
    r.catalogue.emplace();
    r.constants = OrderedMap<String>{{"constants_version", String("1")}, {"max_name_size", String("10")}};
    auto& minigame = r.minigame.emplace();
    minigame.game = "slot";
    minigame.is_available = true;
    // The points a rewarded video earns, which the menus offer.
    r.deeplinkBonus.emplace().bonus = kVideoBonusPoints;
    r.languages = std::vector<std::optional<LanguageInfo>>(catalogue_.languages.begin(), catalogue_.languages.end());
    r.products = std::vector<std::optional<ShopProduct>>(catalogue_.products.begin(), catalogue_.products.end());
    r.offers = std::vector<std::optional<ExchangeOffer>>(catalogue_.offers.begin(), catalogue_.offers.end());
    r.status = status();
    Acknowledge(r, commands);
    ++a.counts["logins"];
    Persist();
    return {"1", Body(r)};
  }
  if (api == ApiIds::UserStatus) {
    UserStatusApi::Response r;
    r.status = status();
    Acknowledge(r, commands);
    return {"1", Body(r)};
  }
  if (api == ApiIds::SetLanguage) {
    auto req = DecodeRecord<SetLanguageApi::Request>(bytes);
    if (!req || !req->params) return fail("language");
    const int32_t id = ToInt(req->params->language_id, -1);
    if (!catalogue_.FindLanguage(id)) return refuse("no language " + std::to_string(id));
    a.lang = id;
    Persist();
    SetLanguageApi::Response r;
    r.status = status();
    return {"1", Body(r)};
  }
  if (api == ApiIds::LanguageList) {
    LanguageListApi::Response r;
    r.languages = std::vector<std::optional<LanguageInfo>>(catalogue_.languages.begin(), catalogue_.languages.end());
    return {"1", Body(r)};
  }
  if (api == ApiIds::I18n) {
    auto req = DecodeRecord<I18nApi::Request>(bytes);
    if (!req || !req->params) return fail("text table");
    const int32_t id = ToInt(req->params->language_id, 1);
    const LanguageInfo* lang = catalogue_.FindLanguage(id);
    if (!lang) return refuse("no language " + std::to_string(id));
    I18nApi::Response r;
    auto& table = r.table.emplace();
    table.language_id = id;
    table.version = lang->version;
    std::vector<std::optional<I18nEntry>> entries;
    for (const auto& [key, text] : catalogue_.Texts(id)) entries.push_back(I18nEntry{key, text});
    table.i18n = entries;
    return {"1", Body(r)};
  }
  if (api == ApiIds::ResourceList) {
    auto req = DecodeRecord<ResourceListApi::Request>(bytes);
    if (!req || !req->params) return fail("resource list");
    ResourceListApi::Response r;
    auto& list = r.resources.emplace();
    if (req->params->hash_list) {
      for (const auto& hash : *req->params->hash_list) {
        if (!hash) continue;
        auto it = catalogue_.byHash.find(*hash);
        if (it == catalogue_.byHash.end()) continue;
        const auto& file = catalogue_.files.at(it->second);
        ResourceInfo info;
        info.url = Origin() + "/content/" + UrlPath(file.path);
        info.hash = file.md5;
        info.sizeKb = static_cast<int32_t>((file.size + 1023) / 1024);
        list.emplace_back(std::move(info));
      }
    }
    return {"1", Body(r)};
  }
  if (api == ApiIds::Api050008) {
    // The progress load (with the story items) and the plain chapter query share their first command.
    bool withItems = false;
    for (const auto& c : commands) withItems |= c.is_object() && c.value("id", "") == ApiIds::ItemList;
    if (withItems) {
      LoadProgressApi::Response r;
      r.status = status();
      r.progress = progressList();
      r.nicknames = nicknames();
      if (!withoutItems) r.items = items();
      return {"1", Body(r)};
    }
    Api050008::Response r;
    r.status = status();
    r.progress = progressList();
    return {"1", Body(r)};
  }
  if (api == ApiIds::SaveProgress) {
    auto req = DecodeRecord<SaveProgressApi::Request>(bytes);
    if (!req || !req->save) return fail("progress upload");
    storeSave(*req->save);
    if (req->nickname && req->nickname->nickname) a.nickname = *req->nickname->nickname;
    ++a.counts["saves"];
    Persist();
    return {"1", Body(SaveProgressApi::Response{})};
  }
  if (api == ApiIds::EndChapter) {
    auto req = DecodeRecord<EndChapterApi::Request>(bytes);
    if (!req || !req->save) return fail("chapter end");
    storeSave(*req->save);
    a.ticket += kChapterBonusTickets;
    ++a.counts["chapter_ends"];
    journal({{"api", api},
             {"episode", req->save->episode_id.value_or("")},
             {"chapter", req->save->chapter_id.value_or("")},
             {"tickets", kChapterBonusTickets}});
    Persist();
    EndChapterApi::Response r;
    r.status = status();
    r.bonus.emplace().bonus = BonusAmount{kChapterBonusTickets, 0};
    return {"1", Body(r)};
  }
  if (api == ApiIds::ChapterStart) {
    ChapterStartApi::Response r;
    r.status = status();
    r.progress = progressList();
    ++a.counts["chapter_starts"];
    journal({{"api", api}});
    Persist();
    return {"1", Body(r)};
  }
  if (api == "050009") {
    auto req = DecodeRecord<Api050009::Request>(bytes);
    if (!req || !req->params) return fail("chapter restart");
    Api050009::Response r;
    r.status = status();
    r.progress = progressList();
    ++a.counts["chapter_restarts"];
    journal({{"api", api}, {"episode", req->params->episode_id.value_or("")}});
    Persist();
    return {"1", Body(r)};
  }
  if (api == ApiIds::RestartEpisode) {
    auto req = DecodeRecord<RestartEpisodeApi::Request>(bytes);
    if (!req || !req->params) return fail("episode restart");
    const int32_t episode = ToInt(req->params->episode_id, -1);
    std::erase_if(a.progress, [episode](const GameProgress& p) { return p.episode_id == episode; });
    ++a.counts["episode_restarts"];
    journal({{"api", api}, {"episode", req->params->episode_id.value_or("")}});
    Persist();
    return {"1", Body(RestartEpisodeApi::Response{})};
  }
  if (api == ApiIds::TicketRefill) {
    TicketRefillApi::Response r;
    r.refilled = timedGrant(a.ticket, kRefillTickets, a.freeTicketTimeStamp, kRefillWaitSeconds, "refills");
    r.status = status();
    return {"1", Body(r)};
  }
  if (api == ApiIds::VideoBonus) {
    VideoBonusApi::Response r;
    r.granted = timedGrant(a.point, kVideoBonusPoints, a.videoBonusTimeStamp, kVideoBonusWaitSeconds, "video_bonuses");
    r.status = status();
    return {"1", Body(r)};
  }
  if (api == ApiIds::MinigameStart) {
    if (a.ticket < kSpinTicketCost) return refuse("a spin needs a ticket");
    a.ticket -= kSpinTicketCost;
    const int32_t spins = ++a.counts["spins"];
    // A fixed cycle of outcomes: a development server wants repeatable runs.
    const int32_t prize = spins % 6;
    const int32_t points = prize * 10;
    a.point += points;
    a.lastSpinPoints = points;
    journal({{"api", api}, {"tickets", -kSpinTicketCost}, {"points", points}});
    Persist();
    MinigameStartApi::Response r;
    auto& jackpot = r.jackpot.emplace();
    jackpot.point = points;
    jackpot.prize = prize;
    jackpot.ad = points > 0 ? 1 : 0;
    jackpot.adnetwork = std::string(LoginApi::kDefaultAdNetwork);
    jackpot.is_available = true;
    r.status = status();
    return {"1", Body(r)};
  }
  if (api == ApiIds::MinigameAdBonus) {
    MinigameAdBonusApi::Response r;
    r.points.emplace().point = a.lastSpinPoints;
    a.point += a.lastSpinPoints;
    a.lastSpinPoints = 0;
    ++a.counts["ad_bonuses"];
    Persist();
    r.status = status();
    return {"1", Body(r)};
  }
  if (api == ApiIds::Exchange) {
    auto req = DecodeRecord<ExchangeApi::Request>(bytes);
    if (!req || !req->params) return fail("exchange");
    const ExchangeOffer* offer = catalogue_.FindOffer(ToInt(req->params->asset_id, -1));
    if (!offer) return refuse("no exchange offer " + req->params->asset_id.value_or(""));
    const auto balance = [&a](AssetGroup g) -> int32_t* {
      switch (g) {
        case AssetGroup::Ruby: return &a.ruby;
        case AssetGroup::Ticket: return &a.ticket;
        case AssetGroup::Point: return &a.point;
      }
      return nullptr;
    };
    int32_t* pay = balance(offer->ex_asset_group_id);
    int32_t* get = balance(offer->asset_group_id);
    if (!pay || !get) return refuse("exchange offer with an unknown currency");
    if (*pay < offer->ex_asset_num) return refuse("not enough to pay the exchange");
    *pay -= offer->ex_asset_num;
    *get += offer->asset_num;
    ++a.counts["exchanges"];
    journal({{"api", api}, {"offer", offer->asset_id}});
    Persist();
    ExchangeApi::Response r;
    r.status = status();
    return {"1", Body(r)};
  }
  if (api == ApiIds::ItemBuy) {
    auto req = DecodeRecord<ItemPurchaseApi::Request>(bytes);
    if (!req || !req->buy) return fail("purchase");
    const auto* item = catalogue_.FindItem(req->buy->product_key.value_or(""));
    const int32_t count = ToInt(req->buy->product_num, 0);
    if (!item) return refuse("no story item " + req->buy->product_key.value_or(""));
    if (count < 1) return refuse("a purchase of " + req->buy->product_num.value_or("") + " items");
    const int64_t rubies = int64_t{item->rubyCost} * count;
    const int64_t tickets = int64_t{item->ticketCost} * count;
    if (a.ruby < rubies || a.ticket < tickets) return refuse("not enough to buy " + item->key);
    a.ruby -= static_cast<int32_t>(rubies);
    a.ticket -= static_cast<int32_t>(tickets);
    a.items[item->key] += count;
    ++a.counts["purchases"];
    journal({{"api", api}, {"key", item->key}, {"count", count}, {"rubies", rubies}, {"tickets", tickets}});
    Persist();
    ItemPurchaseApi::Response r;
    r.status = status();
    r.items = items();
    return {"1", Body(r)};
  }
  if (api == ApiIds::ShopProducts) {
    ShopApi::Response r;
    r.products = std::vector<std::optional<ShopProduct>>(catalogue_.products.begin(), catalogue_.products.end());
    r.offers = std::vector<std::optional<ExchangeOffer>>(catalogue_.offers.begin(), catalogue_.offers.end());
    return {"1", Body(r)};
  }
  if (api == ApiIds::DramaInfo) {
    DramaInfoApi::Response r;
    auto& drama = r.drama.emplace();
    drama.drama_id = DevCatalogue::kDramaId;
    drama.serial = 1;
    drama.title = "Development drama";
    drama.episode_list = std::vector<std::optional<EpisodeInfo>>(catalogue_.episodes.begin(), catalogue_.episodes.end());
    return {"1", Body(r)};
  }
  if (api == ApiIds::Manifest) {
    ManifestApi::Response r;
    ManifestInfo manifest;
    manifest.drama_id = DevCatalogue::kDramaId;
    manifest.url = Origin() + "/content/" + DevCatalogue::kManifestPath;
    manifest.hash = catalogue_.manifestMd5;
    manifest.version = "1";
    manifest.serial = 1;
    r.manifests = std::vector<std::optional<ManifestInfo>>{manifest};
    return {"1", Body(r)};
  }
  if (api == ApiIds::AppUrl) {
    AppUrlApi::Response r;
    r.result.emplace().url = "https://example.org/app";
    return {"1", Body(r)};
  }
  if (api == ApiIds::DramaSearch) return {"1", Body(DramaSearchApi::Response{})};
  if (api == ApiIds::Metrics || api == ApiIds::ErrorReport || api == ApiIds::LogReport) {
    ++a.counts[api == ApiIds::Metrics ? "metrics" : api == ApiIds::ErrorReport ? "error_reports" : "log_reports"];
    Persist();
    return {"1", std::string("\x80", 1)};
  }
  if (api == ApiIds::Asset012001) return {"1", Body(Api012001::Response{})};
  if (api == ApiIds::Asset012002 || api == ApiIds::Asset012003) {
    Api012002::Response r;
    r.status = status();
    return {"1", Body(r)};
  }
  if (api == ApiIds::Asset012004) {
    Api012004::Response r;
    r.list = std::vector<String>{};
    return {"1", Body(r)};
  }
  return refuse("unknown API id \"" + api + "\"");
}

// ---- content -------------------------------------------------------------------------

void DevServer::HandleContent(const httplib::Request& req, httplib::Response& res) {
  (void)LoopbackServer::RequestsOnConnection(req);  // counted for the API requests that may follow on it
  const std::string path = req.matches[1];
  std::string body;
  if (path == DevCatalogue::kManifestPath) {
    body = catalogue_.manifestXml;
    res.set_header("x-amz-meta-customhash", catalogue_.manifestMd5);
    res.set_content(body, "application/xml");
    return;
  }
  // Faults for a content file are named "content:" and its path.
  FaultRule fault;
  bool faulty = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string name = "content:" + path;
    if (const FaultRule* f = options_.faults.Find(name, ++requestCounts_[name])) {
      fault = *f;
      faulty = true;
    }
  }
  if (faulty && fault.stallSeconds > 0) Stall(fault.stallSeconds);
  if (faulty && fault.httpStatus != 0) {
    res.status = fault.httpStatus;
    return;
  }
  // Only the files the scan listed: a request names no other path.
  auto it = catalogue_.files.find(path);
  if (it == catalogue_.files.end()) {
    res.status = 404;
    return;
  }
  auto bytes = platform::Files::ReadAllBytes(catalogue_.root + "/" + path);
  if (!bytes) {
    res.status = 404;
    return;
  }
  res.set_header("x-amz-meta-customhash", it->second.md5);
  res.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
}

}  // namespace kestrova::tools
