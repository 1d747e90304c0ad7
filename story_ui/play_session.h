#pragma once
// PlaySession: ties the reading of a drama to the rest of the app. It is the
// text module's listener and the game UI's host: the save point follows the
// reader, premium choices are priced and bought, chapter ends are reported
// and followed by the end menus, the menu bar and back key follow the screen.
//
// Every Init makes a new reading state; server answers that arrive for an
// earlier Init are dropped.

#include <memory>
#include <optional>
#include <string>

#include "story_ui/backlog_recorder.h"
#include "story_ui/content.h"
#include "story_ui/play_session_services.h"

namespace kestrova::player {

struct PlaySessionServices {
  IGameService* client = nullptr;
  IMenuController* menu = nullptr;
  ISavePoint* save = nullptr;
  BacklogRecorder* backlog = nullptr;
  ILocalizedText* text = nullptr;
  ILoadingUI* loading = nullptr;
  IMinigames* minigames = nullptr;
  // Back to the menus, the story left where it stands: the way out of a
  // chapter end the server cannot be told of.
  std::function<void()> toMenus;
};

class PlaySession {
 public:
  using StatusAction = std::function<void(StatusPtr)>;
  using ErrorAction = std::function<void(const Message&, Action onClose)>;

  PlaySession(IAnalytics* analytics, IGameUI* gameUI);
  ~PlaySession();

  void Init(std::shared_ptr<drama::DramaData> drama, Action uploadSave, Action playFromSave,
            PlaySessionServices services, StatusAction updateUserStatus, ErrorAction showNetworkError);
  void SetLanguage(const std::string& language);

  void ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList);
  void ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason, Action onDramaList);

  // Legacy ids: 1-based positions, 0 when the chapter is not in the drama.
  static std::pair<int, int> GetLegacyEpisodeChapterIdx(const drama::DramaData& drama, const std::optional<std::string>& chapterId);
  static bool IsLastChapter(const drama::DramaData& drama, const lisquet::SaveData& save);
  static bool IsLastEpisode(const drama::DramaData& drama, const lisquet::SaveData& save);

  Content::IListener* listener() const;
  IGameUIHost* host() const;
  // Puts a listener in front of each chapter's as Init installs it (a
  // transcript that hears the story's events first, even those of the frame
  // the session is set up in); returns what goes into Content's slot.
  std::function<Content::IListener*(Content::IListener* session)> listenerInFront;
  uint64_t generation() const { return generation_; }

  struct State;

 private:
  class Adapter;
  IAnalytics* analytics_;
  IGameUI* gameUI_;
  std::shared_ptr<State> state_;
  std::unique_ptr<Adapter> adapter_;
  Content::IListener* installed_ = nullptr;  // what Init put into Content's slot
  uint64_t generation_ = 0;
};

}  // namespace kestrova::player
