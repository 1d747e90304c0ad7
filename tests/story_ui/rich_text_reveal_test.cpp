#include "story_ui/rich_text_reveal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/unicode.h"

namespace kestrova::player {
namespace {

const std::string H = RichTextReveal::kHiddenOpen;
const std::string E = RichTextReveal::kHiddenClose;

TEST(RichTextReveal, WorkedExampleAndCounts) {
  RichTextReveal r("<b>Hello</b> world");
  EXPECT_EQ(r.visibleLength(), 11);
  EXPECT_EQ(r.GetText(3), "<b>Hel</b>" + H + "lo world" + E);
  EXPECT_EQ(r.GetText(7), "<b>Hello</b> w" + H + "orld" + E);
  EXPECT_EQ(r.GetText(0), "");
  EXPECT_EQ(r.GetText(-4), "");
  EXPECT_EQ(r.GetText(11), "<b>Hello</b> world");
  EXPECT_EQ(r.GetText(50), "<b>Hello</b> world");
  EXPECT_EQ(r.GetPlainText(), "Hello world");
}

TEST(RichTextReveal, ParseAndRevealCases) {
  struct Case {
    const char* source;
    int visible;
    int count;
    std::string expected;
    std::string plain;
  };
  const std::vector<Case> cases = {
      {"a < b", 5, 2, "a " + H + "< b" + E, "a < b"},
      {"a<b c>d", 7, 3, "a<b" + H + " c>d" + E, "a<b c>d"},
      {"x<y>z", 2, 1, "x" + H + "z" + E, "xz"},
      {"a<b", 3, 1, "a" + H + "<b" + E, "a<b"},
      {"ab<i>cd</i>", 4, 2, "ab" + H + "cd" + E, "abcd"},
      // An opening tag never closed shows unclosed once passed.
      {"a<b>bc", 3, 2, "a<b>b" + H + "c" + E, "abc"},
      // A closing tag without an opening one shows from the first character.
      {"ab</b>c", 3, 1, "a</b>" + H + "bc" + E, "abc"},
      // Hidden characters carry no tags.
      {"<size=40>Big</size> text", 8, 2, "<size=40>Bi</size>" + H + "g text" + E, "Big text"},
      // Nested tags of one name pair innermost first.
      {"<b>x<b>y</b>z</b>", 3, 2, "<b>x<b>y</b></b>" + H + "z" + E, "xyz"},
      // A tag with another name does not close it.
      {"<b>ab</bold>c", 3, 1, "<b>a</bold>" + H + "bc" + E, "abc"},
      {"<color=#ff8800>ab</color>c", 3, 1, "<color=#ff8800>a</color>" + H + "bc" + E, "abc"},
      {"<size=40>ab</color>c", 3, 1, "<size=40>a</color>" + H + "bc" + E, "abc"},
      // Counts are UTF-16 units: a character outside the basic plane is two,
      // and shows only once both are reached.
      {"\xF0\x9F\x98\x80" "ab", 4, 1, H + "\xF0\x9F\x98\x80" "ab" + E, "\xF0\x9F\x98\x80" "ab"},
      {"\xF0\x9F\x98\x80" "ab", 4, 2, "\xF0\x9F\x98\x80" + H + "ab" + E, "\xF0\x9F\x98\x80" "ab"},
      {"a<b>\xF0\x9F\x98\x80</b>c", 4, 3, "a<b>\xF0\x9F\x98\x80</b>" + H + "c" + E, "a\xF0\x9F\x98\x80" "c"},
      {"日本<b>語</b>", 3, 2, "日本" + H + "語" + E, "日本語"},
  };
  for (const auto& c : cases) {
    RichTextReveal r(c.source);
    EXPECT_EQ(r.visibleLength(), c.visible) << c.source;
    EXPECT_EQ(r.GetText(c.count), c.expected) << c.source;
    EXPECT_EQ(r.GetPlainText(), c.plain) << c.source;
  }
}

TEST(RichTextReveal, TagsOnlyAndEmpty) {
  RichTextReveal tags("<b></b>");
  EXPECT_EQ(tags.visibleLength(), 0);
  EXPECT_EQ(tags.GetText(0), "");
  EXPECT_EQ(tags.GetText(1), "<b></b>");
  EXPECT_EQ(tags.GetPlainText(), "");
  RichTextReveal empty("");
  EXPECT_EQ(empty.visibleLength(), 0);
  EXPECT_EQ(empty.GetText(3), "");
  EXPECT_EQ(empty.GetPlainText(), "");
}

const char* const kTaggedTexts[] = {
    "<i>Ai</i> <color=red>says <b>hi</b></color>!",
    "<b>x<b>y</b>z</b> and </b>stray <size=40>open",
    "a<b>b</b>c<i>d</i>e<u>f</u>",
    "日本<b>語</b>で<color=#ff0000>話す</color>\xF0\x9F\x98\x80",
    "<b></b>x<i></i>y<u></u>",
};

// The bytes of the first n UTF-16 units of text, a pair never cut.
size_t CutAtUnits(const std::string& text, int n) {
  size_t pos = 0, units = 0;
  while (pos < text.size()) {
    size_t next = pos;
    const size_t width = platform::NextCodePoint(text, next) > 0xFFFF ? 2 : 1;
    if (units + width > static_cast<size_t>(n)) break;
    units += width;
    pos = next;
  }
  return pos;
}

TEST(RichTextReveal, EveryCountShowsThePrefixAndKeepsAllCharacters) {
  for (const char* source : kTaggedTexts) {
    RichTextReveal r(source);
    const std::string plain = r.GetPlainText();
    for (int n = 1; n < r.visibleLength(); ++n) {
      const std::string text = r.GetText(n);
      const size_t hidden = text.find(H);
      ASSERT_NE(hidden, std::string::npos);
      const size_t cut = CutAtUnits(plain, n);
      EXPECT_EQ(RichTextReveal(text.substr(0, hidden)).GetPlainText(), plain.substr(0, cut)) << source << " " << n;
      EXPECT_EQ(text.substr(hidden + H.size(), text.size() - hidden - H.size() - E.size()), plain.substr(cut))
          << source << " " << n;
    }
  }
}

// One object asked in the text box's order, backwards and at random answers
// as a fresh object does for the same count.
TEST(RichTextReveal, ReusedObjectAgreesWithAFreshOneInAnyOrder) {
  for (const char* source : kTaggedTexts) {
    RichTextReveal reused(source);
    const int n = reused.visibleLength();
    std::vector<int> counts;
    for (int i = -1; i <= n + 1; ++i) counts.push_back(i);
    for (int i = n + 1; i >= -1; --i) counts.push_back(i);
    for (int i = 0, c = 3; i < 40; ++i, c = (c * 7 + 5) % (n + 3)) counts.push_back(c - 1);
    for (int count : counts) {
      RichTextReveal fresh(source);
      EXPECT_EQ(reused.GetText(count), fresh.GetText(count)) << source << " " << count;
    }
  }
}

}  // namespace
}  // namespace kestrova::player
