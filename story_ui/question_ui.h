#pragma once
// QuestionUI: the list of choice options in the middle of the screen. Each
// option is made from one of two templates (normal, or premium for a price of
// 1 or more) and shows its text and, when its template has a label for it,
// its price. The list only shows options and reports taps; what an option
// costs and what taking it does is the game UI's business.
//
// An option whose text does not fit its label is cut with "…" once laid out.
// An option that is not available yet (its price is still unknown) shows
// dimmed with "…" for a price and ignores taps.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"

namespace kestrova::player::ui {

class QuestionChoiceUI : public platform::Behaviour {
 public:
  platform::Ref<platform::Text> _priceText;  // may be absent: no price shown
  platform::Ref<platform::Text> _choiceText;
  std::function<void()> onChoice;

  void SetText(const std::string& text);
  void SetPrice(const std::string& priceText);
  void SetAvailable(bool available);
  bool available() const { return available_; }
  void OnClick();

 protected:
  void LateUpdate() override;
  // Fits a text once it changes, in the frame it changes.
  platform::WakeTime NextWake() const override { return platform::WakeTime::Never(); }
  void RemapReferences(const platform::RefRemap& remap) override;

 private:
  void FitText();
  bool available_ = true;
  std::string fitted_;  // the label text last checked against its rect
};

class QuestionUI : public platform::Behaviour {
 public:
  platform::Ref<platform::SceneObject> _content;
  platform::Ref<QuestionChoiceUI> _choiceTemplate;
  platform::Ref<QuestionChoiceUI> _premiumChoiceTemplate;
  int _jpCharsPerLine = 18;

  std::vector<platform::Ref<QuestionChoiceUI>> options;
  bool japanese = false;

  // An option not available yet uses the premium template, priced "…".
  void Add(const std::string& text, int price, std::function<void()> onChoice, bool available = true);
  void Clear();
  void SetVisible(bool visible);

  // The option text as the list shows it (wrapped in the Japanese layout).
  std::string OptionText(const std::string& text) const;
};

}  // namespace kestrova::player::ui
