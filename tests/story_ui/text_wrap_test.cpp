/*
 * Checks line wrapping, script detection and no-break spaces, first with tables of fixed inputs
 * and then against Python's Unicode data. The tests share no state and can run in any order; two
 * small helpers build repeated text and measure the wrapped lines. The fixed rows pin exact
 * output, the long run checks properties that must hold for any break positions, and the last test
 * reads one line per code point from a child process and sorts each disagreement by whether Python
 * knows the character.
 */
#include "story_ui/text_wrap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/unicode.h"

namespace kestrova::player {
namespace {

// n counts copies, not bytes: 18 copies of あ take 54 bytes in UTF-8. Zero or less gives an empty
// string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Lengths are in code points, so "ab\nc" gives {2, 1}. Text without a break gives one entry, and a
// trailing break adds a final 0.
std::vector<size_t> LineLengths(const std::string& text) {
  std::vector<size_t> lengths;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    // With no further break, npos itself is passed as the length, which makes substr take the rest
    // of the text.
    lengths.push_back(platform::CodePointCount(text.substr(start, nl == std::string::npos ? nl : nl - start)));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lengths;
}

TEST(TextWrap, WrapCases) {
  const std::string a = "あ";
  struct Case {
    const char* name;
    std::string text;
    int n;
    std::string expected;
  };
  // In the row with no allowed start, a break at 18 and each earlier place down to the middle
  // would put a stop first, so the cut stays at 18: 1 + 17 characters, then 3. In the pair row,
  // "a" is one unit and each emoji two, so a cut at 2 would fall inside the first emoji and moves
  // back to 1.
  const std::vector<Case> cases = {
      {"exactly n stays one line", Repeat(a, 18), 18, Repeat(a, 18)},
      {"forbidden start moves the break back", Repeat(a, 18) + "。", 18, Repeat(a, 17) + "\n" + a + "。"},
      {"no allowed start in the second half cuts at n", a + Repeat("。", 20), 18,
       a + Repeat("。", 17) + "\n" + Repeat("。", 3)},
      {"three stops become an ellipsis", "ab...", 18, "ab\u2026"},
      {"four stops leave one", "ab....", 18, "ab\u2026."},
      {"ellipses stay", "a\u2026\u2026", 18, "a\u2026\u2026"},
      {"line breaks are removed", "ab\r\ncd\nef", 18, "abcdef"},
      {"zero-width space does not count", Repeat(a, 9) + "\u200B" + Repeat(a, 9), 18, Repeat(a, 18)},
      {"opening bracket is not a line start", Repeat(a, 18) + "\u300C" + a, 18, Repeat(a, 17) + "\n" + a + "\u300C" + a},
      {"n = 0 leaves the text", "a\nb\u200B", 0, "a\nb\u200B"},
      {"negative n leaves the text", "a...b", -3, "a...b"},
      {"empty text", "", 18, ""},
      // A characters-per-line of 1 would insert breaks for ever; it wraps as 2.
      {"n = 1 wraps as 2", "abcde", 1, "ab\ncd\ne"},
      // Lines count UTF-16 units, and the two units of one character stay together.
      {"outside the basic plane counts two", Repeat("\xF0\x9F\x98\x80", 3), 4,
       Repeat("\xF0\x9F\x98\x80", 2) + "\n" + "\xF0\x9F\x98\x80"},
      {"a break never splits a pair", "a" + Repeat("\xF0\x9F\x98\x80", 2), 2,
       "a\n\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80"},
      {"a cut at n moves off a pair's second unit", "a" + Repeat("\xF0\x90\x84\x80", 3), 2,
       "a\n\xF0\x90\x84\x80\n\xF0\x90\x84\x80\n\xF0\x90\x84\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextWrap::Wrap(c.text, c.n), c.expected) << c.name;
  }
}

TEST(TextWrap, LongRunKeepsEveryCharacterAndBoundsLines) {
  // A long run without spaces: nothing is lost, lines stay between n/2 and n.
  std::string text;
  // The test for 7 comes before the parity test, so commas stand at 0, 7, 14 and so on, with none
  // side by side. A break that lands on one can move back a single place.
  for (int i = 0; i < 300; ++i) text += (i % 7 == 0) ? "、" : (i % 2 ? "漢" : "x");
  const std::string wrapped = TextWrap::Wrap(text, 18);
  std::string joined;
  // Dropping '\n' byte by byte cannot damage a character, because UTF-8 never uses that byte
  // inside a longer sequence.
  for (char c : wrapped) if (c != '\n') joined += c;
  EXPECT_EQ(joined, text);
  const auto lengths = LineLengths(wrapped);
  // The last line is left out because it holds the remainder and may be shorter than 9.
  for (size_t i = 0; i + 1 < lengths.size(); ++i) {
    EXPECT_GE(lengths[i], 9u);
    EXPECT_LE(lengths[i], 18u);
  }
}

TEST(TextWrap, IsMostlyJapaneseCases) {
  struct Case {
    std::string text;
    bool expected;
  };
  // The mixed rows bracket the threshold: one kanji after two Latin letters is too few, yet three
  // kanji beside four Latin letters are enough, so less than half can pass.
  const std::vector<Case> cases = {
      {"", false},        {"   123 !?", false}, {"漢字語 abcd", true}, {"a漢", true},
      {"ab漢", false},    {"こんにちは、世界！", true}, {"Hello", false}, {"\u200B漢", true},
  };
  for (const auto& c : cases) EXPECT_EQ(TextWrap::IsMostlyJapanese(c.text), c.expected) << c.text;
}

TEST(NoBreakSpaces, ReplacesOnlySpaces) {
  EXPECT_EQ(NoBreakSpaces::Replace("two words"), "two\u00A0words");
  EXPECT_EQ(NoBreakSpaces::Replace("none"), "none");
  EXPECT_EQ(NoBreakSpaces::Replace("\t a "), "\t\u00A0a\u00A0");
}

// The line-start rule and the number/separator classes agree with Python's
// unicodedata over the whole BMP, except at code points assigned after
// Python's Unicode version (listed in the failure message when they differ).
TEST(TextWrap, PredicatesMatchPythonUnicodedataOverTheBmp) {
  const std::string command = "/usr/bin/python3 " KESTROVA_SOURCE_DIR "/tests/story_ui/bmp_categories.py";
  // The deleter runs pclose on each way out, including an early return from a failed assertion.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  char version[64] = {0};
  // The version is the first line of the output and must be read before the loop, whose format
  // expects a hexadecimal code point.
  ASSERT_TRUE(fgets(version, sizeof version, pipe.get()));
  version[std::strcspn(version, "\n")] = 0;
  unsigned cp = 0;
  char cls = 0;
  int unassigned = 0;
  int compared = 0;
  std::vector<unsigned> newer;  // unassigned in Python, so its category may differ
  std::vector<unsigned> mismatches;
  // The end of the output or a malformed line yields fewer than three fields and ends the loop;
  // the count check below then exposes a short run.
  while (fscanf(pipe.get(), "%X %c %d", &cp, &cls, &unassigned) == 3) {
    ++compared;
    const auto c = static_cast<char32_t>(cp);
    const bool punct = platform::IsPunctuation(c);
    const auto g = platform::GeneralCategoryOf(c);
    using G = platform::GeneralCategory;
    const bool number = g == G::DecimalDigit || g == G::LetterNumber || g == G::OtherNumber;
    const bool separator = g == G::SpaceSeparator || g == G::LineSeparator || g == G::ParagraphSeparator;
    const char ours = punct ? 'P' : number ? 'N' : separator ? 'Z' : '-';
    if (ours == cls) {
      // The line-start rule follows punctuation and the twelve extras.
      if (punct) {
        EXPECT_FALSE(TextWrap::CanStartLine(c)) << std::hex << cp;
      }
      continue;
    }
    (unassigned ? newer : mismatches).push_back(cp);
  }
  // 65,536 BMP code points less the 2,048 surrogates makes 63,488 comparisons.
  EXPECT_EQ(compared, 0x10000 - 0x800);
  std::string listed;
  for (unsigned n : newer) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " U+%04X", n);
    listed += buf;
  }
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " code points differ, first U+" << std::hex
                                  << (mismatches.empty() ? 0 : mismatches[0]);
  RecordProperty("python_unicode_version", version);
  RecordProperty("differ_as_newer_assignments", listed);
  std::printf("Python's Unicode %s; BMP code points whose class differs from ICU as they are newer:%s\n",
              version, listed.c_str());
  // The first three are a letter, a symbol and a modifier letter, not punctuation, so the loop
  // above does not test their line-start rule.
  for (char32_t c : {U'\u3063', U'\u00B0', U'\u30FC', U'\uFF1F', U'\u2026', U'\u301C'}) {
    EXPECT_FALSE(TextWrap::CanStartLine(c));
  }
  // An ordinary hiragana must pass, or a predicate that refuses everything would satisfy the
  // checks above.
  EXPECT_TRUE(TextWrap::CanStartLine(U'\u3042'));
}

}  // namespace
}  // namespace kestrova::player
