#pragma once
// ModalGameEnd: shown at an episode's or the story's end with restart
// chapter, restart episode, select season (only with a callback for it) and
// drama list. Like the chapter end, it stays until the in-game layer is cleared.

#include <functional>

#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class ModalGameEnd : public DialogBase {
 public:
  platform::Ref<TextLabel> _message;
  platform::Ref<platform::SceneObject> _restartChapter;
  platform::Ref<platform::SceneObject> _restartEpisode;
  platform::Ref<platform::SceneObject> _selectSeason;
  platform::Ref<platform::SceneObject> _dramaList;
  std::function<void()> onRestartChapter;
  std::function<void()> onRestartEpisode;
  std::function<void()> onDramaList;
  std::function<void()> onSelectSeason;

  void SetSelectSeasonAction(std::function<void()> action);
  void OnRestartChapter() { Invoke(onRestartChapter); }
  void OnRestartEpisode() { Invoke(onRestartEpisode); }
  void OnSelectSeason() { Invoke(onSelectSeason); }
  void OnDramaList() { Invoke(onDramaList); }

 protected:
  void Start() override;
  void LocalizeLabels() override;
};

class GameEndModalRequest : public ModalRequest {
 public:
  GameEndModalRequest(ModalGameEnd* dialog, std::function<void()> onRestartChapter,
                      std::function<void()> onRestartEpisode, std::function<void()> onSelectSeason,
                      std::function<void()> onDramaList)
      : dialog_(dialog),
        onRestartChapter_(std::move(onRestartChapter)),
        onRestartEpisode_(std::move(onRestartEpisode)),
        onSelectSeason_(std::move(onSelectSeason)),
        onDramaList_(std::move(onDramaList)) {}

  void Show() override;
  void Hide() override;
  void Back() override {}  // the back key never dismisses the game end

 private:
  platform::Ref<ModalGameEnd> dialog_;
  std::function<void()> onRestartChapter_;
  std::function<void()> onRestartEpisode_;
  std::function<void()> onSelectSeason_;
  std::function<void()> onDramaList_;
};

}  // namespace kestrova::player::ui
