#pragma once
// GlyphAtlas: glyph coverage bitmaps packed in shelves into one RGBA texture
// (white, coverage in alpha), so text tinted by vertex colour batches under
// one texture.
//
//   Add(w, h, coverage, pitch)  packs a top-row-first bitmap; returns its
//                               pixel place, or nothing when the atlas is
//                               full at its largest size
//   Grow                        Add doubles the atlas (height first, then
//                               width) up to maxSize, keeping every place
//   Clear()                     forgets every glyph (the caller's eviction
//                               when Add fails)
//   Flush()                     uploads what changed since the last call
//
// Each growth or clear makes a new texture and moves generation(): places
// stay, but uvs (place / size) must be read again. A texture handed out
// earlier keeps its pixels, so a batch already cut from it still draws right.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/texture.h"

namespace platform {

class GlyphAtlas {
 public:
  struct Place {
    int x = 0, y = 0, width = 0, height = 0;  // pixels, y up from the bottom row
  };

  explicit GlyphAtlas(int initialSize = 256, int maxSize = 2048);

  std::optional<Place> Add(int width, int height, const uint8_t* coverage, int pitch);
  void Clear();
  void Flush();

  // The current texture (made on first use).
  const std::shared_ptr<Texture2D>& texture();
  uint64_t generation() const { return generation_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Texture uploads so far (tests: unchanged text uploads nothing).
  int uploads() const { return uploads_; }

 private:
  bool Grow();
  void NewTexture();

  int width_, height_, maxSize_;
  std::vector<uint8_t> pixels_;  // RGBA, bottom row first
  std::shared_ptr<Texture2D> texture_;
  uint64_t generation_ = 1;
  bool dirty_ = false;
  int uploads_ = 0;
  // Shelves fill left to right; a new one opens above the last.
  struct Shelf {
    int y, height, x;
  };
  std::vector<Shelf> shelves_;
  int top_ = 0;
};

}  // namespace platform
