/*
 * Runs the reading side of a story: text, choices, popups, waits for a tap, auto mode and pause.
 * Apply turns the commands it claims into timeline events, and those events set the state that
 * Proceed, UpdateModule and the UI callbacks act on. Taps and auto mode share one path, Proceed,
 * which finishes what is still moving before it follows the target a wait has set. Begin clears
 * the state of the previous segment. Events reached while the engine is catching up must not open
 * dialogs or notify the listener.
 */
#include "story_ui/content.h"

#include <algorithm>
#include <cmath>

#include "data/story_records.h"
#include "engine/engine.h"
#include "platform/core/input.h"
#include "platform/core/prefab.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/unicode.h"

namespace kestrova::player {

namespace ui = commands::ui;

namespace {

const std::string& Or(const std::optional<std::string>& s) {
  static const std::string empty;
  // Returns a reference, so the fallback has to be a static that outlives the call.
  return s ? *s : empty;
}

bool Empty(const std::optional<std::string>& s) { return !s || s->empty(); }

}  // namespace

void Content::SetTextUI(ITextUI* ui) {
  textUI_ = ui;
  if (ui) {
    ui->SetTextBoxVisible(false);
    ui->SetReadyIconVisible(false);
  }
}

void Content::SetEnabled(bool enabled) {
  if (auto* object = sceneObject()) object->SetActive(enabled);
}

void Content::OnEnable() { Engine::RegisterModule(this, false, -100); }

void Content::OnDisable() { Engine::UnregisterModule(this); }

void Content::SetAutoMode(bool on) {
  if (on == autoMode) return;
  autoMode = on;
  if (textUI_) textUI_->SetAutoMode(on);
}

void Content::Pause() {
  if (Engine::IsLive()) SetPaused(true);
}

void Content::SetPaused(bool p) {
  Engine::SetPaused(p);
  // The listener is told after the engine has changed but before this object's own flag has.
  if (listener) listener->OnPaused(p);
  paused = p;
}

void Content::SwitchAutoOffForChoice() {
  // With several choices in a row, only the first finds auto mode on. The later ones return here
  // and leave resumeAuto as the first set it.
  if (!autoMode) return;
  SetAutoMode(false);
  resumeAuto = !choicesEndAuto;
}

bool Content::Apply(CommandTimeline& timeline, const CommandPtr& command, IResourceLookup&) {
  // Without a text UI nothing is claimed, and the commands are left to other modules.
  if (!textUI_) return false;
  const float t = command->startTime;
  if (auto text = std::dynamic_pointer_cast<ui::Text>(command)) {
    timeline.AddEvent(text->id, t, [this, text](float) { ShowTextEvent(text); });
    return true;
  }
  if (std::dynamic_pointer_cast<ui::HideText>(command)) {
    timeline.AddEvent(command->id, t, [this](float) { textShown = false; });
    return true;
  }
  if (auto wait = std::dynamic_pointer_cast<ui::WaitInput>(command)) {
    timeline.AddEvent(wait->id, t, [this, wait](float) {
      // A wait already passed leads nowhere now: the resumed block sets its own.
      if (Engine::IsCatchingUp()) nextId.reset();
      else nextId = wait->nextID;
    });
    timeline.AddBreak();
    return true;
  }
  if (auto choice = std::dynamic_pointer_cast<ui::Choice>(command)) {
    timeline.AddEvent(choice->id, t, [this, choice](float) { ChoiceEvent(choice); });
    return true;
  }
  if (auto popup = std::dynamic_pointer_cast<ui::Popup>(command)) {
    SwitchAutoOffForChoice();
    // Closing the popup jumps to this fresh id. It labels the empty event added after the break,
    // so the story goes on just behind the popup.
    const std::string afterPopup = Command::NewId();
    timeline.AddEvent(popup->id, t, [this, popup, afterPopup](float) {
      if (Engine::IsCatchingUp()) return;
      ++openPopups;
      if (!textUI_) return;
      textUI_->ShowPopup(Or(popup->title), Or(popup->text), [this, afterPopup] {
        // The count drops before the jump, because a segment that begins with it above 0 closes
        // the open modals.
        --openPopups;
        if (Engine::IsLive()) Engine::Jump(afterPopup, true);
        // Auto mode stays off while choices are still on show; SelectChoice resumes it then.
        if (resumeAuto && !choicesShown) MaybeResumeAuto();
      });
    });
    timeline.AddBreak();
    // When an earlier lerp runs past the popup, the new block starts later and
    // the label (like what follows the popup) lands at its start.
    timeline.AddEvent(afterPopup, t, [](float) {});
    return true;
  }
  if (auto yesNo = std::dynamic_pointer_cast<ui::PopupYesNo>(command)) {
    timeline.AddEvent(yesNo->id, t, [this, yesNo](float) {
      if (Engine::IsCatchingUp()) return;
      ++openPopups;
      if (!textUI_) return;
      auto answer = [this](const std::optional<std::string>& target) {
        --openPopups;
        // An answer without a target only closes the dialog and does not move the story.
        if (Engine::IsLive() && !Empty(target)) Engine::Jump(target, true);
      };
      textUI_->ShowYesNoModal(Or(yesNo->title), Or(yesNo->text), [answer, yesNo] { answer(yesNo->nextYesID); },
                              [answer, yesNo] { answer(yesNo->nextNoID); });
    });
    timeline.AddBreak();
    return true;
  }
  if (std::dynamic_pointer_cast<ui::ChapterEnd>(command)) {
    timeline.AddEvent(command->id, t, [this, id = command->id](float) {
      if (Engine::IsCatchingUp()) return;
      // Auto mode goes off before the listener hears of the end, so a listener that turns it on
      // again is not overruled. The two commands below keep the same order.
      SetAutoMode(false);
      if (listener) listener->OnChapterEnd(id);
    });
    timeline.AddBreak();
    return true;
  }
  if (auto jump = std::dynamic_pointer_cast<ui::JumpToChapter>(command)) {
    timeline.AddEvent(jump->id, t, [this, jump](float) {
      if (Engine::IsCatchingUp()) return;
      SetAutoMode(false);
      if (listener) listener->OnJumpToChapter(jump->id, jump->chapterId);
    });
    timeline.AddBreak();
    return true;
  }
  if (std::dynamic_pointer_cast<ui::EpisodeEnd>(command)) {
    timeline.AddEvent(command->id, t, [this, id = command->id](float) {
      if (Engine::IsCatchingUp()) return;
      SetAutoMode(false);
      if (listener) listener->OnEpisodeEnd(id);
    });
    timeline.AddBreak();
    return true;
  }
  return false;
}

void Content::ShowTextEvent(const std::shared_ptr<ui::Text>& text) {
  textShown = true;
  const std::string speaker = Engine::SubstituteVariables(Or(text->speaker));
  const std::string body = Engine::SubstituteVariables(Or(text->text));
  if (textUI_) textUI_->ShowText(speaker, body);
  shownSpeaker = speaker;
  shownText = body;
  currentText = text;
  if (textUI_) textUI_->SetTextBoxVisible(true);
  textBoxVisible = true;
  // The wait grows with the text but has a lower bound: with 2 and 0.03 per character, 50
  // characters give 1.5 and wait 2, while 100 wait 3. Length is in UTF-16 units, so a character
  // outside the basic plane counts twice.
  autoTimer = std::max(autoMinDelay, autoDelayPerChar * static_cast<float>(platform::Utf16Length(body)));
  // Lines passed while the engine is not live appear complete, as do lines that switch typing off.
  if (text->disableTyping || !Engine::IsLive() || !typingEnabled) {
    if (textUI_) textUI_->FinishTyping();
  }
}

void Content::ChoiceEvent(const std::shared_ptr<ui::Choice>& choice) {
  if (!textUI_ || Engine::IsCatchingUp()) return;
  // The condition is tested when the choice is reached, so it sees variables set earlier in the
  // segment. A choice that fails it leaves auto mode alone.
  if (!Or(choice->condition).empty() && !Engine::EvalCondition(Or(choice->condition))) return;
  SwitchAutoOffForChoice();
  auto id = choice->id;
  auto next = choice->nextID;
  auto purchase = choice->purchaseID;
  textUI_->AddQuestion(Engine::SubstituteVariables(Or(choice->text)), purchase,
                       [this, id, next, purchase] { SelectChoice(id, next, purchase); });
  choicesShown = true;
}

void Content::MaybeResumeAuto() {
  // Cleared even when auto mode stays off, so one interruption resumes it at most once.
  resumeAuto = false;
  if (!choicesEndAuto) SetAutoMode(true);
}

void Content::SelectChoice(const std::optional<std::string>& commandId, const std::optional<std::string>& next,
                           const std::optional<std::string>& purchaseId) {
  // A choice without a target does nothing when picked and stays on show.
  if (!Engine::IsLive() || Engine::IsPreparing() || Empty(next)) return;
  // The listener can refuse a choice, for instance one with a purchase id; the questions then
  // remain for another pick.
  if (listener && !listener->OnChoice(commandId, next, purchaseId)) return;
  // The taken choice is over even when its target lies in this segment (a
  // label), where no segment start would clear the list and free the taps.
  if (choicesShown && textUI_) textUI_->ClearQuestions();
  choicesShown = false;
  // Tested again because the listener or the UI may have paused the engine or changed its state
  // since the check above. The jump then waits in pendingJump until UpdateModule finds the engine
  // live.
  if (Engine::IsLive()) Engine::Jump(next, true);
  else pendingJump = next;
  // Runs after the jump and still works when that began a new segment, as Begin leaves resumeAuto
  // untouched.
  if (resumeAuto) MaybeResumeAuto();
}

bool Content::IsBusy() { return choicesShown || openPopups > 0 || pendingJump.has_value(); }

bool Content::OnInput(int, int, int, int) {
  // This tap is used up by ending auto mode and does not also advance the story.
  if (autoMode && tapEndsAuto) {
    SetAutoMode(false);
    return true;
  }
  return Proceed();
}

bool Content::Proceed() {
  if (Engine::IsPreparing()) return false;
  // A tap during a pause only ends the pause, and is reported as not handled.
  if (paused) {
    SetPaused(false);
    return false;
  }
  if (!Engine::IsLive() || choicesShown || openPopups >= 1) return false;
  // Called before the typing check so that one tap finishes both the running animations and the
  // text. The wait's target is followed only when neither had anything left to finish.
  const bool moved = Engine::SkipToEnd();
  if (textUI_ && !textUI_->IsTextComplete()) {
    textUI_->FinishTyping();
    return true;
  }
  if (moved) return true;
  if (!nextId) return false;
  if (listener) listener->OnInput(nextId);
  // The target is copied and cleared before the jump. Begin resets nextId, and a wait reached
  // during the jump may set a new one that must not be wiped afterwards.
  const std::optional<std::string> target = nextId;
  nextId.reset();
  Engine::Jump(target, true);
  return true;
}

void Content::UpdateModule(CommandTimeline& timeline, float) {
  // A pause hides the text box without forgetting that a line is on show, so it returns when the
  // pause ends.
  const bool visible = textShown && !paused;
  if (visible != textBoxVisible) {
    textBoxVisible = visible;
    if (textUI_) textUI_->SetTextBoxVisible(visible);
  }
  if (pendingJump && Engine::IsLive()) {
    const std::optional<std::string> target = pendingJump;
    pendingJump.reset();
    Engine::Jump(target, true);
    // The jump may have replaced the block this timeline belongs to, so nothing below is judged by
    // it in this frame.
    return;
  }
  const bool blockOver = timeline.GetRemainingTime() < 0.01f;
  const bool ready = blockOver && (!textUI_ || textUI_->IsTextComplete());
  if (textUI_ && ready != readyShown) {
    readyShown = ready;
    textUI_->SetReadyIconVisible(ready);
  }
  if (autoMode && !Engine::IsPaused()) {
    // The delay runs while the text is still typing, but moving on needs both the delay spent and
    // the block ready.
    if (autoTimer > 0) autoTimer -= frameTime ? frameTime() : platform::Time::deltaTime();
    if (autoTimer <= 0 && ready) Proceed();
  }
  if (paused && (escapePressed ? escapePressed() : platform::Input::GetKeyDown(platform::Key::Escape))) {
    SetPaused(false);
  }
}

// Must agree with UpdateModule: a held jump is retried there each frame, and the auto delay needs
// a wake when it runs out, such as at 12 for a time of 10 and 2 left.
platform::WakeTime Content::NextWake() const {
  if (pendingJump) return platform::WakeTime::EveryFrame();
  if (autoMode && autoTimer > 0 && !Engine::IsPaused()) return platform::WakeTime::At(platform::Time::time() + autoTimer);
  return platform::WakeTime::Never();
}

void Content::Begin(CommandTimeline&, const std::vector<CommandPtr>&, IResourceLookup&) {
  paused = false;
  textShown = false;
  nextId.reset();
  shownSpeaker.reset();
  shownText.reset();
  currentText.reset();
  if (!textUI_) return;
  if (choicesShown) {
    textUI_->ClearQuestions();
    choicesShown = false;
  }
  if (openPopups > 0) {
    // Zeroed before the modals close, so Proceed is no longer held back by popups of the old
    // segment.
    openPopups = 0;
    textUI_->CloseModals();
  }
  // A jump still held from the previous segment must not fire in the new one.
  pendingJump.reset();
}

void Content::ApplySettings(const GameSettings& settings) {
  if (textUI_) textUI_->SetTextBoxOpacity(settings.textBackgroundAlpha);
  const float s = settings.autoModeSpeed;
  // A speed of 0 gives a minimum of 3 and 0.05 per character, 0.5 gives 2 and 0.03, and 1 gives 1
  // and 0.01. A line already on show keeps the delay it was given.
  autoMinDelay = 3.0f - 2.0f * s;
  autoDelayPerChar = 0.05f - 0.04f * s;
  typingEnabled = settings.textAnimation;
}

void Content::OnVariablesChanged(const std::map<std::string, std::string>&) {
  if (!currentText || !textShown) return;
  const std::string speaker = Engine::SubstituteVariables(Or(currentText->speaker));
  const std::string body = Engine::SubstituteVariables(Or(currentText->text));
  // Unchanged text returns early, because showing it again would cut short typing that is still
  // under way.
  if (speaker == shownSpeaker && body == shownText) return;
  shownSpeaker = speaker;
  shownText = body;
  if (textUI_) {
    textUI_->ShowText(speaker, body);
    // The line has been seen already, so its new wording appears whole instead of being typed
    // again.
    textUI_->FinishTyping();
  }
}

IModule* Content::CreateModule(platform::SceneObject* parent) {
  auto* object = sceneObject();
  if (!object) return nullptr;
  // Copies the whole scene object, so the new module comes with the object's other components and
  // children.
  platform::SceneObject* copy = platform::Instantiate(*object, parent);
  return copy ? copy->GetComponent<Content>() : nullptr;
}

int Content::GetCaptureOrder() {
  // Capture is optional for a text UI. A null UI also casts to null, so these three methods need
  // no separate check.
  auto* capture = dynamic_cast<IRenderCapture*>(textUI_);
  return capture ? capture->GetCaptureOrder() : 0;
}

void Content::RenderTo(platform::RenderTexture& target) {
  if (auto* capture = dynamic_cast<IRenderCapture*>(textUI_)) capture->RenderTo(target);
}

void Content::SetCaptureMode(bool visible) {
  if (auto* capture = dynamic_cast<IRenderCapture*>(textUI_)) capture->SetCaptureMode(visible);
}

}  // namespace kestrova::player
