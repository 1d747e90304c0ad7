#pragma once
// Textures: shared-owned (a texture lives while any material or sprite holds
// it), CPU data uploaded to the current device by Apply or on first use.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/gpu_resource.h"
#include "platform/gfx/image.h"
#include "platform/core/result.h"

namespace platform {

class Texture2D;

enum class TextureFormat {
  Alpha8, R8, RGB24, RGBA32, ARGB32, BGRA32, RGB565, ARGB4444, RGBA4444, RGBAHalf,
  DXT1, DXT5, ETC_RGB4, ETC2_RGB, ETC2_RGBA1, ETC2_RGBA8,
  PVRTC_RGB2, PVRTC_RGB4, PVRTC_RGBA2, PVRTC_RGBA4,
};

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

// A rectangle of texels, [x0, x1) x [y0, y1), rows bottom first.
struct TexelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  friend bool operator==(const TexelRect&, const TexelRect&) = default;
};

const char* TextureFormatName(TextureFormat format);
bool IsCompressed(TextureFormat format);
// Bytes of one mip level of the given size.
size_t LevelSize(TextureFormat format, int width, int height);
// Levels down to 1x1.
int FullMipCount(int width, int height);

class Texture {
 public:
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  std::string name;

  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filter_; }
  void SetFilterMode(FilterMode mode) { filter_ = mode; ++samplerVersion_; }
  TextureWrapMode wrapMode() const { return wrap_; }
  void SetWrapMode(TextureWrapMode mode) { wrap_ = mode; ++samplerVersion_; }
  uint64_t samplerVersion() const { return samplerVersion_; }

  // Built-in 4x4 textures, never destroyed; compared by identity.
  static const std::shared_ptr<Texture2D>& White();
  static const std::shared_ptr<Texture2D>& Black();
  static const std::shared_ptr<Texture2D>& ClearTexture();

  // Textures alive in the process, for leak tests.
  static int LiveCount() { return liveCount_.load(); }

  // The texels of level 0 whose alpha is below 1: their bounding rectangle,
  // empty when every texel is opaque; none when it is not known.
  virtual std::optional<TexelRect> seeThrough() const { return std::nullopt; }

  GpuSlot& gpu() const { return gpu_; }
  // Never the same for two textures of one process, even at one address.
  uint64_t uid() const { return uid_; }

 protected:
  Texture(int width, int height);
  int width_;
  int height_;
  FilterMode filter_ = FilterMode::Bilinear;
  TextureWrapMode wrap_ = TextureWrapMode::Clamp;
  uint64_t samplerVersion_ = 1;
  mutable GpuSlot gpu_;

 private:
  uint64_t uid_;
  static std::atomic<int> liveCount_;
  static std::atomic<uint64_t> madeCount_;
};

class Texture2D : public Texture {
 public:
  static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                           bool mipChain = false, bool linear = false);
  // Wraps a texture object made by someone else (a video decoder); never deleted by us.
  static std::shared_ptr<Texture2D> WrapExternal(uint32_t glTexture, int width, int height);

  // Largest width or height the current device accepts (16384 without one).
  static int MaxSize();
  // Top mip levels dropped at upload: 0 full size, 1 half...
  static int masterTextureLimit();
  static void SetMasterTextureLimit(int limit);

  ~Texture2D() override;

  TextureFormat format() const { return format_; }
  int mipmapCount() const { return mipCount_; }
  bool linear() const { return linear_; }
  bool isReadable() const { return readable_; }
  bool isExternal() const { return !gpu_.owned; }

  // The whole layout: every level in order. Short data is an error; extra bytes are ignored.
  Status LoadRaw(std::span<const uint8_t> bytes);
  // PNG or JPEG; replaces size and format (RGBA32, or RGB24 for opaque JPEG).
  bool LoadImage(std::span<const uint8_t> bytes, bool markNonReadable = false);
  // Uncompressed formats only; level 0, rows bottom first.
  Status SetPixels(const std::vector<Color>& colors);
  Status SetPixels32(const std::vector<Color32>& colors);
  Color GetPixel(int x, int y) const;
  // Rebuilds the smaller levels when asked, then uploads.
  Status Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  // Re-uploads new level-0 bytes of the same size and format (per-frame video frames).
  Status UpdatePixels(std::span<const uint8_t> level0);
  // Copies a rectangle of the active render target (RenderTexture::active(), else the
  // screen) into level 0 at (destX, destY); Apply uploads it.
  Status ReadPixels(int x, int y, int width, int height, int destX, int destY);
  // Explicit release of the GPU copy and the data.
  void Destroy();
  // Destroy was called: the texture has nothing left to draw.
  bool destroyed() const { return destroyed_; }

  // Level data as stored (data() empty once no longer readable).
  const std::vector<uint8_t>& data() const { return data_; }
  size_t LevelOffset(int level) const;
  uint64_t version() const { return version_; }
  // Found from the data as it now is (kept when the data is let go after upload).
  std::optional<TexelRect> seeThrough() const override;
  bool pendingUpload() const { return pendingUpload_; }
  void MarkUploaded(bool dropData);

 private:
  Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear);
  size_t LayoutSize() const;
  void RebuildMips();
  bool Oversized() const;
  static constexpr int kMaxDimension = 65536;

  TextureFormat format_;
  int mipCount_;
  bool linear_;
  bool readable_ = true;
  bool destroyed_ = false;
  bool pendingUpload_ = true;
  bool dropAfterUpload_ = false;
  uint64_t version_ = 1;
  std::vector<uint8_t> data_;
  mutable std::optional<TexelRect> seeThrough_;
  mutable uint64_t seeThroughVersion_ = 0;  // the version seeThrough_ was found for
};

// Software decoders used when the device lacks a compressed format.
// Output: RGBA8, rows bottom first, same orientation as the block data.
void DecodeDxt1(const uint8_t* blocks, int width, int height, uint8_t* rgba);
void DecodeDxt5(const uint8_t* blocks, int width, int height, uint8_t* rgba);

}  // namespace platform
