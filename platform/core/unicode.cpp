/*
 * Decodes UTF-8 through one step, Next, which the listing, counting and slicing functions repeat
 * until the position reaches the end. Since they share it, they agree on where code points begin,
 * even in damaged text. The property tests pass the code point on to ICU.
 */
#include "platform/core/unicode.h"

#include <unicode/uchar.h>
#include <utf8.h>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Next code point at `pos`; advances pos by at least one byte.
char32_t Next(std::string_view text, size_t& pos) {
  const char* begin = text.data() + pos;
  const char* it = begin;
  uint32_t cp = 0;
  if (utf8::internal::validate_next(it, text.data() + text.size(), cp) != utf8::internal::UTF8_OK) {
    // Only one byte is skipped, so decoding picks up again at the next valid lead byte: E2 82 41
    // reads as U+FFFD, U+FFFD, 'A'.
    pos += 1;
    return kReplacement;
  }
  pos += static_cast<size_t>(it - begin);
  return static_cast<char32_t>(cp);
}

}  // namespace

// `pos` must be below text.size(); at the end there is nothing to decode, yet it returns U+FFFD
// and moves past the end.
char32_t NextCodePoint(std::string_view text, size_t& pos) { return Next(text, pos); }

void ForEachCodePoint(std::string_view text, const std::function<void(char32_t, size_t, size_t)>& fn) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t cp = Next(text, pos);
    fn(cp, start, pos - start);
  }
}

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  size_t pos = 0;
  while (pos < text.size()) out.push_back(Next(text, pos));
  return out;
}

size_t CodePointCount(std::string_view text) {
  size_t n = 0, pos = 0;
  while (pos < text.size()) {
    Next(text, pos);
    ++n;
  }
  return n;
}

size_t Utf16Length(std::string_view text) {
  // A code point above U+FFFF needs a surrogate pair: 'a' followed by U+1F600 gives 3.
  size_t n = 0, pos = 0;
  while (pos < text.size()) n += Next(text, pos) > 0xFFFF ? 2 : 1;
  return n;
}

// A start past the last code point gives an empty string, and a count larger than what is left
// stops at the end.
std::string SubstringByCodePoints(std::string_view text, size_t start, size_t count) {
  size_t pos = 0, index = 0;
  while (pos < text.size() && index < start) {
    Next(text, pos);
    ++index;
  }
  const size_t from = pos;
  size_t taken = 0;
  while (pos < text.size() && taken < count) {
    Next(text, pos);
    ++taken;
  }
  return std::string(text.substr(from, pos - from));
}

void AppendUtf8(std::string& out, char32_t cp) {
  // The unchecked append below does no validation, so surrogates and values past U+10FFFF must be
  // replaced first.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  utf8::unchecked::append(static_cast<uint32_t>(cp), std::back_inserter(out));
}

bool IsValidUtf8(std::string_view text) { return utf8::is_valid(text.begin(), text.end()); }

GeneralCategory GeneralCategoryOf(char32_t cp) {
  // ICU's UCharCategory values follow the same order as GeneralCategory.
  return static_cast<GeneralCategory>(u_charType(static_cast<UChar32>(cp)));
}

bool IsWhiteSpace(char32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)); }
bool IsLetter(char32_t cp) { return u_isalpha(static_cast<UChar32>(cp)); }
bool IsDigit(char32_t cp) { return u_isdigit(static_cast<UChar32>(cp)); }
bool IsPunctuation(char32_t cp) { return u_ispunct(static_cast<UChar32>(cp)); }

}  // namespace platform
