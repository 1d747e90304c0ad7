#pragma once
// GameService: the app's one view of the game server. It owns the API client
// and holds what the login delivered (drama, episodes, languages, UI text
// table, constants, shop lists, banners, resource list); it performs the
// login, progress, bonus, ticket, jackpot and exchange requests and hands each
// answer's user status to its caller. It keeps no balances of its own.
//
// Every operation that talks to the server returns at once and ends later in
// exactly one of its callbacks: onFinished with the result, or onFailure with
// a text (the service's own message, or the API client's failure text). A
// maintenance answer or a required update calls the installed hook instead.
// Main thread only; the service must outlive the operations it started.
//
// Sections: types; construction and hooks; login and session (login,
// languages, UI texts, resources); progress; banners and links; bonuses,
// tickets, jackpot and purchases.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "data/local_records.h"
#include "data/save_data.h"
#include "data/story_records.h"

namespace kestrova::api {

// What the service needs of the analytics service.
class GameAnalytics {
 public:
  virtual ~GameAnalytics() = default;
  virtual bool HasPendingEvents() = 0;
  virtual std::string GetPayload() = 0;
  virtual void Remove(const std::optional<std::set<std::string>>& eventIds) = 0;  // none does nothing
  virtual void Disable() = 0;
  // The current chapter for metric events: 1-based numbers (0 unknown) and its choice metrics.
  virtual void SetChapterContext(int episodeNumber, int chapterNumber,
                                 std::optional<std::map<std::string, std::string>> choiceMetrics) = 0;
};

// What the service needs of the device information.
class GameDeviceInfo {
 public:
  virtual ~GameDeviceInfo() = default;
  virtual String GetAppVersion() = 0;
  virtual String GetDeviceName() = 0;
  virtual String GetCountryCode() = 0;
};

class GameService {
 public:
  // ---- types -------------------------------------------------------------------
  struct Status {
    String identifier;
    String language;  // title of the held language whose id the status names
    int point = 0;
    int ticket = 0;
    int ruby = 0;
    int freeTicketTimeStamp = 0;  // seconds since 1970 UTC
    int videoBonusTimeStamp = 0;
  };
  using OptionalStatus = std::optional<Status>;

  struct Bonus {
    int ticket = 0;
    int ruby = 0;
    int videoBonusPoints = 0;
    String videoBonusNetwork = std::string(LoginApi::kDefaultAdNetwork);
    String minigame;
    int minigameBadge = 0;
    bool minigameAvailable = false;
    int minigameAvailableAt = 0;
  };

  struct Constants {
    float appOpenTimeout = 1.0f;  // "app_open_timeout"
    int maxNameSize = 10;         // "max_name_size"
    int downloadLimit = 0;        // "download_limit"
    int requiredFreeBuffer = 1;   // "required_free_buffer"
    int requiredFreeSpace = 1;    // "required_free_space"
  };

  struct ResourceEntry {
    std::string name;  // content path
    std::string hash;
    String url;
    String key;
    int sizeKb = 0;
  };

  enum class Currency { None = -1, Ruby = 0, Ticket = 1, Point = 2 };

  struct LocalProduct {
    String key;
    int rubyCost = 0;
    int ticketCost = 0;
    int owned = 0;  // 1 or more: bought
  };
  struct LocalProductEntry : LocalProduct {
    int dramaId = 0;
    int episodeId = 0;
    int chapterId = 0;
  };
  using LocalProducts = std::optional<std::vector<LocalProduct>>;

  struct ShopItem {
    String storeProductId;
    Currency currency = Currency::None;
    int amount = 0;
    int bonus = 0;
    String title;
    String desc;
    String price;
    bool hotDeal = false;
  };
  struct ExchangeItem {
    std::string id;  // index in the held exchange list
    Currency currency = Currency::None;       // received
    int amount = 0;
    Currency priceCurrency = Currency::None;  // paid with
    int price = 0;
    String title;
    String desc;
  };
  struct MinigameResult {
    int points = 0;
    String symbol;
    int ad = 0;
    String adNetwork;
    bool available = false;
    int availableAt = 0;
  };

