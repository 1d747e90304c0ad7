#pragma once
// GameModalUI: the dialog stack of the in-game UI. Story popups, yes/no
// questions and the chapter-end and game-end menus all go through it, so only
// the newest shows and the back key reaches it first. A message that is
// mostly Japanese is shown without markup, wrapped at _jpCharsPerLine with
// no-break spaces so the dialog's own layout does not break it again.
//
// BuildGameModal fills the in-game UI's dialog layer with the stack and its
// dialogs and hands the stack to the view.

#include <optional>
#include <string>

#include "dialogs/dialog_layout.h"
#include "dialogs/modal_ui.h"
#include "story_ui/game_modal.h"

namespace kestrova::player::ui {

class GameUIView;
class ModalConfirm;
class ModalChapterEnd;
class ModalGameEnd;

class GameModalUI : public ModalUI, public IGameModal {
 public:
  using Action = ModalUI::Action;

  platform::Ref<ModalConfirm> _confirm;
  platform::Ref<ModalChapterEnd> _chapterEnd;
  platform::Ref<ModalGameEnd> _gameEnd;
  int _jpCharsPerLine = 16;  // 0 or below: no wrap

  void ShowMessage(std::optional<std::string> caption, std::optional<std::string> message, Action onOK) override;
  // ---- IGameModal
  void ShowMessage(const std::string& caption, const std::string& message, Action onOK) override;
  void ShowYesNoModal(const std::string& title, const std::string& message, Action onYes, Action onNo) override;
  void ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) override;
  void ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason,
                   Action onDramaList) override;
  void CloseAll() override { ModalUI::CloseAll(); }
  bool BackTopmost() override { return ModalUI::BackTopmost(); }
  bool HasModals() const override { return ModalUI::HasModals(); }

  // The message as the dialog shows it.
  std::string PrepareMessage(const std::string& message) const;
};

// The stack and its dialogs on the view's "GameModal" layer; null (logged)
// when the view has no such layer.
GameModalUI* BuildGameModal(GameUIView* view, const DialogLayout& layout = DialogLayout::Default());

}  // namespace kestrova::player::ui
