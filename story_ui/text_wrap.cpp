/*
 * Breaks text into lines of a fixed number of places, moving a break back when the next line would
 * start with a mark that may not stand there. Wrap works on code points, with a placeholder after
 * each two-unit character that Encode drops again. Separate helpers judge whether a text is mainly
 * Japanese and make its spaces no-break.
 */
#include "story_ui/text_wrap.h"

#include <exception>

#include "platform/core/log.h"
#include "platform/core/unicode.h"

namespace kestrova::player {

namespace {

bool IsForbiddenStart(char32_t c) {
  switch (c) {
    case 0x3063: case 0xFF1F: case 0xFF01: case 0x3002: case 0x3001: case 0x2026:
    case 0xFF1A: case 0xFF1B: case 0xFF09: case 0x00B0: case 0x30FC: case 0x301C:
      return true;
    default:
      return false;
  }
}

bool IsCjk(char32_t c) {
  // Ideographs outside these ranges, such as those above 0xFFFF, count as other in
  // IsMostlyJapanese.
  return (c >= 0x4E00 && c <= 0x9FBF) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool IsNumber(platform::GeneralCategory g) {
  using G = platform::GeneralCategory;
  return g == G::DecimalDigit || g == G::LetterNumber || g == G::OtherNumber;
}

bool IsSeparator(platform::GeneralCategory g) {
  using G = platform::GeneralCategory;
  return g == G::SpaceSeparator || g == G::LineSeparator || g == G::ParagraphSeparator;
}

// Lines are counted in UTF-16 units: a character outside the basic plane
// holds two places, the second marked by this, which never starts a line.
constexpr char32_t kSecondUnit = 0x110000;

std::string Encode(const std::u32string& cps) {
  std::string out;
  out.reserve(cps.size() * 3);
  for (char32_t c : cps)
    if (c != kSecondUnit) platform::AppendUtf8(out, c);
  return out;
}

}  // namespace

bool TextWrap::CanStartLine(char32_t c) { return !platform::IsPunctuation(c) && !IsForbiddenStart(c); }

std::string TextWrap::Wrap(const std::string& text, int charsPerLine) {
  if (charsPerLine < 1 || text.empty()) return text;
  // At least 2 places, so a two-unit character fits on a line and n / 2 is never 0, which would
  // let a line be empty.
  const size_t n = static_cast<size_t>(charsPerLine < 2 ? 2 : charsPerLine);
  std::u32string t;
  try {
    const std::vector<char32_t> cps = platform::CodePoints(text);
    t.reserve(cps.size() + cps.size() / n + 1);
    for (size_t i = 0; i < cps.size(); ++i) {
      const char32_t c = cps[i];
      // Line breaks already in the text are dropped, since the loop below sets its own.
      if (c == zeroWidthSpace || c == U'\r' || c == U'\n') continue;
      // Three dots become one "…", which takes one place instead of three and cannot be split over
      // two lines.
      if (c == U'.' && i + 2 < cps.size() && cps[i + 1] == U'.' && cps[i + 2] == U'.') {
        t.push_back(0x2026);
        i += 2;
        continue;
      }
      t.push_back(c);
      if (c > 0xFFFF) t.push_back(kSecondUnit);
    }
    size_t p = 0;
    // A rest of exactly n places needs no break. With n = 4 and "あいうえ。お", the fifth character may
    // not start a line, so i goes from 4 to 3 and the lines are "あいう" and "え。お". If i falls below
    // n / 2, the line is cut at n after all, so a row of marks cannot leave a very short line.
    while (p + n < t.size()) {
      size_t i = n;
      while (i > 0 && (t[p + i] == kSecondUnit || !CanStartLine(t[p + i]))) --i;
      size_t k = i >= n / 2 ? i : n;
      // Never between the two units of one character: one unit shorter, or
      // longer when the line would be empty.
      if (t[p + k] == kSecondUnit) k = k > 1 ? k - 1 : k + 1;
      t.insert(t.begin() + static_cast<std::ptrdiff_t>(p + k), U'\n');
      // Steps over the line and the newline just inserted.
      p += k + 1;
    }
  } catch (const std::exception& e) {
    platform::Log::Warning(e.what());
  }
  return Encode(t);
}

bool TextWrap::IsMostlyJapanese(std::string_view text) {
  if (text.empty()) return false;
  int cjk = 0, other = 0;
  for (char32_t c : platform::CodePoints(text)) {
    if (c < 0x21 || c == zeroWidthSpace) continue;
    const auto g = platform::GeneralCategoryOf(c);
    if (IsSeparator(g) || IsNumber(g) || platform::IsPunctuation(c)) continue;
    if (IsCjk(c)) ++cjk; else ++other;
  }
  // True while other characters number fewer than twice the CJK ones: with 3 CJK, 5 others pass
  // and 6 do not. A text of only spaces, digits or punctuation gives 0 < 0, which is false.
  return other < 2 * cjk;
}

std::string NoBreakSpaces::Replace(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    // Working byte by byte is enough, as a space byte never occurs inside a longer UTF-8 sequence.
    // Each replacement adds one byte.
    if (ch == ' ') out += "\xC2\xA0";
    else out.push_back(ch);
  }
  return out;
}

}  // namespace kestrova::player
