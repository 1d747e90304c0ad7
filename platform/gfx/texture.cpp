/*
 * Keeps the CPU side of 2D textures: one buffer with the mip levels back to back, sized from a
 * per-format table, and the code that converts single pixels to and from colours. Methods that
 * write pixels raise pendingUpload_ and version_; Apply and UpdatePixels also pass the texture to
 * the current device at once, while the others leave the upload waiting. MarkUploaded ends that
 * cycle and may drop the buffer, after which pixel access is refused until LoadRaw or LoadImage
 * brings new data. The last part decodes DXT1 and DXT5 blocks to RGBA in software.
 */
#include "platform/gfx/texture.h"

#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "platform/gfx/graphics_device.h"
#include "platform/core/log.h"
#include "platform/gfx/render_texture.h"

namespace platform {

std::atomic<int> Texture::liveCount_{0};
std::atomic<uint64_t> Texture::madeCount_{0};

namespace {

int masterLimit = 0;

// A row has either bytesPerPixel or blockBytes set and the other zero, which is how IsCompressed
// and LevelSize tell the two kinds apart.
struct FormatInfo {
  const char* name;
  int bytesPerPixel;  // 0 for block formats
  int blockBytes;     // bytes per block
  int blockW, blockH;
  int minBlocksW, minBlocksH;
};

const FormatInfo& Info(TextureFormat format) {
  // Indexed by the enum's value, so the rows must keep the order of TextureFormat, and a new
  // format needs its row at the same position.
  static const FormatInfo table[] = {
      {"Alpha8", 1, 0, 1, 1, 1, 1},       {"R8", 1, 0, 1, 1, 1, 1},
      {"RGB24", 3, 0, 1, 1, 1, 1},        {"RGBA32", 4, 0, 1, 1, 1, 1},
      {"ARGB32", 4, 0, 1, 1, 1, 1},       {"BGRA32", 4, 0, 1, 1, 1, 1},
      {"RGB565", 2, 0, 1, 1, 1, 1},       {"ARGB4444", 2, 0, 1, 1, 1, 1},
      {"RGBA4444", 2, 0, 1, 1, 1, 1},     {"RGBAHalf", 8, 0, 1, 1, 1, 1},
      {"DXT1", 0, 8, 4, 4, 1, 1},         {"DXT5", 0, 16, 4, 4, 1, 1},
      {"ETC_RGB4", 0, 8, 4, 4, 1, 1},     {"ETC2_RGB", 0, 8, 4, 4, 1, 1},
      {"ETC2_RGBA1", 0, 8, 4, 4, 1, 1},   {"ETC2_RGBA8", 0, 16, 4, 4, 1, 1},
      // PVRTC: 8x4 (2 bpp) or 4x4 (4 bpp) blocks of 8 bytes, at least 2x2 blocks.
      {"PVRTC_RGB2", 0, 8, 8, 4, 2, 2},   {"PVRTC_RGB4", 0, 8, 4, 4, 2, 2},
      {"PVRTC_RGBA2", 0, 8, 8, 4, 2, 2},  {"PVRTC_RGBA4", 0, 8, 4, 4, 2, 2},
  };
  return table[static_cast<int>(format)];
}

// Must list just the formats that StorePixel and LoadPixel handle, since callers use it as their
// guard. RGBAHalf is uncompressed but has no case there, so it is refused along with the block
// formats.
bool IsWritable(TextureFormat format) {
  switch (format) {
    case TextureFormat::Alpha8: case TextureFormat::R8: case TextureFormat::RGB24:
    case TextureFormat::RGBA32: case TextureFormat::ARGB32: case TextureFormat::BGRA32:
    case TextureFormat::RGB565: case TextureFormat::ARGB4444: case TextureFormat::RGBA4444:
      return true;
    default:
      return false;
  }
}

// Clamps first, then rounds to nearest: 0.5 gives 127.5 and so 128, and 1.2 gives 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Writes one pixel in an 8-bit-or-packed format.
void StorePixel(TextureFormat format, uint8_t* p, Color32 c) {
  switch (format) {
    case TextureFormat::Alpha8: p[0] = c.a; break;
    case TextureFormat::R8: p[0] = c.r; break;
    case TextureFormat::RGB24: p[0] = c.r; p[1] = c.g; p[2] = c.b; break;
    case TextureFormat::RGBA32: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; break;
    case TextureFormat::ARGB32: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; break;
    case TextureFormat::BGRA32: p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; break;
    case TextureFormat::RGB565: {
      // Adding 127, half the divisor, rounds to nearest: a red of 128 gives (3968 + 127) / 255 =
      // 16. Red takes the top five bits.
      uint16_t v = static_cast<uint16_t>(((c.r * 31 + 127) / 255) << 11 | ((c.g * 63 + 127) / 255) << 5 |
                                         ((c.b * 31 + 127) / 255));
      // Copied bytewise because p need not be aligned for a 16-bit write; the bytes are in the
      // machine's own order.
      std::memcpy(p, &v, 2);
      break;
    }
    case TextureFormat::ARGB4444:
    case TextureFormat::RGBA4444: {
      auto n = [](uint8_t x) { return static_cast<uint16_t>((x * 15 + 127) / 255); };
      uint16_t v = format == TextureFormat::RGBA4444
                       ? static_cast<uint16_t>(n(c.r) << 12 | n(c.g) << 8 | n(c.b) << 4 | n(c.a))
                       : static_cast<uint16_t>(n(c.a) << 12 | n(c.r) << 8 | n(c.g) << 4 | n(c.b));
      std::memcpy(p, &v, 2);
      break;
    }
    default: break;
  }
}

// Undoes StorePixel up to rounding. Channels the format does not hold get fixed values: Alpha8
// reads as white, R8 as red with no green or blue, and formats without alpha as opaque.
Color32 LoadPixel(TextureFormat format, const uint8_t* p) {
  switch (format) {
    case TextureFormat::Alpha8: return {255, 255, 255, p[0]};
    case TextureFormat::R8: return {p[0], 0, 0, 255};
    case TextureFormat::RGB24: return {p[0], p[1], p[2], 255};
    case TextureFormat::RGBA32: return {p[0], p[1], p[2], p[3]};
    case TextureFormat::ARGB32: return {p[1], p[2], p[3], p[0]};
    case TextureFormat::BGRA32: return {p[2], p[1], p[0], p[3]};
    case TextureFormat::RGB565: {
      uint16_t v; std::memcpy(&v, p, 2);
      return {uint8_t((v >> 11) * 255 / 31), uint8_t(((v >> 5) & 63) * 255 / 63), uint8_t((v & 31) * 255 / 31), 255};
    }
    case TextureFormat::ARGB4444:
    case TextureFormat::RGBA4444: {
      uint16_t v; std::memcpy(&v, p, 2);
      // Times 17 stretches four bits exactly over a byte: 15 becomes 255 and 8 becomes 136.
      uint8_t n[4] = {uint8_t((v >> 12) * 17), uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17),
                      uint8_t((v & 15) * 17)};
      return format == TextureFormat::RGBA4444 ? Color32{n[0], n[1], n[2], n[3]} : Color32{n[1], n[2], n[3], n[0]};
    }
    default: return {};
  }
}

// The 16 colours match the 4x4 size, which SetPixels32 insists on. Nothing here touches a device,
// so a solid texture can be made before one exists and its upload stays pending.
std::shared_ptr<Texture2D> MakeSolid(const char* name, Color32 c) {
  auto t = Texture2D::Create(4, 4, TextureFormat::RGBA32, false, false);
  t->name = name;
  (void)t->SetPixels32(std::vector<Color32>(16, c));
  return t;
}

}  // namespace

