/*
 * Turns the game's popups and questions into requests and pushes them onto the inherited dialog
 * stack. Each show method first checks that its dialog exists, while messages are prepared here
 * and left to ModalUI. BuildGameModal creates the stack and its dialogs on one layer and links the
 * stack to the view.
 */
#include "shop/game_modal_ui.h"

#include <memory>

#include "platform/core/log.h"
#include "dialogs/modal_chapter_end.h"
#include "dialogs/modal_confirm.h"
#include "dialogs/modal_game_end.h"
#include "dialogs/modal_message.h"
#include "story_ui/game_ui_view.h"
#include "story_ui/rich_text_reveal.h"
#include "story_ui/text_wrap.h"

namespace kestrova::player::ui {

std::string GameModalUI::PrepareMessage(const std::string& message) const {
  // A text that is not mostly Japanese, or a limit below 1, returns the message untouched, markup
  // included.
  if (_jpCharsPerLine < 1 || !TextWrap::IsMostlyJapanese(message)) return message;
  RichTextReveal reveal(message);
  // Wraps the plain text, so markup does not count towards the characters of a line. The spaces
  // are replaced only afterwards, which leaves ordinary ones for the wrapping to work on.
  return NoBreakSpaces::Replace(TextWrap::Wrap(reveal.GetPlainText(), _jpCharsPerLine));
}

void GameModalUI::ShowMessage(std::optional<std::string> caption, std::optional<std::string> message, Action onOK) {
  if (message) message = PrepareMessage(*message);
  ModalUI::ShowMessage(std::move(caption), std::move(message), std::move(onOK));
}

void GameModalUI::ShowMessage(const std::string& caption, const std::string& message, Action onOK) {
  // The explicit optionals select the overload above, which prepares the message; passing the
  // strings as they are would call this method again.
  ShowMessage(std::optional<std::string>(caption), std::optional<std::string>(message), std::move(onOK));
}

void GameModalUI::ShowYesNoModal(const std::string& title, const std::string& message, Action onYes, Action onNo) {
  if (!_confirm) {
    // Neither onYes nor onNo runs in this case, so a caller waiting for an answer gets none.
    platform::Log::Error("GameModalUI: no yes/no dialog, question not shown: " + message);
    return;
  }
  ResultWrapper<bool> wrapper(*this, [onYes = std::move(onYes), onNo = std::move(onNo)](bool yes) {
    // Both answers arrive as one bool, and either action may be empty.
    const Action& answer = yes ? onYes : onNo;
    if (answer) answer();
  });
  // The request needs the wrapper's callback and Bind needs the entry that Push returns, which
  // fixes the order of these steps.
  auto entry = Push(std::make_unique<ConfirmModalRequest>(_confirm.get(), title, message, wrapper.callback()));
  wrapper.Bind(entry);
}

void GameModalUI::ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) {
  if (!_chapterEnd) {
    platform::Log::Error("GameModalUI: no chapter-end dialog");
    return;
  }
  Push(std::make_unique<ChapterEndModalRequest>(_chapterEnd.get(), isFree, std::move(onRestart),
                                                std::move(onContinue), std::move(onDramaList)));
}

void GameModalUI::ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason,
                              Action onDramaList) {
  if (!_gameEnd) {
    platform::Log::Error("GameModalUI: no game-end dialog");
    return;
  }
  Push(std::make_unique<GameEndModalRequest>(_gameEnd.get(), std::move(onRestartChapter), std::move(onRestartEpisode),
                                             std::move(onSelectSeason), std::move(onDramaList)));
}

GameModalUI* BuildGameModal(GameUIView* view, const DialogLayout& layout) {
  // A null view and a view without the layer both end in the error below.
  platform::SceneObject* layer = view ? view->sceneObject()->FindChild("GameModal") : nullptr;
  if (!layer) {
    platform::Log::Error("GameModalUI: the in-game UI has no dialog layer");
    return nullptr;
  }
  auto* stack = layer->AddComponent<GameModalUI>();
  stack->_messageDialog = BuildMessageDialog(layer, layout);
  stack->_confirm = BuildConfirmDialog(layer, layout);
  stack->_chapterEnd = BuildChapterEndDialog(layer, layout);
  stack->_gameEnd = BuildGameEndDialog(layer, layout);
  // Linked last, when the stack's dialogs have been filled in.
  view->_modal = stack;
  return stack;
}

}  // namespace kestrova::player::ui
