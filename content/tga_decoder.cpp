/*
 * Decodes uncompressed and run-length TGA files without a colour map, at 8, 24 or 32 bits per
 * pixel. Load parses the header, refuses sizes beyond the limits or beyond what the file's length
 * could fill, and then allocates the buffer that ReadPixels fills. Rows stored top-first are
 * flipped, 24-bit pixels are reordered to RGB, and the result is uploaded. Header holds a view of
 * the file, so the bytes must outlive it.
 */
#include "content/tga_decoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "content/byte_cursor.h"

namespace kestrova::player {

namespace {

// Copies of one pixel with a size the compiler knows, so each is a plain store.
template <std::size_t N>
void FillRunOf(std::uint8_t* out, const std::uint8_t* pixel, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i, out += N) std::memcpy(out, pixel, N);
}

// Equal to a run-time sized copy loop, with the pixel sizes that IsValid admits (1, 3 and 4 bytes)
// sent to faster forms.
void FillRun(std::uint8_t* out, const std::uint8_t* pixel, std::uint64_t bpp, std::uint64_t count) {
  switch (bpp) {
    case 1: std::memset(out, pixel[0], count); break;
    case 3: FillRunOf<3>(out, pixel, count); break;
    case 4: FillRunOf<4>(out, pixel, count); break;
    default:
      for (std::uint64_t i = 0; i < count; ++i, out += bpp) std::memcpy(out, pixel, bpp);
  }
}

}  // namespace

// The reads must stay in this order, since the cursor advances through the packed 18-byte header
// field by field.
TgaDecoder::Header TgaDecoder::Header::Parse(std::span<const std::uint8_t> bytes) {
  ByteCursor in(bytes);
  Header h;
  h.idLength = in.U8();
  h.colorMapType = in.U8();
  h.imageType = in.U8();
  h.firstColorMapEntry = in.U16LE();
  h.colorMapLength = in.U16LE();
  h.colorMapEntrySize = in.U8();
  h.xOrigin = in.U16LE();
  h.yOrigin = in.U16LE();
  h.width = in.U16LE();
  h.height = in.U16LE();
  h.depth = in.U8();
  h.descriptor = in.U8();
  h.bytes = bytes;
  return h;
}

bool TgaDecoder::Header::IsValid() const {
  return colorMapType == 0 && firstColorMapEntry == 0 && colorMapLength == 0 && colorMapEntrySize == 0 &&
         (depth == 8 || depth == 24 || depth == 32);
}

std::uint64_t TgaDecoder::Header::PixelBytes() const {
  // Widened before multiplying: 65535 x 65535 x 4 is 17,179,344,900, which overflows 32 bits.
  return static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::max(height, 0)) *
         static_cast<std::uint64_t>(depth / 8);
}

platform::Status TgaDecoder::Header::ReadPixels(std::span<std::uint8_t> out) const {
  using S = platform::Status;
  const std::uint64_t bpp = static_cast<std::uint64_t>(depth / 8);
  const std::uint64_t size = PixelBytes();
  if (out.size() < size) return S::Fail("TGA: pixel buffer too small");

  ByteCursor in(bytes);
  if (!in.Seek(kHeaderSize + static_cast<std::uint64_t>(idLength))) return S::Fail("TGA: file ends inside its header");
  if (!IsRunLength()) {
    // Taken before the copy so that the message can state how much data there was.
    const std::uint64_t present = in.remaining();
    if (!in.CopyTo(out.data(), size)) {
      return S::Fail(fmt::format("TGA: pixel data cut short ({} of {} bytes)", present, size));
    }
    return S::Ok();
  }

  std::uint64_t written = 0;
  while (written < size) {
    const std::uint8_t packet = in.U8();
    // The low seven bits hold the count less one, and the top bit marks a run: 0x83 repeats the
    // next pixel four times, 0x03 is followed by four literal pixels.
    const std::uint64_t count = static_cast<std::uint64_t>(packet & 0x7F) + 1;
    if (!in.ok()) return S::Fail("TGA: run-length data cut short");
    // Checked before either branch writes. Only the total is bounded, so a packet may cross from
    // one row into the next.
    if (written + count * bpp > size) return S::Fail("TGA: run-length packet runs past the last pixel");
    if (packet & 0x80) {
      auto pixel = in.Bytes(bpp);
      if (!in.ok()) return S::Fail("TGA: run-length data cut short");
      FillRun(&out[written], pixel.data(), bpp, count);
      written += count * bpp;
    } else {
      if (!in.CopyTo(&out[written], count * bpp)) return S::Fail("TGA: run-length data cut short");
      written += count * bpp;
    }
  }
  return S::Ok();
}

