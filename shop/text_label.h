#pragma once
// TextLabel: the text a dialog shows, as the dialogs need it (read, set).
// Dialogs reach text only through this type, so it is the one place that
// switches to the UI toolkit's rich-text label once that is available.

#include <string>
#include <utility>

#include "platform/behaviour.h"

namespace kestrova::player::ui {

class TextLabel : public platform::Behaviour {
 public:
  TextLabel() = default;
  explicit TextLabel(std::string text) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  float fontSize = 32;

 private:
  std::string text_;
};

}  // namespace kestrova::player::ui
