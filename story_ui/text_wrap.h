#pragma once
// Hand line-breaking for the Japanese layouts, and no-break spaces for labels.
//   TextWrap::Wrap(text, n)        one paragraph in lines of at most n characters
//   TextWrap::CanStartLine(c)      false for punctuation and the small kana/marks
//   TextWrap::IsMostlyJapanese(t)  CJK outnumbers the rest two to one
//   NoBreakSpaces::Replace(t)      every U+0020 becomes U+00A0
// Lines are counted in UTF-16 units (a character outside the basic plane
// counts two); a character is never split.

#include <string>
#include <string_view>

namespace kestrova::player {

class TextWrap {
 public:
  static constexpr char32_t zeroWidthSpace = 0x200B;

  // n < 1: unchanged. n == 1 is treated as 2, since a break at the line start
  // would never move on.
  static std::string Wrap(const std::string& text, int charsPerLine);
  static bool CanStartLine(char32_t c);
  static bool IsMostlyJapanese(std::string_view text);
};

class NoBreakSpaces {
 public:
  static std::string Replace(std::string_view text);
};

}  // namespace kestrova::player
