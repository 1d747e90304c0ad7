#include "story_ui/play_session.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/routine_runner.h"

namespace kestrova::player {

namespace {
// The engine names every choice without a purchase id "choice_..."; only the
// author's ids can be premium items.
bool IsEngineChoiceId(const std::optional<std::string>& id) { return id && id->rfind("choice_", 0) == 0; }
}  // namespace

struct PlaySession::State {
  PlaySession* session = nullptr;
  IAnalytics* analytics = nullptr;
  IGameUI* gameUI = nullptr;
  bool retired = false;  // a later Init replaced this state: answers for it are dropped
  std::shared_ptr<drama::DramaData> drama;
  Action uploadSave, playFromSave;
  PlaySessionServices s;
  StatusAction updateUserStatus;
  ErrorAction showNetworkError;
  std::optional<LocalProducts> localProducts;
  bool productsRequested = false;
  // Asking the server for the list again: one request at a time, after a
  // failure only once the back-off has passed (then on its own timer).
  bool refreshInFlight = false;
  bool refreshWaiting = false;
  double refreshBackoff = 0;
  std::optional<Message> listError;  // why the last ask failed
  bool listStale = false;  // the service's list may be older than the server's: only the server's counts
  bool purchaseInFlight = false;
  bool optionTaken = false;  // an option of the list on screen was taken: no purchase for it
  bool textboxVisible = false, choicesVisible = false, chapterEndVisible = false, backlogVisible = false;
  bool episodeEnd = false;  // the end reached closes its episode, whichever chapter it is in
  bool endMayBeStored = false;  // the chapter end's report may have reached the server unanswered

