/*
 * Packs coverage bitmaps into a pixel buffer in memory and copies that buffer whole to a texture
 * on demand. Add places a glyph on a shelf and marks the buffer dirty, growing it when neither a
 * shelf nor the free strip above fits; Flush does the upload. The buffer is the master copy, so a
 * replaced texture can be refilled from it.
 */
#include "platform/text/glyph_atlas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

namespace {

constexpr int kPadding = 1;  // clear texels between glyphs, so filtering never bleeds

}  // namespace

GlyphAtlas::GlyphAtlas(int initialSize, int maxSize)
    : width_(std::max(16, initialSize)), height_(std::max(16, initialSize)), maxSize_(std::max(16, maxSize)) {
  width_ = height_ = std::min(width_, maxSize_);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  for (size_t i = 0; i < pixels_.size(); i += 4) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
}

const std::shared_ptr<Texture2D>& GlyphAtlas::texture() {
  if (!texture_) NewTexture();
  return texture_;
}

void GlyphAtlas::NewTexture() {
  texture_ = Texture2D::Create(width_, height_, TextureFormat::RGBA32, false, false);
  if (texture_) texture_->name = "glyph atlas";
  dirty_ = true;
}

std::optional<GlyphAtlas::Place> GlyphAtlas::Add(int width, int height, const uint8_t* coverage, int pitch) {
  // A glyph without area succeeds with an empty place and leaves the shelves and the dirty flag
  // alone.
  if (width <= 0 || height <= 0) return Place{};
  const int w = width + kPadding, h = height + kPadding;
  for (;;) {
    // The lowest shelf that takes the glyph without wasting much of its height.
    Shelf* shelf = nullptr;
    for (Shelf& s : shelves_) {
      // With h = 12, a shelf of 12 to 12 + 4 + 2 = 18 texels is accepted.
      if (s.height >= h && s.height <= h + h / 3 + 2 && s.x + w <= width_) {
        shelf = &s;
        break;
      }
    }
    if (!shelf && top_ + h <= height_ && w <= width_) {
      shelves_.push_back({top_, h, 0});
      top_ += h;
      shelf = &shelves_.back();
    }
    if (shelf) {
      Place p{shelf->x, shelf->y, width, height};
      shelf->x += w;
      // Bitmap rows come top first; texture rows bottom first.
      for (int r = 0; r < height; ++r) {
        const uint8_t* src = coverage + static_cast<ptrdiff_t>(r) * pitch;
        // For a glyph 3 rows high at y = 10, source row 0 lands in row 12 and source row 2 in row
        // 10. Only alpha is written, as the colour is already white.
        uint8_t* dst = pixels_.data() + (static_cast<size_t>(p.y + height - 1 - r) * static_cast<size_t>(width_) +
                                         static_cast<size_t>(p.x)) * 4;
        for (int c = 0; c < width; ++c) dst[c * 4 + 3] = src[c];
      }
      dirty_ = true;
      return p;
    }
    if (!Grow()) return std::nullopt;
  }
}

bool GlyphAtlas::Grow() {
  // 256 by 256 goes to 256 by 512, then to 512 by 512.
  const bool taller = height_ <= width_;
  const int newWidth = taller ? width_ : width_ * 2;
  const int newHeight = taller ? height_ * 2 : height_;
  if (newWidth > maxSize_ || newHeight > maxSize_) return false;
  std::vector<uint8_t> grown(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * 4, 0);
  for (size_t i = 0; i < grown.size(); i += 4) grown[i] = grown[i + 1] = grown[i + 2] = 255;
  const size_t oldRow = static_cast<size_t>(width_) * 4, newRow = static_cast<size_t>(newWidth) * 4;
  for (int y = 0; y < height_; ++y) {
    // Texels keep their x and y, but rows start farther apart in memory once the width doubles, so
    // they are copied one by one.
    std::memcpy(grown.data() + static_cast<size_t>(y) * newRow, pixels_.data() + static_cast<size_t>(y) * oldRow, oldRow);
  }
  pixels_.swap(grown);
  width_ = newWidth;
  height_ = newHeight;
  ++generation_;
  // Without a texture yet there is nothing to replace; texture() or Flush() makes it later at the
  // size then current.
  if (texture_) NewTexture();
  return true;
}

void GlyphAtlas::Clear() {
  shelves_.clear();
  top_ = 0;
  for (size_t i = 0; i < pixels_.size(); i += 4) pixels_[i + 3] = 0;
  ++generation_;
  if (texture_) NewTexture();
}

void GlyphAtlas::Flush() {
  if (!dirty_) return;
  if (!texture_) NewTexture();
  if (!texture_) return;
  dirty_ = false;
  ++uploads_;
  (void)texture_->UpdatePixels(pixels_);
}

}  // namespace platform
