#pragma once
// Whole-file cipher of the local content cache: Rijndael in CBC with zero
// padding. Key and initialisation vector are the UTF-8 bytes of their texts.
// The stored form is the bare ciphertext (plain length rounded up to a block).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace kestrova::player {

class LocalCipher {
 public:
  enum class Mode { Rijndael128 = 0, Rijndael256 = 1 };

  // Fails on a key that is not 16, 24 or 32 bytes or a vector that is not one block.
  static platform::Result<std::vector<std::uint8_t>> Encrypt(std::span<const std::uint8_t> data,
                                                             std::string_view iv, std::string_view key,
                                                             Mode mode);
  // The plain bytes with their zero padding kept; also fails on a length that is
  // not a whole number of blocks. A wrong key of the right length is not detected.
  static platform::Result<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> data,
                                                             std::string_view iv, std::string_view key,
                                                             Mode mode);
  // The cache's fixed vector; part of the stored format, so never change it.
  static std::string GetIv();
};

}  // namespace kestrova::player
