/*
 * ByteCursor keeps a position and a failure flag over a span it does not own, so the bytes must
 * outlive it. Its reads, copies and skips go through Take, which checks the length and then either
 * advances or sets the flag; Seek does its own check. The Peek functions and MatchesAt hold no
 * position or flag, so a decoder can mix them with a cursor over the same bytes without disturbing
 * it.
 */
#pragma once
// Bounds-checked reads over outside bytes. A read past the end fails the
// cursor for good and yields zeros, so a decoder checks ok() once after a run
// of reads instead of after every field.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace kestrova::player {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }
  std::size_t size() const { return bytes_.size(); }
  // Still counts the unread bytes after a failure, so it is no substitute for ok().
  std::size_t remaining() const { return pos_ < bytes_.size() ? bytes_.size() - pos_ : 0; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  std::uint8_t U8() {
    const std::uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  std::uint16_t U16LE() {
    const std::uint8_t* p = Take(2);
    return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
  }
  std::uint32_t U32LE() {
    const std::uint8_t* p = Take(4);
    return p ? static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                   (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24)
             : 0;
  }
  // Same bits read as signed: 0xFFFFFFFF gives -1.
  std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }
  std::uint32_t U32BE() {
    const std::uint8_t* p = Take(4);
    return p ? (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                   (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3])
             : 0;
  }
  // The next n bytes, or an empty span (and a failed cursor) when fewer remain.
  std::span<const std::uint8_t> Bytes(std::uint64_t n) {
    const std::uint8_t* p = Take(n);
    return p ? std::span<const std::uint8_t>(p, static_cast<std::size_t>(n)) : std::span<const std::uint8_t>();
  }
  // out needs room for n bytes; on failure it is left untouched.
  bool CopyTo(std::uint8_t* out, std::uint64_t n) {
    const std::uint8_t* p = Take(n);
    if (p && n > 0) std::memcpy(out, p, static_cast<std::size_t>(n));
    return p != nullptr;
  }
  bool Skip(std::uint64_t n) { return Take(n) != nullptr; }
  // Moves either way, and the very end is a valid target. A failed cursor stays failed: seeking
  // back does not revive it.
  bool Seek(std::uint64_t offset) {
    if (!ok_ || offset > bytes_.size()) return Fail();
    pos_ = static_cast<std::size_t>(offset);
    return true;
  }

 private:
  const std::uint8_t* Take(std::uint64_t n) {
    // Comparing n with what is left, rather than adding it to pos_, keeps a huge n from wrapping.
    // With 10 bytes and pos_ at 8, asking for 4 fails and pos_ stays 8.
    if (!ok_ || n > remaining()) {
      Fail();
      return nullptr;
    }
    const std::uint8_t* p = bytes_.data() + pos_;
    pos_ += static_cast<std::size_t>(n);
    return p;
  }
  bool Fail() {
    ok_ = false;
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Reads at a fixed offset of a byte array, zero past its end.
inline std::uint32_t PeekU16BE(std::span<const std::uint8_t> b, std::uint64_t o) {
  // A value only partly inside also gives zero: offset 2 of 3 bytes reads as 0, which looks the
  // same as stored zeros.
  return o + 2 <= b.size() ? (static_cast<std::uint32_t>(b[o]) << 8) | b[o + 1] : 0;
}
inline std::uint32_t PeekU32BE(std::span<const std::uint8_t> b, std::uint64_t o) {
  return o + 4 <= b.size() ? (static_cast<std::uint32_t>(b[o]) << 24) | (static_cast<std::uint32_t>(b[o + 1]) << 16) |
                                 (static_cast<std::uint32_t>(b[o + 2]) << 8) | b[o + 3]
                           : 0;
}
inline std::uint32_t PeekU16LE(std::span<const std::uint8_t> b, std::uint64_t o) {
  return o + 2 <= b.size() ? static_cast<std::uint32_t>(b[o]) | (static_cast<std::uint32_t>(b[o + 1]) << 8) : 0;
}
inline std::uint32_t PeekU32LE(std::span<const std::uint8_t> b, std::uint64_t o) {
  return o + 4 <= b.size() ? static_cast<std::uint32_t>(b[o]) | (static_cast<std::uint32_t>(b[o + 1]) << 8) |
                                 (static_cast<std::uint32_t>(b[o + 2]) << 16) |
                                 (static_cast<std::uint32_t>(b[o + 3]) << 24)
                           : 0;
}
// code must be NUL-terminated, and its length sets how much is compared; too few bytes left is a
// plain mismatch.
inline bool MatchesAt(std::span<const std::uint8_t> b, std::uint64_t o, const char* code) {
  const std::size_t n = std::strlen(code);
  if (o + n > b.size()) return false;
  return std::memcmp(b.data() + o, code, n) == 0;
}

}  // namespace kestrova::player
