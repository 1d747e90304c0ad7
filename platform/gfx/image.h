#pragma once
// A block of RGBA8 pixels, rows bottom first (as the GL reads them back).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/result.h"

namespace platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, row 0 at the bottom

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

  bool empty() const { return width <= 0 || height <= 0; }
  Color32 At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  void Set(int x, int y, Color32 c) {
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
  }
};

// What a decoder may reserve for one picture: its header's size is checked
// against these (and against the bytes present) before any pixel buffer exists.
inline constexpr int kImageMaxSide = 16384;
inline constexpr uint64_t kImageByteBudget = 512ull << 20;

// Turns rows of `rowBytes` bytes upside down in place (top-first rows become
// bottom-first, and back); a partial row at the end is left alone.
void FlipRowsInPlace(std::span<uint8_t> pixels, size_t rowBytes);

// PNG files are stored top row first; these flip to and from the bottom-first rows.
Status SavePng(const std::string& path, const Image& image);
Result<std::vector<uint8_t>> EncodePng(const Image& image);
Result<Image> DecodePng(const uint8_t* data, size_t size);
Result<Image> LoadPng(const std::string& path);
bool IsJpeg(const uint8_t* data, size_t size);
// A picture cut short is an error, never one padded with black.
Result<Image> DecodeJpeg(const uint8_t* data, size_t size);

// Largest per-channel difference between two images of one size, and how many
// pixels differ by more than `tolerance` in some channel.
struct ImageDiff {
  bool sameSize = false;
  int maxChannelDelta = 0;
  size_t pixelsOver = 0;
};
ImageDiff CompareImages(const Image& a, const Image& b, int tolerance);

}  // namespace platform
