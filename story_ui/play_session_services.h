#pragma once
// The app services the play session calls, as interfaces, until the game
// service, menus, analytics, localisation, loading screen, minigames and the
// game UI facade provide them:
//   IGameService   balances, in-story items, progress and chapter ends
//   IMenuController  menu bar, balance counters, menu dialogs, shop
//   IAnalytics, ILocalizedText, ILoadingUI, IMinigames
//   ISavePoint     the local save point (LocalSaveManager's calls)
//   IGameUI        the in-game UI facade, with its host IGameUIHost

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/save_data.h"
#include "data/story_records.h"

namespace kestrova::player {

using Action = std::function<void()>;
using Message = std::string;
using SavePtr = std::shared_ptr<lisquet::SaveData>;

struct LocalProduct {
  std::string id;
  int rubies = 0;
  int tickets = 0;
  int bought = 0;
};
using LocalProducts = std::vector<LocalProduct>;

struct UserStatus {
  int points = 0;
  int tickets = 0;
  int rubies = 0;
};
using StatusPtr = std::shared_ptr<UserStatus>;

struct ChapterEndBonus {
  int tickets = 0;
  int rubies = 0;
};

class IGameService {
 public:
  using OnError = std::function<void(const Message&)>;
  using OnSave = std::function<void(SavePtr, StatusPtr)>;
  virtual ~IGameService() = default;
  virtual void GetLocalProducts(std::function<void(LocalProducts)> onResult, OnError onError) = 0;
  virtual void RequestLocalPurchase(const std::optional<std::string>& id, int count,
                                    std::function<void(LocalProducts, StatusPtr)> onFinished, OnError onFailure) = 0;
  virtual void EndChapter(SavePtr save, std::function<void(ChapterEndBonus, StatusPtr)> onFinished,
                          OnError onFailure) = 0;
  virtual void NextChapter(SavePtr save, OnSave onFinished, OnError onFailure) = 0;
  virtual void RestartChapter(SavePtr save, OnSave onFinished, OnError onFailure) = 0;
  virtual void JumpToChapter(const std::optional<std::string>& chapterId, SavePtr save, OnSave onFinished,
                             OnError onFailure) = 0;
  virtual void ResetGameProgress(SavePtr save, std::function<void(SavePtr)> onFinished, OnError onFailure) = 0;
  // Asks the server again for the item list and the balances.
  virtual void RefreshLocalProducts(std::function<void(LocalProducts, StatusPtr)>, OnError onFailure) {
    if (onFailure) onFailure("the item list cannot be asked for again");
  }
  // A failure that may have taken effect on the server (sent, and no answer
  // said whether).
  virtual bool IsUnconfirmed(const Message&) const { return false; }
  // Whether the server's save is this save's chapter end: then its report
  // reached the server, whose answer did not reach here.
  virtual void IsChapterEndStored(SavePtr, std::function<void(bool)> onResult, OnError) {
    if (onResult) onResult(false);
  }
};

class IMenuController {
 public:
  virtual ~IMenuController() = default;
  virtual void SetRubyCounterVisible(bool visible) = 0;
  virtual void SetTicketCounterVisible(bool visible) = 0;
  virtual void SetMenuButtonsVisible(bool visible) = 0;
  virtual void SetMenuVisible(bool visible) = 0;
  virtual void SetBackHandler(std::function<bool()> handler) = 0;
  virtual void SetRestartGame(Action action) = 0;
  virtual bool CheckRequiredAssets(int rubies, int tickets, int points, const std::optional<std::string>& messageKey) = 0;
  virtual void ShowConfirm(const std::string& title, const std::string& message, std::function<void(bool)> answer) = 0;
  virtual void ShowEpisodeBonus(int tickets, int rubies, Action onDone) = 0;
  virtual void ShowSeasonSelection(bool closable) = 0;
  virtual void OpenDramaList() = 0;
  virtual void ShowReview(std::function<void(int)> onReview) = 0;
};

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void TrackMetric(const std::string& key, const std::vector<std::string>& values) = 0;
  virtual void TrackChapterCompleted(const std::string& chapterId) = 0;
  virtual void TrackEpisodeCompleted(const std::string& episodeId) = 0;
};

class ILocalizedText {
 public:
  virtual ~ILocalizedText() = default;
  virtual std::string GetText(const std::string& key) = 0;
};

class ILoadingUI {
 public:
  virtual ~ILoadingUI() = default;
  virtual void SetHudVisible(bool visible) = 0;
};

class IMinigames {
 public:
  virtual ~IMinigames() = default;
  virtual bool IsPlaying() = 0;
  virtual void ExitGame() = 0;
};

class ISavePoint {
 public:
  virtual ~ISavePoint() = default;
  virtual SavePtr GetSave() = 0;
  virtual void ReplaceSave(SavePtr save) = 0;
  virtual void SetCommandId(const std::optional<std::string>& commandId, bool deferred, Action onWritten) = 0;
  // Whether the server acknowledged the chapter end the save point is at: a
  // start there shows what follows the end without reporting it again. A new
  // save (ReplaceSave) is a new reading, whose end is reported.
  virtual bool IsChapterEndReported() { return false; }
  virtual void MarkChapterEndReported() {}
};

class IGameUIHost {
 public:
  virtual ~IGameUIHost() = default;
  virtual int GetChoicePrice(const std::optional<std::string>& id) = 0;
  // False while what the option costs cannot be known yet (the product list
  // has not arrived): the option shows but cannot be taken.
  virtual bool IsChoiceAvailable(const std::optional<std::string>& /*id*/) { return true; }
  virtual void BuyChoice(const std::optional<std::string>& id, Action onDone) = 0;
  virtual std::string GetBacklogText() = 0;
  virtual void OnTextBoxShown(bool visible) = 0;
  virtual void OnQuestionsShown(bool visible) = 0;
  virtual void OnBacklogVisible(bool visible) = 0;
};

class IGameUI {
 public:
  virtual ~IGameUI() = default;
  virtual void SetHost(IGameUIHost* host) = 0;
  virtual void SetJapaneseLayout(bool on) = 0;
  virtual void ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) = 0;
  virtual void ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason,
                           Action onDramaList) = 0;
  virtual void HideBacklog() = 0;
  virtual bool BackTopmost() = 0;
  virtual void DismissModals() = 0;
  virtual void ShowError(const std::string& message) = 0;
  // Prices or availability changed: the options on show are priced again.
  virtual void RefreshQuestions() {}
};

}  // namespace kestrova::player
