/*
 * Answers a play session's calls from fields a test can set, and logs them in the order they
 * arrive. Most game service requests log at once and queue their answer, and Run later delivers
 * the success or the failure. The menu, save point and UI fakes act on the spot, and some keep the
 * callbacks they get so that the test can fire them. PlaySessionFakes hands out pointers to its
 * own members, so it must outlive the session's use of them.
 */
#include "tests/story_ui/support/play_session_fakes.h"

#include <fmt/format.h>

namespace kestrova::testsupport {

using player::Action;
using player::SavePtr;

namespace {
int Bit(bool b) { return b ? 1 : 0; }
// Returns a separate object, so the edits made to an answer's save leave the requester's save
// alone. A null save gives a default SaveData.
SavePtr Copy(const SavePtr& save) {
  return std::make_shared<player::lisquet::SaveData>(save ? *save : player::lisquet::SaveData());
}
}  // namespace

// ---- game service

void FakeGameService::Run() {
  // The queue is emptied before any answer runs, because an answer may make a new request. Pushing
  // that into the vector being looped over could invalidate the loop.
  auto all = std::move(pending);
  pending.clear();
  for (auto& answer : all) answer();
}

// failWith is read when the answer runs, not when the request is made, so a test can still set or
// clear it in between. A missing fail handler is skipped.
void FakeGameService::Later(std::function<void()> ok, OnError fail) {
  pending.push_back([this, ok = std::move(ok), fail = std::move(fail)] {
    if (failWith) {
      if (fail) fail(*failWith);
      return;
    }
    ok();
  });
}

// Answers during the call, without the queue, so failWith has no effect here.
void FakeGameService::GetLocalProducts(std::function<void(player::LocalProducts)> onResult, OnError onError) {
  log->Add("S.products");
  if (!products) {
    if (onError) onError("Unable to get local products");
    return;
  }
  if (onResult) onResult(*products);
}

void FakeGameService::RequestLocalPurchase(const std::optional<std::string>& id, int count,
                                           std::function<void(player::LocalProducts, player::StatusPtr)> onFinished,
                                           OnError onFailure) {
  log->Add(fmt::format("S.buy:{}x{}", id.value_or("null"), count));
  if (purchaseFailsWith) {
    // The message is copied now, so changing purchaseFailsWith later doesn't alter this answer. It
    // bypasses Later, so this message is delivered even when failWith is set.
    pending.push_back([message = *purchaseFailsWith, onFailure] {
      if (onFailure) onFailure(message);
    });
    return;
  }
  Later(
      [this, id, count, onFinished] {
        // Buying 2 of an item with bought at 1 leaves 3. An id that matches no item changes
        // nothing, yet the purchase still reports success.
        if (products && purchaseTakesEffect) {
          for (auto& item : *products) {
            if (item.id == id) item.bought += count;
          }
        }
        if (onFinished) onFinished(products.value_or(player::LocalProducts{}), Status());
      },
      onFailure);
}

void FakeGameService::EndChapter(SavePtr save,
                                 std::function<void(player::ChapterEndBonus, player::StatusPtr)> onFinished,
                                 OnError onFailure) {
  log->Add("S.endChapter:" + (save ? save->chapterId.value_or("null") : std::string("nosave")));
  // The bonus and status are read when Run delivers the answer, so a test can change them after
  // the request.
  Later([this, onFinished] { onFinished(bonus, Status()); }, onFailure);
}

void FakeGameService::NextChapter(SavePtr save, OnSave onFinished, OnError onFailure) {
  log->Add("S.next");
  Later(
      [this, save, onFinished] {
        // The copy is made when the answer runs, so changes made to the save since the request are
        // carried over.
        SavePtr next = Copy(save);
        // "ep1_ch1" becomes "ep1_ch1+next", and a save without a chapter gives "+next". No drama
        // is consulted, so the id need not exist in one.
        next->chapterId = next->chapterId.value_or("") + "+next";
        next->commandId.reset();
        onFinished(next, Status());
      },
      onFailure);
}

void FakeGameService::RestartChapter(SavePtr save, OnSave onFinished, OnError onFailure) {
  log->Add("S.restart");
  Later(
      [this, save, onFinished] {
        SavePtr next = Copy(save);
        next->commandId.reset();
        onFinished(next, Status());
      },
      onFailure);
}

void FakeGameService::JumpToChapter(const std::optional<std::string>& chapterId, SavePtr save, OnSave onFinished,
                                    OnError onFailure) {
  log->Add("S.jump:" + chapterId.value_or("null"));
  Later(
      [this, chapterId, save, onFinished] {
        SavePtr next = Copy(save);
        // The target is stored as given, so a null id leaves the new save without a chapter.
        next->chapterId = chapterId;
        next->commandId.reset();
        onFinished(next, Status());
      },
      onFailure);
}

void FakeGameService::RefreshLocalProducts(std::function<void(player::LocalProducts, player::StatusPtr)> onFinished,
                                           OnError onFailure) {
  log->Add("S.refresh");
  Later(
      [this, onFinished, onFailure] {
        // Later has already checked failWith, so that failure wins over "offline". When offline,
        // the held products stay as they were.
        if (!serverProducts) {
          if (onFailure) onFailure("offline");
          return;
        }
        // Later GetLocalProducts calls and purchases work on this refreshed list.
        products = serverProducts;
        if (onFinished) onFinished(*products, Status());
      },
      onFailure);
}

void FakeGameService::IsChapterEndStored(SavePtr, std::function<void(bool)> onResult, OnError onError) {
  log->Add("S.endStored?");
  // The save is ignored; the answer is serverHoldsEnd as it stands when Run is called.
  Later([this, onResult] { onResult(serverHoldsEnd); }, onError);
}

void FakeGameService::ResetGameProgress(SavePtr save, std::function<void(SavePtr)> onFinished, OnError onFailure) {
  log->Add("S.reset");
  Later(
      [save, onFinished] {
        SavePtr next = Copy(save);
        // An episodeId of "ep1" gives "ep1_first", whatever chapter the save was in.
        next->chapterId = next->episodeId.value_or("") + "_first";
        next->commandId.reset();
        onFinished(next);
      },
      onFailure);
}

// ---- menus

void FakeMenu::SetRubyCounterVisible(bool visible) {
  if (logCounters) log->Add(fmt::format("M.ruby:{}", Bit(visible)));
}
void FakeMenu::SetTicketCounterVisible(bool visible) {
  if (logCounters) log->Add(fmt::format("M.ticket:{}", Bit(visible)));
}
void FakeMenu::SetMenuButtonsVisible(bool visible) { log->Add(fmt::format("M.buttons:{}", Bit(visible))); }
void FakeMenu::SetMenuVisible(bool visible) { log->Add(fmt::format("M.menu:{}", Bit(visible))); }

// Checks rubies, then tickets, then points, and stops at the first shortage, so one call logs at
// most one line. Having exactly the required amount is enough: 10 of 10 passes. Nothing is
// deducted.
bool FakeMenu::CheckRequiredAssets(int r, int t, int p, const std::optional<std::string>& messageKey) {
  if (r > rubies) {
    log->Add("M.notEnoughRubies:" + messageKey.value_or("null"));
    return false;
  }
  if (t > tickets) {
    log->Add("M.notEnoughTickets:" + messageKey.value_or("null"));
    return false;
  }
  if (p > points) {
    log->Add("M.notEnoughPoints");
    return false;
  }
  return true;
}

void FakeMenu::ShowConfirm(const std::string& title, const std::string& message, std::function<void(bool)> answer) {
  log->Add(fmt::format("M.confirm:{}|{}", title, message));
  // A second question replaces the first one's answer without calling it.
  confirm = std::move(answer);
}

// Without holdBonus, onDone runs before this call returns, so the caller must be ready for what it
// triggers. With it, the test runs bonusDone when it wants the dialog closed.
void FakeMenu::ShowEpisodeBonus(int t, int r, Action onDone) {
  log->Add(fmt::format("M.bonus:{},{}", t, r));
  if (holdBonus) {
    bonusDone = std::move(onDone);
    return;
  }
  if (onDone) onDone();
}

void FakeMenu::ShowSeasonSelection(bool closable) { log->Add(fmt::format("M.seasons:{}", Bit(closable))); }
void FakeMenu::OpenDramaList() { log->Add("M.dramaList"); }
// The callback is never run; the log only tells whether one was passed.
void FakeMenu::ShowReview(std::function<void(int)> onReview) {
  log->Add(fmt::format("M.review:{}", onReview ? "callback" : "none"));
}

// ---- save point, game UI, analytics, texts, HUD, minigames

void FakeSavePoint::ReplaceSave(SavePtr next) {
  log->Add("P.replace:" + (next ? next->chapterId.value_or("null") : std::string("nosave")));
  save = std::move(next);
  // Cleared even if the new save has the same place as the old one, so its chapter end counts as
  // not yet reported.
  reportedAt.reset();
}

// The deferred flag is only logged; the id is stored at once either way. With no save the id is
// dropped, but onWritten still runs.
void FakeSavePoint::SetCommandId(const std::optional<std::string>& commandId, bool deferred, Action onWritten) {
  log->Add(fmt::format("P.command:{}{}", commandId.value_or("null"), deferred ? " deferred" : ""));
  if (save) save->commandId = commandId;
  if (onWritten) onWritten();
}

void FakeGameUI::SetJapaneseLayout(bool on) { log->Add(fmt::format("U.japanese:{}", Bit(on))); }

void FakeGameUI::ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) {
  log->Add(fmt::format("U.chapterEnd:{}", isFree ? "free" : "paid"));
  chapterEnd = {std::move(onRestart), std::move(onContinue), std::move(onDramaList)};
}

