// The start sequence as a whole: settings, language, login, menus, shop,
// content provider, local save, then the season choice, the chapter's
// download and the chapter itself.
#include <algorithm>
#include <chrono>
#include <utility>

#include "app/app_controller.h"
#include "app/loading_ui.h"
#include "app/menu_controller.h"
#include "app/menu_controller_adapter.h"
#include "app/menu_ui.h"
#include "app/save_writer.h"
#include "content/provider_data_source.h"
#include "data/file_store.h"
#include "engine/engine.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/routine_runner.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"

namespace kestrova::player {
namespace {

using GS = api::GameService;

std::string Text(const char* key) { return LocalizedText(key).GetText(); }

// Uses the steady clock, so a change of the device's date or time during a download does not bend
// the measured length. Only the difference of two calls means anything.
double RealSeconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

void AppController::Update(float dt) {
  if (localSave_) localSave_->Tick(dt);
}

// Update does nothing but tick the local save, so the wake time follows from the save's state
// alone: a running debounce, a write still due, or nothing to do. Without a local save there is
// nothing to wake for.
platform::WakeTime AppController::NextWake() const {
  if (!localSave_) return platform::WakeTime::Never();
  // The debounce runs down by at most kMaxStep a tick, so a long sleep would not end it sooner.
  if (localSave_->deferTimer() > 0)
    return platform::WakeTime::At(platform::Time::time() +
                                  std::min(localSave_->deferTimer(), lisquet::LocalSaveManager::kMaxStep));
  // With the debounce at zero but a write still due, idle-pace wakes keep Update, and so Tick,
  // being called until the write is no longer due.
  return localSave_->writeDue() ? platform::WakeTime::IdlePace() : platform::WakeTime::Never();
}

void AppController::FlushLocalSave() {
  if (!localSave_ || !localSave_->HasSave()) return;
  // Setting the save's own command id again leaves the story's place as it is; passing false for
  // deferred is what forces the write now. With no debounce running and no write due, the file is
  // left alone.
  if (localSave_->deferTimer() > 0 || localSave_->writeDue())
    localSave_->SetCommandId(localSave_->GetSave()->commandId, false);
}

void AppController::RewriteLocalSave(const std::string& path) {
  // The conditional makes a temporary, and binding it to a const reference keeps it alive to the
  // end of the function, so name can be used below even when there is no local save.
  const auto& name = localSave_ ? localSave_->savePath() : std::nullopt;
  const auto held = name ? data::FileStore::GetPath(*name) : std::nullopt;
  // A write failure can be reported after the language, and with it the save file, has changed.
  // Only if the file now in use resolves to the same full path may it be written again; otherwise
  // this save's contents would answer for another file.
  if (!held || *held != path || !localSave_->GetSave()) {
    // The save it held has gone (another language's file since): nothing holds it to write again.
    platform::Log::Error("Unable to write save data " + path);
    return;
  }
  // A debounce under way writes the newest state, with the live variables; else
  // what the save holds, which is what the failed write took.
  if (localSave_->deferTimer() > 0) localSave_->SetCommandId(localSave_->GetSave()->commandId, false);
  else localSave_->ReplaceSave(localSave_->GetSave());
}

void AppController::StartSequence() {
  // Every start takes a new number, so a language change in the middle of an earlier run makes
  // that run's pending answers stop at their next current() check. If run 1 waits for its login
  // and run 2 starts, run_ is 2 and the answer of run 1 is dropped.
  const uint64_t run = ++run_;
  auto alive = alive_;
  // The order of the test matters: run_ is a member, so it may be read only after alive has shown
  // that the controller still exists.
  auto current = [this, alive, run] { return *alive && run == run_; };
  LoadSettings([this, current](std::shared_ptr<lisquet::LocalUserSettings> settings) {
    if (!current()) return;
    runSettings_ = settings;
    Localize(services_.packageName, settings, [this, current, settings](std::vector<std::string> languages) {
      if (!current()) return;
      Login([this, current, settings, languages](GS::DramaPtr drama, GS::Constants constants, GS::Bonus bonus,
                                                 OptionalStatus status) {
        if (!current()) return;
        drama_ = drama;
        if (services_.menuController) services_.menuController->OpenAppDelay = constants.appOpenTimeout;
        InitUI(bonus, status, settings, languages, [this, current, drama, status, settings] {
          if (!current()) return;
          InitShop([this, current, drama, status, settings] {
            if (!current()) return;
            // A login can succeed without drama data. That is checked only here, so the menus and
            // the shop are already set up when the prompt comes up. The prompt gets no action, and
            // the run ends at it.
            if (!drama) {
              ShowError("chapter data load error", nullptr);
              return;
            }
            SetupResourcesProvider(drama->package.value_or(""), [this, current, drama, status, settings](
                                                                    std::shared_ptr<WebResProvider> provider) {
              if (!current()) return;
              provider_ = provider;
              std::optional<std::string> userId;
              if (status) userId = status->identifier;
              LoadLocalSave(userId, settings->language, [this, current, drama, provider, settings] {
                if (!current()) return;
                // With more than one season this continuation can run many times in one run: each
                // season the reader picks calls it again with that season's save, which leads to a
                // new chapter search, download and Play. It must therefore not use up its captured
                // values.
                SetupSeasons(drama, [this, current, drama, provider, settings](std::shared_ptr<lisquet::SaveData> save) {
                  if (!current() || !save) return;
                  const auto* chapter = FindChapter(*drama, save->episodeId, save->chapterId);
                  if (!chapter) {
                    ShowError("chapter data load error: no chapter " + save->chapterId.value_or("-"), nullptr);
                    return;
                  }
                  // FindChapter returns a pointer into drama, but LoadResources takes the chapter
                  // by value, so its retries do not depend on that pointer.
                  LoadResources(provider, *chapter, [this, current, drama, provider, settings] {
                    if (current()) Play(provider, drama, settings->language.value_or(""));
                  });
                });
              });
            });
          });
        });
      });
    });
  });
}

// Calls done before it returns, and never with a null pointer: when the settings file cannot be
// read, a default object takes its place. The later steps use settings without checking it.
void AppController::LoadSettings(std::function<void(std::shared_ptr<lisquet::LocalUserSettings>)> done) {
  auto settings = lisquet::LocalUserSettings::Read(lisquet::LocalUserSettings::kFileName);
  if (!settings) settings = std::make_shared<lisquet::LocalUserSettings>();
  // The playback preferences hold from the first screen on, not only from the menus.
  Engine::ApplySettings(settings.get());
  if (done) done(std::move(settings));
}

void AppController::Login(LoginDone done) {
  chapterStarted_ = false;
  auto alive = alive_;
  // A failed login leads back to Login itself, so the OK of the prompt goes through the
  // games-services sign-in again before the server is asked, not just through the server call.
  auto login = [this, alive, done](std::optional<std::string> userId) {
    if (!*alive) return;
    services_.server->Login(
        userId, services_.packageName,
        [this, alive, done](GS::DramaPtr drama, GS::Constants constants, GS::Bonus bonus, OptionalStatus status) {
          if (!*alive) return;
          // The refill timers are set from the fresh status before done runs, so they are under
          // way before the menus are built. A login without a status leaves them as they were.
          if (status) UpdateRefillTimers(*status);
          ScheduleWeeklyReminder();
          if (services_.trackLogin) services_.trackLogin();
          if (done) done(std::move(drama), constants, bonus, std::move(status));
        },
        [this, alive, done](const std::string& error) {
          if (*alive) ShowError(error, [this, alive, done] {
              if (*alive) Login(done);
            });
        });
  };
  if (services_.signIn) services_.signIn(std::move(login));
  else login(std::nullopt);
}

void AppController::InitUI(const GS::Bonus& bonus, const OptionalStatus& status,
                           std::shared_ptr<lisquet::LocalUserSettings> settings,
                           const std::vector<std::string>& languages, Action done) {
  ui::MenuController* menus = services_.menuController;
  // The status update gets no completion, so the menu step does not wait for it. The whole step
  // runs through and calls done before returning.
  UpdateUserStatus(status, nullptr);
  if (menus) {
    menus->Languages = languages;
    menus->Settings = settings;
    menus->ShowLoginBonus(bonus.ticket, bonus.ruby, nullptr);
    auto alive = alive_;
    // The change takes effect in the engine at once, while the file follows later. What is written
    // is this run's settings object as it stands when the delay ends, so the last of several quick
    // changes is the one saved.
    menus->OnSettingsChanged = [this, alive, settings](lisquet::LocalUserSettings& changed) {
      if (!*alive) return;
      // A burst of changes writes the file once, a second after the last one.
      if (settingsWrite_ && platform::RoutineRunner::host()) platform::RoutineRunner::Stop(*settingsWrite_);
      settingsWrite_.reset();
      if (platform::RoutineRunner::host()) {
        // The settings and the alive flag are passed as parameters, not captured. A coroutine
        // copies its parameters into its own frame, but captures live in the lambda object, which
        // is a temporary here and would be gone when the routine wakes a second later.
        settingsWrite_ = platform::RoutineRunner::Start([](std::shared_ptr<lisquet::LocalUserSettings> s,
                                                           std::shared_ptr<bool> live) -> platform::Routine {
          co_await platform::WaitForSeconds{1.0};
          if (*live && s && !s->Save()) platform::Log::Error("Unable to save the user settings");
        }(settings, alive));
      }
      Engine::ApplySettings(&changed);
    };
    menus->OnLanguageChanged = [this, alive](std::optional<std::string> language) {
      if (*alive) ChangeLanguage(language);
    };
    menus->SetOnMenuOpened([] { Engine::SetPaused(true); });
    menus->SetOnMenuClosed([](bool) { Engine::SetPaused(false); });
    menus->SetOnQuit([] { platform::Application::Quit(); });
    if (services_.installMenuActions) services_.installMenuActions(bonus, settings);
  }
  if (done) done();
}

// The new language is saved before the restart because StartSequence reads the settings from the
// file again. Open dialogs are closed and the engine is cleared first, as the menus and the story
// are set up anew. No language, or the one already in use, changes nothing.
void AppController::ChangeLanguage(const std::optional<std::string>& language) {
  if (!language || !runSettings_ || runSettings_->language == language) return;
  runSettings_->language = language;
  if (!runSettings_->Save()) platform::Log::Error("Unable to save the user settings");
  if (services_.menuController) services_.menuController->CloseAllModals();
  Engine::Reset();
  StartSequence();
}

// ---- seasons and episodes ------------------------------------------------------------------

void AppController::SetupSeasons(std::shared_ptr<drama::DramaData> drama, SaveDone done) {
  ui::MenuController* menus = services_.menuController;
  const int count = static_cast<int>(drama->episodes.size());
  // With exactly one episode there is nothing to choose: the menus are told that there is no
  // season list, and the save of that episode is loaded directly.
  if (count == 1) {
    if (menus) menus->SetSeasons(std::nullopt);
    LoadSaveData(drama, std::move(done));
    return;
  }
  // The list waits for its pictures.
  auto alive = alive_;
  auto thumbnails = std::make_shared<SeasonThumbnails>();
  // The member names the newest load. If the sequence is started again while pictures are still
  // loading, the older load finds another object here and does not build a second list.
  thumbnails_ = thumbnails;
  thumbnails->Load(*drama, [this, alive, thumbnails, drama, done] {
    if (*alive && thumbnails_ == thumbnails) ListSeasons(drama, done);
  });
}

void AppController::ListSeasons(std::shared_ptr<drama::DramaData> drama, SaveDone done) {
  ui::MenuController* menus = services_.menuController;
  const int count = static_cast<int>(drama->episodes.size());
  auto alive = alive_;
  std::vector<ui::SeasonSelectionUI::Season> seasons;
  for (int i = 0; i < count; ++i) {
    const auto& episode = drama->episodes[static_cast<size_t>(i)];
    ui::SeasonSelectionUI::Season season;
    season.id = episode.id.value_or("");
    season.name = episode.name;
    season.image = thumbnails_ ? thumbnails_->Get(episode.thumbnail) : nullptr;
    // A number stands in only when the season has neither picture nor name: the third episode (i =
    // 2) becomes "Season 3". An episode with a picture but no name stays unnamed.
    if (!season.image && (!season.name || season.name->empty())) season.name = "Season " + std::to_string(i + 1);
    // Kept as an optional next to season.id, which turns a missing id into an empty string.
    // SelectEpisode passes the id to the server as it is, and there none and empty are different
    // values.
    const std::optional<std::string> id = episode.id;
    season.onSelect = [this, alive, id, count, done] {
      if (!*alive) return;
      services_.loading->SetHudVisible(true);
      // The progress made so far is uploaded before the switch, because SelectEpisode puts the
      // picked episode's save in place of the one held. The modals are closed and the engine is
      // reset only once the upload has reported back.
      UploadSave(
          [this, alive, id, count, done] {
            if (!*alive) return;
            services_.loading->SetHudVisible(false);
            if (services_.menuController) services_.menuController->CloseAllModals();
            Engine::Reset();
            SelectEpisode(id, count, done);
          },
          true);
    };
    seasons.push_back(std::move(season));
  }
  if (menus) {
    menus->SetSeasons(std::move(seasons));
    menus->SetCurrentEpisode(std::nullopt);
  }
  const auto save = localSave_ && localSave_->HasSave() ? localSave_->GetSave() : nullptr;
  // The list is skipped only when the season count matches the one stored at the last choice and
  // the local save names an episode. If 3 was stored and there are 4 seasons now, the reader sees
  // the list. On a first start the default of -1 matches no count.
  if (platform::Prefs::GetInt(kEpisodeCountKey, -1) == count && save && save->episodeId && !save->episodeId->empty()) {
    SelectEpisode(save->episodeId, count, std::move(done));
    return;
  }
  // From here the sequence waits for the reader: done has not been called and runs only through
  // the onSelect of a season.
  services_.loading->SetVisible(false);
  if (menus) menus->ShowSeasonSelection(false);
}

void AppController::SelectEpisode(const std::optional<std::string>& episodeId, int episodeCount, SaveDone done) {
  services_.loading->SetVisible(true);
  auto alive = alive_;
  services_.server->LoadGameProgress(
      episodeId,
      [this, alive, episodeCount, done](GS::SavePtr save) {
        if (!*alive) return;
        if (!localSave_) localSave_ = std::make_unique<lisquet::LocalSaveManager>();
        // An answer without a save keeps whatever the local save manager already holds. That can
        // be nothing, so done may receive null, and StartSequence stops there.
        if (save) localSave_->SetSave(save);
        // The count is stored only after the server has answered for a chosen episode. A failed
        // load therefore leaves the old count, and the season list still comes up at the next
        // start.
        if (platform::Prefs::GetInt(kEpisodeCountKey, -1) != episodeCount) {
          platform::Prefs::SetInt(kEpisodeCountKey, episodeCount);
          (void)platform::Prefs::Save();
        }
        if (done) done(localSave_->GetSave());
      },
      [this, alive, episodeId, episodeCount, done](const std::string& error) {
        if (*alive) ShowError(error, [this, alive, episodeId, episodeCount, done] {
            if (*alive) SelectEpisode(episodeId, episodeCount, done);
          });
      });
}

// The road of a single episode. Unlike SelectEpisode it does not touch the stored episode count,
// so when a second episode appears later, the count does not match and the list is shown. A
// failure offers the same load again.
void AppController::LoadSaveData(std::shared_ptr<drama::DramaData> drama, SaveDone done) {
  auto alive = alive_;
  const std::optional<std::string> first = drama->episodes.empty() ? std::nullopt : drama->episodes.front().id;
  services_.server->LoadGameProgress(
      first,
      [this, alive, done](GS::SavePtr save) {
        if (!*alive) return;
        if (!localSave_) localSave_ = std::make_unique<lisquet::LocalSaveManager>();
        if (save) localSave_->SetSave(save);
        if (done) done(localSave_->GetSave());
      },
      [this, alive, drama, done](const std::string& error) {
        if (*alive) ShowError(error, [this, alive, drama, done] {
            if (*alive) LoadSaveData(drama, done);
          });
      });
}

// A missing id matches anything: with episode "b" and no chapter id the result is the first
// chapter of "b", and with neither it is the first chapter there is. An empty string is not
// missing and has to match exactly. The pointer leads into drama and is valid only as long as
// drama is.
const drama::DramaData::Chapter* AppController::FindChapter(const drama::DramaData& drama,
                                                            const std::optional<std::string>& episodeId,
                                                            const std::optional<std::string>& chapterId) {
  for (const auto& episode : drama.episodes) {
    if (episodeId && episode.id != episodeId) continue;
    for (const auto& chapter : episode.chapters)
      if (!chapterId || chapter.id == chapterId) return &chapter;
  }
  return nullptr;
}

// ---- download ----------------------------------------------------------------------------------

void AppController::LoadResources(std::shared_ptr<WebResProvider> provider, drama::DramaData::Chapter chapter,
                                  Action done) {
  services_.loading->SetVisible(true);
  if (!provider) {
    if (done) done();
    return;
  }
  auto alive = alive_;
  const double start = RealSeconds();
  auto reports = std::make_shared<int>(0);
  // The callback runs many times and outlives this function, so its state is shared, not local.
  // This flag is set with the last report and makes any later one a no-op, so done or the error
  // prompt comes up once per attempt.
  auto finished = std::make_shared<bool>(false);
  provider->Download(
      chapter.assets,
      [this, alive, provider, chapter, done, start, reports, finished](int size, int total, bool outOfSpace,
                                                                       bool last, bool succeeded) {
        if (!*alive || *finished) return;
        // Reports with a positive total drive the progress display and are counted. With a total
        // of 0 there is no progress to show and no download to track: only the last report
        // matters, and it leads straight to done.
        if (total > 0) {
          ++*reports;
          if (services_.showProgress) services_.showProgress(size, total);
          if (!last) return;
          *finished = true;
          // Both signs have to agree: a last report of 900 out of 1000 is a failure even if it is
          // marked as succeeded. The retry calls LoadResources anew, with a fresh start time,
          // report count and finished flag.
          if (size != total || !succeeded) {
            Action again = [this, alive, provider, chapter, done] {
              if (*alive) LoadResources(provider, chapter, done);
            };
            // The most specific cause wins: a cache folder problem is named before a lack of
            // space, and the general error comes last. The folder message goes to the dialog
            // directly because it carries extra detail and is no table key; ShowError would
            // replace such text with the network error.
            if (!provider->cacheFolderProblem().empty())
              services_.loading->ShowMessage(
                  std::nullopt, Text("CACHE_FOLDER_ERROR") + "\n(" + provider->cacheFolderProblem() + ")", again);
            else if (outOfSpace)
              services_.loading->ShowMessage(std::nullopt, Text("NOT_ENOUGH_AVAILABLE_SPACE"), again);
            else
              ShowError("resource download error", again);
            return;
          }
          const int ms = static_cast<int>((RealSeconds() - start) * 1000.0);
          platform::Log::Info("asset download: " + std::to_string(*reports) + " reports, " + std::to_string(ms) + " ms");
          if (services_.trackAssetDownload) services_.trackAssetDownload(*reports, ms);
        } else {
          if (!last) return;
          *finished = true;
        }
        if (done) done();
      },
      0);
}

// ---- play ------------------------------------------------------------------------------------------

std::string AppController::BacklogKey(const drama::DramaData& drama, const std::string& language,
                                      const std::optional<std::string>& episodeId) {
  // Positions count from 1, and 0 means that the episode was not found. Both 0 and 1 get the plain
  // key, so an unknown episode shares the first one's backlog. The third episode gives position 3
  // and a key with its number.
  int position = 0;
  for (size_t i = 0; i < drama.episodes.size(); ++i)
    if (drama.episodes[i].id == episodeId) {
      position = static_cast<int>(i) + 1;
      break;
    }
  return BacklogRecorder::KeyFor(language, position, position <= 1);
}

void AppController::UpdatePlayerName(const std::string& name) {
  Engine::EditVariables()["player"] = name;
  if (services_.menuController) services_.menuController->PlayerName = name;
}

Action AppController::RetryOrLeave(Action again) {
  // Counted when the error comes up, not when the reader taps OK. The first failure makes the
  // count 1 and returns the retry; the second makes it 2, sets it back to 0 and returns the way to
  // the season list. Play shares the count between a missing chapter, scene data and chapter data,
  // and clears it once a chapter has loaded.
  if (++failedLoads_ < 2) return again;
  failedLoads_ = 0;
  return LeaveToSeasons();
}

Action AppController::LeaveToSeasons() {
  auto alive = alive_;
  return [this, alive] {
    if (!*alive) return;
    Engine::Reset();
    services_.loading->SetVisible(false);
    if (services_.menuController) services_.menuController->ShowSeasonSelection(false);
  };
}

void AppController::SetOrientation(drama::DramaData::Orientation orientation) {
  using platform::Screen;
  const bool landscape = orientation == drama::DramaData::Orientation::Landscape;
  Screen::SetOrientation(landscape ? platform::ScreenOrientation::LandscapeLeft : platform::ScreenOrientation::Portrait);
  Screen::autorotateToLandscapeLeft = Screen::autorotateToLandscapeRight = landscape;
  Screen::autorotateToPortrait = Screen::autorotateToPortraitUpsideDown = !landscape;
}

void AppController::Play(std::shared_ptr<WebResProvider> provider, std::shared_ptr<drama::DramaData> drama,
                         const std::string& language) {
  if (!drama) return;
  SetOrientation(drama->orientation);
  // Every way here sets a save first; without one there is no chapter to
  // name, and a retry would find none either.
  auto save = localSave_ ? localSave_->GetSave() : nullptr;
  if (!save) {
    ShowError("chapter data load error: no local save to play", LeaveToSeasons());
    return;
  }
  if (services_.menuController) services_.menuController->SetCurrentEpisode(save->episodeId);
  const auto* found = FindChapter(*drama, save->episodeId, save->chapterId);
  auto alive = alive_;
  Action again = [this, alive, provider, drama, language] {
    if (*alive) Play(provider, drama, language);
  };
  if (!found) {
    ShowError("chapter data load error: no chapter " + save->chapterId.value_or("-") + " in episode " +
                  save->episodeId.value_or("-"),
              RetryOrLeave(again));
    return;
  }
  // Copied because the loading below goes on after Play has returned, and the callbacks need the
  // chapter's path then.
  const drama::DramaData::Chapter chapter = *found;
  // The end dialog of the chapter before stays up while the reader picks a
  // season from it: the chapter now played starts clear of it.
  if (services_.gameUI) services_.gameUI->DismissModals();

  // A new recorder for every chapter; the engine may still hold the old one
  // until the new one replaces it.
  if (backlog_) retiredBacklog_ = std::shared_ptr<BacklogRecorder>(std::move(backlog_));
  backlog_ = std::make_unique<BacklogRecorder>();
  backlog_->wrapJapanese = services_.japaneseLayout ? services_.japaneseLayout() : false;
  Engine::RegisterModule(backlog_.get(), true, 0);
  retiredBacklog_.reset();
  backlog_->Read(BacklogKey(*drama, language, save->episodeId));
  chapterStarted_ = true;

  data::IDataSource* source = services_.dataSource ? services_.dataSource() : nullptr;
  // Owns the source when none is supplied from outside. The loaders get only the raw pointer, so
  // the callbacks capture this one as well; without it the source would be destroyed when Play
  // returns, with a load possibly still running.
  std::shared_ptr<ProviderDataSource> ownSource;
  if (!source) {
    ownSource = std::make_shared<ProviderDataSource>(provider);
    source = ownSource.get();
  }

  auto loadChapter = [this, alive, source, ownSource, chapter, drama, again, provider, language] {
    data::StoryDataLoader::LoadChapter(
        source, chapter.path.value_or(""),
        [this, alive, ownSource, drama, again, provider, language, path = chapter.path.value_or("")](
            data::StoryDataLoader::ChapterPtr loaded) {
          if (!*alive) return;
          if (!loaded) {
            ShowError("chapter data load error: " + path, RetryOrLeave(again));
            return;
          }
          failedLoads_ = 0;
          Engine::SetChapter(loaded, [this, alive, drama, provider, language] {
            // The save is read again, as it may have been replaced while the files were loading.
            // Everything below restores the story's state from it before the play session starts
            // and the engine loads the save point.
            auto current = *alive && localSave_ ? localSave_->GetSave() : nullptr;
            if (!current) return;
            for (const auto& [name, value] : current->variables.value_or(lisquet::SaveData::Variables{}))
              Engine::EditVariables()[name] = value;
            // Comes after the saved variables because it writes the variable "player" too: the
            // save's nickname has to win over an older value among them.
            UpdatePlayerName(current->nickName.value_or(drama->defaultPlayerName.value_or("")));
            // The save point can name a command that the loaded chapter does not have. It is then
            // set to none and written without delay, and the backlog, which belongs to the lost
            // place, is emptied once that write is reported.
            if (!Engine::HasCommand(current->commandId)) {
              localSave_->SetCommandId(std::nullopt, false, [this, alive] {
                if (!*alive || !backlog_) return;
                backlog_->Clear();
                backlog_->Save();
              });
            }
            if (services_.playSession) {
              // A copy, so that the shared set of services stays as it was given. The save and the
              // backlog are filled in for this chapter; the backlog pointer is good only until the
              // next Play replaces the recorder, which is why each chapter calls Init again.
              PlaySessionServices parts = services_.playServices;
              parts.save = &saveAdapter_;
              parts.backlog = backlog_.get();
              parts.toMenus = [this, alive] {
                if (!*alive || !services_.menuController) return;
                if (ui::MenuUI* menu = services_.menuController->menu()) menu->ShowMainMenu();
              };
              services_.playSession->Init(
                  drama,
                  [this, alive] {
                    if (*alive) UploadSave(nullptr, true);
                  },
                  [this, alive, provider, drama, language] {
                    if (!*alive || !localSave_) return;
                    if (services_.menuController) services_.menuController->CloseAllModals();
                    Engine::Reset();
                    // The chapter to go on with is whatever the save names at this moment, not the
                    // one Play was started with. Its files are downloaded first, and then Play
                    // runs again with the same drama and language.
                    auto now = localSave_->GetSave();
                    const auto* next = now ? FindChapter(*drama, now->episodeId, now->chapterId) : nullptr;
                    if (!next) {
                      ShowError("chapter data load error", nullptr);
                      return;
                    }
                    LoadResources(provider, *next, [this, alive, provider, drama, language] {
                      if (*alive) Play(provider, drama, language);
                    });
                  },
                  parts,
                  [this, alive](StatusPtr status) {
                    if (!*alive || !status) return;
                    UpdateBalances(status->points, status->tickets, status->rubies);
                  },
                  [this, alive](const Message& message, Action onClose) {
                    if (*alive) ShowError(message, std::move(onClose));
                  });
            }
            SetupNickname(drama);
          });
        });
  };

  auto sceneIt = chapter.modules.find("Scene2D");
  if (sceneIt == chapter.modules.end() || sceneIt->second.empty()) {
    // A chapter without a staged scene plays on an empty one.
    if (services_.setScene) services_.setScene(nullptr);
    loadChapter();
    return;
  }
  data::StoryDataLoader::LoadScene2DData(
      source, sceneIt->second,
      [this, alive, again, loadChapter, ownSource, path = sceneIt->second](data::StoryDataLoader::Scene2DDataPtr scene) {
        if (!*alive) return;
        if (!scene) {
          ShowError("scene data load error: " + path, RetryOrLeave(again));
          return;
        }
        if (services_.setScene) services_.setScene(scene);
        loadChapter();
      });
}

void AppController::SetupNickname(std::shared_ptr<drama::DramaData> drama) {
  auto alive = alive_;
  ui::MenuController* menus = services_.menuController;
  // Holds the rest of the start as an action that can run once. Either the end of this function
  // takes it, when a name is known, or the nickname handler does, after the reader has entered
  // one.
  auto resume = std::make_shared<Action>([this, alive] {
    if (!*alive || !localSave_) return;
    auto save = localSave_->GetSave();
    if (!save->nickName || !services_.menus) {
      resumedOnce_ = true;
      LoadGame();
      return;
    }
    services_.loading->SetVisible(false);
    // Read before resumedOnce_ is set in the next line; the other way round, the first resume
    // would be announced as a later one.
    const int placement = resumedOnce_ ? kAdLaterResume : kAdFirstResume;
    resumedOnce_ = true;
    // The chapter starts once the ad is gone, not behind it.
    services_.menus->ShowAd(placement, [this, alive] {
      if (*alive) LoadGame();
    });
  });
  if (menus) {
    // The handler stays installed after the first name, so it also serves later changes. An empty
    // entry keeps an existing name and falls back to the drama's default only when there is none.
    // An unchanged name writes nothing.
    menus->OnNicknameEntered = [this, alive, drama, resume](std::optional<std::string> name) {
      if (!*alive || !localSave_) return;
      auto save = localSave_->GetSave();
      const std::string given = name.value_or("");
      if (given.empty()) {
        if (!save->nickName || save->nickName->empty()) {
          save->nickName = drama->defaultPlayerName.value_or("");
          localSave_->ReplaceSave(save);
          UpdatePlayerName(*save->nickName);
        }
      } else if (save->nickName != given) {
        save->nickName = given;
        localSave_->ReplaceSave(save);
        UpdatePlayerName(given);
      }
      // The action is moved out and cleared before it runs, so a later name change finds it empty
      // and does not start the chapter again. The explicit clearing is needed because a moved-from
      // std::function is not certain to be empty.
      if (*resume) {
        Action run = std::move(*resume);
        *resume = nullptr;
        run();
      }
    };
  }
  // Not checked for null because Play gets here only after it has found a save in the local save
  // manager.
  auto save = localSave_->GetSave();
  // No name yet (null, as a login answer may give it, or empty): the reader is
  // asked, and only a named save is ever uploaded.
  if (menus && (!save->nickName || save->nickName->empty())) {
    menus->PlayerName = drama->defaultPlayerName.value_or("");
    services_.loading->SetVisible(false);
    menus->ShowNicknameInput(false);
    return;
  }
  Action run = std::move(*resume);
  *resume = nullptr;
  run();
}

void AppController::LoadGame() {
  auto save = localSave_ ? localSave_->GetSave() : nullptr;
  auto alive = alive_;
  // The loading screen stays up until the engine reports the save point loaded, and only then is
  // the app told that the chapter is running. Without a save or a command id the engine is given
  // none.
  Engine::Load(save ? save->commandId : std::nullopt, [this, alive] {
    if (!*alive) return;
    services_.loading->SetVisible(false);
    if (services_.onPlaying) services_.onPlaying();
  });
}

// ---- the save point ------------------------------------------------------------------------------

void AppController::SavePoint::SetCommandId(const std::optional<std::string>& commandId, bool deferred,
                                            Action onWritten) {
  if (!owner_.localSave_) return;
  // A choice or an end: the story goes on at once, so its save is on disk first.
  std::optional<SaveWriter::Through> through;
  // The object has to live until the function ends, so that the write in the next line happens
  // while it exists. Created as a plain local inside the if, it would be gone before SetCommandId
  // is called.
  if (!deferred && owner_.services_.saveWriter) through.emplace(*owner_.services_.saveWriter);
  owner_.localSave_->SetCommandId(commandId, deferred, std::move(onWritten));
}

// Joins file, episode, chapter and command, with missing parts left empty: episode "e1" and
// chapter "c2" without a command end in "|e1|c2|". When the language's file or any id changes, the
// text changes too, and an old mark stops matching by itself. With a save the result always holds
// the bars, so empty means no save.
std::string AppController::SavePoint::Place() const {
  const auto save = owner_.localSave_ ? owner_.localSave_->GetSave() : nullptr;
  if (!save) return {};
  return owner_.localSave_->savePath().value_or("") + "|" + save->episodeId.value_or("") + "|" +
         save->chapterId.value_or("") + "|" + save->commandId.value_or("");
}

void AppController::SavePoint::ReplaceSave(SavePtr save) {
  if (!owner_.localSave_) return;
  owner_.localSave_->ReplaceSave(std::move(save));
  // A replaced save may stand at the very place the mark names, where Place() alone could not tell
  // the two apart, so the mark is removed. The key is looked up first to spare a write of the
  // prefs when there is none.
  if (platform::Prefs::HasKey(kReportedEndKey)) {
    platform::Prefs::DeleteKey(kReportedEndKey);
    (void)platform::Prefs::Save();
  }
}

bool AppController::SavePoint::IsChapterEndReported() {
  const std::string place = Place();
  // The test for an empty place comes first: without a save nothing counts as reported, even if
  // the pref is empty as well.
  return !place.empty() && platform::Prefs::GetString(kReportedEndKey) == place;
}

void AppController::SavePoint::MarkChapterEndReported() {
  const std::string place = Place();
  if (place.empty()) return;
  platform::Prefs::SetString(kReportedEndKey, place);
  // Saved at once, so that the mark outlasts a restart of the app. A failure is only logged and
  // does not hold up the story.
  if (auto saved = platform::Prefs::Save(); !saved) platform::Log::Warning("chapter end mark not kept: " + saved.error());
}

}  // namespace kestrova::player
