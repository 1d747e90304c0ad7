#pragma once
// MD5 and Base64 over OpenSSL's EVP, for the content server's checks and headers.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrova::player::digest {

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);
std::string Md5Hex(std::span<const std::uint8_t> data);  // 32 lower-case digits
std::string Base64(std::span<const std::uint8_t> data);  // standard alphabet, padded, no breaks

// True for exactly 32 hexadecimal digits, either case.
bool IsMd5Hex(std::string_view text);
// Two hex digests equal without regard to letter case.
bool SameHex(std::string_view a, std::string_view b);

inline std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace kestrova::player::digest