void FakeGameUI::ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason,
                             Action onDramaList) {
  // Logs whether a season action was passed, so a test can tell the two forms of the menu apart.
  log->Add(fmt::format("U.gameEnd:{}", onSelectSeason ? "season" : "noseason"));
  gameEnd = {std::move(onRestartChapter), std::move(onRestartEpisode), std::move(onSelectSeason),
             std::move(onDramaList)};
}

void FakeGameUI::HideBacklog() { log->Add("U.hideBacklog"); }
bool FakeGameUI::BackTopmost() {
  // The answer is a fixed setting: nothing is closed, and repeated calls return the same value
  // until the test changes it.
  log->Add(fmt::format("U.back:{}", Bit(backTopmost)));
  return backTopmost;
}
void FakeGameUI::DismissModals() { log->Add("U.dismiss"); }
void FakeGameUI::ShowError(const std::string& message) { log->Add("U.error:" + message); }

void FakeGameUI::RefreshQuestions() { log->Add("U.refresh"); }

void FakeAnalytics::TrackMetric(const std::string& key, const std::vector<std::string>& values) {
  std::string joined;
  // Values "a" and "b" give "a;b". The separator depends on the text so far, so empty values at
  // the start leave no semicolon.
  for (const auto& v : values) joined += (joined.empty() ? "" : ";") + v;
  log->Add(fmt::format("N.metric:{}={}", key, joined));
}
void FakeAnalytics::TrackChapterCompleted(const std::string& chapterId) { log->Add("N.chapterDone:" + chapterId); }
void FakeAnalytics::TrackEpisodeCompleted(const std::string& episodeId) { log->Add("N.episodeDone:" + episodeId); }

