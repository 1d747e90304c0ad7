/*
 * Turns file bytes into textures. The static Load asks a provider for the bytes, and its callback
 * passes them to Decode, which probes the leading bytes in a fixed order, runs the matching
 * decoder and names the result after the path. Failures from the separate decoders go through
 * Reported, which logs them and returns null, so callers test for null alone. The member Load and
 * Unload wrap the static ones and keep the texture in value.
 */
#include "content/texture_resource.h"

#include <fmt/format.h>

#include <algorithm>

#include "content/bmp_reader.h"
#include "content/byte_cursor.h"
#include "content/dds_decoder.h"
#include "content/heic_decoder.h"
#include "content/ktx_decoder.h"
#include "content/tga_decoder.h"
#include "content/webp_decoder.h"
#include "platform/core/log.h"

namespace kestrova::player {
namespace {

// A decoder may also succeed with a null texture, as TgaDecoder does for 8-bit files; that null
// passes through without a log line.
TexturePtr Reported(TextureResult result, const std::string& path) {
  if (!result) {
    platform::Log::Error(fmt::format("Texture {}: {}", path, result.error()));
    return nullptr;
  }
  return std::move(result).value();
}

}  // namespace

bool TextureResource::IsJpeg(std::span<const std::uint8_t> b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}
bool TextureResource::IsPng(std::span<const std::uint8_t> b) {
  return b.size() >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}
bool TextureResource::IsBmp(std::span<const std::uint8_t> b) { return b.size() >= 2 && b[0] == 'B' && b[1] == 'M'; }

void TextureResource::Load(const std::string& path, OnTexture onLoaded,
                           const std::shared_ptr<ResourceProvider>& provider) {
  const std::shared_ptr<ResourceProvider> source = provider ? provider : ResourceProvider::provider;
  // The path is captured by value because the provider may answer after Load has returned. Null
  // data skips decoding but still reaches onLoaded.
  ResourceProvider::LoadData(source, path, ResourceProvider::OnBytes([path, onLoaded = std::move(onLoaded)](BytesPtr data) {
    TexturePtr texture;
    if (data) texture = Decode(*data, path);
    onLoaded(std::move(texture));
  }));
}

TexturePtr TextureResource::Decode(std::span<const std::uint8_t> bytes, const std::string& path) {
  // Shorter input gives null with no log line.
  if (bytes.size() < 16) return nullptr;
  TexturePtr texture;
  if (IsJpeg(bytes) || IsPng(bytes)) {
    texture = LoadImage(bytes, path);
  } else if (WebpDecoder::IsWebp(bytes)) {
    texture = Reported(WebpDecoder::Load(bytes), path);
  } else if (HeicDecoder::IsHeic(bytes)) {
    texture = Reported(HeicDecoder::Load(bytes), path);
  } else if (KtxDecoder::IsKtx(bytes)) {
    texture = Reported(KtxDecoder::Load(bytes), path);
  } else if (DdsDecoder::IsDds(bytes)) {
    texture = Reported(DdsDecoder::Load(bytes, -1), path);
  } else if (IsBmp(bytes)) {
    // TGA is probed after the formats above because it has no leading signature: its test just
    // checks that header fields hold plausible values.
    texture = LoadBmp(bytes);
  } else if (TgaDecoder::IsTga(bytes)) {
    texture = Reported(TgaDecoder::Load(bytes), path);
  } else {
    texture = LoadImage(bytes, path);
  }
  if (texture) texture->name = path;
  return texture;
}

TexturePtr TextureResource::LoadImage(std::span<const std::uint8_t> bytes) { return LoadImage(bytes, ""); }

TexturePtr TextureResource::LoadImage(std::span<const std::uint8_t> bytes, const std::string& path) {
  // The 2x2 size is provisional; the real dimensions are read back after LoadImage.
  auto texture = platform::Texture2D::Create(2, 2, platform::TextureFormat::ARGB32, false);
  texture->name = path;  // the decoder's refusal names the file
  if (!texture->LoadImage(bytes, true)) return nullptr;
  if (texture->width() != 8 || texture->height() != 8) return texture;
  // Some engines hand back an 8x8 placeholder for files they cannot read; only
  // a header that says 8x8 too makes it a real picture.
  int width = 0, height = 0;
  if (!GetResolution(bytes, width, height) || width != 8 || height != 8) {
    platform::Log::Error(fmt::format("Texture {}: decoded as 8x8, but no PNG or JPEG header says so", path));
    return nullptr;
  }
  return texture;
}

bool TextureResource::GetResolution(std::span<const std::uint8_t> b, int& width, int& height) {
  width = height = 0;
  if (b.size() < 24) return false;
  if (IsJpeg(b)) {
    // The first segment's length sits at byte 4 and counts its own two bytes, so the next marker
    // is at length + 4: a length of 16 puts it at 20.
    const std::uint64_t length = PeekU16BE(b, 4);
    if (length == 0) return false;
    // Keeps p + 8, the last byte read for the width, inside the data. The 24-byte minimum above
    // stops the subtraction from wrapping.
    const std::uint64_t end = b.size() - 8;
    for (std::uint64_t p = length + 4; p < end;) {
      const std::uint64_t n = PeekU16BE(b, p + 2);
      if (n == 0) return false;
      // Matches the frame headers C0 to C3. After the marker come a two-byte length and one
      // precision byte, then height before width, hence offsets 5 and 7.
      if ((b[p + 1] & 0xFC) == 0xC0) {
        height = static_cast<int>(PeekU16BE(b, p + 5));
        width = static_cast<int>(PeekU16BE(b, p + 7));
        return true;
      }
      p += 2 + n;
    }
    return false;
  }
  if (IsPng(b)) {
    // A PNG's first chunk has its type at byte 12, then big-endian width and height at 16 and 20.
    if (PeekU32BE(b, 12) != 0x49484452) return false;
    width = static_cast<int>(PeekU32BE(b, 16));
    height = static_cast<int>(PeekU32BE(b, 20));
    return true;
  }
  return false;
}

TexturePtr TextureResource::LoadBmp(std::span<const std::uint8_t> bytes) {
  BmpReader reader;
  reader.forceAlphaReadWhenPossible = true;
  auto image = reader.Read(bytes);
  if (!image) return nullptr;
  // The reader's check covers its pixels; the texture holds a third more for
  // its mip levels, and keeps them readable after the upload.
  const int levels = platform::FullMipCount(image->width, image->height);
  std::uint64_t layout = 0;
  for (int i = 0; i < levels; ++i) {
    // The clamp keeps the shorter side from reaching zero: 8x2 shrinks to 4x1, then 2x1 rather
    // than 2x0.
    layout += platform::LevelSize(platform::TextureFormat::RGBA32, std::max(1, image->width >> i),
                                  std::max(1, image->height >> i));
  }
  if (platform::Status fits = CheckImageSize("BMP", image->width, image->height, layout); !fits) {
    platform::Log::Error(fits.error());
    return nullptr;
  }
  auto texture = platform::Texture2D::Create(image->width, image->height, platform::TextureFormat::RGBA32, true);
  if (!texture->SetPixels32(image->pixels)) return nullptr;
  // The texture has its copy: the reader's goes before the upload makes another.
  image->pixels = {};
  if (!texture->Apply(true, false)) return nullptr;
  return texture;
}

void TextureResource::Unload(const TexturePtr& texture) {
  if (!texture) return;
  // The built-in textures are shared, so destroying one here would break its other users.
  if (texture == platform::Texture::White() || texture == platform::Texture::Black()) {
    platform::Log::Error("Tried to destroy built-in texture");
    return;
  }
  texture->Destroy();
}

void TextureResource::Load(const std::vector<std::string>& keyParts, std::function<void()> onDone) {
  const std::string path = keyParts.empty() ? std::string() : keyParts.front();
  // The callback holds a bare this, so the resource must outlive the load. It stores the value
  // before onDone runs, so onDone can already read it.
  Load(path, [this, onDone = std::move(onDone)](TexturePtr texture) {
    value = std::move(texture);
    if (onDone) onDone();
  });
}

void TextureResource::Unload() {
  // For a built-in texture this just logs an error; the reset below still drops the reference.
  Unload(value);
  value.reset();
}

}  // namespace kestrova::player