  void Hud(bool on) const {
    if (s.loading) s.loading->SetHudVisible(on);
  }
  std::string L(const std::string& key) const { return s.text ? s.text->GetText(key) : key; }
  SavePtr Save() const { return s.save ? s.save->GetSave() : nullptr; }
  void Metric(const std::string& key, const std::string& value) const {
    if (analytics) analytics->TrackMetric(key, {value});
  }
  void UpdateHomeButtonVisible() const {
    if (s.menu) s.menu->SetMenuButtonsVisible((textboxVisible || choicesVisible || chapterEndVisible) && !backlogVisible);
  }
  void ShowError(const Message& message, Action onClose) const {
    if (showNetworkError) showNetworkError(message, std::move(onClose));
  }
  void BacklogClearAndSave() const {
    if (s.backlog) {
      s.backlog->Clear();
      s.backlog->Save();
    }
  }
  // What the backlog holds at the save point set now, stored once the save is written.
  Action SaveBacklog() const {
    BacklogRecorder* backlog = s.backlog;
    if (!backlog) return [] {};
    return [backlog, upTo = backlog->GetText()] { backlog->SaveUpTo(upTo); };
  }
  const LocalProduct* Find(const std::optional<std::string>& id) const {
    if (!id || !localProducts) return nullptr;
    for (const auto& p : *localProducts) {
      if (p.id == *id) return &p;
    }
    return nullptr;
  }
};

namespace {

using StatePtr = std::shared_ptr<PlaySession::State>;

void TakeProducts(const StatePtr& st, LocalProducts list) {
  const bool arrived = !st->localProducts;
  st->listStale = false;
  st->localProducts = std::move(list);
  st->listError.reset();
  st->refreshBackoff = 0;
  // Options shown while the list was unknown can now be priced and taken.
  if (arrived && st->choicesVisible && st->gameUI) st->gameUI->RefreshQuestions();
}

void RefreshProducts(const StatePtr& st);

platform::Routine RefreshLater(StatePtr st, double seconds) {
  co_await platform::WaitForSeconds{seconds};
  st->refreshWaiting = false;
  if (!st->retired && !st->localProducts) RefreshProducts(st);
}

void RefreshAfterBackoff(const StatePtr& st, const Message& why) {
  platform::Log::Warning(why);
  st->listError = why;
  st->refreshBackoff = std::min(60.0, st->refreshBackoff == 0 ? 2.0 : st->refreshBackoff * 2);
  if (st->refreshWaiting) return;
  st->refreshWaiting = true;
  platform::RoutineRunner::Start(RefreshLater(st, st->refreshBackoff));
}

// Asks the server for the list the service does not hold; after a failure
// again on a timer, 2, 4, 8 ... up to 60 seconds apart, while it is missing.
void RefreshProducts(const StatePtr& st) {
  if (!st->s.client || st->refreshInFlight || st->refreshWaiting) return;
  st->refreshInFlight = true;
  st->s.client->RefreshLocalProducts(
      [st](LocalProducts list, StatusPtr status) {
        st->refreshInFlight = false;
        if (st->retired) return;
        if (status && st->updateUserStatus) st->updateUserStatus(status);
        TakeProducts(st, std::move(list));
      },
      [st](const Message& message) {
        st->refreshInFlight = false;
        if (!st->retired) RefreshAfterBackoff(st, message);
      });
}

void FetchProducts(const StatePtr& st) {
  if (!st->s.client) return;
  st->productsRequested = true;
  bool held = false;
  if (!st->listStale) st->s.client->GetLocalProducts(
      [st, &held](LocalProducts list) {
        held = true;
        if (st->retired) return;
        TakeProducts(st, std::move(list));
      },
      [](const Message&) {});
  if (!held) RefreshProducts(st);
}

void NewSaveSteps(const StatePtr& st, SavePtr save, StatusPtr status) {
  st->Hud(false);
  if (status && st->updateUserStatus) st->updateUserStatus(status);
  if (st->s.save) st->s.save->ReplaceSave(std::move(save));
  st->BacklogClearAndSave();
  if (st->gameUI) st->gameUI->DismissModals();
  if (st->playFromSave) st->playFromSave();
}

void ConfirmedProcess(const StatePtr& st,
                      const std::function<void(SavePtr, IGameService::OnSave, IGameService::OnError)>& request) {
  st->chapterEndVisible = false;
  st->UpdateHomeButtonVisible();
  st->Hud(true);
  request(
      st->Save(),
      [st](SavePtr save, StatusPtr status) {
        if (st->retired) return;
        NewSaveSteps(st, std::move(save), std::move(status));
      },
      [st](const Message& message) {
        if (st->retired) return;
        st->Hud(false);
        st->ShowError(message, nullptr);
      });
}

using Request = std::function<void(SavePtr, IGameService::OnSave, IGameService::OnError)>;

void Process(const StatePtr& st, int tickets, const char* confirmTitle, const char* confirmText, Request request) {
  if (st->s.menu && !st->s.menu->CheckRequiredAssets(0, tickets, 0, std::nullopt)) return;
  if (!confirmText || !st->s.menu) {
    ConfirmedProcess(st, request);
    return;
  }
  st->s.menu->ShowConfirm(st->L(confirmTitle), st->L(confirmText), [st, request](bool yes) {
    if (yes && !st->retired) ConfirmedProcess(st, request);
  });
}

Request RestartChapterRequest(const StatePtr& st) {
  return [st](SavePtr save, IGameService::OnSave done, IGameService::OnError fail) {
    if (st->s.client) st->s.client->RestartChapter(std::move(save), std::move(done), std::move(fail));
  };
}
Request NextChapterRequest(const StatePtr& st) {
  return [st](SavePtr save, IGameService::OnSave done, IGameService::OnError fail) {
    if (st->s.client) st->s.client->NextChapter(std::move(save), std::move(done), std::move(fail));
  };
}
Request RestartEpisodeRequest(const StatePtr& st) {
  return [st](SavePtr save, IGameService::OnSave done, IGameService::OnError fail) {
    if (!st->s.client) return;
    st->s.client->ResetGameProgress(
        std::move(save), [done](SavePtr next) { done(std::move(next), nullptr); }, std::move(fail));
  };
}

}  // namespace

// ---- the adapter: Content's listener and the game UI's host

class PlaySession::Adapter : public Content::IListener, public IGameUIHost {
 public:
  explicit Adapter(StatePtr st) : st_(std::move(st)) {}

  void OnInput(const std::optional<std::string>& next) override {
    if (st_->s.save) st_->s.save->SetCommandId(next, true, st_->SaveBacklog());
  }