std::string FakeLocalizedText::GetText(const std::string& key) {
  auto it = table.find(key);
  return it != table.end() ? it->second : "[" + key + "]";
}

void FakeLoadingUI::SetHudVisible(bool visible) {
  hud = visible;
  log->Add(fmt::format("H:{}", Bit(visible)));
}

void FakeMinigames::ExitGame() {
  playing = false;
  log->Add("G.exit");
}

// ---- wiring

player::PlaySessionServices PlaySessionFakes::Services() {
  player::PlaySessionServices s;
  s.client = &service;
  s.menu = &menu;
  s.save = &save;
  s.backlog = backlog;
  s.text = &text;
  s.loading = &loading;
  s.minigames = &minigames;
  // Left unset when withToMenus is false. The flag and backlog are read here, so a test must set
  // them before Init.
  if (withToMenus) s.toMenus = [l = log] { l->Add("A.menus"); };
  return s;
}

void PlaySessionFakes::Init(player::PlaySession& session, std::shared_ptr<player::drama::DramaData> drama) {
  // Callbacks that only log capture this pointer by value. The error callback captures the fakes
  // object itself, because it also stores retryOnClose.
  CallLog* l = log;
  session.Init(
      std::move(drama), [l] { l->Add("A.upload"); }, [l] { l->Add("A.playFromSave"); }, Services(),
      [l](player::StatusPtr status) {
        l->Add(status ? fmt::format("A.status:{}", status->rubies) : std::string("A.status:null"));
      },
      [this](const player::Message& message, Action onClose) {
        log->Add("A.error:" + message);
        retryOnClose = std::move(onClose);
      });
}

// Ids count from 1: MakeDrama(2, 1) gives "ep1" with "ep1_ch1" and "ep2" with "ep2_ch1". A count
// of zero gives an empty list at that level.
std::shared_ptr<player::drama::DramaData> MakeDrama(int episodes, int chapters) {
  auto story = std::make_shared<player::drama::DramaData>();
  for (int e = 1; e <= episodes; ++e) {
    player::drama::DramaData::Episode episode;
    episode.id = fmt::format("ep{}", e);
    for (int c = 1; c <= chapters; ++c) {
      player::drama::DramaData::Chapter chapter;
      chapter.id = fmt::format("ep{}_ch{}", e, c);
      episode.chapters.push_back(chapter);
    }
    story->episodes.push_back(episode);
  }
  return story;
}

}  // namespace kestrova::testsupport
