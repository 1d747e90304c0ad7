#pragma once
// UiLabel: a text label of the in-game UI as its components need it: the
// markup, the text settings (size, best fit, colour), the font metrics it
// measures with and the width it would like on one line.

#include <string>
#include <utility>

#include "platform/behaviour.h"
#include "platform/font_metrics.h"
#include "platform/text_layout.h"

namespace kestrova::player::ui {

class UiLabel : public platform::Behaviour {
 public:
  UiLabel() = default;
  explicit UiLabel(std::string text) : text_(std::move(text)) {}

  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  platform::TextSettings settings;
  // Null measures with the shared default metrics.
  const platform::FontMetrics* metrics = nullptr;

  int fontSize() const { return settings.fontSize; }
  void SetFontSize(int size) { settings.fontSize = size; }
  bool bestFit() const { return settings.resizeTextForBestFit; }
  void SetBestFit(bool on) { settings.resizeTextForBestFit = on; }

  // Width of the text on one line at the current size, best fit ignored.
  float preferredWidth() const;
  const platform::FontMetrics& fontMetrics() const;

  // The metrics labels without their own use (tests install fixed ones).
  static const platform::FontMetrics& DefaultMetrics();
  static void SetDefaultMetrics(const platform::FontMetrics* metrics);

 private:
  std::string text_;
};

}  // namespace kestrova::player::ui
