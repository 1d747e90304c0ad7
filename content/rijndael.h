#pragma once
// Rijndael block cipher with 128-, 192- or 256-bit blocks and keys (AES is the
// 128-bit-block subset), with CBC over whole blocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kestrova::player {

class Rijndael {
 public:
  // nullopt unless blockBytes and key.size() are each 16, 24 or 32.
  static std::optional<Rijndael> Create(std::size_t blockBytes, std::span<const std::uint8_t> key);

  std::size_t blockBytes() const { return nb_ * 4; }

  void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

  // In place; `size` is a whole number of blocks and `iv` one block, updated to
  // the chaining value for a following call.
  void EncryptCbc(std::uint8_t* data, std::size_t size, std::uint8_t* iv) const;
  void DecryptCbc(std::uint8_t* data, std::size_t size, std::uint8_t* iv) const;

  // 256-bit blocks run on the processor's AES instructions where it has them
  // (two AES rounds per Rijndael round, with the row shifts done by byte
  // shuffles); off forces the table code, so tests can prove both.
  static void SetHardwareAcceleration(bool enabled);
  static bool hardwareAccelerated();

 private:
  Rijndael() = default;

  static constexpr int kMaxWords = 8 * 15;  // Nb * (Nr + 1) for 256-bit blocks
  int nb_ = 0;                              // block words
  int nr_ = 0;                              // rounds
  std::array<std::uint32_t, kMaxWords> ek_{};
  std::array<std::uint32_t, kMaxWords> dk_{};
  // The same schedules as bytes in block order, for the AES instructions.
  alignas(16) std::array<std::uint8_t, kMaxWords * 4> ekBytes_{};
  alignas(16) std::array<std::uint8_t, kMaxWords * 4> dkBytes_{};
};

}  // namespace kestrova::player
