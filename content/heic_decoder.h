#pragma once
// HEIC pictures are recognised so they reach no other decoder, and refused:
// the probe walks meta/iprp/ipco/ispe for the size it reports in the log.

#include <cstdint>
#include <optional>
#include <span>

#include "content/decode_limits.h"

namespace kestrova::player {

class HeicDecoder {
 public:
  // A window of the file in which boxes are searched.
  struct BoxRange {
    std::span<const std::uint8_t> bytes;
    std::int64_t start = 0;
    std::int64_t length = 0;

    std::optional<BoxRange> Find(const char* type) const;
    std::uint32_t Uint32BE(std::int64_t offset) const;
    static bool MatchesAt(std::span<const std::uint8_t> bytes, const char* type, std::int64_t offset);
  };

  static bool IsHeic(std::span<const std::uint8_t> bytes);
  // Always nothing; logs "HEIC is not supported on this platform" when it finds a size.
  static TextureResult Load(std::span<const std::uint8_t> bytes);
  static bool ReadSize(std::span<const std::uint8_t> bytes, int& width, int& height);
};

}  // namespace kestrova::player
