/*
 * Turns the session's calls into requests on a dialog stack and looks up their texts. The dialog
 * methods that show something first check that the stack and the needed dialog exist; if not, they
 * log what was lost and return without running any of the caller's actions. Network errors take
 * the same route through the modal interface.
 */
#include "shop/play_session_adapters.h"

#include "platform/core/log.h"
#include "services/localized_text.h"

namespace kestrova::player::ui {

std::string LocalizedTextSource::GetText(const std::string& key) { return LocalizedText(key).GetText(); }

ModalDialogs::ModalDialogs(ModalUI* stack, ModalConfirm* confirm, ModalChapterEnd* chapterEnd, ModalGameEnd* gameEnd)
    : stack_(stack), confirm_(confirm), chapterEnd_(chapterEnd), gameEnd_(gameEnd) {}

namespace {
// Takes the dialog as a plain pointer so that one check serves all dialog types. A missing stack
// is named ahead of a missing dialog, as in "no yes/no dialog, not shown: " followed by the text.
bool Usable(ModalUI* stack, const void* dialog, const char* what, const std::string& text) {
  if (stack && dialog) return true;
  platform::Log::Error(std::string("ModalDialogs: no ") + (stack ? what : "dialog stack") + ", not shown: " + text);
  return false;
}
}  // namespace

void ModalDialogs::ShowMessage(const std::string& caption, const std::string& message, Action onOK) {
  // A message needs no dialog of this class, so the stack stands in for both arguments.
  if (!Usable(stack_.get(), stack_.get(), "dialog stack", message)) return;
  stack_->ShowMessage(caption, message, std::move(onOK));
}

void ModalDialogs::ShowYesNoModal(const std::string& title, const std::string& message, Action onYes, Action onNo) {
  ModalUI* stack = stack_.get();
  if (!Usable(stack, confirm_.get(), "yes/no dialog", message)) return;
  // One bool result picks between the two actions, either of which may be empty. The wrapper is
  // bound once Push has returned the entry.
  ModalUI::ResultWrapper<bool> wrapper(*stack, [onYes = std::move(onYes), onNo = std::move(onNo)](bool yes) {
    const Action& action = yes ? onYes : onNo;
    if (action) action();
  });
  auto entry = stack->Push(std::make_unique<ConfirmModalRequest>(confirm_.get(), title, message, wrapper.callback()));
  wrapper.Bind(entry);
}

void ModalDialogs::ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) {
  if (!Usable(stack_.get(), chapterEnd_.get(), "chapter-end dialog", "chapter end")) return;
  // The actions go straight into the request; there is no single result to wrap.
  stack_->Push(std::make_unique<ChapterEndModalRequest>(chapterEnd_.get(), isFree, std::move(onRestart),
                                                        std::move(onContinue), std::move(onDramaList)));
}

void ModalDialogs::ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason,
                               Action onDramaList) {
  if (!Usable(stack_.get(), gameEnd_.get(), "game-end dialog", "game end")) return;
  stack_->Push(std::make_unique<GameEndModalRequest>(gameEnd_.get(), std::move(onRestartChapter),
                                                     std::move(onRestartEpisode), std::move(onSelectSeason),
                                                     std::move(onDramaList)));
}

// Without a stack there is nothing to go back from, so the answer is false.
bool ModalDialogs::BackTopmost() { return stack_ && stack_->BackTopmost(); }

void ModalDialogs::CloseAll() {
  if (stack_) stack_->CloseAll();
}

bool ModalDialogs::HasModals() const { return stack_ && stack_->HasModals(); }

void ShowConfirm(IGameModal& dialogs, const std::string& title, const std::string& message,
                 std::function<void(bool)> answer) {
  // Both lambdas hold their own copy of answer, since either button may be the one pressed.
  dialogs.ShowYesNoModal(
      title, message, [answer] { if (answer) answer(true); }, [answer] { if (answer) answer(false); });
}

PlaySession::ErrorAction NetworkErrorAction(IGameModal* dialogs) {
  // The raw pointer is kept in the returned action, so a non-null dialogs object must outlive it.
  return [dialogs](const Message& message, Action onClose) {
    std::string shown;
    if (LocalizedText::HasKey(message)) {
      shown = LocalizedText(message).GetText();
    } else {
      // Logged before the general text replaces it, as the reader will not see the original words.
      platform::Log::Error(message);
      shown = LocalizedText("NETWORK_DEFAULT_ERROR").GetText();
    }
    if (dialogs) dialogs->ShowMessage("", shown, std::move(onClose));
    else platform::Log::Error("no dialog stack for the network error: " + shown);
  };
}

}  // namespace kestrova::player::ui