  enum class BannerPlacement { Launch = 0, Start = 1, Menu = 2, Back = 3, Slot = 4, Unknown = 5 };
  struct Banner {
    String url;
    String image;
    String packageName;
    int weight = 0;
    std::optional<std::vector<BannerPlacement>> placements;
  };
  struct SocialUrls {
    String appListUrl;
    String mainUrl;
    String facebookUrl;
    String facebookAppUrl;
    String instagramUrl;
    String instagramAppUrl;
    String twitterUrl;
    String twitterAppUrl;
    String vkUrl;
    String storeUrl;
  };
  // The maker's pages: configuration of the deployment.
  struct SocialPages {
    struct Set {
      String facebookUrl;
      String facebookPageId;
      String instagramUrl;
      String instagramUser;
      String twitterUrl;
      String twitterUser;
    };
    Set male;
    Set other;
    String vkUrl;
    std::string storeDetailsUrl = "https://play.google.com/store/apps/details";
  };

  // A link with query parameters: Add appends "key=value" (value escaped)
  // after "?" or "&" as the link needs, when both are set.
  class UrlQueryBuilder {
   public:
    explicit UrlQueryBuilder(std::string base) : text_(std::move(base)) {}
    UrlQueryBuilder& Add(const String& key, const String& value);
    const std::string& ToString() const { return text_; }

   private:
    std::string text_;
  };

  using SavePtr = std::shared_ptr<player::lisquet::SaveData>;
  using DramaPtr = std::shared_ptr<player::drama::DramaData>;
  using OnFailure = std::function<void(const std::string& error)>;
  // How the failure text of a spend (purchase, exchange, spin) begins when the
  // spend may have taken effect: sent, and no answer said whether. Only the
  // server knows then; RefreshLocalProducts and GetUserStatus ask it.
  static constexpr std::string_view kUnconfirmed = "Unconfirmed: ";
  static bool IsUnconfirmed(std::string_view error) { return error.substr(0, kUnconfirmed.size()) == kUnconfirmed; }
  using MaintenanceHandler = std::function<void(int till, String link, String linkRu)>;

  static constexpr const char* i18nFileName = "lang.dat";
  static constexpr const char* kConstantsFile = "const.dat";
  static constexpr const char* kDramaFile = "drama.dat";

  // ---- construction and hooks ---------------------------------------------------
  // Addresses and the OAuth client come from ConfigStrings; device texts from
  // `deviceInfo` (none when null).
  GameService(String packageName, std::string userName, std::string password, std::shared_ptr<GameAnalytics> analytics,
              std::shared_ptr<GameDeviceInfo> deviceInfo = nullptr);

  void OnMaintenance(MaintenanceHandler handler);
  void OnForceUpdate(std::function<void()> callback);

  // ---- spends whose outcome is not known yet ------------------------------------
  // A spend (purchase, exchange, spin, chapter end) that went out and got no
  // answer saying whether it took effect may still land later: a server can
  // sit on a request past the client's limit and apply it then. Until it can
  // no longer land (the request's limit once more after the client gave up
  // with no answer; a spend still out when the app ended, twice its limit
  // after it went out), what the server reports may be older than the spend,
  // so the checks made after one (IsChapterEndStored, RefreshLocalProducts,
  // LoadGameProgress, GetUserStatusAfterSpends) take a "not there" only after
  // that time. Progress uploads are held the same way: one given up on without
  // an answer (or a chapter end) may still land and put its older place over
  // a newer one, so the next upload waits until it can no longer land.
  using WallClock = std::chrono::system_clock;
  WallClock::time_point SpendsSettleAt() const;
  // The time a previous run left (the app keeps it across runs).
  void RestoreSpendsSettleAt(WallClock::time_point at);
  // Called whenever SpendsSettleAt changes.
  void OnSpendsSettleAtChanged(std::function<void(WallClock::time_point)> hook) {
    onSettleAtChanged_ = std::move(hook);
  }

