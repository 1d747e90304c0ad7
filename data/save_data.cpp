/*
 * Compares saved places by stepping through each pair of UTF-8 texts together, upper-casing one
 * code point at a time.
 */
#include "data/save_data.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace kestrova::player::lisquet {
namespace {

// The next code point, or the raw byte (negated) when the text is not UTF-8 there.
int32_t Next(const std::string& s, int32_t& i) {
  UChar32 c;
  int32_t length = static_cast<int32_t>(s.size());
  int32_t at = i;
  U8_NEXT(s.data(), i, length, c);
  // Gives -1 to -256, which no code point uses: byte 0xFF becomes -256.
  if (c < 0) return -1 - static_cast<uint8_t>(s[at]);
  // A one-to-one mapping, so "ß" does not equal "SS".
  return u_toupper(c);
}

}  // namespace

bool EqualsIgnoreCase(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  int32_t i = 0, j = 0;
  int32_t na = static_cast<int32_t>(a->size()), nb = static_cast<int32_t>(b->size());
  while (i < na && j < nb) {
    if (Next(*a, i) != Next(*b, j)) return false;
  }
  // "ab" against "abc" stops with j at 2 of 3: not equal.
  return i == na && j == nb;
}

bool SaveData::Compare(const SaveData* other) const {
  return other && EqualsIgnoreCase(commandId, other->commandId) && EqualsIgnoreCase(chapterId, other->chapterId) &&
         EqualsIgnoreCase(episodeId, other->episodeId) && EqualsIgnoreCase(nickName, other->nickName);
}

}  // namespace kestrova::player::lisquet
