#pragma once
// Lays out rich text inside a rect: runs from the rich-text parser, advances
// from a FontMetrics, lines broken at spaces (a word longer than the line
// breaks between code points), aligned, truncated or let overflow, and
// optionally shrunk or grown to the largest size in [min, max] that fits.
// Positions are in pixels from the rect's top-left corner, y growing down.
// Glyphs keep their place whatever their colour, so transparent text still
// takes its space.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/text/font_metrics.h"
#include "platform/text/rich_text.h"

namespace platform {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  Color color = Color::Black();
  bool richText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.0f;
  // Best fit replaces fontSize by the largest size in [min, max] whose layout
  // fits the rect (min when none does); <size=N> tags keep their own size.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
};

struct LaidOutGlyph {
  char32_t codePoint = 0;
  size_t index = 0;  // code point index in the text with its tags removed
  size_t line = 0;
  float x = 0;       // left edge
  float advance = 0;
  int size = 0;
  FontStyle style = FontStyle::Normal;
  Color color;
  bool tinted = false;  // colour from a <color> tag; else the label's base colour
};

struct TextLine {
  size_t firstGlyph = 0;
  size_t glyphCount = 0;
  float x = 0;         // left edge after alignment
  float top = 0;
  float baseline = 0;
  float width = 0;     // without trailing spaces
  float height = 0;
};

struct TextLayout {
  std::vector<LaidOutGlyph> glyphs;  // line breaks and cut lines left out
  std::vector<TextLine> lines;
  int fontSize = 0;                  // the size used (chosen by best fit when on)
  float width = 0;                   // widest line
  float height = 0;                  // all kept lines
  size_t codePointCount = 0;         // of the text with its tags removed
  bool truncated = false;            // lines cut at the bottom of the rect
};

// Working storage kept between layouts, so laying a text of the same shape out
// again allocates nothing.
struct TextLayoutScratch {
  struct Item {
    char32_t codePoint;
    size_t index;
    int size;
    FontStyle style;
    Color color;
    bool tinted;
    float advance;
  };
  std::vector<TextRun> runs;
  std::vector<Item> items;
  std::vector<float> advances;
};

// Lays the markup out in a rect of the given size; reuses out's storage.
void LayoutText(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                float rectWidth, float rectHeight, TextLayout& out);
void LayoutText(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                float rectWidth, float rectHeight, TextLayout& out, TextLayoutScratch& scratch);

// Width of the text on one line at the current size: no wrapping, explicit
// line breaks still start new lines (the widest counts).
float PreferredWidth(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings);
float PreferredWidth(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                     TextLayout& work, TextLayoutScratch& scratch);

// Height of the text wrapped to the given width at the current size.
float PreferredHeight(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                      float width);
float PreferredHeight(const FontMetrics& metrics, std::string_view markup, const TextSettings& settings,
                      float width, TextLayout& work, TextLayoutScratch& scratch);

// Advance of one code point at a size and style.
inline float CodePointAdvance(const FontMetrics& metrics, char32_t codePoint, int size, FontStyle style) {
  return metrics.Advance(codePoint, size, style);
}

}  // namespace platform