const char* TextureFormatName(TextureFormat format) { return Info(format).name; }
bool IsCompressed(TextureFormat format) { return Info(format).bytesPerPixel == 0; }

size_t LevelSize(TextureFormat format, int width, int height) {
  const FormatInfo& f = Info(format);
  if (f.bytesPerPixel > 0) return static_cast<size_t>(width) * height * f.bytesPerPixel;
  // Partly covered blocks count whole: a 5x5 DXT1 level takes 2x2 blocks, 32 bytes. The minimum
  // raises a 4x4 PVRTC_RGB4 level from one block to 2x2, also 32 bytes.
  size_t bw = std::max((width + f.blockW - 1) / f.blockW, f.minBlocksW);
  size_t bh = std::max((height + f.blockH - 1) / f.blockH, f.minBlocksH);
  return bw * bh * f.blockBytes;
}

// The longer side decides: 8x2 has levels for 8, 4, 2 and 1, so 4. Sizes of one or less give 1.
int FullMipCount(int width, int height) {
  int levels = 1;
  for (int s = std::max(width, height); s > 1; s /= 2) ++levels;
  return levels;
}

// Counting before use makes the first uid 1. The counter is not lowered on destruction, so a uid
// is not handed out again when a texture dies.
Texture::Texture(int width, int height) : width_(width), height_(height), uid_(++madeCount_) { ++liveCount_; }

