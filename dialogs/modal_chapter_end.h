#pragma once
// ModalChapterEnd: shown at a chapter's end with restart (free or for a
// ticket), continue and drama list. Its buttons call the play session's
// callbacks directly; the dialog stays until the in-game layer is cleared.

#include <functional>

#include "dialogs/dialog_base.h"
#include "dialogs/modal_ui.h"

namespace kestrova::player::ui {

class ModalChapterEnd : public DialogBase {
 public:
  platform::Ref<TextLabel> _message;
  platform::Ref<platform::SceneObject> _restartFree;
  platform::Ref<platform::SceneObject> _restartTicket;
  platform::Ref<platform::SceneObject> _continue;
  platform::Ref<platform::SceneObject> _dramaList;
  std::function<void()> onRestart;
  std::function<void()> onContinue;
  std::function<void()> onDramaList;

  void SetRestartFree(bool isFree);
  void OnRestart() { Invoke(onRestart); }
  void OnContinue() { Invoke(onContinue); }
  void OnDramaList() { Invoke(onDramaList); }

 protected:
  void Start() override;
  void LocalizeLabels() override;
};

class ChapterEndModalRequest : public ModalRequest {
 public:
  ChapterEndModalRequest(ModalChapterEnd* dialog, bool isFree, std::function<void()> onRestart,
                         std::function<void()> onContinue, std::function<void()> onDramaList)
      : dialog_(dialog),
        isFree_(isFree),
        onRestart_(std::move(onRestart)),
        onContinue_(std::move(onContinue)),
        onDramaList_(std::move(onDramaList)) {}

  void Show() override;
  void Hide() override;
  void Back() override {}  // the back key never dismisses the chapter end

 private:
  platform::Ref<ModalChapterEnd> dialog_;
  bool isFree_;
  std::function<void()> onRestart_;
  std::function<void()> onContinue_;
  std::function<void()> onDramaList_;
};

}  // namespace kestrova::player::ui
