#pragma once
// Recording fakes for the text module's neighbours:
//   RecordingTextUI    a Content::ITextUI that logs every call and can hold typing
//   RecordingListener  a Content::IListener that logs milestones and can veto choices

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "story_ui/content.h"

namespace kestrova::testsupport {

struct CallLog {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  std::string Take();  // lines joined by " ", then cleared
};

class RecordingTextUI : public player::Content::ITextUI {
 public:
  explicit RecordingTextUI(CallLog* log) : log(log) {}
  CallLog* log;
  bool typing = false;       // a ShowText starts a reveal that runs until FinishTyping
  bool holdTyping = false;   // ShowText leaves the reveal running
  bool logVisibility = true;
  std::vector<std::pair<std::string, player::Content::Callback>> questions;
  std::vector<player::Content::Callback> popupClose, popupYes, popupNo;

  void SetTextBoxVisible(bool visible) override;
  void ShowText(const std::string& speaker, const std::string& text) override;
  void SetTextBoxOpacity(float alpha) override;
  void FinishTyping() override;
  bool IsTextComplete() override { return !typing; }
  void SetAutoMode(bool on) override;
  void SetReadyIconVisible(bool visible) override;
  void ClearQuestions() override;
  void AddQuestion(const std::string& text, const std::optional<std::string>& purchaseID,
                   player::Content::Callback onChoice) override;
  void CloseModals() override;
  void ShowPopup(const std::string& title, const std::string& message, player::Content::Callback onClose) override;
  void ShowYesNoModal(const std::string& title, const std::string& message, player::Content::Callback onYes,
                      player::Content::Callback onNo) override;
};

class RecordingListener : public player::Content::IListener {
 public:
  explicit RecordingListener(CallLog* log) : log(log) {}
  CallLog* log;
  bool allowChoices = true;

  void OnInput(const std::optional<std::string>& next) override;
  bool OnChoice(const std::optional<std::string>& commandId, const std::optional<std::string>& next,
                const std::optional<std::string>& purchaseId) override;
  void OnChapterEnd(const std::optional<std::string>& commandId) override;
  void OnJumpToChapter(const std::optional<std::string>& commandId, const std::optional<std::string>& chapter) override;
  void OnEpisodeEnd(const std::optional<std::string>& commandId) override;
  void OnPaused(bool paused) override;
};

}  // namespace kestrova::testsupport
