/*
 * Computes MD5 and Base64 through OpenSSL and compares hex digests as text. Md5Hex builds on Md5,
 * and the text helpers need no OpenSSL call.
 */
#include "content/digest.h"

#include <openssl/evp.h>

#include <cassert>

namespace kestrova::player::digest {

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, 16> out{};
  unsigned int len = 0;
  // The result is read by the assert alone, which vanishes in builds with NDEBUG; the attribute
  // keeps those free of a warning.
  [[maybe_unused]] int ok = EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_md5(), nullptr);
  assert(ok == 1 && len == 16);
  return out;
}

std::string Md5Hex(std::span<const std::uint8_t> data) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto md = Md5(data);
  std::string out(32, '0');
  for (std::size_t i = 0; i < md.size(); ++i) {
    // High half first, so the byte 0x0F becomes "0f".
    out[2 * i] = kHex[md[i] >> 4];
    out[2 * i + 1] = kHex[md[i] & 0xF];
  }
  return out;
}

std::string Base64(std::span<const std::uint8_t> data) {
  // Four characters for each started group of 3 bytes, plus one for the NUL that EVP_EncodeBlock
  // writes. Four bytes need 8 + 1; the resize then drops the NUL.
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                static_cast<int>(data.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

namespace {
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool IsMd5Hex(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

// Does not check for hex digits, and two empty texts are equal; IsMd5Hex does the format check.
bool SameHex(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace kestrova::player::digest