Texture::~Texture() {
  ReleaseGpuSlot(gpu_);
  --liveCount_;
}

// The base raises sizes below 1 to 1, and the mip count is taken from those corrected members, not
// from the arguments. Format and mip count must be set before the body runs, because LayoutSize
// reads both.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : Texture(std::max(width, 1), std::max(height, 1)),
      format_(format),
      mipCount_(mipChain ? FullMipCount(width_, height_) : 1),
      linear_(linear) {
  // Sizes from outside data can be absurd; no device takes them, so keep no buffer.
  if (!Oversized()) data_.assign(LayoutSize(), 0);
}

// A fixed limit that needs no device; Apply tests the device's own limit as well.
bool Texture2D::Oversized() const { return width_ > kMaxDimension || height_ > kMaxDimension; }

Texture2D::~Texture2D() = default;

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain,
                                             bool linear) {
  return std::shared_ptr<Texture2D>(new Texture2D(width, height, format, mipChain, linear));
}

// Describes a GL texture made elsewhere. No pixels are kept, so GetPixel returns the default
// colour and SetPixels32 fails.
std::shared_ptr<Texture2D> Texture2D::WrapExternal(uint32_t glTexture, int width, int height) {
  auto t = std::shared_ptr<Texture2D>(new Texture2D(width, height, TextureFormat::RGBA32, false, false));
  t->data_.clear();
  t->readable_ = false;
  t->pendingUpload_ = false;
  // The slot is marked as not owned and given the current version and device serial, so it counts
  // as already uploaded.
  t->gpu_.owned = false;
  t->gpu_.object = glTexture;
  t->gpu_.device = GraphicsDevice::Current() ? GraphicsDevice::Current()->serial() : 0;
  t->gpu_.version = t->version_;
  return t;
}

const std::shared_ptr<Texture2D>& Texture::White() {
  // Built on first use and then shared by every caller, so writing to it would change it for all
  // of them.
  static const std::shared_ptr<Texture2D> t = MakeSolid("white", {255, 255, 255, 255});
  return t;
}
const std::shared_ptr<Texture2D>& Texture::Black() {
  static const std::shared_ptr<Texture2D> t = MakeSolid("black", {0, 0, 0, 255});
  return t;
}
const std::shared_ptr<Texture2D>& Texture::ClearTexture() {
  static const std::shared_ptr<Texture2D> t = MakeSolid("clear", {0, 0, 0, 0});
  return t;
}

int Texture2D::MaxSize() {
  GraphicsDevice* device = GraphicsDevice::Current();
  return device ? device->caps().maxTextureSize : DeviceCaps{}.maxTextureSize;
}

int Texture2D::masterTextureLimit() { return masterLimit; }
// Negative limits count as 0.
void Texture2D::SetMasterTextureLimit(int limit) { masterLimit = std::max(0, limit); }

// Passing mipCount_ gives the size of the whole chain. For a 4x4 RGBA32 texture level 1 starts at
// 64, level 2 at 80, and the total is 84.
size_t Texture2D::LevelOffset(int level) const {
  size_t offset = 0;
  int w = width_, h = height_;
  for (int i = 0; i < level; ++i) {
    offset += LevelSize(format_, w, h);
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  return offset;
}

size_t Texture2D::LayoutSize() const { return LevelOffset(mipCount_); }

Status Texture2D::LoadRaw(std::span<const uint8_t> bytes) {
  if (Oversized()) {
    return Status::Fail(fmt::format("Texture {} is {}x{}, above the device's maximum size {}", name, width_, height_,
                                    MaxSize()));
  }
  // All levels must be supplied, not just the first; bytes beyond the need are ignored.
  const size_t need = LayoutSize();
  if (bytes.size() < need) {
    return Status::Fail(fmt::format("Texture {} ({}x{} {}, {} levels) needs {} bytes of data, got {}", name,
                                    width_, height_, TextureFormatName(format_), mipCount_, need, bytes.size()));
  }
  data_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(need));
  readable_ = true;
  pendingUpload_ = true;
  ++version_;
  return Status::Ok();
}

