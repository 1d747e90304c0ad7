/*
 * Encrypts and decrypts whole buffers with Rijndael in CBC mode, working on a copy so that the
 * caller's bytes stay unchanged. Both directions first go through Setup, which checks the vector
 * and expands the key, and then run the cipher in place over the output vector.
 */
#include "content/local_cipher.h"

#include <cstring>
#include <optional>

#include "content/rijndael.h"

namespace kestrova::player {

namespace {

std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::size_t BlockBytes(LocalCipher::Mode mode) { return mode == LocalCipher::Mode::Rijndael256 ? 32 : 16; }

platform::Result<Rijndael> Setup(std::string_view iv, std::string_view key, LocalCipher::Mode mode) {
  const std::size_t bs = BlockBytes(mode);
  if (iv.size() != bs) return platform::Error{"cipher: the vector must be one block of " + std::to_string(bs) + " bytes"};
  std::optional<Rijndael> cipher = Rijndael::Create(bs, AsBytes(key));
  if (!cipher) return platform::Error{"cipher: the key must be 16, 24 or 32 bytes"};
  return *cipher;
}

}  // namespace

platform::Result<std::vector<std::uint8_t>> LocalCipher::Encrypt(std::span<const std::uint8_t> data,
                                                                 std::string_view iv, std::string_view key,
                                                                 Mode mode) {
  auto cipher = Setup(iv, key, mode);
  if (!cipher) return platform::Error{cipher.error()};
  const std::size_t bs = BlockBytes(mode);
  // Rounds up to a whole block with the tail already zero: 33 bytes become 48 with 16-byte blocks
  // and 64 with 32-byte ones. Exact multiples and empty data gain no extra block.
  std::vector<std::uint8_t> out((data.size() + bs - 1) / bs * bs, 0);
  if (!data.empty()) std::memcpy(out.data(), data.data(), data.size());
  // The CBC call writes the last cipher block back into its vector argument, so it gets a scratch
  // copy; 32 bytes hold either block size.
  std::uint8_t chain[32];
  std::memcpy(chain, iv.data(), bs);
  cipher->EncryptCbc(out.data(), out.size(), chain);
  return out;
}

platform::Result<std::vector<std::uint8_t>> LocalCipher::Decrypt(std::span<const std::uint8_t> data,
                                                                 std::string_view iv, std::string_view key,
                                                                 Mode mode) {
  auto cipher = Setup(iv, key, mode);
  if (!cipher) return platform::Error{cipher.error()};
  const std::size_t bs = BlockBytes(mode);
  if (data.size() % bs != 0) return platform::Error{"cipher: the data is not a whole number of blocks"};
  std::vector<std::uint8_t> out(data.begin(), data.end());
  std::uint8_t chain[32];
  std::memcpy(chain, iv.data(), bs);
  cipher->DecryptCbc(out.data(), out.size(), chain);
  return out;
}

// These 32 characters are one block for Rijndael256; Setup refuses them for Rijndael128.
std::string LocalCipher::GetIv() { return "KQ7M2X-R49TZB-H3WNP6-DLC8VF-J5A1"; }

}  // namespace kestrova::player
