/*
 * Builds the API client from the configuration and carries a login from request to result. Login
 * sends the request, and HandleLogin copies the answer into the held fields, gathers bonus,
 * constants and status, then finishes from stored drama data or starts a download. The order
 * inside HandleLogin matters, because the status conversion looks up the languages it has just
 * stored. An adapter lets the client reach the analytics service without knowing its type.
 */
#include "api/game_service.h"

#include <charconv>
#include <cstdlib>
#include <random>

#include "api/config_strings.h"
#include "api/stored_records.h"
#include "platform/native/crash_metadata.h"

namespace kestrova::api {

namespace {

// Accepts a text only if the whole of it is a number, so "12" passes and "12px" fails. The integer
// branch also refuses leading spaces, a plus sign and values too large for T.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  if (text.empty()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    // Invariant culture: strtod under the "C" locale the process keeps.
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    out = static_cast<T>(v);
    return true;
  } else {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
  }
}

// Starts from the defaults of Constants and overrides only what parses. With "max_name_size" set
// to "12" the limit becomes 12; with "12px" or no entry it stays 10.
GameService::Constants MakeConstants(const std::optional<std::map<std::string, std::string>>& values) {
  GameService::Constants c;
  if (!values) return c;
  const auto take = [&](const char* key, auto& field) {
    auto it = values->find(key);
    if (it == values->end()) return;
    // Parsed into a scratch value because from_chars would already have written 12 for "12px"
    // before the trailing text is rejected.
    std::remove_reference_t<decltype(field)> parsed{};
    if (ParseNumber(it->second, parsed)) field = parsed;
  };
  take("app_open_timeout", c.appOpenTimeout);
  take("max_name_size", c.maxNameSize);
  take("download_limit", c.downloadLimit);
  take("required_free_buffer", c.requiredFreeBuffer);
  take("required_free_space", c.requiredFreeSpace);
  return c;
}

}  // namespace

// ---- analytics bridge --------------------------------------------------------------

class GameService::AnalyticsBridge : public ApiClient::AnalyticsSource {
 public:
  explicit AnalyticsBridge(std::shared_ptr<GameAnalytics> analytics) : analytics_(std::move(analytics)) {}
  bool HasPending() override { return analytics_->HasPendingEvents(); }
  std::string GetPayload() override { return analytics_->GetPayload(); }
  void Acknowledge(const StringList& eventIds) override {
    // None is passed on as none, which GameAnalytics defines as removing nothing.
    if (!eventIds) {
      analytics_->Remove(std::nullopt);
      return;
    }
    std::set<std::string> ids;
    for (const auto& id : *eventIds) {
      if (id) ids.insert(*id);
    }
    analytics_->Remove(ids);
  }
  void StopUploads() override { analytics_->Disable(); }

 private:
  std::shared_ptr<GameAnalytics> analytics_;
};

// ---- construction -------------------------------------------------------------------

GameService::GameService(String packageName, std::string userName, std::string password,
                         std::shared_ptr<GameAnalytics> analytics, std::shared_ptr<GameDeviceInfo> deviceInfo)
    : analytics_(std::move(analytics)), deviceInfo_(std::move(deviceInfo)), packageName_(std::move(packageName)) {
  std::shared_ptr<ApiClient::AnalyticsSource> bridge;
  // Tests the member, since the parameter of nearly the same name has been moved from. Without
  // analytics the client gets a null source.
  if (analytics_) bridge = std::make_shared<AnalyticsBridge>(analytics_);
  // The addresses and OAuth texts are read here, once, so configuration has to be loaded before
  // the service is constructed.
  apiClient_ = std::make_unique<ApiClient>(
      packageName_, ConfigStrings::GetApiUrl().value_or(""), ConfigStrings::GetOAuthUrl().value_or(""),
      ConfigStrings::GetOAuthClientId().value_or(std::string(ConfigStrings::kDefaultClientId)),
      ConfigStrings::GetOAuthClientSecret().value_or(""), std::move(userName), std::move(password),
      deviceInfo_ ? deviceInfo_->GetAppVersion() : std::nullopt, std::move(bridge), ApiClient::AppKind::Kind0);
  // The engine sits behind a shared pointer so that copies of the function continue one random
  // sequence instead of each repeating it. An odd draw gives true.
  symbolCoin_ = [engine = std::make_shared<std::mt19937>(std::random_device{}())] { return ((*engine)() & 1) != 0; };
}

void GameService::OnMaintenance(MaintenanceHandler handler) {
  // An empty handler is cleared explicitly. Wrapped in the lambda below, it would look installed
  // and throw when called.
  if (!handler) {
    apiClient_->SetOnMaintenance(nullptr);
    return;
  }
  apiClient_->SetOnMaintenance([handler](int32_t till, String link, String linkRu) { handler(till, link, linkRu); });
}

void GameService::OnForceUpdate(std::function<void()> callback) { apiClient_->SetOnUpdateRequired(std::move(callback)); }

// ---- lookups ---------------------------------------------------------------------------

const LanguageInfo* GameService::FindLanguageByTitle(const String& title) const {
  // Without the title check, a none title would match a language that has no title. The pointer
  // returned points into languages_ and is valid only until that list is replaced.
  if (!languages_ || !title) return nullptr;
  for (const auto& l : *languages_) {
    if (l && l->title == title) return &*l;
  }
  return nullptr;
}

const LanguageInfo* GameService::FindLanguageById(int id) const {
  if (!languages_) return nullptr;
  for (const auto& l : *languages_) {
    if (l && l->id == id) return &*l;
  }
  return nullptr;
}