Status Texture2D::SetPixels32(const std::vector<Color32>& colors) {
  if (!IsWritable(format_)) {
    return Status::Fail(fmt::format("Cannot set pixels of a {} texture", TextureFormatName(format_)));
  }
  // The size is tested besides the flag because an oversized texture never got a buffer, and the
  // loop below would write outside it.
  if (!readable_ || data_.size() < LayoutSize()) return Status::Fail(fmt::format("Texture {} is not readable", name));
  if (colors.size() != static_cast<size_t>(width_) * height_) {
    return Status::Fail(fmt::format("SetPixels needs {} colours, got {}", width_ * height_, colors.size()));
  }
  const int bpp = Info(format_).bytesPerPixel;
  // Writes level 0 only; smaller levels keep their old content until Apply rebuilds them.
  for (size_t i = 0; i < colors.size(); ++i) StorePixel(format_, &data_[i * bpp], colors[i]);
  pendingUpload_ = true;
  ++version_;
  return Status::Ok();
}

// Only converts; the checks on format, readability and count are left to SetPixels32.
Status Texture2D::SetPixels(const std::vector<Color>& colors) {
  std::vector<Color32> bytes(colors.size());
  for (size_t i = 0; i < colors.size(); ++i) {
    bytes[i] = {ToByte(colors[i].r), ToByte(colors[i].g), ToByte(colors[i].b), ToByte(colors[i].a)};
  }
  return SetPixels32(bytes);
}

