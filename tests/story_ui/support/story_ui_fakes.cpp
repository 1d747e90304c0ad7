/*
 * Turns the text module's calls into short log lines and keeps the callbacks it is given, so a
 * test can act as the player. None of the stored callbacks is run here; the test picks one and
 * calls it. The typing flag stands in for the text reveal: ShowText sets it from holdTyping and
 * FinishTyping ends it.
 */
#include "tests/story_ui/support/story_ui_fakes.h"

#include <fmt/format.h>

namespace kestrova::testsupport {

namespace {
std::string S(const std::optional<std::string>& s) { return s ? *s : "null"; }
}  // namespace

// Keeps each line, visibility ones included. Since lines may contain spaces themselves, the result
// is meant for comparing whole, not for splitting.
std::string CallLog::Take() {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += ' ';
    out += line;
  }
  lines.clear();
  return out;
}

void RecordingTextUI::SetTextBoxVisible(bool visible) {
  if (logVisibility) log->Add(fmt::format("box:{}", visible ? 1 : 0));
}
void RecordingTextUI::ShowText(const std::string& speaker, const std::string& text) {
  // With holdTyping off the text counts as complete at once, even if an earlier one was still
  // being revealed.
  typing = holdTyping;
  log->Add(fmt::format("show:{}|{}", speaker, text));
}
void RecordingTextUI::SetTextBoxOpacity(float alpha) { log->Add(fmt::format("opacity:{}", alpha)); }
void RecordingTextUI::FinishTyping() {
  typing = false;
  log->Add("finish");
}
void RecordingTextUI::SetAutoMode(bool on) { log->Add(fmt::format("auto:{}", on ? 1 : 0)); }
void RecordingTextUI::SetReadyIconVisible(bool visible) {
  if (logVisibility) log->Add(fmt::format("ready:{}", visible ? 1 : 0));
}
void RecordingTextUI::ClearQuestions() {
  // Destroys the stored callbacks, so code running one of them must hold its own copy.
  questions.clear();
  log->Add("clear");
}
void RecordingTextUI::AddQuestion(const std::string& text, const std::optional<std::string>& purchaseID,
                                  player::Content::Callback onChoice) {
  // Options keep the order they were added in, so index 0 is the first since the last clear.
  questions.emplace_back(text, std::move(onChoice));
  log->Add(fmt::format("question:{}|{}", text, S(purchaseID)));
}
void RecordingTextUI::CloseModals() {
  // Open dialogs are dropped without calling their callbacks.
  popupClose.clear();
  popupYes.clear();
  popupNo.clear();
  log->Add("closemodals");
}
void RecordingTextUI::ShowPopup(const std::string& title, const std::string& message,
                                player::Content::Callback onClose) {
  popupClose.push_back(std::move(onClose));
  log->Add(fmt::format("popup:{}|{}", title, message));
}
void RecordingTextUI::ShowYesNoModal(const std::string& title, const std::string& message,
                                     player::Content::Callback onYes, player::Content::Callback onNo) {
  // Both lists grow together, so the same index in popupYes and popupNo belongs to one dialog.
  // This holds when a callback is empty too.
  popupYes.push_back(std::move(onYes));
  popupNo.push_back(std::move(onNo));
  log->Add(fmt::format("yesno:{}|{}", title, message));
}

void RecordingListener::OnInput(const std::optional<std::string>& next) { log->Add("L.input:" + S(next)); }
bool RecordingListener::OnChoice(const std::optional<std::string>& commandId, const std::optional<std::string>& next,
                                 const std::optional<std::string>& purchaseId) {
  // Logged before the verdict, so a refused choice shows up as well. Command "c1" with no next and
  // no purchase reads "L.choice:c1>null|null".
  log->Add(fmt::format("L.choice:{}>{}|{}", S(commandId), S(next), S(purchaseId)));
  return allowChoices;
}
void RecordingListener::OnChapterEnd(const std::optional<std::string>& commandId) {
  log->Add("L.chapterEnd:" + S(commandId));
}
void RecordingListener::OnJumpToChapter(const std::optional<std::string>& commandId,
                                        const std::optional<std::string>& chapter) {
  log->Add(fmt::format("L.jumpToChapter:{}>{}", S(commandId), S(chapter)));
}
void RecordingListener::OnEpisodeEnd(const std::optional<std::string>& commandId) {
  log->Add("L.episodeEnd:" + S(commandId));
}
void RecordingListener::OnPaused(bool paused) { log->Add(fmt::format("L.paused:{}", paused ? 1 : 0)); }

}  // namespace kestrova::testsupport
