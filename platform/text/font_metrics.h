#pragma once
// What text layout needs to know of a font: advances and line heights at a
// size and style. The FreeType backend measures real glyphs; FixedFontMetrics
// gives every code point the same advance so layout tests have exact numbers.

#include <string_view>

#include "platform/text/rich_text.h"

namespace platform {

class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // Horizontal advance of one code point, in pixels.
  virtual float Advance(char32_t codePoint, int size, FontStyle style) const = 0;
  // Distance from one line's top to the next at this size.
  virtual float LineHeight(int size) const = 0;
  // Distance from a line's top to its baseline at this size.
  virtual float Ascent(int size) const = 0;
  // Advances of a run of one size and style shaped together (kerning between
  // neighbours counts); out holds text.size() values. By default each code
  // point on its own.
  virtual void RunAdvances(std::u32string_view text, int size, FontStyle style, float* out) const;
};

// Every code point advances size * em of its style (line breaks advance 0);
// lines are size * lineHeightEm tall with the baseline at size * ascentEm.
class FixedFontMetrics : public FontMetrics {
 public:
  struct Ems {
    float normal = 0.5f, bold = 0.6f, italic = 0.55f, boldItalic = 0.65f;
    float lineHeight = 1.25f, ascent = 1.0f;
  };
  FixedFontMetrics() = default;
  explicit FixedFontMetrics(const Ems& ems) : ems_(ems) {}

  float Advance(char32_t codePoint, int size, FontStyle style) const override;
  float LineHeight(int size) const override { return static_cast<float>(size) * ems_.lineHeight; }
  float Ascent(int size) const override { return static_cast<float>(size) * ems_.ascent; }

 private:
  Ems ems_;
};

}  // namespace platform