Color Texture2D::GetPixel(int x, int y) const {
  // A refused read returns the default colour, so callers cannot tell it from a pixel of that
  // colour.
  if (!readable_ || !IsWritable(format_) || data_.size() < LayoutSize() || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  Color32 c = LoadPixel(format_, &data_[(static_cast<size_t>(y) * width_ + x) * Info(format_).bytesPerPixel]);
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Each level is averaged from the one just above it, so the loop has to run from large to small.
// Block formats and RGBAHalf keep the levels they were loaded with.
void Texture2D::RebuildMips() {
  if (mipCount_ <= 1 || !IsWritable(format_)) return;
  const int bpp = Info(format_).bytesPerPixel;
  int w = width_, h = height_;
  for (int level = 1; level < mipCount_; ++level) {
    const uint8_t* src = &data_[LevelOffset(level - 1)];
    uint8_t* dst = &data_[LevelOffset(level)];
    int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    for (int y = 0; y < nh; ++y) {
      for (int x = 0; x < nw; ++x) {
        int sum[4] = {0, 0, 0, 0};
        for (int dy = 0; dy < 2; ++dy) {
          for (int dx = 0; dx < 2; ++dx) {
            // The clamp matters once a side has shrunk to 1, where the same texel is then counted
            // twice. On a side of 5 the last texel is not sampled, since the two results read 0 to
            // 3.
            int sx = std::min(2 * x + dx, w - 1), sy = std::min(2 * y + dy, h - 1);
            Color32 c = LoadPixel(format_, src + (static_cast<size_t>(sy) * w + sx) * bpp);
            sum[0] += c.r; sum[1] += c.g; sum[2] += c.b; sum[3] += c.a;
          }
        }
        // Adding 2 rounds to nearest: two texels of 255 and two of 0 sum to 510 and give 128.
        StorePixel(format_, dst + (static_cast<size_t>(y) * nw + x) * bpp,
                   {uint8_t((sum[0] + 2) / 4), uint8_t((sum[1] + 2) / 4), uint8_t((sum[2] + 2) / 4),
                    uint8_t((sum[3] + 2) / 4)});
      }
    }
    w = nw;
    h = nh;
  }
}

Status Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  const int maxSize = MaxSize();
  // Both limits are needed: a device might take more than kMaxDimension, but such a texture has no
  // buffer to upload.
  if (width_ > maxSize || height_ > maxSize || Oversized()) {
    std::string message = fmt::format("Texture {} is {}x{}, above the device's maximum size {}", name, width_,
                                      height_, maxSize);
    Log::Error(message);
    return Status::Fail(message);
  }
  // A texture that is no longer readable but still waits for its upload keeps its data and may be
  // applied again; only an empty buffer is refused.
  if (!readable_ && data_.empty()) {
    return Status::Fail(fmt::format("Texture {} is no longer readable and cannot be applied again", name));
  }
  if (updateMipmaps) RebuildMips();
  pendingUpload_ = true;
  ++version_;
  // The buffer cannot go yet, since the upload reads it; MarkUploaded frees it later. A further
  // Apply with false withdraws the request but does not make the texture readable again.
  dropAfterUpload_ = makeNoLongerReadable;
  if (makeNoLongerReadable) readable_ = false;
  // Without a device this still succeeds, and the upload stays pending.
  if (GraphicsDevice* device = GraphicsDevice::Current()) return device->UploadTexture(*this);
  return Status::Ok();
}

// Replaces level 0 with raw bytes in the texture's own format, so block formats work too. It does
// not ask for a readable texture, which lets frames keep coming after the buffer was dropped.
Status Texture2D::UpdatePixels(std::span<const uint8_t> level0) {
  if (level0.size() < LevelSize(format_, width_, height_)) {
    return Status::Fail(fmt::format("Texture {} frame needs {} bytes, got {}", name,
                                    LevelSize(format_, width_, height_), level0.size()));
  }
  if (Oversized()) return Status::Fail(fmt::format("Texture {} is too large", name));
  // A dropped buffer comes back zeroed; levels below the first stay zero because no mips are
  // rebuilt here.
  if (data_.size() < LayoutSize()) data_.assign(LayoutSize(), 0);
  std::memcpy(data_.data(), level0.data(), LevelSize(format_, width_, height_));
  pendingUpload_ = true;
  ++version_;
  if (GraphicsDevice* device = GraphicsDevice::Current()) return device->UploadTexture(*this);
  return Status::Ok();
}

Status Texture2D::ReadPixels(int x, int y, int width, int height, int destX, int destY) {
  GraphicsDevice* device = GraphicsDevice::Current();
  if (!device) return Status::Fail("ReadPixels needs a graphics device");
  if (!IsWritable(format_) || !readable_ || data_.size() < LayoutSize()) {
    return Status::Fail(fmt::format("Cannot read pixels into texture {} ({})", name, TextureFormatName(format_)));
  }
  // Only the destination is checked; x and y go to the device as given.
  if (width <= 0 || height <= 0 || destX < 0 || destY < 0 || destX + width > width_ || destY + height > height_) {
    return Status::Fail(fmt::format("ReadPixels rectangle {}x{} at ({}, {}) does not fit texture {} ({}x{})", width,
                                    height, destX, destY, name, width_, height_));
  }
  RenderTexture* previous = device->renderTarget();
  RenderTexture* source = RenderTexture::active();
  // The device reads from its bound target, which can differ from the active one. It is switched
  // for the read and put back, so that drawing in progress goes on where it was.
  if (source != previous) device->SetRenderTarget(source);
  Image pixels = device->ReadPixels(x, y, width, height);
  if (source != previous) device->SetRenderTarget(previous);
  const int bpp = Info(format_).bytesPerPixel;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      StorePixel(format_, &data_[(static_cast<size_t>(destY + row) * width_ + destX + col) * bpp], pixels.At(col, row));
    }
  }
  // Only marks the change; the caller still needs Apply to upload it now and refresh the mips.
  pendingUpload_ = true;
  ++version_;
  return Status::Ok();
}

