#pragma once
// Rich-text markup: <b>, <i>, <size=N>, <color=#RRGGBB> or <color=#RRGGBBAA>,
// each closed by its </tag>. Tags nest; a closer ends the innermost open tag of
// its name. A tag this parser does not know, a malformed value or a closer with
// no opener is kept as literal text. A tag left open runs to the end.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"

namespace platform {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

inline FontStyle CombineStyle(bool bold, bool italic) {
  return static_cast<FontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
}

struct TextRun {
  std::u32string text;
  bool bold = false;
  bool italic = false;
  int size = 0;
  Color color;
  bool tinted = false;  // colour set by a <color> tag rather than the base
  FontStyle style() const { return CombineStyle(bold, italic); }
};

// Splits UTF-8 markup into runs of equal style; base values come from the label.
// With richText off the whole markup is one literal run.
void ParseRichText(std::string_view markup, int baseSize, FontStyle baseStyle, Color baseColor, bool richText,
                   std::vector<TextRun>& out);

// The same into a pool of runs kept between calls: fills the first N entries,
// returns N and leaves the rest (and every run's storage) for the next call,
// so parsing a text of a known shape again allocates nothing.
size_t ParseRichTextInto(std::string_view markup, int baseSize, FontStyle baseStyle, Color baseColor,
                         bool richText, std::vector<TextRun>& pool);

}  // namespace platform
