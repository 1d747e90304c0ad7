#pragma once
// Content: the story command module for dialogue (Text, HideText, WaitInput,
// Choice and PremiumChoice, Popup, PopupYesNo, ChapterEnd, JumpToChapter,
// EpisodeEnd) and the engine's input module for ordinary taps.
//
// It draws nothing: it drives the one text UI (Content::ITextUI) and reports
// milestones to the one listener (Content::IListener). Both live in
// process-wide slots, so every story in the process shares them.
//
// A scene component: registers (replace false, order -100) when enabled.

#include <functional>
#include <optional>
#include <string>

#include "engine/module.h"
#include "engine/ui_commands.h"
#include "platform/core/behaviour.h"

namespace kestrova::player {

class Content : public platform::Behaviour,
                public IModule,
                public IModuleFactory,
                public IRenderCapture,
                public ISettingsListener,
                public IVariablesListener,
                public IInputModule,
                public IAutoModeTarget {
 public:
  using Callback = std::function<void()>;

  // The text box and choice list.
  class ITextUI {
   public:
    virtual ~ITextUI() = default;
    virtual void SetTextBoxVisible(bool visible) = 0;
    virtual void ShowText(const std::string& speaker, const std::string& text) = 0;  // the reveal starts
    virtual void SetTextBoxOpacity(float alpha) = 0;
    virtual void FinishTyping() = 0;
    virtual bool IsTextComplete() = 0;
    virtual void SetAutoMode(bool on) = 0;
    virtual void SetReadyIconVisible(bool visible) = 0;
    virtual void ClearQuestions() = 0;
    // onChoice runs once the option is really taken (after a purchase when it costs).
    virtual void AddQuestion(const std::string& text, const std::optional<std::string>& purchaseID,
                             Callback onChoice) = 0;
    virtual void CloseModals() = 0;
    virtual void ShowPopup(const std::string& title, const std::string& message, Callback onClose) = 0;
    virtual void ShowYesNoModal(const std::string& title, const std::string& message, Callback onYes,
                                Callback onNo) = 0;
  };

  // The observer of story milestones (the play session).
  class IListener {
   public:
    virtual ~IListener() = default;
    virtual void OnInput(const std::optional<std::string>& nextCommandId) = 0;
    // False vetoes the jump.
    virtual bool OnChoice(const std::optional<std::string>& commandId, const std::optional<std::string>& nextCommandId,
                          const std::optional<std::string>& purchaseId) = 0;
    virtual void OnChapterEnd(const std::optional<std::string>& commandId) = 0;
    virtual void OnJumpToChapter(const std::optional<std::string>& commandId,
                                 const std::optional<std::string>& nextChapterId) = 0;
    virtual void OnEpisodeEnd(const std::optional<std::string>& commandId) = 0;
    virtual void OnPaused(bool paused) = 0;
  };

  // ---- process-wide slots
  static void SetTextUI(ITextUI* ui);
  static ITextUI* textUI() { return textUI_; }
  static inline IListener* listener = nullptr;

  // ---- tuning and state (public as the scene sets them; read by tests)
  bool tapEndsAuto = true;
  bool choicesEndAuto = true;
  float autoMinDelay = 2.0f;
  float autoDelayPerChar = 0.03f;
  float autoTimer = 0.0f;
  bool typingEnabled = true;
  bool resumeAuto = false;
  bool paused = false;
  bool textShown = false;
  bool textBoxVisible = false;
  bool choicesShown = false;
  int openPopups = 0;
  std::optional<std::string> nextId;
  std::optional<std::string> pendingJump;
  bool readyShown = false;
  std::shared_ptr<commands::ui::Text> currentText;
  std::optional<std::string> shownSpeaker;
  std::optional<std::string> shownText;
  bool autoMode = false;

  // ---- called by other parts
  void SetAutoMode(bool on) override;
  void SetAutoEndFlags(bool tapEnds, bool choicesEnd) override {
    tapEndsAuto = tapEnds;
    choicesEndAuto = choicesEnd;
  }
  void Pause();  // the text box's close button
  void SetPaused(bool p);
  void SelectChoice(const std::optional<std::string>& commandId, const std::optional<std::string>& next,
                    const std::optional<std::string>& purchaseId);
  bool Proceed();

  // ---- IModule
  void SetEnabled(bool enabled) override;
  bool Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup& lookup) override;
  void Begin(CommandTimeline& timeline, const std::vector<CommandPtr>& commands, IResourceLookup& lookup) override;
  void UpdateModule(CommandTimeline& timeline, float dt) override;
  // A jump due, or auto mode's timer; the text box itself reports its typing.
  platform::WakeTime NextWake() const override;
  // ---- IModuleFactory
  IModule* CreateModule(platform::SceneObject* parent) override;
  // ---- IRenderCapture: passed on to the text UI when it is one
  int GetCaptureOrder() override;
  void RenderTo(platform::RenderTexture& target) override;
  void SetCaptureMode(bool visible) override;
  // ---- ISettingsListener, IVariablesListener, IInputModule
  void ApplySettings(const GameSettings& settings) override;
  void OnVariablesChanged(const std::map<std::string, std::string>& variables) override;
  bool IsBusy() override;
  bool OnInput(int x, int y, int screenWidth, int screenHeight) override;

  // The frame time the auto countdown uses (the real frame time by default).
  std::function<float()> frameTime;
  // Escape went down this frame (the platform's key state by default).
  std::function<bool()> escapePressed;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowTextEvent(const std::shared_ptr<commands::ui::Text>& text);
  void ChoiceEvent(const std::shared_ptr<commands::ui::Choice>& choice);
  void SwitchAutoOffForChoice();
  void MaybeResumeAuto();

  static inline ITextUI* textUI_ = nullptr;
};

}  // namespace kestrova::player
