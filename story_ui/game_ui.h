#pragma once
// GameUI: the one text UI of the story module and the capture target of the
// engine, over the in-game UI root (GameUIView). It owns no game logic:
// prices, purchases and the backlog text come from its host (the play
// session), which is also told when the text box, the choice list or the
// backlog show or hide.
//
// Without a host, options are shown free but cannot be taken (each attempt
// is logged); without a view or a dialog layer, calls are logged and dropped.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/module.h"
#include "platform/core/ref.h"
#include "story_ui/content.h"
#include "story_ui/game_ui_view.h"
#include "story_ui/play_session_services.h"

namespace kestrova::player::ui {

class GameUI : public Content::ITextUI, public IRenderCapture, public IGameUI {
 public:
  using Callback = Content::Callback;

  // Takes GameUIView::instance and installs itself as the module's text UI.
  GameUI();
  ~GameUI() override;
  GameUI(const GameUI&) = delete;
  GameUI& operator=(const GameUI&) = delete;

  IGameUIHost* host = nullptr;
  GameUIView* view() const { return view_.get(); }

  // ---- Content::ITextUI
  void SetTextBoxVisible(bool visible) override;
  void ShowText(const std::string& speaker, const std::string& text) override;
  void SetTextBoxOpacity(float alpha) override;
  void FinishTyping() override;
  bool IsTextComplete() override;
  void SetAutoMode(bool on) override;
  void SetReadyIconVisible(bool visible) override;
  void ClearQuestions() override;
  void AddQuestion(const std::string& text, const std::optional<std::string>& purchaseID, Callback onChoice) override;
  void CloseModals() override;
  void ShowPopup(const std::string& title, const std::string& message, Callback onClose) override;
  void ShowYesNoModal(const std::string& title, const std::string& message, Callback onYes, Callback onNo) override;

  // ---- IRenderCapture
  int GetCaptureOrder() override;
  void RenderTo(platform::RenderTexture& target) override;
  void SetCaptureMode(bool visible) override;

  // ---- IGameUI (the play session)
  void SetHost(IGameUIHost* h) override { host = h; }
  void SetJapaneseLayout(bool on) override;
  void ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) override;
  void ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason,
                   Action onDramaList) override;
  void HideBacklog() override;
  bool BackTopmost() override;
  void DismissModals() override { CloseModals(); }
  void ShowError(const std::string& message) override;
  void RefreshQuestions() override;

  bool IsJapaneseLayout() const;
  void OnBacklogVisible(bool visible);
  void ProcessQuestion(const std::optional<std::string>& id, Callback onComplete);

 private:
  GameTextUI* textBox() const;
  QuestionUI* questions() const;
  IGameModal* modal() const;
  void AddOption(const std::string& text, const std::optional<std::string>& purchaseID, const Callback& onChoice);

  platform::Ref<GameUIView> view_;
  struct Shown {
    std::string text;
    std::optional<std::string> purchaseID;
    Callback onChoice;
  };
  std::vector<Shown> shown_;  // the options on show, to price again
};

}  // namespace kestrova::player::ui
