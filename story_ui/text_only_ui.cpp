/*
 * Turns the story's UI calls into printed lines and keeps questions and popups until a caller
 * answers them. Choose hands an option to Take, which runs its callback at once or buys it first
 * and is called again when the purchase answers. taken_, purchaseInFlight_ and generation_ keep an
 * option from being taken twice or by a late answer.
 */
#include "story_ui/text_only_ui.h"

#include <memory>

#include <fmt/format.h>

#include "platform/core/log.h"

namespace kestrova::player {

void TextOnlyUI::ShowText(const std::string& s, const std::string& t) {
  speaker = s;
  text = t;
  Emit(fmt::format("TEXT {}|{}", s, t));
}

void TextOnlyUI::ClearQuestions() {
  questions_.clear();
  purchaseInFlight_ = false;
  taken_ = false;
  ++generation_;
}

void TextOnlyUI::AddQuestion(const std::string& t, const Id& purchaseID, Callback onChoice) {
  if (questions_.empty()) taken_ = false;
  questions_.push_back(Question{t, purchaseID, std::move(onChoice)});
  const int i = static_cast<int>(questions_.size());
  const int price = Price(purchaseID);
  if (price >= 1) Emit(fmt::format("PREMIUM {} {} {}", i, price, t));
  else Emit(fmt::format("CHOICE {} {}", i, t));
}

bool TextOnlyUI::Choose(int i) {
  if (i < 1 || static_cast<size_t>(i) > questions_.size() || purchaseInFlight_ || taken_) return false;
  Emit(fmt::format("CHOSE {}", i));
  Take(static_cast<size_t>(i - 1), false);
  return true;
}

void TextOnlyUI::Take(size_t index, bool afterPurchase) {
  const Question& q = questions_[index];
  // Asked again on each call, so after a purchase a price that has dropped below 1 lets the option
  // through.
  const int price = Price(q.purchaseID);
  if (price < 1) {
    // Set before the callback, so a Choose made from inside it is refused unless the list was
    // cleared first.
    taken_ = true;
    Callback onChoice = q.onChoice;  // the callback may clear the list
    if (onChoice) onChoice();
    return;
  }
  if (afterPurchase) {
    const std::string message = fmt::format("Purchase of {} did not take effect", q.purchaseID.value_or(""));
    platform::Log::Error(message);
    if (onError) onError(message);
    return;
  }
  if (!buy) {
    const std::string message = "Purchases are not available";
    platform::Log::Error(message);
    if (onError) onError(message);
    return;
  }
  // Set before buy, which may answer at once; set afterwards, it would make that answer be ignored
  // and then stay on.
  purchaseInFlight_ = true;
  const uint64_t generation = generation_;
  buy(q.purchaseID, [this, index, generation] {
    if (generation != generation_ || !purchaseInFlight_) return;
    purchaseInFlight_ = false;
    if (index < questions_.size()) Take(index, true);
  });
}

// Drops the popups without running their callbacks.
void TextOnlyUI::CloseModals() { popups_.clear(); }

void TextOnlyUI::ShowPopup(const std::string& title, const std::string& message, Callback onClose) {
  Emit("POPUP " + message);
  (void)title;
  popups_.push_back(Popup{std::move(onClose), nullptr});
}

void TextOnlyUI::ShowYesNoModal(const std::string& title, const std::string& message, Callback onYes, Callback onNo) {
  Emit("POPUP " + message);
  (void)title;
  // A missing onNo becomes a callback that does nothing, because ClosePopup treats a null onNo as
  // a message popup and would run onYes for a "no".
  popups_.push_back(Popup{std::move(onYes), onNo ? std::move(onNo) : Callback([] {})});
}

bool TextOnlyUI::ClosePopup(bool yes) {
  if (popups_.empty()) return false;
  // Taken off the stack before the answer runs, so the callback may open or close popups itself.
  Popup popup = std::move(popups_.back());
  popups_.pop_back();
  Callback answer = (yes || !popup.onNo) ? popup.onYes : popup.onNo;
  if (answer) answer();
  return true;
}

}  // namespace kestrova::player
