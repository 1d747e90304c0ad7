/*
 * Connects the story module's text interface to the in-game view: text goes to the text box,
 * options to the question list, and popups and end menus to the dialog stack. Construction claims
 * the Content slot and destruction gives it up. The view's parts are looked up again on each call,
 * so a view that is gone turns calls into no-ops. The host supplies prices, availability,
 * purchases and the backlog text, and hears what is shown.
 */
#include "story_ui/game_ui.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/core/unicode.h"

namespace kestrova::player::ui {

namespace {

// An empty string counts as blank. Going by code points lets white space that takes several bytes
// in UTF-8 be recognised.
bool IsBlank(const std::string& text) {
  for (char32_t c : platform::CodePoints(text)) {
    if (!platform::IsWhiteSpace(c)) return false;
  }
  return true;
}

}  // namespace

GameUI::GameUI() : view_(GameUIView::instance) {
  if (GameUIView* v = view_.get()) {
    // The callback captures a bare this, so the destructor must clear it in case the view lives
    // longer.
    v->OnBacklogVisible = [this](bool visible) { OnBacklogVisible(visible); };
  } else {
    platform::Log::Error("GameUI: no in-game UI view; the story shows nothing");
  }
  Content::SetTextUI(this);
}

GameUI::~GameUI() {
  if (GameUIView* v = view_.get()) v->OnBacklogVisible = nullptr;
  // Another text UI may have taken the slot since; only clear it while it still points here.
  if (Content::textUI() == this) Content::SetTextUI(nullptr);
}

GameTextUI* GameUI::textBox() const {
  GameUIView* v = view_.get();
  return v ? v->_textBox.get() : nullptr;
}

QuestionUI* GameUI::questions() const {
  GameUIView* v = view_.get();
  return v ? v->_questions.get() : nullptr;
}

IGameModal* GameUI::modal() const {
  GameUIView* v = view_.get();
  IGameModal* m = v ? v->modal() : nullptr;
  if (!m) platform::Log::Error("GameUI: no dialog layer in the in-game UI");
  return m;
}

void GameUI::SetTextBoxVisible(bool visible) {
  if (GameTextUI* box = textBox()) box->SetVisible(visible);
  if (host) host->OnTextBoxShown(visible);
}

void GameUI::ShowText(const std::string& speaker, const std::string& text) {
  if (GameTextUI* box = textBox()) {
    box->SetSpeaker(speaker);
    box->SetText(text);
  }
}

void GameUI::SetTextBoxOpacity(float alpha) {
  if (GameTextUI* box = textBox()) box->SetBackgroundAlpha(alpha);
}

void GameUI::FinishTyping() {
  if (GameTextUI* box = textBox()) (void)box->FinishTyping();
}

bool GameUI::IsTextComplete() {
  GameTextUI* box = textBox();
  // A reveal exists only while text is typing; with no box nothing can be typing, so the answer is
  // true.
  return !box || !box->reveal;
}

void GameUI::SetAutoMode(bool on) {
  if (GameTextUI* box = textBox()) box->SetAutoButtons(on);
}

void GameUI::SetReadyIconVisible(bool visible) {
  if (GameTextUI* box = textBox()) box->SetReadyIconVisible(visible);
}

void GameUI::ClearQuestions() {
  // Forgetting the options as well keeps a later RefreshQuestions from bringing them back.
  shown_.clear();
  if (QuestionUI* q = questions()) {
    q->Clear();
    q->SetVisible(false);
  }
  if (host) host->OnQuestionsShown(false);
}

void GameUI::AddQuestion(const std::string& text, const std::optional<std::string>& purchaseID, Callback onChoice) {
  if (QuestionUI* q = questions()) q->SetVisible(true);
  if (host) {
    host->OnQuestionsShown(true);
  } else {
    platform::Log::Error("GameUI: no host to price the choice \"" + text + "\"; it cannot be taken");
  }
  // Remembered even when there is no question list, so RefreshQuestions can add the option once
  // one exists.
  shown_.push_back({text, purchaseID, onChoice});
  AddOption(text, purchaseID, onChoice);
}

// Without a host the option is listed at price 0 and as available, but ProcessQuestion still
// refuses it.
void GameUI::AddOption(const std::string& text, const std::optional<std::string>& purchaseID,
                       const Callback& onChoice) {
  QuestionUI* q = questions();
  const int price = host ? host->GetChoicePrice(purchaseID) : 0;
  const bool available = !host || host->IsChoiceAvailable(purchaseID);
  if (!q) return;
  q->Add(text, price, [this, purchaseID, onChoice] { ProcessQuestion(purchaseID, onChoice); }, available);
}

// Rebuilds the list with the host's current prices and availability. It goes through AddOption,
// since AddQuestion would append to shown_ during the loop over it.
void GameUI::RefreshQuestions() {
  QuestionUI* q = questions();
  if (!q || shown_.empty()) return;
  q->Clear();
  q->SetVisible(true);
  for (const Shown& option : shown_) AddOption(option.text, option.purchaseID, option.onChoice);
}

// Price and availability are asked for again here, as they may have changed since the option was
// listed. At price 0 the choice is taken at once; at 30 it goes to BuyChoice, and onComplete runs
// only if the price then reads below 1.
void GameUI::ProcessQuestion(const std::optional<std::string>& id, Callback onComplete) {
  if (!host) {
    platform::Log::Error("GameUI: no host, the choice " + id.value_or("(free)") + " is unavailable");
    return;
  }
  const int price = host->GetChoicePrice(id);
  if (!host->IsChoiceAvailable(id)) return;  // logged by the host
  if (price < 1) {
    if (onComplete) onComplete();
    return;
  }
  host->BuyChoice(id, [this, id, onComplete] {
    // The purchase may answer later, when the host could already be gone.
    if (!host) {
      platform::Log::Error("GameUI: no host, the choice " + id.value_or("") + " is unavailable");
      return;
    }
    const int price = host->GetChoicePrice(id);
    if (price >= 1) {
      // Buying again from inside the purchase answer could go on for ever.
      platform::Log::Error("GameUI: the purchase of " + id.value_or("") + " went through but the choice still costs " +
                           std::to_string(price));
      return;
    }
    if (onComplete) onComplete();
  });
}

void GameUI::CloseModals() {
  if (IGameModal* m = modal()) m->CloseAll();
}

void GameUI::ShowPopup(const std::string& title, const std::string& message, Callback onClose) {
  if (IGameModal* m = modal()) m->ShowMessage(title, message, std::move(onClose));
}

void GameUI::ShowYesNoModal(const std::string& title, const std::string& message, Callback onYes, Callback onNo) {
  if (IGameModal* m = modal()) m->ShowYesNoModal(title, message, std::move(onYes), std::move(onNo));
}

int GameUI::GetCaptureOrder() {
  GameUIView* v = view_.get();
  return v ? v->GetCaptureOrder() : 0;
}

void GameUI::RenderTo(platform::RenderTexture& target) {
  if (GameUIView* v = view_.get()) v->RenderTo(target);
}

void GameUI::SetCaptureMode(bool visible) {
  if (GameUIView* v = view_.get()) v->SetCaptureMode(visible);
}

void GameUI::SetJapaneseLayout(bool on) {
  if (GameUIView* v = view_.get()) v->SetJapaneseLayout(on);
}

bool GameUI::IsJapaneseLayout() const {
  GameTextUI* box = textBox();
  return box && box->IsJapaneseLayout();
}

void GameUI::ShowChapterEnd(bool isFree, Action onRestart, Action onContinue, Action onDramaList) {
  if (IGameModal* m = modal()) m->ShowChapterEnd(isFree, std::move(onRestart), std::move(onContinue), std::move(onDramaList));
}

void GameUI::ShowGameEnd(Action onRestartChapter, Action onRestartEpisode, Action onSelectSeason, Action onDramaList) {
  if (IGameModal* m = modal()) {
    m->ShowGameEnd(std::move(onRestartChapter), std::move(onRestartEpisode), std::move(onSelectSeason),
                   std::move(onDramaList));
  }
}

void GameUI::HideBacklog() {
  if (GameUIView* v = view_.get()) v->HideBacklog();
}

// Looks the dialog stack up directly because modal() would log an error when there is none; here
// that just means nothing went back.
bool GameUI::BackTopmost() {
  GameUIView* v = view_.get();
  IGameModal* m = v ? v->modal() : nullptr;
  return m && m->BackTopmost();
}

void GameUI::ShowError(const std::string& message) {
  if (IGameModal* m = modal()) m->ShowMessage("", message, nullptr);
}

// Answers the view's request to open or close the backlog. Blank text is reported to the host as
// not visible and never reaches ShowBacklog; otherwise the view gets the text before the host
// hears true.
void GameUI::OnBacklogVisible(bool visible) {
  if (!host) return;
  if (!visible) {
    host->OnBacklogVisible(false);
    return;
  }
  const std::string text = host->GetBacklogText();
  if (IsBlank(text)) {
    host->OnBacklogVisible(false);
    return;
  }
  if (GameUIView* v = view_.get()) v->ShowBacklog(text);
  host->OnBacklogVisible(true);
}

}  // namespace kestrova::player::ui
