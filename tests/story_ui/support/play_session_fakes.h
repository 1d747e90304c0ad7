#pragma once
// Recording fakes of the services a PlaySession calls, for the play session's
// own tests and for the game UI and app tests that drive one. Every call is
// written to a CallLog with a short prefix:
//   S. game service   M. menus      P. save point   U. game UI
//   N. analytics      H. busy HUD   G. minigames
// Server answers wait in FakeGameService::pending until Run(), so a test can
// look at the state in between, start a new Init, or answer twice.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "story_ui/play_session.h"
#include "tests/story_ui/support/story_ui_fakes.h"

namespace kestrova::testsupport {

class FakeGameService : public player::IGameService {
 public:
  explicit FakeGameService(CallLog* log) : log(log) {}
  CallLog* log;
  // The item list; none makes GetLocalProducts fail as the service does
  // before it holds one.
  std::optional<player::LocalProducts> products = player::LocalProducts{{"coffee", 5, 0, 0}};
  // When set, every server step answered by Run fails with this message.
  std::optional<player::Message> failWith;
  bool purchaseTakesEffect = true;  // false: the item stays unbought after a "successful" purchase
  std::optional<player::Message> purchaseFailsWith;  // the purchase's own failure, when set
  // What the server holds when the list is asked for again; none: the ask fails ("offline").
  std::optional<player::LocalProducts> serverProducts;
  player::ChapterEndBonus bonus{0, 2};
  player::UserStatus status{10, 3, 20};
  std::vector<player::Action> pending;

  // Answers the requests waiting now; those the answers start wait for the next Run.
  void Run();

  void GetLocalProducts(std::function<void(player::LocalProducts)> onResult, OnError onError) override;
  void RequestLocalPurchase(const std::optional<std::string>& id, int count,
                            std::function<void(player::LocalProducts, player::StatusPtr)> onFinished,
                            OnError onFailure) override;
  void EndChapter(player::SavePtr save, std::function<void(player::ChapterEndBonus, player::StatusPtr)> onFinished,
                  OnError onFailure) override;
  // The new saves name their chapter "<chapter>+next", the same chapter,
  // the target chapter and "<episode>_first"; commandId is null in each.
  void NextChapter(player::SavePtr save, OnSave onFinished, OnError onFailure) override;
  void RestartChapter(player::SavePtr save, OnSave onFinished, OnError onFailure) override;
  void JumpToChapter(const std::optional<std::string>& chapterId, player::SavePtr save, OnSave onFinished,
                     OnError onFailure) override;
  void ResetGameProgress(player::SavePtr save, std::function<void(player::SavePtr)> onFinished,
                         OnError onFailure) override;
  void RefreshLocalProducts(std::function<void(player::LocalProducts, player::StatusPtr)> onFinished,
                            OnError onFailure) override;
  // Failures starting "Unconfirmed: " may have taken effect.
  bool IsUnconfirmed(const player::Message& message) const override { return message.rfind("Unconfirmed: ", 0) == 0; }
  bool serverHoldsEnd = false;  // what IsChapterEndStored answers
  void IsChapterEndStored(player::SavePtr save, std::function<void(bool)> onResult, OnError onError) override;

 private:
  player::StatusPtr Status() const { return std::make_shared<player::UserStatus>(status); }
  void Later(std::function<void()> ok, OnError fail);
};

class FakeMenu : public player::IMenuController {
 public:
  explicit FakeMenu(CallLog* log) : log(log) {}
  CallLog* log;
  bool logCounters = true;  // ruby and ticket counter lines
  int rubies = 10, tickets = 10, points = 10;
  bool holdBonus = false;   // the bonus dialog waits for bonusDone
  std::function<bool()> back;
  player::Action restartGame;
  player::Action bonusDone;
  std::function<void(bool)> confirm;  // the open yes/no question's answer

  void SetRubyCounterVisible(bool visible) override;
  void SetTicketCounterVisible(bool visible) override;
  void SetMenuButtonsVisible(bool visible) override;
  void SetMenuVisible(bool visible) override;
  void SetBackHandler(std::function<bool()> handler) override { back = std::move(handler); }
  void SetRestartGame(player::Action action) override { restartGame = std::move(action); }
  bool CheckRequiredAssets(int rubies, int tickets, int points, const std::optional<std::string>& messageKey) override;
  void ShowConfirm(const std::string& title, const std::string& message, std::function<void(bool)> answer) override;
  void ShowEpisodeBonus(int tickets, int rubies, player::Action onDone) override;
  void ShowSeasonSelection(bool closable) override;
  void OpenDramaList() override;
  void ShowReview(std::function<void(int)> onReview) override;
};

class FakeSavePoint : public player::ISavePoint {
 public:
  explicit FakeSavePoint(CallLog* log) : log(log) {}
  CallLog* log;
  player::SavePtr save = std::make_shared<player::lisquet::SaveData>();

