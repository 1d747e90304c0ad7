#pragma once
// The app's localisation and dialog stacks behind the interfaces the play
// session and the in-game UI call (story_ui sits below shop and cannot see
// either):
//   LocalizedTextSource  ILocalizedText over the app's text table
//   ModalDialogs         IGameModal over any ModalUI layer (menus, loading) and its dialogs
//   ShowConfirm          a menu's yes/no question as IMenuController asks it
//   NetworkErrorAction   the error display PlaySession::Init takes

#include <functional>
#include <string>

#include "platform/core/ref.h"
#include "dialogs/modal_chapter_end.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_game_end.h"
#include "dialogs/modal_ui.h"
#include "story_ui/game_modal.h"
#include "story_ui/play_session.h"

namespace kestrova::player::ui {

class LocalizedTextSource : public ILocalizedText {
 public:
  // The key's text in the current language; the key itself when there is none.
  std::string GetText(const std::string& key) override;
};

// Messages go through the stack's own ShowMessage, so a stack that overrides
// it keeps doing so. A dialog the layer
// lacks is logged and not pushed: an entry without a dialog would raise an
// empty layer that swallows every tap.
class ModalDialogs : public IGameModal {
 public:
  ModalDialogs(ModalUI* stack, ModalConfirm* confirm, ModalChapterEnd* chapterEnd, ModalGameEnd* gameEnd);

  void ShowMessage(const std::string& caption, const std::string& message, Action onOK) override;
  void ShowYesNoModal(const std::string& title, const std::string& message, Action onYes, Action onNo) override;
  void ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) override;
  void ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason,
                   Action onDramaList) override;
  bool BackTopmost() override;
  void CloseAll() override;
  bool HasModals() const override;

  ModalUI* stack() const { return stack_.get(); }

 private:
  platform::Ref<ModalUI> stack_;
  platform::Ref<ModalConfirm> confirm_;
  platform::Ref<ModalChapterEnd> chapterEnd_;
  platform::Ref<ModalGameEnd> gameEnd_;
};

void ShowConfirm(IGameModal& dialogs, const std::string& title, const std::string& message,
                 std::function<void(bool)> answer);

// A message that is a localisation key shows its text; anything else (a
// transport error, a server's own words) goes to the error log and the reader
// sees the text of "NETWORK_DEFAULT_ERROR". Closing the message runs onClose.
PlaySession::ErrorAction NetworkErrorAction(IGameModal* dialogs);

}  // namespace kestrova::player::ui
