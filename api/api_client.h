#pragma once
// ApiClient: one operation per endpoint group. Each builds the group's
// request headers from its header-name list, fills the group's request record
// through its setters and hands it to SendRequest, which attaches the queued
// analytics upload to at most one request at a time, encodes the record, sends
// it through the transport, decodes the typed answer, settles the analytics
// acknowledgement, and routes failures: maintenance to its handler, a required
// update to its callback, a server error also back to the server as a report.
//
// The transport lives in a process-wide slot that each new client overwrites.
// Main thread only. The client may go away with requests in flight: their
// callbacks still run, against the state they were sent with.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "api/api_request.h"
#include "api/api_transport.h"
#include "api/bonus_records.h"
#include "api/header_names.h"
#include "api/record.h"
#include "platform/core/result.h"

namespace kestrova::api {

class ApiClient {
 public:
  // The constructor's app kind; the app type is kind + 1, anything else 0.
  enum class AppKind : int32_t { Kind0 = 0, Kind1 = 1, Kind2 = 2 };

  // What the client needs of the analytics queue.
  class AnalyticsSource {
   public:
    virtual ~AnalyticsSource() = default;
    virtual bool HasPending() = 0;
    virtual std::string GetPayload() = 0;
    virtual void Acknowledge(const StringList& eventIds) = 0;  // null passes null
    virtual void StopUploads() = 0;
  };

  // The values of one progress upload.
  struct ProgressInfo {
    int32_t dramaId = 0;
    int32_t episodeId = 0;
    int32_t storyId = 0;
    int32_t chapterId = 0;
    int32_t commandId = 0;
    int32_t saveSlot = 0;
    String data;  // the save-point text
  };

  using OnFailure = std::function<void(const std::string& error)>;
  using MaintenanceHandler = std::function<void(int32_t till, String link, String linkRu)>;
  template <typename Response>
  using OnResult = std::function<void(Response answer)>;

  ApiClient(String packageName, std::string apiUrl, std::string oauthUrl, std::string clientId,
            std::string clientSecret, std::string userName, std::string password, String appVersion,
            std::shared_ptr<AnalyticsSource> analytics, AppKind appKind);

  // Read by every failure as it happens; may be replaced at any time.
  void SetOnUpdateRequired(std::function<void()> callback) { state_->onUpdateRequired = std::move(callback); }
  void SetOnMaintenance(MaintenanceHandler handler) { state_->onMaintenance = std::move(handler); }
  // Told the API ids of every request's commands as it goes out ("050004 050001"), for the app's transcript.
  void SetOnSend(std::function<void(const std::string& apiIds)> callback) { state_->onSend = std::move(callback); }

  UserEnums::AppType appType() const { return state_->appType; }
  UserEnums::OsType osType() const { return state_->osType; }
  bool analyticsAttached() const { return state_->analyticsAttached; }

  static std::shared_ptr<ApiTransport> transport();
  static void ResetForTesting();

  // Whether a group's request (by its record name, "UserStatusApi.Request")
  // may be sent again after a failure that may have reached the server: only
  // groups that spend, grant and move nothing. All others are repeated only
  // when nothing of them was sent.
  static bool MayRepeat(std::string_view requestName);

  // The group's request headers, in list order.
  std::shared_ptr<HeaderMap> FillHeaders(std::span<const std::string_view> names, const String& referrer = {},
                                         const String& packageName = {}, const String& deviceName = {},
                                         const String& countryCode = {}) const;

  // Exactly one later: onResult, onFailure, the maintenance handler or the
  // update callback (a null onFailure makes the failure silent); then onSettled.
  // Defined in api/api_client_send.h, which only the client's own units include,
  // so that the record codecs stay out of every other unit that includes this.
  template <Record Request, Record Response>
  void SendRequest(std::shared_ptr<HeaderMap> headers, Request request, OnResult<Response> onResult,
                   OnFailure onFailure, std::function<void()> onSettled = nullptr);

