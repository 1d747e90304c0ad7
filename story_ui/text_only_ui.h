#pragma once
// TextOnlyUI: a text UI without drawing, for headless reading (tools, tests).
// Texts show whole at once; every event is written as one line to `print`:
//   TEXT <speaker>|<text>   CHOICE <i> <text>   PREMIUM <i> <price> <text>
//   CHOSE <i>   POPUP <text>   (options are numbered from 1 in the order shown)
// Choices are taken with Choose and popups answered with ClosePopup/Answer.
//
// A priced option (price >= 1 by `priceOf`) is bought through `buy` before it
// is taken: one purchase per choice, taps ignored while it is in flight and
// after an option was taken; a purchase after which the price stays >= 1 is
// reported as an error instead of buying again.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "story_ui/content.h"

namespace kestrova::player {

class TextOnlyUI : public Content::ITextUI {
 public:
  using Callback = Content::Callback;
  using Id = std::optional<std::string>;

  std::function<void(const std::string& line)> print;
  std::function<int(const Id& purchaseID)> priceOf;                          // empty: everything free
  std::function<void(const Id& purchaseID, Callback onDone)> buy;           // empty: purchases fail
  std::function<void(const std::string& message)> onError;                  // a purchase could not be made

  // ITextUI
  void SetTextBoxVisible(bool visible) override { textBoxVisible = visible; }
  void ShowText(const std::string& speaker, const std::string& text) override;
  void SetTextBoxOpacity(float alpha) override { opacity = alpha; }
  void FinishTyping() override {}
  bool IsTextComplete() override { return true; }
  void SetAutoMode(bool on) override { autoMode = on; }
  void SetReadyIconVisible(bool visible) override { readyIcon = visible; }
  void ClearQuestions() override;
  void AddQuestion(const std::string& text, const Id& purchaseID, Callback onChoice) override;
  void CloseModals() override;
  void ShowPopup(const std::string& title, const std::string& message, Callback onClose) override;
  void ShowYesNoModal(const std::string& title, const std::string& message, Callback onYes, Callback onNo) override;

  // Takes option i (from 1); false when there is no such option or a tap is not taken now.
  bool Choose(int i);
  bool hasQuestions() const { return !questions_.empty(); }
  size_t questionCount() const { return questions_.size(); }
  bool purchaseInFlight() const { return purchaseInFlight_; }
  // Closes the topmost popup (a yes/no popup answers `yes`); false when none is open.
  bool ClosePopup(bool yes = true);
  bool hasPopup() const { return !popups_.empty(); }

  bool textBoxVisible = false;
  bool readyIcon = false;
  bool autoMode = false;
  float opacity = 1.0f;
  std::string speaker, text;

 private:
  struct Question {
    std::string text;
    Id purchaseID;
    Callback onChoice;
  };
  struct Popup {
    Callback onYes, onNo;  // a message popup has only onYes
  };
  int Price(const Id& id) const { return priceOf ? priceOf(id) : 0; }
  void Emit(const std::string& line) {
    if (print) print(line);
  }
  void Take(size_t index, bool afterPurchase);

  std::vector<Question> questions_;
  std::vector<Popup> popups_;
  bool purchaseInFlight_ = false;
  bool taken_ = false;
  uint64_t generation_ = 0;  // bumped by ClearQuestions, so a late purchase answer is dropped
};

}  // namespace kestrova::player
