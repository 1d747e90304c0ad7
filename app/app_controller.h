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
#include "app/season_thumbnails.h"
#include "data/story_data_loader.h"
#include "story_ui/backlog_recorder.h"
#include "story_ui/play_session.h"
#include "content/web_res_provider.h"
#include "data/local_save_manager.h"
#include "data/local_user_settings.h"
#include "platform/core/routine.h"
#include "platform/core/wake_time.h"
#include "services/localized_text.h"

namespace kestrova::player {
class SaveWriter;
namespace ui {
class MenuController;
}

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

    // The road from the login into a chapter. Unset parts end the sequence
    // at the step that needs them (tests of the earlier steps).
    std::string packageName;
    ui::MenuController* menuController = nullptr;
    PlaySession* playSession = nullptr;
    IGameUI* gameUI = nullptr;
    std::function<bool()> japaneseLayout;
    // client, menu, text, loading and minigames; the save and backlog are filled in here.
    PlaySessionServices playServices;
    // Where chapter and scene files are read; the current provider when null.
    std::function<data::IDataSource*()> dataSource;
    // Download progress on the loading screen (kilobytes).
    std::function<void(int loadedKb, int totalKb)> showProgress;
    // Hands the chapter's scene data to the 2D scene (none when the chapter has none).
    std::function<void(const std::shared_ptr<drama::Scene2DData>&)> setScene;
    // Called when the chapter is running (the engine loaded the save point).
    std::function<void()> onPlaying;
    // Installs the menus' bonus, ad and minigame actions at the end of each
    // run's menu step (MenuActions); none leaves those buttons without actions.
    std::function<void(const api::GameService::Bonus&, std::shared_ptr<lisquet::LocalUserSettings>)>
        installMenuActions;
    // Link schemes opened besides http and https (the social apps' deep links).
    std::vector<std::string> deepLinkSchemes{"fb", "twitter", "instagram"};
    // The games-services sign-in before each login: the signed-in player id,
    // or none. Unset: none at once.
    std::function<void(std::function<void(std::optional<std::string>)>)> signIn;
    // The analytics service's login and chapter-download events (none: not told).
    std::function<void()> trackLogin;
    std::function<void(int reports, int ms)> trackAssetDownload;
    // The store's writer of the save files (none: they are written on the frame).
    SaveWriter* saveWriter = nullptr;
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
  // The maintenance prompt: blocks until `till` (Unix seconds; 0 = not
  // announced: for good), then offers to start again.
  void MaintenancePrompt(const std::optional<std::string>& title, const std::string& message, Action action, int till);
  void OpenStoreURL();
  void OnMaintenance(int till, const api::String& link, const api::String& linkRu);
  static LocalizedText::Table FallbackTexts();

  // ---- user status, ticket refill and reminders
  void UpdateUserStatus(const OptionalStatus& status, Action done);
  // A status of the three balances only, as the play session reports them.
  void UpdateBalances(int32_t points, int32_t tickets, int32_t rubies);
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
  // One path component: not empty, ".", ".."; no slash, backslash, NUL or control character.
  static bool IsPlainFolderName(const std::string& name);

  // ---- local save, upload and pause
  void LoadLocalSave(const std::optional<std::string>& userId, const std::optional<std::string>& language,
                     Action done);
  void UploadSave(Action done, bool showNetworkErrors);
  void ProcessApplicationPause(bool paused);
  static std::shared_ptr<lisquet::SaveData> CopySave(const lisquet::SaveData& save);
  lisquet::LocalSaveManager* localSave() const { return localSave_.get(); }
  const std::shared_ptr<lisquet::SaveData>& lastUploadedSave() const { return lastUploadedSave_; }
  void SetChapterStarted(bool started) { chapterStarted_ = started; }
  void SetResumedOnce(bool resumed) { resumedOnce_ = resumed; }