GameService::OptionalStatus GameService::ConvertUserStatus(const std::optional<UserStatus>& status) const {
  if (!status) return std::nullopt;
  Status s;
  s.identifier = status->identifier;
  // An id that is not in the held list leaves the language none; the balances are still converted.
  if (const LanguageInfo* l = FindLanguageById(status->lang)) s.language = l->title;
  s.point = status->point;
  s.ticket = status->ticket;
  s.ruby = status->ruby;
  s.freeTicketTimeStamp = status->free_ticket_time_stamp;
  s.videoBonusTimeStamp = status->video_bonus_time_stamp;
  return s;
}

std::vector<String> GameService::ConvertLanguageList(const List<LanguageInfo>& languages) {
  std::vector<String> titles;
  if (!languages) return titles;
  // A none entry keeps its place, so positions in the result match those in the input list.
  for (const auto& l : *languages) titles.push_back(l ? l->title : std::nullopt);
  return titles;
}

// ---- login ---------------------------------------------------------------------------------

void GameService::Login(String userName, String packageName, String referrer, LoginDone onFinished,
                        OnFailure onFailure) {
  if (!language_) {
    onFailure("Language not set before login");
    return;
  }
  // A new package name is stored before the language is set again for it. The repeated Login then
  // finds the names equal and passes this branch, so it runs at most once per change.
  if (packageName != packageName_) {
    packageName_ = packageName;
    SetLanguage(
        language_,
        [this, userName, packageName, referrer, onFinished, onFailure] {
          Login(userName, packageName, referrer, onFinished, onFailure);
        },
        onFailure);
    return;
  }
  resources_.reset();
  // The stored file is read only while no constants are held. Without a file, or without a version
  // in it, the request reports version "0".
  if (!constantValues_) constantValues_ = ReadStored<std::map<std::string, std::string>>(kConstantsFile);
  std::string constantsVersion = "0";
  if (constantValues_) {
    if (auto it = constantValues_->find("constants_version"); it != constantValues_->end()) constantsVersion = it->second;
  }
  apiClient_->Login(
      userName, packageName_, referrer, constantsVersion, deviceInfo_ ? deviceInfo_->GetDeviceName() : std::nullopt,
      deviceInfo_ ? deviceInfo_->GetCountryCode() : std::nullopt,
      [this, onFinished, onFailure](LoginApi::Response answer) { HandleLogin(std::move(answer), onFinished, onFailure); },
      onFailure);
}

void GameService::HandleLogin(LoginApi::Response answer, const LoginDone& onFinished, const OnFailure& onFailure) {
  userId_ = answer.status ? answer.status->identifier : std::nullopt;
  platform::CrashMetadata::SetCustomKey("userID", userId_.value_or(""));
  if (!answer.drama) {
    onFailure("Login answer holds no drama");
    return;
  }
  const DramaInfo& drama = *answer.drama;
  dramaId_ = drama.drama_id;
  dramaSerial_ = drama.serial;
  episodes_ = drama.episode_list;
  dramaSex_ = drama.sex;
  shopProducts_ = answer.products;
  exchangeOffers_ = answer.offers;
  banners_ = answer.banners ? answer.banners->dramas : std::nullopt;
  languages_ = answer.languages;
  // Three cases fail here: no list, an empty list, and a first entry that is none. The dereference
  // below depends on all three checks.
  if (!drama.manifest_list || drama.manifest_list->empty() || !drama.manifest_list->front()) {
    onFailure("Login answer holds no content manifest");
    return;
  }
  const ManifestInfo manifest = *drama.manifest_list->front();

  Bonus bonus;
  if (answer.loginBonus && answer.loginBonus->bonus) {
    bonus.ticket = answer.loginBonus->bonus->ticket;
    bonus.ruby = answer.loginBonus->bonus->ruby;
  }
  if (answer.deeplinkBonus) {
    bonus.videoBonusPoints = answer.deeplinkBonus->bonus;
    // The network is replaced only when the answer names one; otherwise the default from Bonus
    // stays.
    if (answer.deeplinkBonus->deeplink) bonus.videoBonusNetwork = answer.deeplinkBonus->deeplink;
  }
  if (answer.minigame) {
    bonus.minigame = answer.minigame->game;
    bonus.minigameBadge = answer.minigame->badge ? 1 : 0;
    bonus.minigameAvailable = answer.minigame->is_available;
    bonus.minigameAvailableAt = answer.minigame->available_at;
  }

  // New constants replace the whole held map instead of merging into it, so a key missing from the
  // answer falls back to its default. An answer without constants keeps the held ones.
  if (answer.constants) {
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : *answer.constants) {
      if (value) values[key] = *value;
    }
    constantValues_ = std::move(values);
    // Only a set that names its version is written, so an unversioned one lasts for this run and
    // leaves the earlier file in place.
    if (constantValues_->count("constants_version")) SaveStored(kConstantsFile, *constantValues_);
  }
  const Constants constants = MakeConstants(constantValues_);
  const OptionalStatus status = ConvertUserStatus(answer.status);

  auto stored = ReadStored<std::shared_ptr<data::DramaData>>(kDramaFile);
  // Stored data counts only if its hash matches the manifest and both its assets and drama are
  // present. Then onFinished is called right here, with no download.
  if (stored && *stored && (*stored)->hash == manifest.hash && (*stored)->assets && (*stored)->drama) {
    dramaData_ = *stored;
    onFinished(dramaData_->drama, constants, bonus, status);
    return;
  }
  DownloadDramaData(manifest, constants, bonus, status, onFinished, onFailure);
}

}  // namespace kestrova::api
