/*
 * Keeps one lazily made default font for the process and draws the box glyphs used when no system
 * font can be made.
 */
#include "platform/text/font.h"

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/text/system_font.h"
#include "platform/core/unicode.h"

namespace platform {

namespace {

std::shared_ptr<Font>& DefaultSlot() {
  static std::shared_ptr<Font> font;
  return font;
}

}  // namespace

std::shared_ptr<Font> Font::Default() {
  std::shared_ptr<Font>& slot = DefaultSlot();
  // A failed lookup is kept too: the FixedFont stays in the slot, so the warning is not repeated
  // until ResetDefault empties it.
  if (!slot) {
    auto system = SystemFont::Create();
    if (system) {
      slot = *system;
    } else {
      Log::Warning(fmt::format("{}; text draws as boxes", system.error()));
      slot = std::make_shared<FixedFont>();
    }
  }
  return slot;
}

void Font::ResetDefault() { DefaultSlot().reset(); }

std::shared_ptr<Texture> FixedFont::texture() const { return Texture::White(); }

GlyphImage FixedFont::Glyph(char32_t codePoint, int size, FontStyle style) {
  ++glyphRequests_;
  lastGlyphSize_ = size;
  GlyphImage g;
  if (codePoint == U'\n' || IsWhiteSpace(codePoint)) return g;
  g.visible = true;
  // At size 20 in the normal style with default ems the advance is 10 and the ascent 20, so the
  // box is 8 by 14.
  g.width = metrics_.Advance(codePoint, size, style) * 0.8f;
  g.height = metrics_.Ascent(size) * 0.7f;
  // The middle of the white texture: no filtering at the edges.
  g.uvMin = g.uvMax = glm::vec2(0.5f);
  return g;
}

}  // namespace platform