  // ---- login and session --------------------------------------------------------
  void Login(String userName, String packageName, String referrer,
             std::function<void(DramaPtr, Constants, Bonus, OptionalStatus)> onFinished, OnFailure onFailure);
  void GetUserStatus(std::function<void(OptionalStatus)> onFinished, OnFailure onFailure);
  // The balances once no spend given up on can still land: the check after an
  // exchange or a spin left unconfirmed. GetUserStatus asks at once.
  void GetUserStatusAfterSpends(std::function<void(OptionalStatus)> onFinished, OnFailure onFailure);
  void SetLanguage(String language, std::function<void()> onFinished, OnFailure onFailure);
  void DownloadLanguageList(std::function<void(std::vector<String>)> onFinished, OnFailure onFailure);
  void DownloadI18N(std::function<void(std::map<std::string, std::string>)> onFinished, OnFailure onFailure);
  std::optional<std::map<std::string, std::string>> GetI18NStrings();
  void DownloadResourcesList(std::function<void(std::vector<ResourceEntry>)> onFinished, OnFailure onFailure);

  OptionalStatus ConvertUserStatus(const std::optional<UserStatus>& status) const;
  static std::vector<String> ConvertLanguageList(const List<LanguageInfo>& languages);

  // ---- progress -------------------------------------------------------------------
  void LoadGameProgress(String episodeId, std::function<void(SavePtr)> onFinished, OnFailure onFailure);
  void SaveGameProgress(SavePtr save, std::function<void(SavePtr)> onFinished, OnFailure onFailure);
  void EndChapter(SavePtr save, std::function<void(Bonus, OptionalStatus)> onFinished, OnFailure onFailure);
  void NextChapter(SavePtr save, std::function<void(SavePtr, OptionalStatus)> onFinished, OnFailure onFailure);
  void JumpToChapter(String chapterId, SavePtr save, std::function<void(SavePtr, OptionalStatus)> onFinished,
                     OnFailure onFailure);
  // The status is none when the restart fell back to ResetGameProgress.
  void RestartChapter(SavePtr save, std::function<void(SavePtr, OptionalStatus)> onFinished, OnFailure onFailure);
  void RestartEpisode(SavePtr save, std::function<void(SavePtr, OptionalStatus)> onFinished, OnFailure onFailure);
  void ResetGameProgress(SavePtr save, std::function<void(SavePtr)> onFinished, OnFailure onFailure);

  struct ChapterPlace {
    int episodeIndex = -1;
    int chapterIndex = -1;
  };
  ChapterPlace FindChapter(const String& chapterId) const;
  std::pair<int, int> GetChapterNumbers(const String& chapterId) const;  // 1-based; (0, 0) when absent
  int GetGlobalEpisodeId(const String& chapterId) const;
  // The upload form of a save point; counts the upload.
  ApiClient::ProgressInfo ConvertSaveData(const player::lisquet::SaveData& save);
  // A server entry as a save point (none when it names no place of the drama).
  void ConvertSaveData(const std::optional<GameProgress>& entry, String nickname, std::function<void(SavePtr)> done);
  void SetAnalyticsChapter(const SavePtr& save);

  // ---- banners and links ------------------------------------------------------------
  void GetAdBanners(std::function<void(std::optional<std::vector<Banner>>)> onFinished, OnFailure onFailure);
  void GetSocialUrls(std::function<void(SocialUrls)> onFinished, OnFailure onFailure);
  void SetSocialPages(SocialPages pages) { socialPages_ = std::move(pages); }

  // ---- bonuses, tickets, jackpot and purchases ---------------------------------------
  void RequestTicketRefill(std::function<void(bool, OptionalStatus)> onFinished, OnFailure onFailure);
  void RequestVideoBonus(std::function<void(bool, OptionalStatus)> onFinished, OnFailure onFailure);
  void RequestMinigameStart(std::function<void(MinigameResult, OptionalStatus)> onFinished, OnFailure onFailure);
  void RequestMinigameAdBonus(std::function<void(OptionalStatus)> onFinished, OnFailure onFailure);
  void GetLocalProducts(std::function<void(std::vector<LocalProduct>)> onFinished, OnFailure onFailure);
  // Asks the server again for the story item list (and the balances) of the
  // episode last loaded: after a spend left unconfirmed, or a load whose
  // answer came without the list. The list held stays when the answer has none.
  void RefreshLocalProducts(std::function<void(LocalProducts, OptionalStatus)> onFinished, OnFailure onFailure);
  // Whether the server's save of the episode is at `save`'s place: a chapter
  // end whose report reached the server though its answer was lost.
  void IsChapterEndStored(SavePtr save, std::function<void(bool)> onResult, OnFailure onFailure);
  void RequestLocalPurchase(String key, int count, std::function<void(LocalProducts, OptionalStatus)> onFinished,
                            OnFailure onFailure);
  void RequestExchange(String id, std::function<void(OptionalStatus)> onFinished, OnFailure onFailure);
  void GetShopProducts(
      std::function<void(std::optional<std::vector<ShopItem>>, std::optional<std::vector<ExchangeItem>>)> onFinished,
      OnFailure onFailure);

