/*
 * Copies a request's callbacks and its free-or-ticket choice onto the dialog, then shows it.
 * SetVisible(true) comes last, so the dialog is fully set up for this request by then.
 */
#include "dialogs/modal_chapter_end.h"

#include "platform/core/log.h"

namespace kestrova::player::ui {

// One flag drives both objects, so a change of price switches one restart button on and the other
// off.
void ModalChapterEnd::SetRestartFree(bool isFree) {
  SetObjectActive(_restartFree.get(), isFree);
  SetObjectActive(_restartTicket.get(), !isFree);
}

void ModalChapterEnd::Start() {
  EnsureLocalized();
  SetVisible(visible());
}

void ModalChapterEnd::LocalizeLabels() {
  Localize(_message);
  LocalizeButton(_restartFree);
  LocalizeButton(_restartTicket);
  LocalizeButton(_continue);
  LocalizeButton(_dramaList);
}

void ChapterEndModalRequest::Show() {
  ModalChapterEnd* dialog = dialog_.get();
  if (!dialog) {
    platform::Log::Error("ModalChapterEnd: the chapter-end dialog is gone, not shown");
    return;
  }
  dialog->SetRestartFree(isFree_);
  dialog->onRestart = onRestart_;
  dialog->onContinue = onContinue_;
  dialog->onDramaList = onDramaList_;
  dialog->SetVisible(true);
}

void ChapterEndModalRequest::Hide() {
  // Hiding leaves the callbacks on the dialog; the next Show overwrites them.
  if (ModalChapterEnd* dialog = dialog_.get()) dialog->SetVisible(false);
}

}  // namespace kestrova::player::ui
