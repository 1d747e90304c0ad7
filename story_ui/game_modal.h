#pragma once
// IGameModal: what the in-game UI asks of its dialog stack (messages, yes/no
// questions, the chapter-end and game-end menus, close-all and back). The
// dialogs themselves live above this layer; the stack component that carries
// them implements this interface on the view's dialog layer.

#include <functional>
#include <string>

namespace kestrova::player::ui {

class IGameModal {
 public:
  using Action = std::function<void()>;
  virtual ~IGameModal() = default;
  virtual void ShowMessage(const std::string& caption, const std::string& message, Action onOK) = 0;
  virtual void ShowYesNoModal(const std::string& title, const std::string& message, Action onYes, Action onNo) = 0;
  virtual void ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) = 0;
  // A null onSelectSeason leaves the select-season button out.
  virtual void ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason,
                           Action onDramaList) = 0;
  virtual void CloseAll() = 0;
  // True when the top dialog went back (left the top).
  virtual bool BackTopmost() = 0;
  virtual bool HasModals() const = 0;
};

}  // namespace kestrova::player::ui