  static Currency CurrencyOf(AssetGroup group);
  // The symbol of a jackpot prize; `pickSecond` chooses between two names.
  static String SymbolForPrize(int prize, const std::function<bool()>& pickSecond);
  // The jackpot's own random source (a fair coin by default).
  void SetSymbolCoin(std::function<bool()> coin) { symbolCoin_ = std::move(coin); }

  // ---- held state --------------------------------------------------------------------
  ApiClient& apiClient() { return *apiClient_; }
  const String& language() const { return language_; }
  const String& packageName() const { return packageName_; }
  int dramaId() const { return dramaId_; }
  int dramaSerial() const { return dramaSerial_; }
  UserEnums::Sex dramaSex() const { return dramaSex_; }
  const List<EpisodeInfo>& episodes() const { return episodes_; }
  const List<LanguageInfo>& languages() const { return languages_; }
  const std::optional<std::map<std::string, std::string>>& constantValues() const { return constantValues_; }
  const std::optional<std::vector<ResourceEntry>>& resources() const { return resources_; }
  const std::optional<std::vector<LocalProductEntry>>& localProducts() const { return localProducts_; }
  const std::shared_ptr<data::DramaData>& dramaData() const { return dramaData_; }
  const std::shared_ptr<data::I18NData>& i18n() const { return i18n_; }
  const String& userId() const { return userId_; }
  int saveCounter() const { return saveCounter_; }

 private:
  class AnalyticsBridge;
  using LoginDone = std::function<void(DramaPtr, Constants, Bonus, OptionalStatus)>;

  void HandleLogin(LoginApi::Response answer, const LoginDone& onFinished, const OnFailure& onFailure);
  void DownloadDramaData(const ManifestInfo& manifest, const Constants& constants, const Bonus& bonus,
                         const OptionalStatus& status, const LoginDone& onFinished, const OnFailure& onFailure);
  void RequestI18N(int langId, std::optional<LanguageInfo> language,
                   std::function<void(std::map<std::string, std::string>)> onFinished, OnFailure onFailure);
  const LanguageInfo* FindLanguageByTitle(const String& title) const;
  const LanguageInfo* FindLanguageById(int id) const;
  const player::drama::DramaData* Drama() const;
  void ReplaceLocalProducts(const List<BoughtItem>& items);
  LocalProducts HeldProducts() const;
  // A spend goes out now: its number for SpendAnswered / SpendFailure.
  int SpendSent();
  // Its answer came: what it did is known.
  void SpendAnswered(int spend);
  // What a request that may land late does there: a spend holds the checks,
  // an upload the next upload, a chapter end (a spend that stores the place) both.
  enum class Landing { Spend, Upload, ChapterEnd };
  // Such a request failed: whether it may have taken effect. Given up on
  // without an answer, it holds what it holds while it may still land.
  bool SpendGaveUp(int spend, const std::string& error, Landing landing);
  // Wraps a spend's failure: marked unconfirmed when it may have taken effect,
  // and held in doubt while it may still land.
  OnFailure SpendFailure(int spend, OnFailure onFailure, Landing landing = Landing::Spend);
  bool SpendsInDoubt() const { return WallClock::now() < doubtUntil_; }
  // Runs `run` now, or once no spend given up on can land any more.
  void AfterSpendsSettle(std::function<void()> run);
  // Runs `run` once the wall clock reaches `at` (on a later frame), unless the service is gone.
  void RunAt(WallClock::time_point at, std::function<void()> run);
  void SettleAtChanged();
  void AskChapterEndStored(SavePtr save, bool settled, std::function<void(bool)> onResult, OnFailure onFailure);
  void AskLocalProducts(bool settled, std::function<void(LocalProducts, OptionalStatus)> onFinished,
                        OnFailure onFailure);
  void FinishLoad(SavePtr save, String nickname, const String& episodeId, const String& chapterId,
                  const LoadProgressApi::Response& answer, const std::function<void(SavePtr)>& onFinished);
  void Remap(SavePtr save, const std::string& chapterPath, int commandId, std::function<void(SavePtr)> done);
  // Asks for the resource entries of `assets` (path -> hash); stores nothing.
  void RequestResources(std::shared_ptr<const std::map<std::string, std::string>> assets,
                        std::function<void(std::vector<ResourceEntry>)> onFinished, OnFailure onFailure);
  // Progress uploads (saves and chapter ends) run one at a time, in the order
  // asked; a task calls `next` once its request has settled.
  using ProgressTask = std::function<void(std::function<void()> next)>;
  void EnqueueProgress(ProgressTask task);
  void RunNextProgress();
  // The upload generation of a save: a new one, unless the call repeats an
  // upload that failed (the same save with the same text).
  int UploadGeneration(const SavePtr& save, const std::string& text);
  // Uploads `save` and then calls `then`.
  void UploadThen(SavePtr save, OptionalStatus status, std::function<void(SavePtr, OptionalStatus)> onFinished,
                  OnFailure onFailure);

