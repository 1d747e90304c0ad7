/*
 * Takes the player from the language list through the downloaded texts to the story's files, then
 * keeps balances, the ticket refill countdown, the uploaded save and the shop lists in step with
 * the server. Localize leads to SetLanguage and on to DownloadI18N, which reports the languages to
 * the stored callback; SetupResourcesProvider and LoadLocalSave are steps of their own. A startup
 * download that fails shows an error whose OK runs the same step again. Answers may arrive after
 * this object is gone, so callbacks carry a copy of the shared alive_ flag and test it before they
 * touch a member.
 */
#include "app/app_controller.h"

#include <filesystem>
#include <utility>

#include "data/binary_serializer.h"
#include "engine/engine.h"
#include "platform/core/application.h"
#include "platform/core/clock.h"
#include "platform/core/locale.h"
#include "platform/core/log.h"
#include "platform/core/routine_runner.h"
#include "services/crash_context.h"
#include "services/link_opener.h"
#include "services/local_notifications.h"
#include "shop/minigames.h"
#include "story_ui/text_wrap.h"

namespace kestrova::player {
namespace {

using GS = api::GameService;

std::string Text(const char* key) { return LocalizedText(key).GetText(); }

// A Unix time as the reader's locale writes a short time ("3:05 PM", "15:05"),
// in the clock's local offset.
std::string ShortLocalTime(int64_t unixSeconds) {
  return platform::Locale::ShortTime(platform::CivilFromUtc(unixSeconds, platform::LocalNow().utcOffsetSeconds));
}

// The search goes on behind the inserted text, so a replacement that itself contains `what` is not
// replaced again and the loop ends. `what` must not be empty: an empty text is found at every
// position and the loop would never finish.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

}  // namespace

AppController::AppController(Services services) : services_(std::move(services)) {
  // Read from the member, because the parameter has already been moved from. The schemes are set
  // here so that they are known before OnMaintenance or OpenStoreURL hands over a link.
  LinkOpener::SetDeepLinkSchemes(services_.deepLinkSchemes);
}

AppController::~AppController() {
  // Callbacks still held by the services or routines check this and go quiet.
  *alive_ = false;
  // The countdown is a coroutine that uses this object's members, so it must not resume after
  // destruction. Should there be no host to stop it, its own copy of the flag cleared above ends
  // it at the next check.
  StopTicketRoutine();
}

// ---- error prompt -----------------------------------------------------------------

void AppController::ShowError(const std::string& keyOrText, Action onOk) {
  // A known key is shown and logged as its text. Other text goes to the log alone and the reader
  // sees the general message: "Language list is empty", for example, is no key in the fallback
  // table, so the prompt reads NETWORK_DEFAULT_ERROR.
  std::string message;
  if (LocalizedText::HasKey(keyOrText)) {
    message = LocalizedText(keyOrText).GetText();
    platform::Log::Error(message);
  } else {
    platform::Log::Error(keyOrText);
    message = Text("NETWORK_DEFAULT_ERROR");
  }
  services_.loading->ShowMessage(std::nullopt, message, std::move(onOk));
}

// ---- language, maintenance and forced update ----------------------------------------

LocalizedText::Table AppController::FallbackTexts() {
  // Serves twice: as the whole table when no texts are stored yet, and in DownloadI18N as the
  // layer under the server's texts. The notification texts are absent here, so without server
  // texts the two Schedule functions below only cancel. A translation of MAINTENANCE_MESSAGE2 has
  // to keep its {0}, which OnMaintenance replaces with the time.
  return {
      {"NETWORK_DEFAULT_ERROR", "Something went wrong. Please try again later."},
      {"CHOOSE_LANGUAGE", "Choose your language."},
      {"MAINTENANCE_MESSAGE", "Sorry, We are under maintenance."},
      {"MAINTENANCE_MESSAGE2",
       "We\u2019re currently performing maintenance to improve the performance of our games! We\u2019ll be back "
       "online by {0}. We deeply apologize for the trouble and appreciate your patience."},
      {"MAINTENANCE_TITLE", "Maintenance Underway!"},
      {"MAINTENANCE_OVER", "The maintenance should be over. Try again?"},
      {"FORCE_UPDATE_MESSAGE",
       "Seems like you are using an older app version. Update now for an improved new version!"},
      {"BUTTON_OK", "OK"},
      {"BUTTON_CANCEL", "Cancel"},
      {"NOT_ENOUGH_AVAILABLE_SPACE", "There is not enough free space on this device."},
      {"CACHE_FOLDER_ERROR", "The app's storage folder cannot be used. Please check it and try again."},
      {"SETTING_NAME", "Your name"},
      {"CHAPTER_END_MESSAGE", "End of the chapter"},
      {"BUTTON_CONTINUE", "Next chapter (1 ticket)"},
      {"BUTTON_RESTART_FREE", "Read it again"},
      {"BUTTON_RESTART_TICKET", "Read it again (1 ticket)"},
      {"BUTTON_DRAMA_LIST", "Back to the stories"},
      {"GAME_END_MESSAGE", "The end"},
      {"BUTTON_RESTART_CHAPTER", "Restart the chapter"},
      {"BUTTON_RESTART_EPISODE", "Restart the episode"},
      {"BUTTON_SELECT_SEASON", "Seasons"},
      {"SELECT_SEASON", "Seasons"},
      {"BUTTON_BACK", "Back"},
      {"BUTTON_RESTART_GAME", "Restart"},
      {"BUTTON_SEASONS", "Seasons"},
      {"BUTTON_SHOP", "Shop"},
      {"BUTTON_SETTINGS", "Settings"},
      {"BUTTON_MINIGAME", "Lucky slot"},
      {"BUTTON_MORE_STORIES", "More stories"},
      {"BUTTON_PROFILE", "Profile"},
      {"SETTING_TITLE", "Settings"},
      {"SETTING_USER_TITLE", "Profile"},
      {"SETTING_CHANGE_NAME", "Change name"},
      {"SETTING_LANGUAGE", "Language"},
      {"SETTING_VOLUME", "Volume"},
      {"SETTING_TEXT_BOX", "Text box"},
      {"SETTING_TEXT_ANIMATION", "Text animation"},
      {"SETTING_AUTO_SPEED", "Auto speed"},
      {"VIDEO_AD", "Watch a video"},
      // The app's own dialogs and prompts.
      {"TXT_CONFIRM_EXIT", "Do you want to quit?"},
      {"BUTTON_CLOSE", "Close"},
      {"BUTTON_LATER", "Later"},
      {"BUTTON_SUBMIT", "Submit"},
      {"BUTTON_GET_RUBY", "Get rubies"},
      {"BUTTON_GET_TICKET", "Get tickets"},
      {"MS_NOT_ENOUGH_RUBY", "You do not have enough rubies."},
      {"MS_NOT_ENOUGH_POINT", "You do not have enough points."},
      {"NOT_ENOUGH_RUBY_TO_CHOICE", "You do not have enough rubies for this choice."},
      {"GET_TICKET_NOW", "You are out of tickets. Get more now?"},
      {"LOGIN_BONUS_TITLE", "Login bonus"},
      {"LOGIN_BONUS_RUBY_MESSAGE", "You received 1 ruby."},
      {"LOGIN_BONUS_RUBIES_MESSAGE", "You received {0} rubies."},
      {"CHAPTER_COMPLETE_BONUS_TITLE", "Chapter bonus"},
      {"CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE", "You received 1 ruby."},
      {"CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", "You received {0} rubies."},
      {"EPISODE_DATA_RESET", "Your progress in this episode will be reset. Continue?"},
      {"RESTART_CHAPTER", "Restart the chapter"},
      {"RESTART_EPISODE", "Restart the episode"},
      {"RESTART_FROM_FIRST", "Read the episode again from its first chapter?"},
      {"RESTART_FINAL_CHAPTER", "Read the final chapter again?"},
      {"RESTART_CONFIRM_MESSAGE", "Read this chapter again?"},
      {"EXCHANGE_COMPLETE", "The exchange is complete."},
      {"EXCHANGE_FAILED", "The exchange failed."},
      {"EXCHANGE_UNCONFIRMED", "The exchange could not be confirmed. Your balances are as the server holds them."},
      {"PURCHASE_UNCONFIRMED", "The purchase could not be confirmed. The choice shows what the server holds."},
      {"SPIN_UNCONFIRMED", "The spin could not be confirmed. Your balances are as the server holds them."},
      {"PRICES_UNAVAILABLE", "The prices of the choices could not be loaded. Check your connection; they are asked for again."},
      {"GET_ADBONUS_POINT", "Watch a video to get {0} points?"},
      {"GET_ADBONUS_MULTIPLE_POINT", "Watch a video to multiply your points by {0}?"},
      {"POINT_GET_COMPLETE", "You got {0} points."},
      {"NO_AD_ERROR", "No video is available right now."},
      {"NO_AD_ERROR_2", "The video could not be shown."},
      {"REVIEW_TITLE", "Enjoying the stories?"},
      {"REVIEW_MESSAGE", "Tell us how you like them."},
      {"REVIEW_THANK_YOU_MESSAGE", "Thank you for your review!"},
      // The shop and the minigame.
      {"SHOP_TITLE", "Shop"},
      {"SHOP_TAB_RUBIES", "Rubies"},
      {"SHOP_TAB_TICKETS", "Tickets"},
      {"SHOP_TAB_EXCHANGE", "Exchange"},
      {"SHOP_RUBY_AMOUNT", "{0} rubies"},
      {"SHOP_TICKET_AMOUNT", "{0} tickets"},
      {"BUTTON_EARN_POINTS", "Earn points"},
      {"STORE_NOT_AVAILABLE", "Store purchases are not available in this player."},
      {"JACKPOT_AVAILABLE", "Tap to spin!"},
      {"JACKPOT_UNAVAILABLE", "Come back tomorrow"},
      {"JACKPOT_LOSE", "So close!"},
      {"JACKPOT_SOUND_ON", "Sound"},
      {"JACKPOT_SOUND_OFF", "Muted"},
  };
}

void AppController::Localize(const std::string& packageName, std::shared_ptr<lisquet::LocalUserSettings> settings,
                             LanguagesDone done) {
  // A retry passes these same members back in. The settings pointer and the callback arrive as
  // copies, so moving them into place loses nothing, and assigning the name to itself leaves it as
  // it was.
  packageName_ = packageName;
  // Never null from here on: the language callbacks below read settings_ without a check.
  settings_ = settings ? std::move(settings) : std::make_shared<lisquet::LocalUserSettings>();
  languagesDone_ = std::move(done);

  // Texts kept from an earlier run are used alone, without the fallback layer, until DownloadI18N
  // puts the merged table in place.
  if (auto stored = services_.server->GetI18NStrings()) {
    LocalizedText::Table table;
    for (auto& [key, text] : *stored) table[key] = text;
    LocalizedText::SetI18N(table);
  } else {
    LocalizedText::SetI18N(FallbackTexts());
  }

  auto alive = alive_;
  // This handler and the next are set before the first download, so they are already in place if
  // that request brings a forced update or maintenance. They are set again on each retry.
  services_.server->OnForceUpdate([this, alive] {
    if (*alive) ServerNotAvailable(std::nullopt, Text("FORCE_UPDATE_MESSAGE"), [this] { OpenStoreURL(); });
  });
  services_.server->OnMaintenance([this, alive](int till, api::String link, api::String linkRu) {
    if (*alive) OnMaintenance(till, link, linkRu);
  });

  auto retry = [this, alive] {
    if (*alive) Localize(packageName_, settings_, languagesDone_);
  };
  services_.server->DownloadLanguageList(
      [this, alive, retry](std::vector<api::String> list) {
        if (!*alive) return;
        // Cleared first, because a retry fills the same member again. Entries without a name are
        // dropped.
        languages_.clear();
        for (auto& name : list)
          if (name) languages_.push_back(*name);
        const std::string stored = settings_->language.value_or("");
        // The stored language counts only while the server still lists it. With the list
        // {"English", "Русский"}, a stored "English" is set at once, while a stored "Deutsch"
        // leaves `known` false and brings up the choice. A single language is taken without
        // asking, and an empty list is an error whose OK starts over.
        bool known = false;
        for (auto& name : languages_) known = known || name == stored;
        if (!stored.empty() && known)
          SetLanguage(stored);
        else if (languages_.size() > 1)
          ShowLanguageSelect();
        else if (languages_.size() == 1)
          SetLanguage(languages_.front());
        else
          ShowError("Language list is empty", retry);
      },
      [this, alive, retry](const std::string& error) {
        if (*alive) ShowError(error, retry);
      });
}

void AppController::ShowLanguageSelect() {
  auto alive = alive_;
  services_.loading->ShowList(Text("CHOOSE_LANGUAGE"), languages_, [this, alive](std::optional<std::string> name) {
    if (!*alive) return;
    // The reader has to pick one: no choice shows the list again.
    if (name)
      SetLanguage(*name);
    else
      ShowLanguageSelect();
  });
}

void AppController::SetLanguage(const std::string& language) {
  // Told before the server is asked, and again on each retry, so this hook may hear of a language
  // the server has not yet accepted.
  if (services_.setPlayLanguage) services_.setPlayLanguage(language);
  auto alive = alive_;
  services_.server->SetLanguage(
      language,
      [this, alive, language] {
        if (!*alive) return;
        // Stored only once the server has taken the language, so a failed switch does not change
        // the next start. A save that fails is logged and the sequence goes on with the language
        // in memory.
        if (settings_->language.value_or("") != language) {
          settings_->language = language;
          if (!settings_->Save()) platform::Log::Error("Unable to save the user settings");
        }
        DownloadI18N();
      },
      [this, alive, language](const std::string& error) {
        if (*alive) ShowError(error, [this, alive, language] {
            if (*alive) SetLanguage(language);
          });
      });
}

void AppController::DownloadI18N() {
  auto alive = alive_;
  services_.server->DownloadI18N(
      [this, alive](std::map<std::string, std::string> texts) {
        if (!*alive) return;
        // The server's texts; the app's own prompts stay readable where it has none.
        LocalizedText::Table table = FallbackTexts();
        for (auto& [key, text] : texts) table[key] = text;
        LocalizedText::SetI18N(table);
        // Called but kept, so a later SetLanguage that gets this far reports the list again. It
        // runs after SetI18N so that the receiver already finds the new texts.
        if (languagesDone_) languagesDone_(languages_);
      },
      [this, alive](const std::string& error) {
        if (*alive) ShowError(error, [this, alive] {
            if (*alive) DownloadI18N();
          });
      });
}

void AppController::OnMaintenance(int till, const api::String& link, const api::String& linkRu) {
  // No announced end: the plain message without title or link. The 0 passed on keeps
  // MaintenancePrompt from ever offering a retry.
  if (till < 1) {
    MaintenancePrompt(std::nullopt, Text("MAINTENANCE_MESSAGE"), nullptr, 0);
    return;
  }
  const std::string time = NoBreakSpaces::Replace(ShortLocalTime(till));
  const bool russian = settings_ && settings_->language.value_or("") == "Русский";
  // The Russian link needs both the matching language and a non-empty address; otherwise the
  // general link is taken. If that is missing too, `action` stays empty and OK only brings the
  // prompt back.
  const std::string chosen = russian && linkRu && !linkRu->empty() ? *linkRu : link.value_or("");
  Action action;
  // Server links go only to the link opener (web and configured schemes), never to a shell.
  if (!chosen.empty()) action = [chosen] { LinkOpener::Open(chosen); };
  MaintenancePrompt(Text("MAINTENANCE_TITLE"), ReplaceAll(Text("MAINTENANCE_MESSAGE2"), "{0}", time), action, till);
}

void AppController::MaintenancePrompt(const std::optional<std::string>& title, const std::string& message,
                                      Action action, int till) {
  services_.loading->SetVisible(true);
  services_.loading->SetHudVisible(false);
  auto alive = alive_;
  // Until the announced end (without one: always) the prompt comes back after
  // every OK; after it the reader is offered to try again.
  services_.loading->ShowMessage(title, message, [this, alive, title, message, action, till] {
    // The action made in OnMaintenance holds its own copy of the link and uses no member, so it
    // can run ahead of the alive check.
    if (action) action();
    if (!*alive) return;
    // The clock is read when OK is pressed, not when the prompt appears. With till = 1000, an OK
    // at 999 shows the prompt again and one at 1000 offers the retry.
    if (till <= 0 || NowUnixSeconds() < till) {
      MaintenancePrompt(title, message, action, till);
      return;
    }
    services_.loading->ShowMessage(std::nullopt, Text("MAINTENANCE_OVER"), [this, alive] {
      if (*alive) StartSequence();
    });
  });
}

// Takes no end time, so unlike MaintenancePrompt it has no branch that leads out of the loop.
void AppController::ServerNotAvailable(const std::optional<std::string>& title, const std::string& message,
                                       Action action) {
  services_.loading->SetVisible(true);
  services_.loading->SetHudVisible(false);
  auto alive = alive_;
  // The prompt comes back after every OK: the app stays blocked.
  services_.loading->ShowMessage(title, message, [this, alive, title, message, action] {
    if (action) action();
    if (*alive) ServerNotAvailable(title, message, action);
  });
}

void AppController::OpenStoreURL() {
  // packageName_ is set at the top of Localize, before the handler that leads here is registered.
  // The configured address must not carry a query of its own, since "?id=" is appended as it
  // stands.
  LinkOpener::Open(services_.storeDetailsUrl + "?id=" + packageName_);
}

// ---- user status, ticket refill and reminders -----------------------------------------

int32_t AppController::NowUnixSeconds() const {
  // Narrowed to 32 bits to match the status time stamps and the maintenance end it is compared
  // with; that range lasts until January 2038. The upload age in ProcessApplicationPause uses the
  // full 64-bit clock value instead.
  return static_cast<int32_t>(platform::Clock::Current().UtcNowSeconds());
}

void AppController::UpdateBalances(int32_t points, int32_t tickets, int32_t rubies) {
  // The rest of the status (timers, user id, language) stays as the server last sent it.
  Status full = lastStatus_.value_or(Status{});
  // Without an earlier status the other fields start from their defaults. Unlike UpdateUserStatus,
  // this leaves a running refill countdown alone, because no new time stamp came with the
  // balances.
  full.point = points;
  full.ticket = tickets;
  full.ruby = rubies;
  lastStatus_ = full;
  if (services_.menus) services_.menus->UpdateStatus(full, nullptr);
}

void AppController::UpdateUserStatus(const OptionalStatus& status, Action done) {
  // An answer without a status keeps the last known one. `done` is only handed on to the menus, so
  // it is not called when there is no status or no menus; callers must not rely on it to continue.
  if (!status) return;
  lastStatus_ = *status;
  Minigames::SetPoints(status->point);
  UpdateRefillTimers(*status);
  if (services_.menus) services_.menus->UpdateStatus(*status, std::move(done));
}

void AppController::StopTicketRoutine() {
  if (!ticketRoutine_) return;
  // Without a host there is nobody to carry out the stop, but the handle is dropped all the same
  // so that it is not used again.
  if (platform::RoutineRunner::host()) platform::RoutineRunner::Stop(*ticketRoutine_);
  ticketRoutine_.reset();
}

void AppController::UpdateRefillTimers(const Status& status) {
  // Ends the old countdown before looking at the new stamp, so two never compete to ask for a
  // refill, and a status without a refill time (0 or less) leaves none running.
  StopTicketRoutine();
  if (status.freeTicketTimeStamp <= 0) return;
  // May be zero or negative when the refill is already due; ScheduleRefillNotification ignores
  // such values and the routine below asks the server straight away.
  ScheduleRefillNotification(status.freeTicketTimeStamp - NowUnixSeconds());
  // The routine may end within Start; it clears the handle itself then.
  ticketRoutine_ = platform::RoutineHandle{};
  auto handle = platform::RoutineRunner::Start(TicketUpdateRoutine(status, alive_));
  if (ticketRoutine_) ticketRoutine_ = handle;
}

// Both parameters are taken by value because they live on in the coroutine across its waits, where
// a reference could outlast what it points to. The flag is tested after each wait, before a member
// is used.
platform::Routine AppController::TicketUpdateRoutine(Status status, std::shared_ptr<bool> alive) {
  for (;;) {
    if (!*alive) co_return;
    const int32_t remaining = status.freeTicketTimeStamp - NowUnixSeconds();
    if (remaining <= 0) {
      // Cleared before the request: the answer goes through UpdateUserStatus to StopTicketRoutine,
      // which would otherwise try to stop the very routine that is making the call.
      ticketRoutine_.reset();
      // A failed request is dropped without a message or a retry. The next status that passes
      // through UpdateRefillTimers starts a new countdown.
      services_.server->RequestTicketRefill(
          [this, alive](bool, OptionalStatus newStatus) {
            if (*alive) UpdateUserStatus(newStatus, nullptr);
          },
          [](const std::string&) {});
      co_return;
    }
    // Waits a tenth of what is left, then reads the clock again, so a late wake-up or a changed
    // clock corrects itself. With 3600 seconds left it waits 360, then with 3240 left 324, and so
    // on; at 101 the whole-number division gives 10. From 100 down it looks twice a second, to ask
    // close to the due moment.
    if (remaining >= 101)
      co_await platform::WaitForSeconds{static_cast<double>(remaining / 10)};
    else
      co_await platform::WaitForSeconds{0.5};
  }
}

void AppController::ScheduleRefillNotification(int32_t seconds) {
  // Returns before the cancel, so a refill that is already due leaves an earlier notification as
  // it is.
  if (seconds < 1) return;
  LocalNotifications::Cancel(LocalNotifications::kTicketRefillId);
  // The old notification is gone by now even if the texts are missing; a new one needs both title
  // and message.
  if (LocalizedText::HasKey("TICKET_REFILL_TITLE") && LocalizedText::HasKey("TICKET_REFILL_MESSAGE"))
    LocalNotifications::Schedule(LocalNotifications::kTicketRefillId, Text("TICKET_REFILL_TITLE"),
                                 Text("TICKET_REFILL_MESSAGE"), seconds);
}

void AppController::ScheduleWeeklyReminder() {
  // Cancelling first means the delay counts from the latest call, so repeated calls push the
  // reminder back rather than add to it.
  LocalNotifications::Cancel(LocalNotifications::kWeeklyReminderId);
  if (LocalizedText::HasKey("REMIND_USER_IN_A_WEEK_TITLE") && LocalizedText::HasKey("REMIND_USER_IN_A_WEEK"))
    LocalNotifications::Schedule(LocalNotifications::kWeeklyReminderId, Text("REMIND_USER_IN_A_WEEK_TITLE"),
                                 Text("REMIND_USER_IN_A_WEEK"), LocalNotifications::kWeeklyReminderDelay);
}

// ---- content provider -------------------------------------------------------------------

void AppController::MoveLegacyCache(const std::string& legacyFolder, const std::string& cacheFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The old folder is removed at the end, so once that has worked later runs stop here.
  if (!fs::is_directory(legacyFolder, ec)) return;
  fs::create_directories(cacheFolder, ec);
  // Only the files lying directly in the old folder; a file that will not
  // move is left behind and goes with the folder.
  for (fs::directory_iterator it(legacyFolder, ec), end; !ec && it != end; it.increment(ec)) {
    // Each file has its own error code. With the shared `ec`, one file that cannot be moved would
    // end the loop and the rest would be deleted with the folder. A file of the same name in the
    // new folder is replaced.
    std::error_code one;
    if (!it->is_regular_file(one)) continue;
    fs::rename(it->path(), fs::path(cacheFolder) / it->path().filename(), one);
  }
  fs::remove_all(legacyFolder, ec);
}

bool AppController::IsPlainFolderName(const std::string& name) {
  // "." would name the data folder itself and ".." the folder above it, so moving and deleting
  // would reach files outside the story's own folder. A name such as "..a" is an ordinary one and
  // passes. Characters are compared as unsigned, because as signed values the bytes of non-ASCII
  // UTF-8 text would be negative and count as control characters.
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

void AppController::SetupResourcesProvider(const std::string& packageName, ProviderDone done) {
  namespace fs = std::filesystem;
  services_.loading->SetVisible(true);
  auto alive = alive_;
  // The server names the folders: only a plain name may build a path that
  // files are moved into and deleted from.
  if (!IsPlainFolderName(packageName)) {
    // The retry gets the same name, so this prompt returns after each OK and `done` is never
    // reached.
    ShowError("package name is not a plain folder name: \"" + packageName + "\"", [this, alive, packageName, done] {
      if (*alive) SetupResourcesProvider(packageName, done);
    });
    return;
  }
  const std::string cacheFolder = (fs::path(platform::Application::persistentDataPath()) / "data" / packageName).string();
  const std::string legacyFolder =
      (fs::path(platform::Application::temporaryCachePath()) / "app/assets/" / packageName).string();
  // Done before the provider is made, so that the moved files already lie in the folder it is
  // given.
  MoveLegacyCache(legacyFolder, cacheFolder);
  services_.server->DownloadResourcesList(
      [alive, cacheFolder, done](std::vector<api::GameService::ResourceEntry> list) {
        if (!*alive) return;
        platform::Log::Info("resource list: " + std::to_string(list.size()) + " files");
        for (auto& item : list) platform::Log::Info("  " + item.name + " " + item.hash);
        std::vector<WebResProvider::Entry> entries;
        entries.reserve(list.size());
        for (auto& item : list)
          entries.push_back({item.name, item.hash, item.url.value_or(""), item.key, false, item.sizeKb});
        auto provider = std::make_shared<WebResProvider>(entries, true, cacheFolder, std::nullopt);
        // An empty list is more likely a server fault than a story without files.
        if (!entries.empty()) provider->DeleteUnusedFiles(nullptr);
        // Published before `done` runs, so the receiver can already load through the shared
        // provider.
        ResourceProvider::provider = provider;
        if (done) done(provider);
      },
      [this, alive, packageName, done](const std::string& error) {
        if (*alive) ShowError(error, [this, alive, packageName, done] {
            if (*alive) SetupResourcesProvider(packageName, done);
          });
      });
}

// ---- local save, upload and pause --------------------------------------------------------

void AppController::LoadLocalSave(const std::optional<std::string>& userId,
                                  const std::optional<std::string>& language, Action done) {
  // Until the first call localSave_ is null, which UploadSave and ProcessApplicationPause take to
  // mean that there is nothing to save. `done` runs before this function returns.
  if (!localSave_) localSave_ = std::make_unique<lisquet::LocalSaveManager>();
  localSave_->Load(userId, language);
  if (done) done();
}

void AppController::UploadSave(Action done, bool showNetworkErrors) {
  std::shared_ptr<lisquet::SaveData> save;
  // Only a started chapter has progress worth sending, and a save equal to the last one uploaded
  // is not sent again. `done` is called in these cases too, so a caller can go on without knowing
  // whether a request was made.
  if (localSave_ && localSave_->HasSave() && chapterStarted_) save = localSave_->GetSave();
  if (!save || save->Compare(lastUploadedSave_.get())) {
    if (done) done();
    return;
  }
  auto alive = alive_;
  // A deep copy of what goes out, so later changes to the live save are seen as changes.
  std::shared_ptr<lisquet::SaveData> sent = CopySave(*save);
  services_.server->SaveGameProgress(
      save,
      [this, alive, sent, done](api::GameService::SavePtr stored) {
        if (!*alive) return;
        // The reader may have moved on while the answer was on its way: the
        // server's copy then describes an older place and is not adopted.
        if (stored && localSave_ && sent && localSave_->GetSave()->Compare(sent.get()))
          localSave_->ReplaceSave(stored);
        // Set on success only, so after a failed upload the next pause does not take the save for
        // a fresh one.
        lastUploadTime_ = platform::Clock::Current().UtcNowSeconds();
        // `sent` is null when the copy could not be made. The server's save is then not adopted
        // above, and the old comparison copy stays, so the next call may upload again.
        if (sent) lastUploadedSave_ = sent;
        if (done) done();
      },
      [this, alive, done, showNetworkErrors](const std::string& error) {
        if (!*alive) return;
        // A failure does not hold the caller up: `done` follows either the reader's OK or, with
        // errors hidden, at once.
        if (showNetworkErrors)
          ShowError(error, done);
        else if (done)
          done();
      });
}

std::shared_ptr<lisquet::SaveData> AppController::CopySave(const lisquet::SaveData& save) {
  // Copies by writing the save to bytes and reading it back, so nothing is shared with the live
  // object. Compression would be wasted on bytes that are read again at once. If either half fails
  // the result is null, which UploadSave allows for.
  data::WriteOptions plain;
  plain.compression = data::Compression::None;
  if (auto bytes = data::BinarySerializer::Serialize(save, plain); bytes.ok())
    if (auto copy = data::BinarySerializer::Deserialize<lisquet::SaveData>(bytes.value()))
      return std::make_shared<lisquet::SaveData>(std::move(*copy));
  return nullptr;
}

void AppController::ProcessApplicationPause(bool paused) {
  if (!localSave_) {
    // Before a save is loaded there is no story to upload or hold, so only the crash mark changes.
    CrashContext::SetSuspend(paused ? std::optional<std::string>("pn") : std::nullopt);
    return;
  }
  // This mark stands during the work below and the last line replaces it, so the mark found in a
  // crash report shows whether the call had finished.
  CrashContext::SetSuspend(paused ? "ps" : "us");
  const bool enginePausedNow = services_.isEnginePaused ? services_.isEnginePaused() : Engine::IsPaused();
  if (paused) {
    // A story the menus (or a dialog) paused stays paused when the app comes back.
    pausedBeforeSuspend_ = enginePausedNow;
    const int64_t now = platform::Clock::Current().UtcNowSeconds();
    // The lowest value stands for "never uploaded" and must be tested first: subtracting it from
    // the time would overflow. A recent upload is not repeated, and errors stay hidden because the
    // app is leaving the screen.
    if (lastUploadTime_ == std::numeric_limits<int64_t>::min() || now - lastUploadTime_ > kPauseUploadAge)
      UploadSave(nullptr, false);
  } else {
    auto alive = alive_;
    // Time has passed while the app was away, so the countdown is set up afresh. Balances and
    // menus are not updated from this answer.
    services_.server->GetUserStatus(
        [this, alive](OptionalStatus status) {
          if (*alive && status) UpdateRefillTimers(*status);
        },
        [](const std::string& error) { platform::Log::Error(error); });
    // Captures `this`, so the ad's callback below has to test `alive` before calling it.
    auto setPaused = [this](bool on) {
      if (services_.setEnginePaused)
        services_.setEnginePaused(on);
      else
        Engine::SetPaused(on);
    };
    // Copied out before the member is reset, because the ad may close much later, even after
    // another suspend has set the flag. If the story was already paused before the suspend, this
    // is false and neither branch below sets it running.
    const bool unpause = !pausedBeforeSuspend_;
    pausedBeforeSuspend_ = false;
    if (resumedOnce_ && !enginePausedNow && services_.menus) {
      // The story holds while the ad is up.
      setPaused(true);
      services_.menus->ShowAd(kAdAppResumed, [alive, setPaused, unpause] {
        if (*alive && unpause) setPaused(false);
      });
    } else if (unpause) {
      setPaused(false);
    }
  }
  if (services_.menus) services_.menus->SetAppPaused(paused);
  CrashContext::SetSuspend(paused ? std::optional<std::string>("pe") : std::nullopt);
}

// ---- shop lists and exchange ------------------------------------------------------------

std::string AppController::PriceUnit(GS::Currency currency) {
  switch (currency) {
    case GS::Currency::Ruby:
      return "ruby";
    case GS::Currency::Ticket:
      return "ticket";
    case GS::Currency::Point:
      return "pt";
    default:
      return "";
  }
}

void AppController::InitShop(Action done) {
  auto alive = alive_;
  // `done` runs after success and after failure, so a start that waits for the shop goes on
  // without it.
  services_.server->GetShopProducts(
      [this, alive, done](std::optional<std::vector<GS::ShopItem>> products,
                          std::optional<std::vector<GS::ExchangeItem>> offers) {
        if (!*alive) return;
        std::vector<ui::ShopEntry> entries;
        // This player has no store to buy through: the packs are listed with the
        // server's display price, and a tap says why they cannot be bought here.
        for (const auto& product : products.value_or(std::vector<GS::ShopItem>{})) {
          // The shop has pack tabs for rubies and tickets only; a pack in another currency has no
          // place to be listed.
          if (product.currency != GS::Currency::Ruby && product.currency != GS::Currency::Ticket) continue;
          ui::ShopEntry entry;
          const bool ruby = product.currency == GS::Currency::Ruby;
          entry.tab = ruby ? ui::ShopTab::Rubies : ui::ShopTab::Tickets;
          entry.currency = ruby ? ui::ShopCurrency::Ruby : ui::ShopCurrency::Ticket;
          entry.price = product.price.value_or("");
          entry.amount = product.amount;
          entry.featured = product.hotDeal;
          entry.onSelect = [this, alive] {
            if (*alive && services_.menus) services_.menus->ShowMessage(std::nullopt, Text("STORE_NOT_AVAILABLE"), nullptr);
          };
          entries.push_back(std::move(entry));
        }
        for (const auto& offer : offers.value_or(std::vector<GS::ExchangeItem>{})) {
          ui::ShopEntry entry;
          entry.tab = ui::ShopTab::Exchange;
          entry.currency = offer.currency == GS::Currency::Ruby ? ui::ShopCurrency::Ruby : ui::ShopCurrency::Ticket;
          // A price of 300 points reads "300 pt". The unit is fixed text and does not come from
          // the language table.
          entry.price = std::to_string(offer.price) + " " + PriceUnit(offer.priceCurrency);
          entry.amount = offer.amount;
          entry.featured = false;
          // The offer is captured by value, since the server's list is gone by the time the reader
          // taps.
          entry.onSelect = [this, alive, offer] {
            if (*alive) Exchange(offer);
          };
          entries.push_back(std::move(entry));
        }
        if (services_.menus) services_.menus->SetShopEntries(std::move(entries), nullptr);
        if (done) done();
      },
      [this, alive, done](const std::string& error) {
        if (!*alive) return;
        platform::Log::Error(error);
        if (services_.menus)
          services_.menus->SetShopEntries(std::nullopt, [this, alive](Action menusDone) {
            if (!*alive) return;
            services_.loading->SetHudVisible(true);
            InitShop([this, alive, menusDone] {
              if (!*alive) return;
              services_.loading->SetHudVisible(false);
              if (menusDone) menusDone();
            });
          });
        if (done) done();
      });
}

void AppController::Exchange(const GS::ExchangeItem& offer) {
  // Only a price in points is checked here, before the busy indicator goes up; for other prices,
  // or without menus, the server decides. From the next line on, each way out has to take the
  // indicator down again.
  if (offer.priceCurrency == GS::Currency::Point && services_.menus &&
      !services_.menus->CheckRequiredAssets(0, 0, offer.price))
    return;
  services_.loading->SetHudVisible(true);
  auto alive = alive_;
  services_.server->RequestExchange(
      offer.id,
      [this, alive](OptionalStatus status) {
        if (!*alive) return;
        services_.loading->SetHudVisible(false);
        UpdateUserStatus(status, nullptr);
        if (services_.menus) services_.menus->ShowMessage(std::nullopt, Text("EXCHANGE_COMPLETE"), nullptr);
      },
      [this, alive](const std::string& error) {
        if (!*alive) return;
        // "Failed" may be said only when the exchange is known not to have happened. If it is
        // merely unconfirmed, that message could lead the reader to try again and pay twice.
        if (!GS::IsUnconfirmed(error)) {
          services_.loading->SetHudVisible(false);
          if (services_.menus) services_.menus->ShowMessage(std::nullopt, Text("EXCHANGE_FAILED"), nullptr);
          return;
        }
        // It may have been applied, or land yet: behind the busy indicator until the
        // server's balances can be trusted, then the shop shows them and says it is not known.
        services_.server->GetUserStatusAfterSpends(
            [this, alive](OptionalStatus status) {
              if (!*alive) return;
              services_.loading->SetHudVisible(false);
              UpdateUserStatus(status, nullptr);
              if (services_.menus) services_.menus->ShowMessage(std::nullopt, Text("EXCHANGE_UNCONFIRMED"), nullptr);
            },
            [this, alive](const std::string&) {
              // The balances could not be fetched either, so the last known ones stay and the
              // reader gets the same message.
              if (!*alive) return;
              services_.loading->SetHudVisible(false);
              if (services_.menus) services_.menus->ShowMessage(std::nullopt, Text("EXCHANGE_UNCONFIRMED"), nullptr);
            });
      });
}

}  // namespace kestrova::player