  // ---- the start sequence, seasons, download and play
  void StartSequence();
  void LoadSettings(std::function<void(std::shared_ptr<lisquet::LocalUserSettings>)> done);
  using LoginDone = AppServer::LoginDone;
  void Login(LoginDone done);
  void InitUI(const api::GameService::Bonus& bonus, const OptionalStatus& status,
              std::shared_ptr<lisquet::LocalUserSettings> settings, const std::vector<std::string>& languages,
              Action done);
  void ChangeLanguage(const std::optional<std::string>& language);
  using SaveDone = std::function<void(std::shared_ptr<lisquet::SaveData>)>;
  void SetupSeasons(std::shared_ptr<drama::DramaData> drama, SaveDone done);
  void LoadSaveData(std::shared_ptr<drama::DramaData> drama, SaveDone done);
  void SelectEpisode(const std::optional<std::string>& episodeId, int episodeCount, SaveDone done);
  // Landscape: the screen turns to landscape-left and may rotate only between
  // the two landscape sides; anything else: portrait, rotating only upright
  // or upside down. The window layer follows the screen's orientation.
  static void SetOrientation(drama::DramaData::Orientation orientation);
  static const drama::DramaData::Chapter* FindChapter(const drama::DramaData& drama,
                                                      const std::optional<std::string>& episodeId,
                                                      const std::optional<std::string>& chapterId);
  void LoadResources(std::shared_ptr<WebResProvider> provider, drama::DramaData::Chapter chapter, Action done);
  // The OK of a chapter's load error: the load again, or after a failed retry
  // the episode list.
  Action RetryOrLeave(Action again);
  // Back to the episode list, the engine cleared.
  Action LeaveToSeasons();
  void Play(std::shared_ptr<WebResProvider> provider, std::shared_ptr<drama::DramaData> drama,
            const std::string& language);
  void UpdatePlayerName(const std::string& name);
  void SetupNickname(std::shared_ptr<drama::DramaData> drama);
  void LoadGame();
  // Backlog key of an episode: "<language>/backlog", "<language>/backlog<n>" from the second on.
  static std::string BacklogKey(const drama::DramaData& drama, const std::string& language,
                                const std::optional<std::string>& episodeId);
  void Update(float dt);
  // When Update next has work by time alone (the local save's debounce).
  platform::WakeTime NextWake() const;
  // Writes a debounced save point now (the app is closing).
  void FlushLocalSave();
  // The writer could not put the save file at `path` on disk: it is written
  // again, through, so the local save's own error path takes over.
  void RewriteLocalSave(const std::string& path);
  BacklogRecorder* backlog() const { return backlog_.get(); }
  bool chapterStarted() const { return chapterStarted_; }
  static constexpr const char* kEpisodeCountKey = "ep_count";

  // ---- shop lists and exchange
  void InitShop(Action done);
  void Exchange(const api::GameService::ExchangeItem& offer);
  static std::string PriceUnit(api::GameService::Currency currency);

 private:
  platform::Routine TicketUpdateRoutine(Status status, std::shared_ptr<bool> alive);
  void ListSeasons(std::shared_ptr<drama::DramaData> drama, SaveDone done);
  void StopTicketRoutine();

  // The local save as the play session's save point.
  class SavePoint : public ISavePoint {
   public:
    explicit SavePoint(AppController& owner) : owner_(owner) {}
    SavePtr GetSave() override { return owner_.localSave_ ? owner_.localSave_->GetSave() : nullptr; }
    void ReplaceSave(SavePtr save) override;
    void SetCommandId(const std::optional<std::string>& commandId, bool deferred, Action onWritten) override;
    bool IsChapterEndReported() override;
    void MarkChapterEndReported() override;
    // The pref naming the save point whose chapter end the server took.
    static constexpr const char* kReportedEndKey = "ReportedChapterEnd";

   private:
    // The save's file and place, as the pref holds it; empty without a save.
    std::string Place() const;
    AppController& owner_;
  };

  Services services_;
  SavePoint saveAdapter_{*this};
  // The last full status the server sent: what a balances-only update keeps.
  std::optional<Status> lastStatus_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // The language step's inputs, kept for its retries.
  std::string packageName_;
  std::shared_ptr<lisquet::LocalUserSettings> settings_;
  std::vector<std::string> languages_;
  LanguagesDone languagesDone_;

  std::optional<platform::RoutineHandle> ticketRoutine_;

  // The start sequence's values, kept for its reruns and the replay action.
  std::shared_ptr<lisquet::LocalUserSettings> runSettings_;
  std::shared_ptr<drama::DramaData> drama_;
  std::shared_ptr<WebResProvider> provider_;
  std::unique_ptr<BacklogRecorder> backlog_;
  std::shared_ptr<BacklogRecorder> retiredBacklog_;
  std::optional<platform::RoutineHandle> settingsWrite_;
  std::shared_ptr<SeasonThumbnails> thumbnails_;  // the season list's pictures of this run
  uint64_t run_ = 0;  // start-sequence runs: answers of an earlier run are dropped

  std::unique_ptr<lisquet::LocalSaveManager> localSave_;
  std::shared_ptr<lisquet::SaveData> lastUploadedSave_;
  int64_t lastUploadTime_ = std::numeric_limits<int64_t>::min();  // UTC seconds
  bool chapterStarted_ = false;
  bool resumedOnce_ = false;
  bool pausedBeforeSuspend_ = false;  // the story was paused (menus) when the app went to the background
  int failedLoads_ = 0;  // a chapter's files that did not load, in a row
};

}  // namespace kestrova::player