  bool OnChoice(const std::optional<std::string>& commandId, const std::optional<std::string>& next,
                const std::optional<std::string>& purchaseId) override {
    // One option per list: while an item is being bought, the purchase's own
    // step takes its option; another tap would leave it bought for nothing.
    if (st_->purchaseInFlight) return false;
    if (purchaseId && !st_->localProducts && !IsEngineChoiceId(purchaseId)) {
      // Prices unknown: an author's item may cost, so it is not taken for free.
      FetchProducts(st_);
      if (!st_->localProducts) {
        platform::Log::Warning("The choice " + *purchaseId + " is not available yet: the product list has not arrived");
        if (st_->listError) st_->ShowError("PRICES_UNAVAILABLE", nullptr);
        return false;
      }
    }
    if (purchaseId && st_->localProducts) {
      const LocalProduct* item = st_->Find(purchaseId);
      if (item && item->rubies >= 1 && item->bought < 1) return false;
    }
    if (st_->s.menu) st_->s.menu->SetRubyCounterVisible(false);
    if (st_->s.save) st_->s.save->SetCommandId(next, false, st_->SaveBacklog());
    if (st_->uploadSave) st_->uploadSave();
    st_->Metric("choice", commandId.value_or(""));
    st_->optionTaken = true;
    return true;
  }

  void OnChapterEnd(const std::optional<std::string>& commandId) override {
    st_->chapterEndVisible = true;
    st_->UpdateHomeButtonVisible();
    if (st_->s.save) {
      SavePtr held = st_->Save();
      // Started at an end the server took already: its bonus was paid.
      const bool startedHere = held && held->commandId == commandId;
      if (startedHere && st_->s.save->IsChapterEndReported()) {
        AfterBonus();
        return;
      }
      st_->s.save->SetCommandId(commandId, false, st_->SaveBacklog());
      // Reached before, its report may have gone out with no answer back.
      st_->endMayBeStored = startedHere;
    }
    ReportEnd();
  }

  void OnJumpToChapter(const std::optional<std::string>&, const std::optional<std::string>& chapterId) override {
    auto st = st_;
    st->Hud(true);
    if (!st->s.client) return;
    st->s.client->JumpToChapter(
        chapterId, st->Save(),
        [st](SavePtr save, StatusPtr status) {
          if (st->retired) return;
          st->Hud(false);
          if (st->updateUserStatus) st->updateUserStatus(status);
          if (st->s.save) st->s.save->ReplaceSave(std::move(save));
          st->BacklogClearAndSave();
          if (st->gameUI) st->gameUI->DismissModals();
          if (st->playFromSave) st->playFromSave();
        },
        [st](const Message& message) {
          if (st->retired) return;
          st->Hud(false);
          st->ShowError(message, nullptr);
        });
  }

  // The end of an episode is the end of its chapter too: reported, with its
  // bonus, then the episode's own end menu.
  void OnEpisodeEnd(const std::optional<std::string>& commandId) override {
    st_->episodeEnd = true;
    OnChapterEnd(commandId);
  }

  void OnPaused(bool paused) override {
    if (st_->s.menu) st_->s.menu->SetMenuVisible(!paused);
  }

  bool IsChoiceAvailable(const std::optional<std::string>& id) override {
    // Asked right after GetChoicePrice, which has already asked for the list.
    if (!id || st_->localProducts || IsEngineChoiceId(id)) return true;
    platform::Log::Warning("The choice " + *id + " is not available yet: the product list has not arrived");
    return false;
  }

  int GetChoicePrice(const std::optional<std::string>& id) override {
    if (!id) return 0;
    if (!st_->localProducts) {
      if (IsEngineChoiceId(id)) return 0;
      FetchProducts(st_);  // the service answers at once when it holds the list
      if (!st_->localProducts) return 0;
    }
    const LocalProduct* item = st_->Find(id);
    if (!item || item->bought >= 1) return 0;
    if (st_->s.menu) {
      if (item->rubies >= 1) st_->s.menu->SetRubyCounterVisible(true);
      st_->s.menu->SetTicketCounterVisible(false);
    }
    return item->rubies;
  }

