#pragma once
// Unicode helpers over UTF-8 text (utfcpp for code points, ICU for properties).
// Invalid UTF-8 never throws: each bad byte reads as U+FFFD.
//
//   CodePoints(text)            the code points
//   CodePointCount(text)
//   Utf16Length(text)           in UTF-16 units: outside the basic plane counts two
//   NextCodePoint(text, pos)    decode one code point in place, no allocation
//   ForEachCodePoint(text, fn)  fn(codePoint, byteOffset, byteLength)
//   SubstringByCodePoints(text, start, count)   never splits a code point
//   AppendUtf8(out, cp)         encode one code point (invalid ones as U+FFFD)
//   IsValidUtf8(text)
//   GeneralCategoryOf(cp)       ICU general category
//   IsWhiteSpace(cp)            Unicode White_Space
//   IsLetter / IsDigit / IsPunctuation

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class GeneralCategory {
  Unassigned, UppercaseLetter, LowercaseLetter, TitlecaseLetter, ModifierLetter, OtherLetter,
  NonSpacingMark, EnclosingMark, SpacingMark, DecimalDigit, LetterNumber, OtherNumber,
  SpaceSeparator, LineSeparator, ParagraphSeparator, Control, Format, PrivateUse, Surrogate,
  DashPunctuation, OpenPunctuation, ClosePunctuation, ConnectorPunctuation, OtherPunctuation,
  MathSymbol, CurrencySymbol, ModifierSymbol, OtherSymbol, InitialPunctuation, FinalPunctuation,
};

std::vector<char32_t> CodePoints(std::string_view text);
size_t CodePointCount(std::string_view text);
size_t Utf16Length(std::string_view text);
// The code point at byte `pos`; moves pos past it (at least one byte).
char32_t NextCodePoint(std::string_view text, size_t& pos);
void ForEachCodePoint(std::string_view text, const std::function<void(char32_t, size_t, size_t)>& fn);
std::string SubstringByCodePoints(std::string_view text, size_t start, size_t count = std::string::npos);
void AppendUtf8(std::string& out, char32_t codePoint);
bool IsValidUtf8(std::string_view text);

GeneralCategory GeneralCategoryOf(char32_t codePoint);
bool IsWhiteSpace(char32_t codePoint);
bool IsLetter(char32_t codePoint);
bool IsDigit(char32_t codePoint);
bool IsPunctuation(char32_t codePoint);

}  // namespace platform
