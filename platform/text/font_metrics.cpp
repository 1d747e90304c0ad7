/*
 * Fills a run's advances one code point at a time and gives the fixed metrics their per-style
 * widths.
 */
#include "platform/text/font_metrics.h"

namespace platform {

void FontMetrics::RunAdvances(std::u32string_view text, int size, FontStyle style, float* out) const {
  for (size_t i = 0; i < text.size(); ++i) out[i] = Advance(text[i], size, style);
}

float FixedFontMetrics::Advance(char32_t codePoint, int size, FontStyle style) const {
  if (codePoint == U'\n' || codePoint == U'\r') return 0;
  float em = ems_.normal;
  switch (style) {
    case FontStyle::Normal: em = ems_.normal; break;
    case FontStyle::Bold: em = ems_.bold; break;
    case FontStyle::Italic: em = ems_.italic; break;
    case FontStyle::BoldAndItalic: em = ems_.boldItalic; break;
  }
  // Bold at size 20 with the default ems gives 20 * 0.6 = 12 pixels.
  return static_cast<float>(size) * em;
}

}  // namespace platform