// Finds the smallest rectangle holding every texel whose alpha is below 255. An empty rectangle
// means fully opaque, while nullopt means not known.
std::optional<TexelRect> Texture2D::seeThrough() const {
  if (destroyed_) return std::nullopt;
  // The answer is cached per version, so it outlives the pixel data it came from.
  if (seeThroughVersion_ == version_) return seeThrough_;
  // Not readable any more, the data may still wait for its upload.
  if (data_.size() < LevelSize(format_, width_, height_)) return std::nullopt;
  // Recorded before the format is examined, so that an unknown result for a block format is
  // remembered as well.
  seeThroughVersion_ = version_;
  seeThrough_.reset();
  switch (format_) {
    case TextureFormat::R8: case TextureFormat::RGB24: case TextureFormat::RGB565:
      seeThrough_ = TexelRect{};
      return seeThrough_;
    default:
      if (!IsWritable(format_)) return std::nullopt;
  }
  const int bpp = Info(format_).bytesPerPixel;
  // Both layouts keep alpha in the fourth byte, so it can be read directly without decoding each
  // pixel.
  const bool rgba = format_ == TextureFormat::RGBA32 || format_ == TextureFormat::BGRA32;
  // Starts inside out, so the first row found replaces all four sides.
  TexelRect r{width_, height_, 0, 0};
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = &data_[static_cast<size_t>(y) * width_ * bpp];
    auto clear = [&](int x) { return rgba ? row[x * 4 + 3] != 255 : LoadPixel(format_, row + x * bpp).a != 255; };
    int first = 0;
    while (first < width_ && !clear(first)) ++first;
    if (first == width_) continue;
    // The search from the right needs no bounds test, because it stops at first at the latest.
    int last = width_ - 1;
    while (!clear(last)) --last;
    // The right and top ends are exclusive. In a 4x4 texture with see-through texels at (1, 2) and
    // (3, 2) the result is 1, 2, 4, 3. Rows are visited upwards, so y + 1 is the largest so far.
    r = {std::min(r.x0, first), std::min(r.y0, y), std::max(r.x1, last + 1), y + 1};
  }
  seeThrough_ = r.empty() ? TexelRect{} : r;
  return seeThrough_;
}

// Either the caller or an earlier Apply can ask for the data to go. Without such a request the
// texture stays as readable as it was.
void Texture2D::MarkUploaded(bool dropData) {
  pendingUpload_ = false;
  if (dropData || dropAfterUpload_) {
    (void)seeThrough();  // found while the data is still here
    data_.clear();
    data_.shrink_to_fit();
    readable_ = false;
  }
}

// Gives up the GPU slot and pixels while the object itself lives on for those still holding it.
// LoadImage can bring it back into use.
void Texture2D::Destroy() {
  destroyed_ = true;
  ReleaseGpuSlot(gpu_);
  data_.clear();
  data_.shrink_to_fit();
  readable_ = false;
  pendingUpload_ = false;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, bool markNonReadable) {
  destroyed_ = false;
  const bool jpeg = IsJpeg(bytes.data(), bytes.size());
  auto image = jpeg ? DecodeJpeg(bytes.data(), bytes.size()) : DecodePng(bytes.data(), bytes.size());
  // On failure the old size, format and pixels are still in place.
  if (!image) {
    Log::Error(fmt::format("Texture {}: {}", name, image.error()));
    return false;
  }
  width_ = image->width;
  height_ = image->height;
  // JPEG has no alpha: RGB24 keeps it at three bytes a pixel.
  format_ = jpeg ? TextureFormat::RGB24 : TextureFormat::RGBA32;
  // Keeps the choice between one level and a full chain, but counts the levels anew for the new
  // size.
  mipCount_ = mipCount_ > 1 ? FullMipCount(width_, height_) : 1;
  // Must follow the four assignments above, because LayoutSize is computed from them.
  data_.assign(LayoutSize(), 0);
  if (jpeg) {
    // The decoded image has four bytes a pixel; the fourth is skipped.
    for (size_t i = 0, n = image->rgba.size() / 4; i < n; ++i) std::memcpy(&data_[i * 3], &image->rgba[i * 4], 3);
  } else {
    std::copy(image->rgba.begin(), image->rgba.end(), data_.begin());
  }
  readable_ = true;
  // The copy filled level 0 only, so the other levels are built here.
  return Apply(true, markNonReadable).ok();
}

// --- DXT (S3TC) software decoding -----------------------------------------

