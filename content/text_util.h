#pragma once
// Small text helpers of the content layer: decoding with replacement characters
// and the case mapping that content names are matched under.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova::player::text {

void AppendUtf8(std::string& out, char32_t cp);
// Decoders; every ill-formed sequence becomes U+FFFD (one per maximal subpart).
std::string DecodeUtf8(const std::uint8_t* p, std::size_t n);
std::string DecodeUtf16(const std::uint8_t* p, std::size_t n, bool bigEndian);
std::string DecodeUtf32Le(const std::uint8_t* p, std::size_t n);

// Unicode simple lower-casing, code point by code point (same map for keys and
// look-ups, so names match whatever their letter case).
std::string ToLower(std::string_view utf8);

// Joins like the platform's path rule: a separator is added unless `a` is empty
// or ends with one; an absolute `b` replaces `a`.
std::string JoinPath(std::string_view a, std::string_view b);

}  // namespace kestrova::player::text