  // ---- the game service's operations
  void Login(String accountId, String packageName, String referrer, String constantsVersion, String deviceName,
             String countryCode, OnResult<LoginApi::Response> onResult, OnFailure onFailure);
  void GetUserStatus(OnResult<UserStatusApi::Response> onResult, OnFailure onFailure);
  void SetLanguage(int languageId, OnResult<SetLanguageApi::Response> onResult, OnFailure onFailure);
  void GetI18n(int languageId, OnResult<I18nApi::Response> onResult, OnFailure onFailure);
  void GetLanguageList(String packageName, OnResult<LanguageListApi::Response> onResult, OnFailure onFailure);
  void GetResourceList(int dramaId, String packageName, StringList hashList,
                       OnResult<ResourceListApi::Response> onResult, OnFailure onFailure);
  void LoadProgress(int dramaId, int episodeId, int chapterId, int saveSlot,
                    OnResult<LoadProgressApi::Response> onResult, OnFailure onFailure);
  // `onSettled` runs after whichever outcome came, the hooks' included.
  void SaveProgress(const ProgressInfo& progress, String nickname, float systemVolume, float appVolume,
                    OnResult<SaveProgressApi::Response> onResult, OnFailure onFailure,
                    std::function<void()> onSettled = nullptr);
  void EndChapter(const ProgressInfo& progress, OnResult<EndChapterApi::Response> onResult, OnFailure onFailure,
                  std::function<void()> onSettled = nullptr);
  void StartChapter(int dramaId, int episodeId, int chapterId, int saveSlot,
                    OnResult<ChapterStartApi::Response> onResult, OnFailure onFailure);
  void RestartChapter(int dramaId, int episodeId, int chapterId, int saveSlot,
                      OnResult<Api050009::Response> onResult, OnFailure onFailure);
  void RestartEpisode(int dramaId, int episodeId, int saveSlot, OnResult<RestartEpisodeApi::Response> onResult,
                      OnFailure onFailure);
  void RequestTicketRefill(OnResult<TicketRefillApi::Response> onResult, OnFailure onFailure);
  void RequestVideoBonus(OnResult<VideoBonusApi::Response> onResult, OnFailure onFailure);
  void RequestMinigameStart(OnResult<MinigameStartApi::Response> onResult, OnFailure onFailure);
  void RequestMinigameAdBonus(OnResult<MinigameAdBonusApi::Response> onResult, OnFailure onFailure);
  void RequestExchange(int assetId, int assetNum, AssetGroup exchangeGroup, int exchangeNum,
                       OnResult<ExchangeApi::Response> onResult, OnFailure onFailure);
  void RequestLocalPurchase(String productKey, int productNum, int dramaId, int episodeId, int chapterId,
                            OnResult<ItemPurchaseApi::Response> onResult, OnFailure onFailure);
  // Sent by the client itself for a server error; no failure callback.
  void SendErrorReport(String requestText, String errorText, OnResult<ErrorReportApi::Response> onResult);

  // ---- groups nothing calls yet, with the same rules
  void GetDramaInfo(int dramaId, OnResult<DramaInfoApi::Response> onResult, OnFailure onFailure);
  void GetManifest(int dramaId, int serial, OnResult<ManifestApi::Response> onResult, OnFailure onFailure);
  void SearchDramas(String keyword, OnResult<DramaSearchApi::Response> onResult, OnFailure onFailure);
  void GetAppUrl(String packageName, OnResult<AppUrlApi::Response> onResult, OnFailure onFailure);
  void SendMetrics(int dramaId, int episodeId, int chapterId, String description, IntMap counters,
                   OnResult<MetricsApi::Response> onResult, OnFailure onFailure);
  void SendLogReport(String condition, String type, String trace, OnResult<LogReportApi::Response> onResult,
                     OnFailure onFailure);
  void GetShop(OnResult<ShopApi::Response> onResult, OnFailure onFailure);
  void Request050008(int dramaId, int episodeId, int chapterId, int saveSlot, OnResult<Api050008::Response> onResult,
                     OnFailure onFailure);
  void Request012001(OnResult<Api012001::Response> onResult, OnFailure onFailure);
  void Request012002(OnResult<Api012002::Response> onResult, OnFailure onFailure);
  void Request012003(int assetId, int assetNum, OnResult<Api012003::Response> onResult, OnFailure onFailure);
  void Request012004(OnResult<Api012004::Response> onResult, OnFailure onFailure);

  // Inside a failure callback: the status that failed it (ConnectionFailed
  // also for a request sent and never answered, InvalidStatus for an answer
  // that did not decode).
  ApiStatus lastFailureStatus() const { return state_->lastFailure; }

 private:
  template <size_t N>
  static std::span<const std::string_view> Names(const HeaderNameList<N>& list) {
    return std::span<const std::string_view>(list.data(), list.size());
  }

  struct State {
    std::function<void()> onUpdateRequired;
    MaintenanceHandler onMaintenance;
    std::function<void(const std::string& apiIds)> onSend;
    UserEnums::AppType appType = UserEnums::AppType::Unknown;
    UserEnums::OsType osType = UserEnums::OsType::Android;
    String appVersion;
    std::shared_ptr<AnalyticsSource> analytics;
    bool analyticsAttached = false;
    ApiStatus lastFailure = ApiStatus::Success;
    std::weak_ptr<State> self;
  };

  // A decoded answer, type-erased: its acknowledged events and how to deliver it.
  struct Answer {
    bool isEventList = false;
    StringList eventIds;
    std::function<void()> deliver;
  };
  using Decode = std::function<platform::Result<Answer>(std::span<const uint8_t> body)>;

  // True when the upload went into this request ("X-analytics" set).
  explicit ApiClient(std::shared_ptr<State> state) : state_(std::move(state)) {}
  static bool Attach(State& state, HeaderMap& headers, AnalyticsCarrier* carrier);
  static void Send(const std::shared_ptr<State>& state, std::shared_ptr<HeaderMap> headers,
                   std::vector<uint8_t> encoded, Decode decode, OnFailure onFailure, bool mayRepeat,
                   std::function<void()> onSettled);
  static void HandleFailure(const std::shared_ptr<State>& state, ApiStatus status, const std::string& error,
                            const ReplyHeaders* replyHeaders, const HeaderMap& headers,
                            const std::vector<uint8_t>& encoded, const OnFailure& onFailure);

  std::shared_ptr<State> state_;
};

}  // namespace kestrova::api