namespace {

void Rgb565(uint16_t v, uint8_t out[3]) {
  out[0] = static_cast<uint8_t>(((v >> 11) & 31) * 255 / 31);
  out[1] = static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63);
  out[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
}

// Decodes one colour block into a 4x4 RGBA tile; `dxt1` allows the punch-through mode.
void ColorBlock(const uint8_t* b, bool dxt1, uint8_t tile[16][4]) {
  // Endpoints are assembled low byte first, whatever the machine's byte order.
  uint16_t c0 = static_cast<uint16_t>(b[0] | b[1] << 8), c1 = static_cast<uint16_t>(b[2] | b[3] << 8);
  uint8_t pal[4][4];
  Rgb565(c0, pal[0]);
  Rgb565(c1, pal[1]);
  pal[0][3] = pal[1][3] = 255;
  // The order of the endpoints selects the mode: c0 > c1 means four opaque colours. Without dxt1
  // the order is ignored and four colours are always used.
  if (c0 > c1 || !dxt1) {
    for (int i = 0; i < 3; ++i) {
      // The two extra colours lie a third and two thirds of the way: endpoints 255 and 0 give 170
      // and 85.
      pal[2][i] = static_cast<uint8_t>((2 * pal[0][i] + pal[1][i] + 1) / 3);
      pal[3][i] = static_cast<uint8_t>((pal[0][i] + 2 * pal[1][i] + 1) / 3);
    }
    pal[2][3] = pal[3][3] = 255;
  } else {
    for (int i = 0; i < 3; ++i) pal[2][i] = static_cast<uint8_t>((pal[0][i] + pal[1][i]) / 2);
    pal[2][3] = 255;
    // Index 3 is transparent black in this mode.
    pal[3][0] = pal[3][1] = pal[3][2] = pal[3][3] = 0;
  }
  // The last byte is widened before its shift, which would otherwise reach the sign bit of an int.
  // Each texel takes two bits from the low end, row by row, so texel 5 uses bits 10 and 11.
  uint32_t bits = static_cast<uint32_t>(b[4] | b[5] << 8 | b[6] << 16) | static_cast<uint32_t>(b[7]) << 24;
  for (int i = 0; i < 16; ++i) std::memcpy(tile[i], pal[(bits >> (2 * i)) & 3], 4);
}

// Overwrites only the alpha of a tile, so it must run after ColorBlock, which sets alpha to 255.
void AlphaBlock(const uint8_t* b, uint8_t tile[16][4]) {
  uint8_t a[8] = {b[0], b[1]};
  // A larger first endpoint gives six steps between the two: 210 and 0 yield 180 first. Otherwise
  // there are four steps, and the last two entries are fixed at 0 and 255.
  if (a[0] > a[1]) {
    for (int i = 1; i < 7; ++i) a[i + 1] = static_cast<uint8_t>(((7 - i) * a[0] + i * a[1] + 3) / 7);
  } else {
    for (int i = 1; i < 5; ++i) a[i + 1] = static_cast<uint8_t>(((5 - i) * a[0] + i * a[1] + 2) / 5);
    a[6] = 0;
    a[7] = 255;
  }
  // Three-bit indices straddle bytes, as texel 5 does with bits 15 to 17, so all 48 bits are
  // joined before any is extracted.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(b[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) tile[i][3] = a[(bits >> (3 * i)) & 7];
}

// The input must hold every block, including partly covered ones, and the output width * height *
// 4 bytes.
void DecodeBlocks(const uint8_t* blocks, int width, int height, uint8_t* rgba, bool dxt5) {
  const int bw = (width + 3) / 4, bh = (height + 3) / 4;
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      const uint8_t* b = blocks + (static_cast<size_t>(by) * bw + bx) * (dxt5 ? 16 : 8);
      uint8_t tile[16][4];
      // In DXT5 the eight alpha bytes come first and the colour half follows.
      ColorBlock(dxt5 ? b + 8 : b, !dxt5, tile);
      if (dxt5) AlphaBlock(b, tile);
      for (int py = 0; py < 4; ++py) {
        for (int px = 0; px < 4; ++px) {
          int x = bx * 4 + px, y = by * 4 + py;
          // Edge blocks reach past the image and are cropped: at width 5 the second block
          // contributes only its first column.
          if (x < width && y < height) std::memcpy(rgba + (static_cast<size_t>(y) * width + x) * 4, tile[py * 4 + px], 4);
        }
      }
    }
  }
}

}  // namespace

void DecodeDxt1(const uint8_t* blocks, int width, int height, uint8_t* rgba) {
  DecodeBlocks(blocks, width, height, rgba, false);
}
void DecodeDxt5(const uint8_t* blocks, int width, int height, uint8_t* rgba) {
  DecodeBlocks(blocks, width, height, rgba, true);
}

}  // namespace platform
