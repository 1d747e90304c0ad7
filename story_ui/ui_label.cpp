/*
 * Picks the font metrics a label measures with: its own, else the shared pointer, else fixed ones
 * that live for the whole program. The one-line width is measured with that choice.
 */
#include "story_ui/ui_label.h"

namespace kestrova::player::ui {

namespace {
const platform::FontMetrics* defaultMetrics = nullptr;
}

const platform::FontMetrics& UiLabel::DefaultMetrics() {
  static const platform::FixedFontMetrics fixed;
  return defaultMetrics ? *defaultMetrics : fixed;
}

void UiLabel::SetDefaultMetrics(const platform::FontMetrics* metrics) { defaultMetrics = metrics; }

const platform::FontMetrics& UiLabel::fontMetrics() const { return metrics ? *metrics : DefaultMetrics(); }

float UiLabel::preferredWidth() const {
  platform::TextSettings one = settings;
  // Cleared on a copy, so the label's own settings keep best fit.
  one.resizeTextForBestFit = false;
  return platform::PreferredWidth(fontMetrics(), text_, one);
}

}  // namespace kestrova::player::ui