  void BuyChoice(const std::optional<std::string>& id, Action onDone) override {
    auto st = st_;
    if (!id || !st->localProducts || st->purchaseInFlight || st->optionTaken) return;
    const LocalProduct* item = st->Find(id);
    if (!item || item->bought >= 1) return;
    if (st->s.menu && !st->s.menu->CheckRequiredAssets(item->rubies, item->tickets, 0, std::string("NOT_ENOUGH_RUBY_TO_CHOICE")))
      return;
    if (!st->s.client) return;
    st->Hud(true);
    st->purchaseInFlight = true;
    st->s.client->RequestLocalPurchase(
        id, 1,
        [st, id, onDone](LocalProducts list, StatusPtr status) {
          if (st->retired) return;
          st->purchaseInFlight = false;
          st->localProducts = std::move(list);
          if (st->updateUserStatus) st->updateUserStatus(status);
          st->Hud(false);
          const LocalProduct* after = st->Find(id);
          if (after && after->rubies >= 1 && after->bought < 1) {
            // The server took the purchase but the item still costs: stop
            // here rather than buy it again on the next step.
            const std::string message = fmt::format("Purchase of {} did not take effect", *id);
            platform::Log::Error(message);
            st->ShowError(message, nullptr);
            return;
          }
          if (onDone) onDone();
        },
        [st](const Message& message) {
          if (st->retired) return;
          if (st->s.client && st->s.client->IsUnconfirmed(message)) {
            // The server may have taken it: its list says so before the
            // option is offered again, bought or priced.
            platform::Log::Warning(message);
            st->localProducts.reset();
            st->listStale = true;
            st->s.client->RefreshLocalProducts(
                [st](LocalProducts list, StatusPtr status) {
                  if (st->retired) return;
                  st->purchaseInFlight = false;
                  st->Hud(false);
                  if (status && st->updateUserStatus) st->updateUserStatus(status);
                  TakeProducts(st, std::move(list));  // re-prices the options on show
                  st->ShowError("PURCHASE_UNCONFIRMED", nullptr);
                },
                [st](const Message& again) {
                  if (st->retired) return;
                  st->purchaseInFlight = false;
                  st->Hud(false);
                  // Still unknown: the option waits for the list, asked for on a timer.
                  RefreshAfterBackoff(st, again);
                  st->ShowError("PURCHASE_UNCONFIRMED", nullptr);
                });
            return;
          }
          st->purchaseInFlight = false;
          st->Hud(false);
          st->ShowError(message, nullptr);
        });
  }

  std::string GetBacklogText() override { return st_->s.backlog ? st_->s.backlog->GetText() : std::string(); }
  void OnTextBoxShown(bool visible) override {
    st_->textboxVisible = visible;
    st_->UpdateHomeButtonVisible();
  }
  void OnQuestionsShown(bool visible) override {
    if (visible) st_->optionTaken = false;  // options shown after the take make a new list
    st_->choicesVisible = visible;
    st_->UpdateHomeButtonVisible();
  }
  void OnBacklogVisible(bool visible) override {
    st_->backlogVisible = visible;
    st_->UpdateHomeButtonVisible();
    Engine::SetPaused(visible);
  }

 private:
  // Reports the chapter end, unless the server may hold the report already:
  // then its save is asked for first, and a save at this end counts as the
  // report acknowledged (its bonus paid, not asked for twice).
  void ReportEnd() {
    auto st = st_;
    if (!st->endMayBeStored || !st->s.client) {
      ProcessEndChapter();
      return;
    }
    st->Hud(true);
    st->s.client->IsChapterEndStored(
        st->Save(),
        [this, st](bool stored) {
          if (st->retired) return;
          st->Hud(false);
          st->endMayBeStored = false;
          if (!stored) {
            ProcessEndChapter();
            return;
          }
          if (st->s.save) st->s.save->MarkChapterEndReported();
          AfterBonus();
        },
        [this, st](const Message& message) {
          if (!st->retired) EndChapterFailed(st, message);
        });
  }

