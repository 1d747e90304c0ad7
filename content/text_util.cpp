/*
 * Converts UTF-8, UTF-16 and UTF-32 bytes to well-formed UTF-8, and lower-cases and joins names.
 * The decoders work one code point at a time, put U+FFFD in place of bad input and write through
 * AppendUtf8. NextUtf8 is the shared UTF-8 reader; DecodeUtf8 accepts its replacements, while
 * ToLower tells them from a genuine U+FFFD.
 */
#include "content/text_util.h"

#include <unicode/uchar.h>

namespace kestrova::player::text {

// Does not check cp: surrogates and values above 0x10FFFF must be replaced by the caller
// beforehand, or the output is not valid UTF-8.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at p[i]; advances i past it (or past the maximal
// ill-formed subpart) and returns U+FFFD for bad input.
char32_t NextUtf8(const std::uint8_t* p, std::size_t n, std::size_t& i) {
  const std::uint8_t b0 = p[i++];
  if (b0 < 0x80) return b0;
  int more = 0;
  char32_t cp = 0;
  // Bounds for the next continuation byte. Some lead bytes narrow them for the first one: E0 and
  // F0 to bar overlong forms, ED to bar surrogates, F4 to stay within 0x10FFFF.
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    more = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    more = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    more = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < more; ++k) {
    // The offending byte is not consumed, so E2 82 41 yields one U+FFFD and then a plain 'A'.
    if (i >= n || p[i] < lo || p[i] > hi) return kReplacement;
    cp = (cp << 6) | (p[i++] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  return cp;
}

}  // namespace

std::string DecodeUtf8(const std::uint8_t* p, std::size_t n) {
  std::string out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    // Fast path for runs of ASCII.
    if (p[i] < 0x80) {
      out.push_back(static_cast<char>(p[i++]));
      continue;
    }
    AppendUtf8(out, NextUtf8(p, n, i));
  }
  return out;
}

std::string DecodeUtf16(const std::uint8_t* p, std::size_t n, bool bigEndian) {
  std::string out;
  out.reserve(n);
  auto unit = [&](std::size_t at) -> char32_t {
    return bigEndian ? (char32_t(p[at]) << 8) | p[at + 1] : (char32_t(p[at + 1]) << 8) | p[at];
  };
  std::size_t i = 0;
  while (i + 1 < n) {
    char32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < n) {
        char32_t u2 = unit(i);
        if (u2 >= 0xDC00 && u2 <= 0xDFFF) {
          i += 2;
          // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
          AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00));
          continue;
        }
      }
      // The unit after a lone high surrogate was only peeked at, so the next pass decodes it in
      // its own right.
      AppendUtf8(out, kReplacement);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  if (i < n) AppendUtf8(out, kReplacement);  // an odd trailing byte
  return out;
}

std::string DecodeUtf32Le(const std::uint8_t* p, std::size_t n) {
  std::string out;
  out.reserve(n);
  std::size_t i = 0;
  for (; i + 3 < n; i += 4) {
    char32_t u = char32_t(p[i]) | (char32_t(p[i + 1]) << 8) | (char32_t(p[i + 2]) << 16) |
                 (char32_t(p[i + 3]) << 24);
    AppendUtf8(out, (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) ? kReplacement : u);
  }
  if (i < n) AppendUtf8(out, kReplacement);
  return out;
}

std::string ToLower(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    if (p[i] < 0x80) {
      char c = static_cast<char>(p[i++]);
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      continue;
    }
    const std::size_t start = i;
    char32_t cp = NextUtf8(p, n, i);
    // A genuine U+FFFD is the three bytes EF BF BD. A broken sequence led by EF stops after at
    // most two bytes, so length and lead byte together tell the two apart.
    if (cp == kReplacement && !(i - start == 3 && p[start] == 0xEF)) {
      // Keep ill-formed bytes as they are, so distinct raw names stay distinct.
      out.append(utf8.substr(start, i - start));
      continue;
    }
    // The mapped code point may need a different number of UTF-8 bytes, so the result can differ
    // in length from the input.
    AppendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))));
  }
  return out;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  if (!b.empty() && b.front() == '/') return std::string(b);
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  if (out.back() != '/') out.push_back('/');
  out.append(b);
  return out;
}

}  // namespace kestrova::player::text
