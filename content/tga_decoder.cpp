#include "content/tga_decoder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "content/byte_cursor.h"

namespace kestrova::player {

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

platform::Result<std::vector<std::uint8_t>> TgaDecoder::Header::ReadPixels() const {
  using R = platform::Result<std::vector<std::uint8_t>>;
  const std::uint64_t bpp = static_cast<std::uint64_t>(depth / 8);
  const std::uint64_t size = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * bpp;
  if (platform::Status fits = CheckImageSize("TGA", width, height, size); !fits) return R::Fail(fits.error());

  ByteCursor in(bytes);
  if (!in.Seek(kHeaderSize + static_cast<std::uint64_t>(idLength))) return R::Fail("TGA: file ends inside its header");
  if (!IsRunLength()) {
    auto raw = in.Bytes(size);
    if (!in.ok()) {
      return R::Fail(fmt::format("TGA: pixel data cut short ({} of {} bytes)", in.remaining(), size));
    }
    return std::vector<std::uint8_t>(raw.begin(), raw.end());
  }

  std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
  std::uint64_t written = 0;
  while (written < size) {
    const std::uint8_t packet = in.U8();
    const std::uint64_t count = static_cast<std::uint64_t>(packet & 0x7F) + 1;
    if (!in.ok()) return R::Fail("TGA: run-length data cut short");
    if (written + count * bpp > size) return R::Fail("TGA: run-length packet runs past the last pixel");
    if (packet & 0x80) {
      auto pixel = in.Bytes(bpp);
      if (!in.ok()) return R::Fail("TGA: run-length data cut short");
      for (std::uint64_t i = 0; i < count; ++i, written += bpp) std::memcpy(&out[written], pixel.data(), bpp);
    } else {
      if (!in.CopyTo(&out[written], count * bpp)) return R::Fail("TGA: run-length data cut short");
      written += count * bpp;
    }
  }
  return out;
}

bool TgaDecoder::IsTga(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= static_cast<std::size_t>(kHeaderSize) && Header::Parse(bytes).IsValid();
}

TextureResult TgaDecoder::Load(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) return TextureResult::Fail("TGA: file ends inside its header");
  const Header header = Header::Parse(bytes);
  if (!header.IsValid()) return TexturePtr();
  // Colour-mapped and "no image" types have nothing we can show as true colour.
  if (header.imageType != 2 && header.imageType != 3 && header.imageType != 10 && header.imageType != 11) {
    return TextureResult::Fail(fmt::format("TGA: image type {} is not supported", header.imageType));
  }
  auto pixels = header.ReadPixels();
  if (!pixels) return TextureResult::Fail(pixels.error());
  std::vector<std::uint8_t>& data = *pixels;

  const std::size_t bpp = static_cast<std::size_t>(header.depth / 8);
  const std::size_t row = static_cast<std::size_t>(header.width) * bpp;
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
  if (header.depth == 8) return TexturePtr();
  platform::TextureFormat format = platform::TextureFormat::BGRA32;
  if (header.depth == 24) {
    for (std::size_t i = 0; i + 2 < data.size(); i += 3) std::swap(data[i], data[i + 2]);
    format = platform::TextureFormat::RGB24;
  }
  return UploadRaw(header.width, header.height, format, false, data);
}

}  // namespace kestrova::player
