/*
 * Recognises HEIC files and digs out their picture size without decoding anything. ReadSize
 * narrows one window at a time: Find searches a window for a box and returns that box's body as
 * the next window. Load uses the size just to decide whether to log.
 */
#include "content/heic_decoder.h"

#include "content/byte_cursor.h"
#include "platform/core/log.h"

namespace kestrova::player {

std::uint32_t HeicDecoder::BoxRange::Uint32BE(std::int64_t offset) const {
  // A negative offset reads as 0, which Find takes as a bad size and stops.
  return offset < 0 ? 0 : PeekU32BE(bytes, static_cast<std::uint64_t>(offset));
}

bool HeicDecoder::BoxRange::MatchesAt(std::span<const std::uint8_t> bytes, const char* type, std::int64_t offset) {
  return offset >= 0 && kestrova::player::MatchesAt(bytes, static_cast<std::uint64_t>(offset), type);
}

// Looks at sibling boxes, not into them. A box's size counts its 8-byte header, so one of 24 bytes
// at offset 0 gives a body at 8 with length 16.
std::optional<HeicDecoder::BoxRange> HeicDecoder::BoxRange::Find(const char* type) const {
  const std::int64_t end = start + length;
  for (std::int64_t offset = start; offset < end - 8;) {
    const std::int64_t size = static_cast<std::int32_t>(Uint32BE(offset));
    // Sizes below 1 would stall the walk, and larger ones than the window would leave it. Sizes
    // from 0x80000000 up turn negative in the cast and end here too.
    if (size < 1 || size > end - offset) return std::nullopt;
    if (MatchesAt(bytes, type, offset + 4)) return BoxRange{bytes, offset + 8, size - 8};
    offset += size;
  }
  return std::nullopt;
}

bool HeicDecoder::IsHeic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 12 && MatchesAt(bytes, 5, "typ") &&
         (kestrova::player::MatchesAt(bytes, 8, "heic") || kestrova::player::MatchesAt(bytes, 8, "mif1"));
}

bool HeicDecoder::ReadSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
  width = height = 0;
  const BoxRange file{bytes, 0, static_cast<std::int64_t>(bytes.size())};
  auto meta = file.Find("meta");
  if (!meta || meta->length <= 4) return false;
  // The body of meta opens with 4 bytes of version and flags; its child boxes follow them.
  const BoxRange metaBody{bytes, meta->start + 4, meta->length - 4};
  auto iprp = metaBody.Find("iprp");
  if (!iprp) return false;
  auto ipco = iprp->Find("ipco");
  if (!ipco) return false;
  auto ispe = ipco->Find("ispe");
  if (!ispe || ispe->length <= 4) return false;
  // The size fields may lie past a short box; they must still lie in the file.
  const std::uint64_t p = static_cast<std::uint64_t>(ispe->start + 4);
  if (p + 8 > bytes.size()) return false;
  // Width and height are 32-bit big-endian fields at p and p + 4. Their lower halves are read, so
  // a width of 4032, stored as 00 00 0F C0, comes from the last two bytes.
  width = static_cast<int>(PeekU16BE(bytes, p + 2));
  height = static_cast<int>(PeekU16BE(bytes, p + 6));
  return width > 0 && height != 0;
}

TextureResult HeicDecoder::Load(std::span<const std::uint8_t> bytes) {
  int width = 0, height = 0;
  if (ReadSize(bytes, width, height)) platform::Log::Error("HEIC is not supported on this platform");
  return TexturePtr();
}

}  // namespace kestrova::player
