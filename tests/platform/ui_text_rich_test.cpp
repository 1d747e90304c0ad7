#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text/rich_text.h"
#include "platform/core/unicode.h"

namespace platform {
namespace {

const Color kBase{0.5f, 0.5f, 0.5f, 1.0f};
const Color kRed{1, 0, 0, 1};

// Renders runs as "[text|flags|size|#rrggbbaa]" so a case reads as one line.
std::string Describe(const std::vector<TextRun>& runs) {
  std::string s;
  for (const TextRun& r : runs) {
    std::string text;
    for (char32_t c : r.text) AppendUtf8(text, c);
    char color[16];
    auto byte = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
    std::snprintf(color, sizeof color, "%02x%02x%02x%02x", byte(r.color.r), byte(r.color.g), byte(r.color.b),
                  byte(r.color.a));
    s += "[" + text + "|" + (r.bold ? "b" : "") + (r.italic ? "i" : "") + "|" + std::to_string(r.size) + "|" +
         color + "]";
  }
  return s;
}

struct RichCase {
  const char* markup;
  const char* runs;
};

TEST(RichTextTest, ParsesTagsAndKeepsTheRestLiteral) {
  const RichCase cases[] = {
      {"", ""},
      {"plain", "[plain||10|808080ff]"},
      {"a<b>b</b>c", "[a||10|808080ff][b|b|10|808080ff][c||10|808080ff]"},
      {"<i>x</i>", "[x|i|10|808080ff]"},
      {"<b><i>x</i>y</b>", "[x|bi|10|808080ff][y|b|10|808080ff]"},
      {"<size=20>x<size=30>y</size>z</size>w",
       "[x||20|808080ff][y||30|808080ff][z||20|808080ff][w||10|808080ff]"},
      {"<color=#ff0000>r</color>", "[r||10|ff0000ff]"},
      {"<color=#00FF0080>g</color>", "[g||10|00ff0080]"},
      {"<color=#00000000>hidden</color>", "[hidden||10|00000000]"},
      // A closer ends the innermost tag of its name even when others were opened inside it.
      {"<b><color=#ff0000>x</b>y</color>", "[x|b|10|ff0000ff][y||10|ff0000ff]"},
      // Left open: runs to the end.
      {"<b>x", "[x|b|10|808080ff]"},
      // Equal styles merge into one run.
      {"a<b></b>b", "[ab||10|808080ff]"},
      // Unknown, malformed and unmatched tags stay as written.
      {"<u>x</u>", "[<u>x</u>||10|808080ff]"},
      {"</b>x", "[</b>x||10|808080ff]"},
      {"<size=abc>x", "[<size=abc>x||10|808080ff]"},
      {"<size=0>x<size=-3>", "[<size=0>x<size=-3>||10|808080ff]"},
      {"<size=>x<size=99999>", "[<size=>x<size=99999>||10|808080ff]"},
      {"<color=red>x", "[<color=red>x||10|808080ff]"},
      {"<color=#ff00>x<color=#gg0000>", "[<color=#ff00>x<color=#gg0000>||10|808080ff]"},
      {"<B>x", "[<B>x||10|808080ff]"},
      {"a < b", "[a < b||10|808080ff]"},
      {"1 < 2 <b>x</b>", "[1 < 2 ||10|808080ff][x|b|10|808080ff]"},
      {"<<b>x", "[<||10|808080ff][x|b|10|808080ff]"},
      {"x<b", "[x<b||10|808080ff]"},
      // Deeper than the parser's inline tag stack.
      {"<size=1>a<size=2><size=3><size=4><size=5><size=6><size=7><size=8><size=9><size=11>b</size>c</size>d"
       "</size></size></size></size></size></size></size>e</size>f",
       "[a||1|808080ff][b||11|808080ff][c||9|808080ff][d||8|808080ff][e||1|808080ff][f||10|808080ff]"},
      // UTF-8 is read as code points, also inside styled runs.
      {"<b>日本</b>é", "[日本|b|10|808080ff][é||10|808080ff]"},
  };
  for (const RichCase& c : cases) {
    std::vector<TextRun> runs;
    ParseRichText(c.markup, 10, FontStyle::Normal, kBase, true, runs);
    EXPECT_EQ(Describe(runs), c.runs) << c.markup;
  }
}

TEST(RichTextTest, BaseStyleAppliesAndPlainModeIgnoresTags) {
  std::vector<TextRun> runs;
  ParseRichText("a<i>b</i>", 12, FontStyle::Bold, kRed, true, runs);
  EXPECT_EQ(Describe(runs), "[a|b|12|ff0000ff][b|bi|12|ff0000ff]");

  ParseRichText("a<i>b</i>", 12, FontStyle::BoldAndItalic, kRed, false, runs);
  EXPECT_EQ(Describe(runs), "[a<i>b</i>|bi|12|ff0000ff]");
  EXPECT_EQ(runs[0].style(), FontStyle::BoldAndItalic);
}

TEST(RichTextTest, PoolKeepsRunsBetweenParsesAndMarksTagColours) {
  std::vector<TextRun> pool;
  EXPECT_EQ(ParseRichTextInto("a<b>b</b>c<color=#808080ff>d</color>", 10, FontStyle::Normal, kBase, true, pool), 4u);
  // The tag's colour equals the base but still counts as the tag's.
  EXPECT_FALSE(pool[2].tinted);
  EXPECT_TRUE(pool[3].tinted);
  EXPECT_EQ(pool[3].text, U"d");
  // A shorter text reuses the front of the pool and leaves the rest.
  EXPECT_EQ(ParseRichTextInto("<i>x</i>", 10, FontStyle::Normal, kBase, true, pool), 1u);
  EXPECT_EQ(pool.size(), 4u);
  EXPECT_EQ(pool[0].text, U"x");
  EXPECT_TRUE(pool[0].italic);
  EXPECT_FALSE(pool[0].tinted);
}

}  // namespace
}  // namespace platform