  void ProcessEndChapter() {
    auto st = st_;
    st->Hud(true);
    if (!st->s.client) return;
    st->s.client->EndChapter(
        st->Save(),
        [this, st](ChapterEndBonus bonus, StatusPtr status) {
          if (st->retired) return;
          st->endMayBeStored = false;
          if (st->s.save) st->s.save->MarkChapterEndReported();
          st->Hud(false);
          if (st->s.menu) {
            st->s.menu->SetRubyCounterVisible(bonus.rubies > 0);
            st->s.menu->SetTicketCounterVisible(true);
          }
          if (st->updateUserStatus) st->updateUserStatus(status);
          auto next = [this, st] {
            if (!st->retired) AfterBonus();
          };
          if (st->s.menu) st->s.menu->ShowEpisodeBonus(bonus.tickets, bonus.rubies, next);
          else next();
        },
        [this, st](const Message& message) {
          if (st->retired) return;
          if (st->s.client && st->s.client->IsUnconfirmed(message)) st->endMayBeStored = true;
          EndChapterFailed(st, message);
        });
  }

  // Offline the report can fail for as long as the reader cares to retry, so
  // nothing waits behind the busy indicator: the reader retries or goes back
  // to the menus. The save already holds this chapter end, so playing the
  // chapter again later lands here and reports it then.
  void EndChapterFailed(const StatePtr& st, const Message& message) {
    st->Hud(false);
    auto retry = [this, st] {
      if (!st->retired) ReportEnd();
    };
    if (!st->s.menu || !st->s.toMenus) {
      st->ShowError(message, retry);
      return;
    }
    platform::Log::Error("The chapter end was not reported: " + message);
    st->s.menu->ShowConfirm("", st->L("NETWORK_DEFAULT_ERROR"), [st, retry](bool again) {
      if (st->retired) return;
      if (again) retry();
      else if (st->s.toMenus) st->s.toMenus();
    });
  }

  void AfterBonus() {
    auto st = st_;
    SavePtr save = st->Save();
    if (!save || !st->drama) return;
    PlaySession* session = st->session;
    if (st->episodeEnd || IsLastChapter(*st->drama, *save)) {
      if (st->s.menu) st->s.menu->ShowReview(nullptr);
      auto restartChapter = [st] { Process(st, 1, "RESTART_EPISODE", "RESTART_FINAL_CHAPTER", RestartChapterRequest(st)); };
      auto restartEpisode = [st] { Process(st, 1, "RESTART_CHAPTER", "RESTART_FROM_FIRST", RestartEpisodeRequest(st)); };
      auto dramaList = [st] {
        if (st->s.menu) st->s.menu->OpenDramaList();
      };
      Action selectSeason;
      if (!IsLastEpisode(*st->drama, *save)) {
        selectSeason = [st] {
          if (st->s.menu) st->s.menu->ShowSeasonSelection(true);
        };
      }
      session->ShowGameEnd(restartChapter, restartEpisode, selectSeason, dramaList);
      if (st->analytics)
        st->analytics->TrackEpisodeCompleted(
            std::to_string(GetLegacyEpisodeChapterIdx(*st->drama, save->chapterId).first));
      return;
    }
    bool isFree = false;
    for (const auto& episode : st->drama->episodes) {
      if (!episode.chapters.empty() && episode.chapters.front().id == save->chapterId) isFree = true;
    }
    auto restart = [st, isFree] {
      Process(st, isFree ? 0 : 1, "RESTART_EPISODE", "RESTART_CONFIRM_MESSAGE", RestartChapterRequest(st));
    };
    auto next = [st] { Process(st, 1, nullptr, nullptr, NextChapterRequest(st)); };
    auto dramaList = [st] {
      if (st->s.menu) st->s.menu->OpenDramaList();
    };
    session->ShowChapterEnd(isFree, restart, next, dramaList);
    if (st->analytics)
      st->analytics->TrackChapterCompleted(
          std::to_string(GetLegacyEpisodeChapterIdx(*st->drama, save->chapterId).second));
  }

