#pragma once
// Font: what a text label draws with. It measures (FontMetrics, for layout)
// and hands out glyph images from one texture (a glyph atlas), so all the
// text of a font batches into one draw.
//
//   Font::Default()     the system font (Latin face with a Japanese fallback)
//                       through FreeType; FixedFont when no font file is found
//   FixedFont           FixedFontMetrics with plain boxes for glyphs, for tests
//
// Glyph images stay valid until generation() changes (the atlas was rebuilt);
// callers keep the generation they built their quads with and fetch again
// when it moves. Flush() uploads glyphs added since the last call, once.

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "platform/text/font_metrics.h"
#include "platform/gfx/texture.h"

namespace platform {

// One code point's image, relative to the pen on the baseline, y up, pixels.
struct GlyphImage {
  float left = 0, bottom = 0, width = 0, height = 0;
  glm::vec2 uvMin{0.0f}, uvMax{0.0f};
  bool visible = false;  // false for spaces and code points without ink
};

class Font {
 public:
  virtual ~Font() = default;

  virtual const FontMetrics& metrics() const = 0;
  // The texture every glyph image of this font samples.
  virtual std::shared_ptr<Texture> texture() const = 0;
  // The image of a code point at a size and style, added to the atlas when new.
  virtual GlyphImage Glyph(char32_t codePoint, int size, FontStyle style) = 0;
  virtual uint64_t generation() const { return 1; }
  virtual void Flush() {}

  // The process's default font, made on first use; ResetDefault drops it
  // (tests that count live textures).
  static std::shared_ptr<Font> Default();
  static void ResetDefault();
};

// Deterministic font: FixedFontMetrics, each visible code point drawn as a
// box from the baseline (advance * 0.8 wide, ascent * 0.7 tall) out of the
// white texture.
class FixedFont : public Font {
 public:
  FixedFont() = default;
  explicit FixedFont(const FixedFontMetrics::Ems& ems) : metrics_(ems) {}

  const FontMetrics& metrics() const override { return metrics_; }
  std::shared_ptr<Texture> texture() const override;
  GlyphImage Glyph(char32_t codePoint, int size, FontStyle style) override;

  // Glyph() calls so far and the size of the last (tests of caching and scale).
  int glyphRequests() const { return glyphRequests_; }
  int lastGlyphSize() const { return lastGlyphSize_; }

 private:
  FixedFontMetrics metrics_;
  int glyphRequests_ = 0;
  int lastGlyphSize_ = 0;
};

}  // namespace platform
