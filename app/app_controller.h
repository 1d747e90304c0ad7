#pragma once
// AppController: the app's top-level controller. One chain of asynchronous
// steps takes the app from the user settings to the menus; a failing step
// shows the common error prompt on the loading screen and its OK runs the
// step again with the same inputs. No step gives up.
//
// This controller holds the language step (with the maintenance and forced
// update prompts), the shop lists and exchange, the user-status spread and
// the ticket-refill timer with its local notifications. Its neighbours come
// in as the narrow interfaces of app_controller_services.h.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_controller_services.h"
#include "content/web_res_provider.h"
#include "data/local_save_manager.h"
#include "data/local_user_settings.h"
#include "platform/core/routine.h"
#include "services/localized_text.h"

namespace kestrova::player {

class AppController {
 public:
  struct Services {
    std::shared_ptr<AppServer> server;
    std::shared_ptr<AppLoadingScreen> loading;
    std::shared_ptr<AppMenus> menus;  // may arrive later (SetMenus)
    // The in-game text layout follows the language (Japanese wraps apart).
    std::function<void(const std::string& language)> setPlayLanguage;
    // The store's details page of a package is this address + "?id=" + package.
    std::string storeDetailsUrl = "https://play.google.com/store/apps/details";
    // The story engine's pause flag; the engine's own when not set.
    std::function<bool()> isEnginePaused;
    std::function<void(bool)> setEnginePaused;
    // Link schemes opened besides http and https (the social apps' deep links).
    std::vector<std::string> deepLinkSchemes{"fb", "twitter", "instagram"};
  };

  // House-ad moments handed to the menus.
  static constexpr int kAdFirstResume = 0;
  static constexpr int kAdLaterResume = 1;
  static constexpr int kAdMenuClosed = 2;
  static constexpr int kAdAppResumed = 3;
  static constexpr int kAdMinigameClosed = 4;
  // A pause uploads when the last upload is older than this.
  static constexpr int64_t kPauseUploadAge = 5 * 60;

  explicit AppController(Services services);
  ~AppController();
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  void SetMenus(std::shared_ptr<AppMenus> menus) { services_.menus = std::move(menus); }

  // The common error prompt: a table key is shown localised; any other text
  // is logged and the reader sees "NETWORK_DEFAULT_ERROR".
  void ShowError(const std::string& keyOrText, Action onOk);

  // ---- language, maintenance and forced update
  using LanguagesDone = std::function<void(std::vector<std::string>)>;
  void Localize(const std::string& packageName, std::shared_ptr<lisquet::LocalUserSettings> settings,
                LanguagesDone done);
  void SetLanguage(const std::string& language);
  void ShowLanguageSelect();
  void DownloadI18N();
  void ServerNotAvailable(const std::optional<std::string>& title, const std::string& message, Action action);
  void OpenStoreURL();
  void OnMaintenance(int till, const api::String& link, const api::String& linkRu);
  static LocalizedText::Table FallbackTexts();

  // ---- user status, ticket refill and reminders
  void UpdateUserStatus(const OptionalStatus& status, Action done);
  void UpdateRefillTimers(const Status& status);
  void ScheduleRefillNotification(int32_t seconds);
  void ScheduleWeeklyReminder();
  int32_t NowUnixSeconds() const;
  bool ticketRoutineRunning() const { return ticketRoutine_.has_value(); }

  // ---- content provider
  // The content cache: <persistent data>/data/<package>; files of the older
  // <temporary cache>/app/assets/<package> are moved in first.
  using ProviderDone = std::function<void(std::shared_ptr<WebResProvider>)>;
  void SetupResourcesProvider(const std::string& packageName, ProviderDone done);
  static void MoveLegacyCache(const std::string& legacyFolder, const std::string& cacheFolder);

  // ---- local save, upload and pause
  void LoadLocalSave(const std::optional<std::string>& userId, const std::optional<std::string>& language,
                     Action done);
  void UploadSave(Action done, bool showNetworkErrors);
  void ProcessApplicationPause(bool paused);
  lisquet::LocalSaveManager* localSave() const { return localSave_.get(); }
  const std::shared_ptr<lisquet::SaveData>& lastUploadedSave() const { return lastUploadedSave_; }
  void SetChapterStarted(bool started) { chapterStarted_ = started; }
  void SetResumedOnce(bool resumed) { resumedOnce_ = resumed; }

  // ---- shop lists and exchange
  void InitShop(Action done);
  void Exchange(const api::GameService::ExchangeItem& offer);
  static std::string PriceUnit(api::GameService::Currency currency);

 private:
  platform::Routine TicketUpdateRoutine(Status status, std::shared_ptr<bool> alive);
  void StopTicketRoutine();

  Services services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // The language step's inputs, kept for its retries.
  std::string packageName_;
  std::shared_ptr<lisquet::LocalUserSettings> settings_;
  std::vector<std::string> languages_;
  LanguagesDone languagesDone_;

  std::optional<platform::RoutineHandle> ticketRoutine_;

  std::unique_ptr<lisquet::LocalSaveManager> localSave_;
  std::shared_ptr<lisquet::SaveData> lastUploadedSave_;
  int64_t lastUploadTime_ = std::numeric_limits<int64_t>::min();  // UTC seconds
  bool chapterStarted_ = false;
  bool resumedOnce_ = false;
};

}  // namespace kestrova::player
