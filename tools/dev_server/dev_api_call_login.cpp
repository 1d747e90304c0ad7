// The start-up group: the login batch, the user's status, languages, UI
// texts and the resource list.

#include "tools/dev_server/dev_api_call.h"

#include <type_traits>

#include "api/api_ids.h"
#include "api/catalogue_records.h"
#include "api/language_records.h"
#include "api/login_api.h"
#include "api/report_records.h"
#include "platform/net/http_request.h"

namespace kestrova::tools {

using namespace kestrova::api;

namespace {

// The ids of an upload's events, which the answer acknowledges.
StringList UploadedEventIds(const nlohmann::json& commands) {
  // Without an attached upload the list stays absent, while an upload with no events gives an
  // empty list, so the answer keeps the two cases apart.
  const auto events = UploadedEvents(commands);
  if (!events) return std::nullopt;
  std::vector<String> ids;
  // An event must hold its id as a string here, as get throws on another type.
  for (const auto& e : *events) ids.push_back(e["id"].get<std::string>());
  return ids;
}

// The base class test is made at compile time: for an answer type without an event list the body
// is empty, so `eventIds` need not exist there.
template <typename R>
void Acknowledge(R& answer, const nlohmann::json& commands) {
  if constexpr (std::is_base_of_v<AnalyticsApi::EventList, R>) answer.eventIds = UploadedEventIds(commands);
}

// A content path in a URL: each segment escaped, the slashes kept.
std::string UrlPath(const std::string& path) {
  // For "a b/c.png" the first pass escapes "a b" and adds the slash, the second escapes "c.png"
  // and ends the loop. Escaping the whole path at once would not keep the slashes apart from the
  // names. A path that ends in a slash is fine, as substr at the very end gives an empty string.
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

}  // namespace

// Login and the language change are the two requests here that alter the account, and both persist
// before they answer. The others only read the account and the catalogue.
std::optional<DevAnswer> DevApiCall::Login() {
  DevAccount& a = account;
  if (api == ApiIds::Login) {
    auto req = DecodeRecord<LoginApi::Request>(bytes);
    // An undecodable request leaves before the login is counted or anything is saved.
    if (!req) return Fail("login");
    LoginApi::Response r;
    // The bonus is present but holds a default amount.
    r.loginBonus.emplace().bonus = CurrencyAmount{};
    AdBanner banner;
    banner.url = "https://example.org/another-story";
    // The picture comes from this server, so runs against it fetch nothing from elsewhere.
    banner.image = origin + "/content/images/room.png";
    banner.package_name = "dev.other.story";
    banner.weight = 1;
    banner.at = std::vector<String>{std::string("menu")};
    r.banners.emplace().dramas = std::vector<std::optional<AdBanner>>{banner};
    DramaInfo drama;
    drama.drama_id = DevCatalogue::kDramaId;
    drama.version = "1";
    drama.serial = 1;
    drama.title = "Development drama";
    // The package name is the client's own, sent back; it stays absent when the request gave none.
    drama.package_name = req->drama ? req->drama->package_name : std::nullopt;
    // The record's lists hold optional elements, so the catalogue's plain vector is copied element
    // by element through its iterators.
    std::vector<std::optional<EpisodeInfo>> episodes(catalogue.episodes.begin(), catalogue.episodes.end());
    drama.episode_list = episodes;
    ManifestInfo manifest;
    manifest.drama_id = DevCatalogue::kDramaId;
    // The URL leads to this server's content route, which serves the same in-memory text that the
    // hash was taken from.
    manifest.url = origin + "/content/" + DevCatalogue::kManifestPath;
    manifest.hash = catalogue.manifestMd5;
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
    r.languages = std::vector<std::optional<LanguageInfo>>(catalogue.languages.begin(), catalogue.languages.end());
    r.products = std::vector<std::optional<ShopProduct>>(catalogue.products.begin(), catalogue.products.end());
    r.offers = std::vector<std::optional<ExchangeOffer>>(catalogue.offers.begin(), catalogue.offers.end());
    r.status = Status();
    // The server stores uploaded events in the account before it calls the handlers, so the ids
    // acknowledged here are of events already kept.
    Acknowledge(r, commands);
    ++a.counts["logins"];
    persist();
    return Body(r);
  }
  if (api == ApiIds::UserStatus) {
    UserStatusApi::Response r;
    r.status = Status();
    Acknowledge(r, commands);
    return Body(r);
  }
  if (api == ApiIds::SetLanguage) {
    auto req = DecodeRecord<SetLanguageApi::Request>(bytes);
    if (!req || !req->params) return Fail("language");
    // A missing or unreadable id becomes -1, which no catalogue language has, so it ends in the
    // refusal below and the account keeps its language.
    const int32_t id = DevInt(req->params->language_id, -1);
    if (!catalogue.FindLanguage(id)) return Refuse("no language " + std::to_string(id));
    a.lang = id;
    persist();
    SetLanguageApi::Response r;
    r.status = Status();
    return Body(r);
  }
  if (api == ApiIds::LanguageList) {
    LanguageListApi::Response r;
    r.languages = std::vector<std::optional<LanguageInfo>>(catalogue.languages.begin(), catalogue.languages.end());
    return Body(r);
  }
  if (api == ApiIds::I18n) {
    auto req = DecodeRecord<I18nApi::Request>(bytes);
    if (!req || !req->params) return Fail("text table");
    // Here the fallback is language 1, so a request without a readable id gets the English table
    // instead of a refusal.
    const int32_t id = DevInt(req->params->language_id, 1);
    const LanguageInfo* lang = catalogue.FindLanguage(id);
    if (!lang) return Refuse("no language " + std::to_string(id));
    I18nApi::Response r;
    auto& table = r.table.emplace();
    table.language_id = id;
    table.version = lang->version;
    std::vector<std::optional<I18nEntry>> entries;
    for (const auto& [key, text] : catalogue.Texts(id)) entries.push_back(I18nEntry{key, text});
    table.i18n = entries;
    return Body(r);
  }
  if (api == ApiIds::ResourceList) {
    auto req = DecodeRecord<ResourceListApi::Request>(bytes);
    if (!req || !req->params) return Fail("resource list");
    ResourceListApi::Response r;
    auto& list = r.resources.emplace();
    // The list was created above, so a request without hashes gets an empty list, not an absent
    // one.
    if (req->params->hash_list) {
      for (const auto& hash : *req->params->hash_list) {
        if (!hash) continue;
        // Unknown hashes are passed over, so the answer may be shorter than the request. Files
        // with equal content share one hash, and the path kept for it serves for all of them.
        auto it = catalogue.byHash.find(*hash);
        if (it == catalogue.byHash.end()) continue;
        // The scan enters each path in both maps, so `at` finds the file for every hash in
        // `byHash`.
        const auto& file = catalogue.files.at(it->second);
        ResourceInfo info;
        info.url = origin + "/content/" + UrlPath(file.path);
        info.hash = file.md5;
        // Rounds up to whole kilobytes: 1 byte gives 1, 1024 bytes give 1, 1025 bytes give 2, and
        // an empty file gives 0.
        info.sizeKb = static_cast<int32_t>((file.size + 1023) / 1024);
        list.emplace_back(std::move(info));
      }
    }
    return Body(r);
  }
  return std::nullopt;
}

}  // namespace kestrova::tools