  std::unique_ptr<ApiClient> apiClient_;
  std::shared_ptr<GameAnalytics> analytics_;
  std::shared_ptr<GameDeviceInfo> deviceInfo_;
  String language_;
  String packageName_;
  int dramaId_ = -1;
  int dramaSerial_ = -1;
  UserEnums::Sex dramaSex_ = UserEnums::Sex{0};
  List<EpisodeInfo> episodes_;
  List<ShopProduct> shopProducts_;
  List<ExchangeOffer> exchangeOffers_;
  List<AdBanner> banners_;
  std::optional<std::vector<ResourceEntry>> resources_;
  std::optional<std::vector<LocalProductEntry>> localProducts_;
  std::optional<std::map<std::string, std::string>> constantValues_;
  List<LanguageInfo> languages_;
  std::shared_ptr<data::I18NData> i18n_;
  String userId_;
  int saveCounter_ = 0;
  // The episode and chapter numbers of the last progress load, for RefreshLocalProducts.
  int loadedEpisode_ = -1;
  int loadedChapter_ = -1;
  std::shared_ptr<data::DramaData> dramaData_;
  struct FailedUpload {
    std::weak_ptr<player::lisquet::SaveData> save;
    std::string text;
    int generation = 0;
  };
  std::deque<ProgressTask> progressQueue_;
  bool progressBusy_ = false;
  int uploadGeneration_ = 0;
  int newestStoredGeneration_ = 0;  // of the newest upload the server took
  std::vector<FailedUpload> failedUploads_;
  SocialPages socialPages_;
  std::function<bool()> symbolCoin_;
  // Spends out (number -> the latest they may land) and the time until which
  // those given up on may still land.
  int spendSerial_ = 0;
  std::map<int, WallClock::time_point> spendsOut_;
  WallClock::time_point doubtUntil_{};
  // Until when an upload (or chapter end) given up on may still store its place.
  WallClock::time_point progressDoubtUntil_{};
  std::function<void(WallClock::time_point)> onSettleAtChanged_;
  // The purchase in doubt: its item and how many were owned before.
  std::optional<std::pair<std::string, int>> itemInDoubt_;
  // The chapter end in doubt, repeated in the same upload form (its sequence
  // number names it for the server) unless another upload came between.
  struct EndInDoubt {
    std::string text;
    ApiClient::ProgressInfo info;
  };
  std::optional<EndInDoubt> endInDoubt_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for waits that outlive the service
};

}  // namespace kestrova::api
