#include "api/game_service.h"

#include <charconv>
#include <cstdlib>
#include <random>
#include <unordered_map>

#include "api/config_strings.h"
#include "content/content_manifest.h"
#include "content/web_res_provider.h"
#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "platform/native/crash_metadata.h"

namespace kestrova::api {

namespace {

using player::ContentManifest;
using player::ResourceProvider;
using player::WebResProvider;

template <typename T>
std::optional<T> ReadStored(const char* name) {
  data::EnsureLocalRecords();
  auto bytes = data::FileStore::Read(name);
  if (!bytes) return std::nullopt;
  return data::BinarySerializer::Deserialize<T>(*bytes);
}

template <typename T>
void SaveStored(const char* name, const T& value) {
  data::WriteOptions options;
  options.compression = data::Compression::Deflate;
  auto bytes = data::BinarySerializer::Serialize(value, options);
  if (bytes) (void)data::FileStore::Save(name, *bytes);
}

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

GameService::Constants MakeConstants(const std::optional<std::map<std::string, std::string>>& values) {
  GameService::Constants c;
  if (!values) return c;
  const auto take = [&](const char* key, auto& field) {
    auto it = values->find(key);
    if (it == values->end()) return;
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

bool StartsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

// ---- analytics bridge --------------------------------------------------------------

class GameService::AnalyticsBridge : public ApiClient::AnalyticsSource {
 public:
  explicit AnalyticsBridge(std::shared_ptr<GameAnalytics> analytics) : analytics_(std::move(analytics)) {}
  bool HasPending() override { return analytics_->HasPendingEvents(); }
  std::string GetPayload() override { return analytics_->GetPayload(); }
  void Acknowledge(const StringList& eventIds) override {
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
  if (analytics_) bridge = std::make_shared<AnalyticsBridge>(analytics_);
  apiClient_ = std::make_unique<ApiClient>(
      packageName_, ConfigStrings::GetApiUrl().value_or(""), ConfigStrings::GetOAuthUrl().value_or(""),
      ConfigStrings::GetOAuthClientId().value_or(std::string(ConfigStrings::kDefaultClientId)),
      ConfigStrings::GetOAuthClientSecret().value_or(""), std::move(userName), std::move(password),
      deviceInfo_ ? deviceInfo_->GetAppVersion() : std::nullopt, std::move(bridge), ApiClient::AppKind::Kind0);
  symbolCoin_ = [engine = std::make_shared<std::mt19937>(std::random_device{}())] { return ((*engine)() & 1) != 0; };
}

void GameService::OnMaintenance(MaintenanceHandler handler) {
  if (!handler) {
    apiClient_->SetOnMaintenance(nullptr);
    return;
  }
  apiClient_->SetOnMaintenance([handler](int32_t till, String link, String linkRu) { handler(till, link, linkRu); });
}

void GameService::OnForceUpdate(std::function<void()> callback) { apiClient_->SetOnUpdateRequired(std::move(callback)); }

// ---- lookups ---------------------------------------------------------------------------

const LanguageInfo* GameService::FindLanguageByTitle(const String& title) const {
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
    if (answer.deeplinkBonus->deeplink) bonus.videoBonusNetwork = answer.deeplinkBonus->deeplink;
  }
  if (answer.minigame) {
    bonus.minigame = answer.minigame->game;
    bonus.minigameBadge = answer.minigame->badge ? 1 : 0;
    bonus.minigameAvailable = answer.minigame->is_available;
    bonus.minigameAvailableAt = answer.minigame->available_at;
  }

  if (answer.constants) {
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : *answer.constants) {
      if (value) values[key] = *value;
    }
    constantValues_ = std::move(values);
    if (constantValues_->count("constants_version")) SaveStored(kConstantsFile, *constantValues_);
  }
  const Constants constants = MakeConstants(constantValues_);
  const OptionalStatus status = ConvertUserStatus(answer.status);

  auto stored = ReadStored<std::shared_ptr<data::DramaData>>(kDramaFile);
  if (stored && *stored && (*stored)->hash == manifest.hash && (*stored)->assets && (*stored)->drama) {
    dramaData_ = *stored;
    onFinished(dramaData_->drama, constants, bonus, status);
    return;
  }
  DownloadDramaData(manifest, constants, bonus, status, onFinished, onFailure);
}

void GameService::DownloadDramaData(const ManifestInfo& manifest, const Constants& constants, const Bonus& bonus,
                                    const OptionalStatus& status, const LoginDone& onFinished,
                                    const OnFailure& onFailure) {
  WebResProvider::Entry entry;
  entry.name = manifest.hash.value_or("");
  entry.hash = manifest.hash.value_or("");
  entry.url = manifest.url.value_or("");
  entry.encryptionKey = manifest.key;
  auto provider = std::make_shared<WebResProvider>(std::vector<WebResProvider::Entry>{entry}, true, std::nullopt,
                                                   std::nullopt);
  ResourceProvider::LoadText(provider, entry.name, [this, provider, manifest, constants, bonus, status, onFinished,
                                                   onFailure](std::optional<std::string> text) {
    if (!text || text->empty()) {
      onFailure("CDN_ERROR");
      return;
    }
    auto parsed = ContentManifest::Parse(*text);
    if (!parsed) {
      onFailure("Unable to parse manifest");
      return;
    }
    auto fresh = std::make_shared<data::DramaData>();
    fresh->hash = manifest.hash;
    auto& assets = fresh->assets.emplace();
    for (const auto& asset : parsed->GetAssets()) {
      if (asset.path) assets[*asset.path] = asset.hash.value_or("");
    }
    static const std::set<std::string> kWithoutMetrics = {"studio.tarvane.velorin", "com.tarvane.quenlow",
                                                          "studio.tarvane.daskith"};
    if (!packageName_ || !kWithoutMetrics.count(*packageName_)) fresh->choiceMetrics.emplace();
    // The held drama (and "drama.dat") stay until the new one has decoded.

    const std::string dataFile = parsed->data.value_or("");
    if (dataFile.empty()) {
      onFailure("Drama data must be converted first.");
      return;
    }
    auto content = std::make_shared<ContentManifest>(std::move(*parsed));
    RequestResources(
        std::make_shared<const std::map<std::string, std::string>>(*fresh->assets),
        [this, fresh, content, dataFile, constants, bonus, status, onFinished,
         onFailure](std::vector<ResourceEntry> resources) {
          const ResourceEntry* found = nullptr;
          for (const auto& r : resources) {
            if (r.name == dataFile) {
              found = &r;
              break;
            }
          }
          if (!found) {
            onFailure("Unable to find drama data asset.");
            return;
          }
          WebResProvider::Entry entry;
          entry.name = found->name;
          entry.hash = found->hash;
          entry.url = found->url.value_or("");
          entry.encryptionKey = found->key;
          entry.sizeKb = found->sizeKb;
          auto provider = std::make_shared<WebResProvider>(std::vector<WebResProvider::Entry>{entry}, true,
                                                           std::nullopt, std::nullopt);
          auto list = std::make_shared<std::vector<ResourceEntry>>(std::move(resources));
          ResourceProvider::LoadData(
              provider, entry.name,
              ResourceProvider::OnLoaded([this, provider, fresh, content, list, constants, bonus, status, onFinished,
                                          onFailure](const player::BytesPtr& bytes, int size,
                                                     const ResourceProvider::Dispose& dispose) {
                if (!bytes) {
                  onFailure("CDN_ERROR");
                  return;
                }
                // Only the delivered bytes: a pooled buffer may be longer.
                const size_t valid = std::min(bytes->size(), static_cast<size_t>(std::max(size, 0)));
                fresh->drama = data::BinarySerializer::DeserializeRecord<player::drama::DramaData>(
                    std::span<const uint8_t>(bytes->data(), valid));
                if (dispose) dispose();
                if (!fresh->drama) {
                  onFailure("Unable to parse drama data");
                  return;
                }
                auto& drama = *fresh->drama;
                if ((!drama.defaultPlayerName || drama.defaultPlayerName->empty()) && i18n_ && i18n_->data) {
                  const bool male = (packageName_ && StartsWith(*packageName_, "kavo")) || dramaSex_ == UserEnums::Sex::Male;
                  auto it = i18n_->data->find(male ? "DEFAULT_MALE_NAME" : "DEFAULT_FEMALE_NAME");
                  drama.defaultPlayerName = it == i18n_->data->end() ? std::nullopt : String(it->second);
                }
                if (fresh->choiceMetrics) {
                  for (size_t i = 0; i < content->episodes.size(); ++i) {
                    bool failed = false;
                    const auto& group = content->episodes[i];
                    for (size_t j = 0; j < group.chapters.size(); ++j) {
                      if (group.chapters[j].metrics.empty()) continue;
                      if (i >= drama.episodes.size() || j >= drama.episodes[i].chapters.size() ||
                          !drama.episodes[i].chapters[j].id) {
                        failed = true;
                        break;
                      }
                      std::map<std::string, std::string> metrics;
                      for (const auto& m : group.chapters[j].metrics) {
                        if (m.k) metrics[*m.k] = m.v.value_or("");
                      }
                      (*fresh->choiceMetrics)[*drama.episodes[i].chapters[j].id] = std::move(metrics);
                    }
                    if (failed) break;
                  }
                }
                dramaData_ = fresh;
                resources_ = *list;
                SaveStored(kDramaFile, fresh);
                onFinished(fresh->drama, constants, bonus, status);
              }));
        },
        [onFailure](const std::string&) { onFailure("Unable to download resources list"); });
  });
}

void GameService::DownloadResourcesList(std::function<void(std::vector<ResourceEntry>)> onFinished,
                                        OnFailure onFailure) {
  if (resources_) {
    onFinished(*resources_);
    return;
  }
  if (!dramaData_ || !dramaData_->assets) {
    onFailure("Unable to download resources list: drama data is not loaded");
    return;
  }
  RequestResources(
      std::make_shared<const std::map<std::string, std::string>>(*dramaData_->assets),
      [this, onFinished](std::vector<ResourceEntry> list) {
        resources_ = list;
        onFinished(std::move(list));
      },
      std::move(onFailure));
}

void GameService::RequestResources(std::shared_ptr<const std::map<std::string, std::string>> assets,
                                   std::function<void(std::vector<ResourceEntry>)> onFinished, OnFailure onFailure) {
  std::vector<String> hashes;
  std::set<std::string> seen;
  for (const auto& [path, hash] : *assets) {
    if (seen.insert(hash).second) hashes.push_back(hash);
  }
  apiClient_->GetResourceList(
      dramaId_, packageName_, std::move(hashes),
      [assets, onFinished](ResourceListApi::Response answer) {
        // A hash listed twice keeps its first entry.
        std::unordered_map<std::string, const ResourceInfo*> byHash;
        if (answer.resources) {
          for (const auto& info : *answer.resources) {
            if (info && info->hash) byHash.emplace(*info->hash, &*info);
          }
        }
        std::vector<ResourceEntry> list;
        for (const auto& [path, hash] : *assets) {
          auto it = byHash.find(hash);
          if (it == byHash.end()) continue;
          list.push_back({path, hash, it->second->url, it->second->key, it->second->sizeKb});
        }
        onFinished(std::move(list));
      },
      onFailure);
}

// ---- languages and UI texts ----------------------------------------------------------------

void GameService::SetLanguage(String language, std::function<void()> onFinished, OnFailure onFailure) {
  const LanguageInfo* found = FindLanguageByTitle(language);
  if (!found) {
    onFailure("Language not found: " + language.value_or(""));
    return;
  }
  language_ = language;
  resources_.reset();
  apiClient_->SetLanguage(found->id, [onFinished](SetLanguageApi::Response) { onFinished(); }, onFailure);
}

void GameService::DownloadLanguageList(std::function<void(std::vector<String>)> onFinished, OnFailure onFailure) {
  if (languages_ && !languages_->empty()) {
    onFinished(ConvertLanguageList(languages_));
    return;
  }
  apiClient_->GetLanguageList(
      packageName_,
      [this, onFinished](LanguageListApi::Response answer) {
        languages_ = answer.languages;
        onFinished(ConvertLanguageList(languages_));
      },
      onFailure);
}

void GameService::DownloadI18N(std::function<void(std::map<std::string, std::string>)> onFinished,
                               OnFailure onFailure) {
  if (const LanguageInfo* found = FindLanguageByTitle(language_)) {
    RequestI18N(found->id, *found, std::move(onFinished), std::move(onFailure));
    return;
  }
  apiClient_->SetLanguage(
      1, [this, onFinished, onFailure](SetLanguageApi::Response) { RequestI18N(1, std::nullopt, onFinished, onFailure); },
      onFailure);
}

void GameService::RequestI18N(int langId, std::optional<LanguageInfo> language,
                              std::function<void(std::map<std::string, std::string>)> onFinished,
                              OnFailure onFailure) {
  if (!i18n_) {
    if (auto stored = ReadStored<std::shared_ptr<data::I18NData>>(i18nFileName)) i18n_ = *stored;
  }
  if (i18n_ && i18n_->languageId == langId && language && i18n_->version == language->version) {
    onFinished(i18n_->data.value_or(std::map<std::string, std::string>{}));
    return;
  }
  apiClient_->GetI18n(
      langId,
      [this, onFinished, onFailure](I18nApi::Response answer) {
        if (!answer.table || !answer.table->i18n) {
          onFailure("invalid response data");
          return;
        }
        auto table = std::make_shared<data::I18NData>();
        table->languageId = answer.table->language_id;
        table->version = answer.table->version;
        auto& entries = table->data.emplace();
        for (const auto& e : *answer.table->i18n) {
          if (e && e->key) entries[*e->key] = e->text.value_or("");
        }
        i18n_ = table;
        SaveStored(i18nFileName, table);
        onFinished(entries);
      },
      onFailure);
}

std::optional<std::map<std::string, std::string>> GameService::GetI18NStrings() {
  if (!i18n_) {
    auto stored = ReadStored<std::shared_ptr<data::I18NData>>(i18nFileName);
    if (!stored || !*stored) return std::nullopt;
    i18n_ = *stored;
  }
  return i18n_->data;
}

void GameService::GetUserStatus(std::function<void(OptionalStatus)> onFinished, OnFailure onFailure) {
  apiClient_->GetUserStatus(
      [this, onFinished](UserStatusApi::Response answer) { onFinished(ConvertUserStatus(answer.status)); }, onFailure);
}

}  // namespace kestrova::api
