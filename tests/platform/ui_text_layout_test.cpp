// Text layout numbers with the fixed metrics: at size 10 a code point advances
// 5 (bold 6, italic 5.5, bold italic 6.5) and a line is 12.5 tall.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/text/font_metrics.h"
#include "platform/text/text_layout.h"
#include "platform/core/unicode.h"

namespace platform {
namespace {

// %g drops trailing zeros, so 55 prints as "55" and 12.5 as "12.5", which keeps the expected
// strings short. It also rounds to six significant digits, which hides tiny float errors.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// "x,top,width:text" per line, joined by " / ".
std::string Describe(const TextLayout& layout) {
  // A line without glyphs still prints its numbers, as in "0,12.5,0:", while a layout without
  // lines gives an empty string. Hanging spaces appear in the text although the width leaves them
  // out.
  std::string s;
  for (const TextLine& line : layout.lines) {
    if (!s.empty()) s += " / ";
    s += Num(line.x) + "," + Num(line.top) + "," + Num(line.width) + ":";
    for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) AppendUtf8(s, layout.glyphs[g].codePoint);
  }
  return s;
}

// Only the size is set; the other fields keep the defaults of TextSettings, and each test
// overrides what it needs.
TextSettings Settings(int size = 10) {
  TextSettings s;
  s.fontSize = size;
  return s;
}

// One row of the table: the markup and box to lay out, then the result in the format of Describe
// and whether lines were dropped.
struct LayoutCase {
  const char* name;
  const char* markup;
  float width, height;
  TextAnchor alignment;
  HorizontalWrapMode horizontal;
  VerticalWrapMode vertical;
  const char* lines;
  bool truncated;
};

constexpr auto kUL = TextAnchor::UpperLeft;
constexpr auto kWrap = HorizontalWrapMode::Wrap;
constexpr auto kCut = VerticalWrapMode::Truncate;

// In a box 40 wide "hello" takes 25, and "world" would bring the line to 55, so it moves down.
// Centring "ab" in 100x50 gives x (100 - 10) / 2 = 45 and top (50 - 12.5) / 2 = 18.75. Four lines
// are 50 tall, so centred in 25 they start at (25 - 50) / 2 = -12.5. In a box 30 tall the third
// line would end at 37.5, so truncation drops it. Mixed styles add up per glyph: 6 + 6 + 5.5 + 10
// = 27.5.
TEST(TextLayoutTest, BreaksAlignsAndCutsLines) {
  const LayoutCase cases[] = {
      {"fits on one line", "hello world", 100, 100, kUL, kWrap, kCut, "0,0,55:hello world", false},
      {"wraps at the space, which hangs", "hello world", 40, 100, kUL, kWrap, kCut,
       "0,0,25:hello  / 0,12.5,25:world", false},
      {"long word breaks by code points", "abcdefghij", 22, 100, kUL, kWrap, kCut,
       "0,0,20:abcd / 0,12.5,20:efgh / 0,25,10:ij", false},
      {"word after a space moves, then breaks", "ab abcdefgh", 22, 100, kUL, kWrap, kCut,
       "0,0,10:ab  / 0,12.5,20:abcd / 0,25,20:efgh", false},
      {"several spaces hang together", "ab   cd", 12, 100, kUL, kWrap, kCut, "0,0,10:ab    / 0,12.5,10:cd",
       false},
      {"no-break space keeps the word", "ab\u00a0cd", 12, 100, kUL, kWrap, kCut,
       "0,0,10:ab / 0,12.5,10:\u00a0c / 0,25,5:d", false},
      {"Japanese breaks between code points", "日本語です", 12, 100, kUL, kWrap, kCut,
       "0,0,10:日本 / 0,12.5,10:語で / 0,25,5:す", false},
      {"overflow keeps one line", "hello world", 20, 100, kUL, HorizontalWrapMode::Overflow, kCut,
       "0,0,55:hello world", false},
      {"line breaks and an empty line", "a\n\nb\r\nc", 100, 100, kUL, kWrap, kCut,
       "0,0,5:a / 0,12.5,0: / 0,25,5:b / 0,37.5,5:c", false},
      {"truncate drops lines past the bottom", "a\nb\nc", 100, 30, kUL, kWrap, kCut, "0,0,5:a / 0,12.5,5:b", true},
      {"no line fits", "a", 100, 5, kUL, kWrap, kCut, "", true},
      {"vertical overflow keeps them", "a\nb\nc", 100, 30, kUL, kWrap, VerticalWrapMode::Overflow,
       "0,0,5:a / 0,12.5,5:b / 0,25,5:c", false},
      {"centre", "ab", 100, 50, TextAnchor::MiddleCenter, kWrap, kCut, "45,18.75,10:ab", false},
      {"upper right", "ab\nabcd", 100, 50, TextAnchor::UpperRight, kWrap, kCut, "90,0,10:ab / 80,12.5,20:abcd",
       false},
      {"lower left", "ab", 100, 50, TextAnchor::LowerLeft, kWrap, kCut, "0,37.5,10:ab", false},
      {"lower centre ignores hanging space", "ab cd", 12, 50, TextAnchor::LowerCenter, kWrap, kCut,
       "1,25,10:ab  / 1,37.5,10:cd", false},
      {"centred overflow spills both ways", "a\nb\nc\nd", 100, 25, TextAnchor::MiddleLeft, kWrap,
       VerticalWrapMode::Overflow, "0,-12.5,5:a / 0,0,5:b / 0,12.5,5:c / 0,25,5:d", false},
      {"styles and sizes advance apart", "<b>ab</b><i>c</i><size=20>d</size>", 100, 100, kUL, kWrap, kCut,
       "0,0,27.5:abcd", false},
      {"transparent text keeps its space", "a<color=#00000000>bb</color>c", 100, 100, kUL, kWrap, kCut,
       "0,0,20:abbc", false},
      {"unknown tags take space as text", "<u>a", 100, 100, kUL, kWrap, kCut, "0,0,20:<u>a", false},
  };
  FixedFontMetrics metrics;
  for (const LayoutCase& c : cases) {
    TextSettings s = Settings();
    s.alignment = c.alignment;
    s.horizontalOverflow = c.horizontal;
    s.verticalOverflow = c.vertical;
    TextLayout layout;
    LayoutText(metrics, c.markup, s, c.width, c.height, layout);
    EXPECT_EQ(Describe(layout), c.lines) << c.name;
    EXPECT_EQ(layout.truncated, c.truncated) << c.name;
    // Best fit is off here, so the size must come back as requested, even when no line fits.
    EXPECT_EQ(layout.fontSize, 10) << c.name;
  }
}

TEST(TextLayoutTest, GlyphsKeepIndexStyleColourAndLineMetrics) {
  FixedFontMetrics metrics;
  TextLayout layout;
  // The markup holds four code points: a, the line break, b and c. The break counts towards the
  // indices but makes no glyph, so b is the second glyph with index 2. Tags count for neither.
  LayoutText(metrics, "<b>a</b>\n<size=20><color=#ff000000>b</color></size>c", Settings(), 100, 100, layout);
  ASSERT_EQ(layout.glyphs.size(), 3u);
  EXPECT_EQ(layout.codePointCount, 4u);
  EXPECT_EQ(layout.glyphs[0].index, 0u);
  EXPECT_EQ(layout.glyphs[0].style, FontStyle::Bold);
  EXPECT_EQ(layout.glyphs[1].index, 2u);
  EXPECT_EQ(layout.glyphs[1].size, 20);
  // The last two hex digits are the alpha. A fully transparent glyph stays in the layout, and its
  // advance of 10 at size 20 places c at x 10.
  EXPECT_EQ(layout.glyphs[1].color, Color(1, 0, 0, 0));
  EXPECT_EQ(layout.glyphs[1].line, 1u);
  EXPECT_FLOAT_EQ(layout.glyphs[2].x, 10);
  ASSERT_EQ(layout.lines.size(), 2u);
  // The tallest glyph sets the line: size 20 is 25 tall with its baseline 20 down.
  EXPECT_FLOAT_EQ(layout.lines[1].top, 12.5f);
  EXPECT_FLOAT_EQ(layout.lines[1].height, 25);
  EXPECT_FLOAT_EQ(layout.lines[1].baseline, 32.5f);
  // The first line is 12.5 tall and the second 25. The width is that of the wider line, 10 for b
  // plus 5 for c.
  EXPECT_FLOAT_EQ(layout.height, 37.5f);
  EXPECT_FLOAT_EQ(layout.width, 15);

  TextSettings spaced = Settings();
  spaced.lineSpacing = 2;
  // The layout object still holds the previous result, so this also checks that LayoutText
  // replaces old lines and glyphs instead of appending. Spacing 2 doubles the step between lines
  // from 12.5 to 25.
  LayoutText(metrics, "a\nb", spaced, 100, 100, layout);
  EXPECT_EQ(Describe(layout), "0,0,5:a / 0,25,5:b");
}

// In 100x20 the height decides: 20 / 1.25 = 16, where the line is 88 wide. In 100x200 size 40 fits
// because each word is exactly 100 wide and two lines are 100 tall. For "abcd" in 40x25 both
// limits are met exactly at 20, so the comparison has to include equality.
TEST(TextLayoutTest, BestFitPicksTheLargestSizeThatFits) {
  struct Case {
    const char* markup;
    float width, height;
    int min, max;
    int want;
    bool truncated;
  } const cases[] = {
      // One line: 5.5 * size wide, 1.25 * size tall.
      {"hello world", 100, 20, 10, 40, 16, false},
      // Room to wrap: two lines of 2.5 * size each way, capped by max.
      {"hello world", 100, 200, 10, 40, 40, false},
      {"hello world", 1000, 1000, 10, 40, 40, false},
      // Nothing fits: min, cut.
      {"hello world", 10, 10, 10, 40, 10, true},
      // Max below min: min.
      {"ab", 100, 100, 20, 10, 20, false},
      // Exactly at the edge still fits: 4 code points of 0.5 * 20.
      {"abcd", 40, 25, 10, 40, 20, false},
  };
  FixedFontMetrics metrics;
  for (const Case& c : cases) {
    // The requested size 14 is none of the expected results, so a layout that ignored best fit
    // would fail in each case.
    TextSettings s = Settings(14);
    s.resizeTextForBestFit = true;
    s.resizeTextMinSize = c.min;
    s.resizeTextMaxSize = c.max;
    TextLayout layout;
    LayoutText(metrics, c.markup, s, c.width, c.height, layout);
    EXPECT_EQ(layout.fontSize, c.want) << c.markup << " in " << c.width << "x" << c.height;
    EXPECT_EQ(layout.truncated, c.truncated) << c.markup << " in " << c.width << "x" << c.height;
    // When even the minimum size has no room, as with a 12.5 tall line in a box 10 high, there may
    // be no glyph to look at.
    if (!layout.glyphs.empty()) {
      EXPECT_EQ(layout.glyphs[0].size, c.want);
    }
  }
}

TEST(TextLayoutTest, PreferredSizesAndAdvances) {
  FixedFontMetrics metrics;
  // The width is that of the widest line when only explicit breaks count: "ab\nabcd" gives 4 * 5 =
  // 20. Empty text is 0 wide.
  struct WidthCase {
    const char* markup;
    int size;
    float want;
  } const widths[] = {
      {"hello world", 10, 55}, {"hello world", 20, 110}, {"ab\nabcd", 10, 20},
      {"<b>ab</b>", 10, 12},   {"", 10, 0},              {"日本", 10, 10},
  };
  for (const WidthCase& c : widths) {
    TextSettings s = Settings(c.size);
    // Wrapping and best fit do not change the one-line width at the current size.
    s.resizeTextForBestFit = true;
    EXPECT_FLOAT_EQ(PreferredWidth(metrics, c.markup, s), c.want) << c.markup;
  }
  // At a width of 40 the two words wrap onto two lines, 2 * 12.5 = 25, while 100 holds all 55 on
  // one. Empty text still takes the height of one line.
  EXPECT_FLOAT_EQ(PreferredHeight(metrics, "hello world", Settings(), 40), 25);
  EXPECT_FLOAT_EQ(PreferredHeight(metrics, "hello world", Settings(), 100), 12.5f);
  EXPECT_FLOAT_EQ(PreferredHeight(metrics, "", Settings(), 100), 12.5f);

  // Advances scale with the size, so bold at 20 is 6 * 2 = 12. A line break advances nothing.
  struct AdvanceCase {
    char32_t cp;
    int size;
    FontStyle style;
    float want;
  } const advances[] = {
      {U'a', 10, FontStyle::Normal, 5},         {U'a', 20, FontStyle::Bold, 12},
      {U'日', 10, FontStyle::Italic, 5.5f},     {U'a', 10, FontStyle::BoldAndItalic, 6.5f},
      {U'\n', 10, FontStyle::Normal, 0},
  };
  for (const AdvanceCase& c : advances) {
    // The cast makes a failure print the code point as a number, since char32_t has no usable
    // stream output of its own.
    EXPECT_FLOAT_EQ(CodePointAdvance(metrics, c.cp, c.size, c.style), c.want) << static_cast<uint32_t>(c.cp);
  }
}

}  // namespace
}  // namespace platform