bool TgaDecoder::IsTga(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= static_cast<std::size_t>(kHeaderSize) && Header::Parse(bytes).IsValid();
}

TextureResult TgaDecoder::Load(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) return TextureResult::Fail("TGA: file ends inside its header");
  const Header header = Header::Parse(bytes);
  // Null without an error, unlike the failures below, so Reported logs nothing for it.
  if (!header.IsValid()) return TexturePtr();
  // Colour-mapped and "no image" types have nothing we can show as true colour.
  if (header.imageType != 2 && header.imageType != 3 && header.imageType != 10 && header.imageType != 11) {
    return TextureResult::Fail(fmt::format("TGA: image type {} is not supported", header.imageType));
  }
  const std::uint64_t size = header.PixelBytes();
  if (platform::Status fits = CheckImageSize("TGA", header.width, header.height, size); !fits) {
    return TextureResult::Fail(fits.error());
  }
  // The data must be able to fill the picture before it is reserved: a
  // run-length packet holds at most 128 pixels.
  const std::uint64_t present = bytes.size() - std::min<std::uint64_t>(bytes.size(), kHeaderSize + header.idLength);
  const std::uint64_t bpp = static_cast<std::uint64_t>(header.depth / 8);
  // A run packet takes 1 + bpp bytes and yields up to 128 pixels. At 4 bytes per pixel, 10 bytes
  // present allow 10 * 128 * 4 / 5 = 1024 bytes, or 256 pixels.
  if (header.IsRunLength() ? size > present * 128 * bpp / (1 + bpp) : size > present) {
    return TextureResult::Fail(fmt::format("TGA: {} bytes of pixel data cannot fill {}x{} pixels", present,
                                           header.width, header.height));
  }
  // Left uninitialised: a successful read writes every byte.
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[static_cast<std::size_t>(size)]);
  std::span<std::uint8_t> data(buffer.get(), static_cast<std::size_t>(size));
  if (platform::Status read = header.ReadPixels(data); !read) return TextureResult::Fail(read.error());

  const std::size_t row = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(bpp);
  // This bit marks rows stored top-first; they are swapped in pairs from the outside in, which
  // leaves the middle row of an odd height in place.
  if (header.descriptor & 0x20) {
    std::vector<std::uint8_t> scratch(row);
    for (int i = 0, j = header.height - 1; i < j; ++i, --j) {
      std::uint8_t* a = data.data() + static_cast<std::size_t>(i) * row;
      std::uint8_t* b = data.data() + static_cast<std::size_t>(j) * row;
      std::memcpy(scratch.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, scratch.data(), row);
    }
  }
  // Comes after the read, so a truncated 8-bit file still reports its error, while a complete one
  // gives a plain null.
  if (header.depth == 8) return TexturePtr();
  platform::TextureFormat format = platform::TextureFormat::BGRA32;
  if (header.depth == 24) {
    // TGA stores blue first. Three-byte pixels have red and blue swapped to suit RGB24; four-byte
    // ones already match BGRA32 and are left alone.
    for (std::size_t i = 0; i + 2 < data.size(); i += 3) std::swap(data[i], data[i + 2]);
    format = platform::TextureFormat::RGB24;
  }
  return UploadRaw(header.width, header.height, format, false, data);
}

}  // namespace kestrova::player