  player::SavePtr GetSave() override { return save; }
  void ReplaceSave(player::SavePtr next) override;
  // Runs onWritten at once, as the save manager does after its write.
  void SetCommandId(const std::optional<std::string>& commandId, bool deferred, player::Action onWritten) override;
  // The place of the acknowledged chapter end; a new save clears it.
  std::optional<std::string> reportedAt;
  std::string Place() const {
    return save ? save->episodeId.value_or("") + "|" + save->chapterId.value_or("") + "|" + save->commandId.value_or("")
                : std::string();
  }
  bool IsChapterEndReported() override { return reportedAt == Place(); }
  void MarkChapterEndReported() override { reportedAt = Place(); }
};

// Keeps the actions of the last end menu so a test can press its buttons.
class FakeGameUI : public player::IGameUI {
 public:
  explicit FakeGameUI(CallLog* log) : log(log) {}
  CallLog* log;
  player::IGameUIHost* host = nullptr;
  bool backTopmost = false;  // what BackTopmost answers
  struct ChapterEndMenu {
    player::Action restart, next, dramaList;
  } chapterEnd;
  struct GameEndMenu {
    player::Action restartChapter, restartEpisode, selectSeason, dramaList;
  } gameEnd;

  void SetHost(player::IGameUIHost* h) override { host = h; }
  void SetJapaneseLayout(bool on) override;
  void ShowChapterEnd(bool isFree, player::Action onRestart, player::Action onContinue,
                      player::Action onDramaList) override;
  void ShowGameEnd(player::Action onRestartChapter, player::Action onRestartEpisode, player::Action onSelectSeason,
                   player::Action onDramaList) override;
  void HideBacklog() override;
  bool BackTopmost() override;
  void DismissModals() override;
  void ShowError(const std::string& message) override;
  void RefreshQuestions() override;
};

class FakeAnalytics : public player::IAnalytics {
 public:
  explicit FakeAnalytics(CallLog* log) : log(log) {}
  CallLog* log;
  void TrackMetric(const std::string& key, const std::vector<std::string>& values) override;
  void TrackChapterCompleted(const std::string& chapterId) override;
  void TrackEpisodeCompleted(const std::string& episodeId) override;
};

// "[KEY]" for every key, or the table's text.
class FakeLocalizedText : public player::ILocalizedText {
 public:
  std::map<std::string, std::string> table;
  std::string GetText(const std::string& key) override;
};

class FakeLoadingUI : public player::ILoadingUI {
 public:
  explicit FakeLoadingUI(CallLog* log) : log(log) {}
  CallLog* log;
  bool hud = false;
  void SetHudVisible(bool visible) override;
};

class FakeMinigames : public player::IMinigames {
 public:
  explicit FakeMinigames(CallLog* log) : log(log) {}
  CallLog* log;
  bool playing = false;
  bool IsPlaying() override { return playing; }
  void ExitGame() override;
};

// Everything a PlaySession needs, wired to one log. Init hands the fakes to
// the session; the app's callbacks log "A.upload", "A.playFromSave",
// "A.status:<rubies>" (or "A.status:null"), "A.error:<message>" and "A.menus"
// and keep the error's close action in retryOnClose.
struct PlaySessionFakes {
  explicit PlaySessionFakes(CallLog* log)
      : log(log), service(log), menu(log), save(log), ui(log), analytics(log), loading(log), minigames(log) {}
  CallLog* log;
  FakeGameService service;
  FakeMenu menu;
  FakeSavePoint save;
  FakeGameUI ui;
  FakeAnalytics analytics;
  FakeLocalizedText text;
  FakeLoadingUI loading;
  FakeMinigames minigames;
  player::BacklogRecorder* backlog = nullptr;
  player::Action retryOnClose;
  bool withToMenus = true;  // the app's way back to the menus ("A.menus")

  player::PlaySessionServices Services();
  void Init(player::PlaySession& session, std::shared_ptr<player::drama::DramaData> drama);
};

// A drama of `episodes` episodes "ep1".. with `chapters` chapters each, "ep1_ch1"..
std::shared_ptr<player::drama::DramaData> MakeDrama(int episodes, int chapters);

}  // namespace kestrova::testsupport
