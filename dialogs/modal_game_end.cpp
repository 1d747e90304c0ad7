/*
 * Hands a request's four actions to the game-end dialog and shows it. Three are plain assignments;
 * season selection goes through a setter because its button's visibility depends on the callback.
 */
#include "dialogs/modal_game_end.h"

#include "platform/core/log.h"

namespace kestrova::player::ui {

void ModalGameEnd::SetSelectSeasonAction(std::function<void()> action) {
  // The test must come before the move below, since a moved-from function has an unspecified state
  // and could no longer tell whether there was an action.
  SetObjectActive(_selectSeason.get(), static_cast<bool>(action));
  onSelectSeason = std::move(action);
}

void ModalGameEnd::Start() {
  EnsureLocalized();
  SetVisible(visible());
}

void ModalGameEnd::LocalizeLabels() {
  Localize(_message);
  LocalizeButton(_restartChapter);
  LocalizeButton(_restartEpisode);
  LocalizeButton(_selectSeason);
  LocalizeButton(_dramaList);
}

void GameEndModalRequest::Show() {
  ModalGameEnd* dialog = dialog_.get();
  if (!dialog) {
    platform::Log::Error("ModalGameEnd: the game-end dialog is gone, not shown");
    return;
  }
  dialog->onRestartChapter = onRestartChapter_;
  dialog->onRestartEpisode = onRestartEpisode_;
  dialog->SetSelectSeasonAction(onSelectSeason_);
  dialog->onDramaList = onDramaList_;
  dialog->SetVisible(true);
}

void GameEndModalRequest::Hide() {
  if (ModalGameEnd* dialog = dialog_.get()) dialog->SetVisible(false);
}

}  // namespace kestrova::player::ui