  StatePtr st_;
};

// ---- the session

PlaySession::PlaySession(IAnalytics* analytics, IGameUI* gameUI) : analytics_(analytics), gameUI_(gameUI) {}

PlaySession::~PlaySession() {
  if (state_) state_->retired = true;
  if (adapter_ && (Content::listener == adapter_.get() || Content::listener == installed_)) Content::listener = nullptr;
  if (gameUI_) gameUI_->SetHost(nullptr);
}

Content::IListener* PlaySession::listener() const { return adapter_.get(); }
IGameUIHost* PlaySession::host() const { return adapter_.get(); }

void PlaySession::Init(std::shared_ptr<drama::DramaData> drama, Action uploadSave, Action playFromSave,
                       PlaySessionServices services, StatusAction updateUserStatus, ErrorAction showNetworkError) {
  if (state_) state_->retired = true;
  ++generation_;
  auto st = std::make_shared<State>();
  st->session = this;
  st->analytics = analytics_;
  st->gameUI = gameUI_;
  st->drama = std::move(drama);
  st->uploadSave = std::move(uploadSave);
  st->playFromSave = std::move(playFromSave);
  st->s = services;
  st->updateUserStatus = std::move(updateUserStatus);
  st->showNetworkError = std::move(showNetworkError);
  state_ = st;

  if (st->s.menu) {
    st->s.menu->SetRubyCounterVisible(false);
    st->s.menu->SetTicketCounterVisible(false);
    st->s.menu->SetRestartGame([st] {
      if (st->retired) return;
      st->Hud(true);
      if (!st->s.client) return;
      st->s.client->ResetGameProgress(
          st->Save(),
          [st](SavePtr save) {
            if (st->retired) return;
            NewSaveSteps(st, std::move(save), nullptr);
          },
          [st](const Message& message) {
            if (st->retired) return;
            st->Hud(false);
            st->ShowError(message, nullptr);
          });
    });
  }
  FetchProducts(st);
  st->UpdateHomeButtonVisible();
  if (st->s.menu) {
    st->s.menu->SetBackHandler([st]() -> bool {
      if (st->s.minigames && st->s.minigames->IsPlaying()) {
        st->s.minigames->ExitGame();
        return true;
      }
      // The story's dialogs are drawn above the backlog: a popup that opened
      // over it goes back first.
      if (st->gameUI && st->gameUI->BackTopmost()) return true;
      if (st->backlogVisible) {
        if (st->gameUI) st->gameUI->HideBacklog();
        return true;
      }
      Engine::SetTextMode(false, true, true);
      return false;
    });
  }
  adapter_ = std::make_unique<Adapter>(st);
  installed_ = listenerInFront ? listenerInFront(adapter_.get()) : adapter_.get();
  Content::listener = installed_;
  if (gameUI_) gameUI_->SetHost(adapter_.get());
}

void PlaySession::SetLanguage(const std::string& language) {
  if (gameUI_) gameUI_->SetJapaneseLayout(language == "日本語");
}

void PlaySession::ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) {
  IAnalytics* analytics = analytics_;
  if (!gameUI_) return;
  gameUI_->ShowChapterEnd(isFree, std::move(onRestart), std::move(onContinue), [analytics, onDramaList] {
    if (analytics) analytics->TrackMetric("click", {"ch_end_url"});
    if (onDramaList) onDramaList();
  });
}

void PlaySession::ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason,
                              Action onDramaList) {
  IAnalytics* analytics = analytics_;
  if (!gameUI_) return;
  gameUI_->ShowGameEnd(std::move(onRestartChapter), std::move(onRestartEpisode), std::move(onSelectSeason),
                       [analytics, onDramaList] {
                         if (analytics) analytics->TrackMetric("click", {"dr_end_url"});
                         if (onDramaList) onDramaList();
                       });
}

std::pair<int, int> PlaySession::GetLegacyEpisodeChapterIdx(const drama::DramaData& drama,
                                                            const std::optional<std::string>& chapterId) {
  for (size_t e = 0; e < drama.episodes.size(); ++e) {
    const auto& chapters = drama.episodes[e].chapters;
    for (size_t c = 0; c < chapters.size(); ++c) {
      if (chapters[c].id == chapterId) return {static_cast<int>(e) + 1, static_cast<int>(c) + 1};
    }
  }
  return {0, 0};
}

bool PlaySession::IsLastChapter(const drama::DramaData& drama, const lisquet::SaveData& save) {
  for (const auto& episode : drama.episodes) {
    if (episode.id != save.episodeId) continue;
    return !episode.chapters.empty() && episode.chapters.back().id == save.chapterId;
  }
  return true;
}

bool PlaySession::IsLastEpisode(const drama::DramaData& drama, const lisquet::SaveData& save) {
  return !drama.episodes.empty() && drama.episodes.back().id == save.episodeId;
}

}  // namespace kestrova::player
