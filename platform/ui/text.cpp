/*
 * Turns a string into glyph quads in two cached stages: a layout in rect units, then quads cut
 * from the font's atlas. Setters do no layout work; they raise dirty flags, and Prepare brings
 * both stages up to date when the texture or the mesh is asked for. Quads hold indexes into the
 * current layout's glyphs, so a new layout forces new quads. Preferred sizes keep their own flags
 * and buffers, and colour is applied as late as the mesh.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"

namespace platform {

// Caches and dirty flags are not copied: the copy starts stale and lays out for its own rect.
Text::Text(const Text& other)
    : Graphic(other), text_(other.text_), settings_(other.settings_), font_(other.font_) {}

void Text::SetText(std::string_view value) {
  if (value == text_) return;
  text_.assign(value.data(), value.size());
  SettingsChanged();
}

std::shared_ptr<Font> Text::font() const {
  if (font_) return font_;
  if (!resolvedFont_) resolvedFont_ = Font::Default();
  return resolvedFont_;
}

void Text::SetFont(std::shared_ptr<Font> font) {
  if (font == font_) return;
  font_ = std::move(font);
  // With a null font_, dropping the remembered default makes font() ask for Font::Default() again.
  resolvedFont_.reset();
  SettingsChanged();
}

TextSettings Text::settings() const {
  TextSettings s = settings_;
  s.color = color();
  return s;
}

void Text::SetSettings(const TextSettings& s) {
  SetColor(s.color);
  TextSettings next = s;
  next.color = settings_.color;  // the layout's base colour is never drawn
  // The fields are compared by hand, so a field added to TextSettings needs a line here, or a
  // change to it alone is dropped.
  const bool same = next.fontSize == settings_.fontSize && next.fontStyle == settings_.fontStyle &&
                    next.richText == settings_.richText && next.alignment == settings_.alignment &&
                    next.horizontalOverflow == settings_.horizontalOverflow &&
                    next.verticalOverflow == settings_.verticalOverflow && next.lineSpacing == settings_.lineSpacing &&
                    next.resizeTextForBestFit == settings_.resizeTextForBestFit &&
                    next.resizeTextMinSize == settings_.resizeTextMinSize &&
                    next.resizeTextMaxSize == settings_.resizeTextMaxSize;
  if (same) return;
  settings_ = next;
  SettingsChanged();
}

#define KESTROVA_TEXT_SETTER(Name, field, Type) \
  void Text::Name(Type value) {                 \
    if (settings_.field == value) return;       \
    settings_.field = value;                    \
    SettingsChanged();                          \
  }
KESTROVA_TEXT_SETTER(SetFontSize, fontSize, int)
KESTROVA_TEXT_SETTER(SetFontStyle, fontStyle, FontStyle)
KESTROVA_TEXT_SETTER(SetSupportRichText, richText, bool)
KESTROVA_TEXT_SETTER(SetAlignment, alignment, TextAnchor)
KESTROVA_TEXT_SETTER(SetHorizontalOverflow, horizontalOverflow, HorizontalWrapMode)
KESTROVA_TEXT_SETTER(SetVerticalOverflow, verticalOverflow, VerticalWrapMode)
KESTROVA_TEXT_SETTER(SetLineSpacing, lineSpacing, float)
KESTROVA_TEXT_SETTER(SetResizeTextForBestFit, resizeTextForBestFit, bool)
KESTROVA_TEXT_SETTER(SetResizeTextMinSize, resizeTextMinSize, int)
KESTROVA_TEXT_SETTER(SetResizeTextMaxSize, resizeTextMaxSize, int)
#undef KESTROVA_TEXT_SETTER

void Text::SettingsChanged() {
  layoutDirty_ = true;
  preferredWidthDirty_ = true;
  preferredHeightFor_ = -1;
  SetVerticesDirty();
}

float Text::preferredWidth() const {
  if (preferredWidthDirty_) {
    // The result goes to measure_ and not layout_, whose glyphs quads_ still indexes.
    preferredWidth_ = PreferredWidth(font()->metrics(), text_, settings_, measure_, measureScratch_);
    preferredWidthDirty_ = false;
    ++layoutCount_;
  }
  return preferredWidth_;
}

float Text::preferredHeight() const {
  UiRect* r = rectTransform();
  const float width = r ? r->rect().width : 0.0f;
  // The width is the cache key, so a rect that changes only in height keeps its measured value.
  if (preferredHeightFor_ != width) {
    preferredHeight_ = PreferredHeight(font()->metrics(), text_, settings_, width, measure_, measureScratch_);
    preferredHeightFor_ = width;
    ++layoutCount_;
  }
  return preferredHeight_;
}

float Text::GetCharacterAdvance(char32_t codePoint, int size, FontStyle style) const {
  return CodePointAdvance(font()->metrics(), codePoint, size, style);
}

const TextLayout& Text::layout() {
  UiRect* r = rectTransform();
  const Rect rc = r ? r->rect() : Rect{};
  if (layoutDirty_ || rc.width != laidOutRect_.width || rc.height != laidOutRect_.height) {
    LayoutText(font()->metrics(), text_, settings_, rc.width, rc.height, layout_, scratch_);
    ++layoutCount_;
    layoutDirty_ = false;
    quadsDirty_ = true;
  }
  // A moved origin needs new quads but no new layout: setting pivot x from 0.5 to 0 on a rect 100
  // wide shifts rc.x from -50 to 0.
  if (rc.x != laidOutRect_.x || rc.y != laidOutRect_.y) quadsDirty_ = true;
  laidOutRect_ = rc;
  return layout_;
}

std::shared_ptr<Texture> Text::mainTexture() const {
  // The canvas asks for the texture just before it asks for the mesh: fetching
  // the glyphs here means a rebuilt atlas is the texture this batch draws.
  const_cast<Text*>(this)->Prepare();
  return font()->texture();
}

float Text::PixelScale() const {
  const Canvas* c = canvas();
  const float scale = c ? c->scaleFactor() : 1.0f;
  // The lower bound keeps the scale above zero, since BuildQuads divides by it.
  return std::clamp(scale, 1.0f / 16.0f, 16.0f);
}

void Text::Prepare() {
  // Has to run first: it refreshes laidOutRect_ and may set quadsDirty_, both used below.
  layout();
  const std::shared_ptr<Font> f = font();
  const float scale = PixelScale();
  if (quadsDirty_ || quadsGeneration_ != f->generation() || quadsScale_ != scale) BuildQuads(laidOutRect_, scale);
}

void Text::BuildQuads(const Rect& rc, float scale) {
  const float inverse = 1.0f / scale;
  const std::shared_ptr<Font> f = font();
  // An atlas rebuilt while this text fetches (it filled up) leaves the images
  // fetched before stale: fetch once more into the fresh atlas, and if the
  // text still does not fit, keep only what was fetched since the last rebuild.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint64_t generation = f->generation();
    size_t validFrom = 0;
    quads_.clear();
    const float top = rc.y + rc.height;
    for (const TextLine& line : layout_.lines) {
      // The layout counts down from the top while the rect's y grows upwards: with top at 10, a
      // baseline of 15 lies at -5.
      const float baseline = top - line.baseline;
      for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        const LaidOutGlyph& glyph = layout_.glyphs[g];
        const uint64_t before = f->generation();
        // Size 14 at scale 1.5 asks for 21 pixels; the image's offsets and size are multiplied by
        // inverse later to return to rect units.
        const int pixels = std::max(1, static_cast<int>(std::lround(static_cast<float>(glyph.size) * scale)));
        const GlyphImage image = f->Glyph(glyph.codePoint, pixels, glyph.style);
        // Quads stored so far were cut from the old atlas, while this image is from the new one.
        // The check precedes the visibility test so that a rebuild caused by an invisible glyph
        // counts too.
        if (f->generation() != before) validFrom = quads_.size();
        if (!image.visible) continue;
        const glm::vec2 min{rc.x + glyph.x + image.left * inverse, baseline + image.bottom * inverse};
        quads_.push_back(
            {min, min + glm::vec2(image.width, image.height) * inverse, image.uvMin, image.uvMax, g});
      }
    }
    if (f->generation() == generation) break;
    if (attempt == 1) quads_.erase(quads_.begin(), quads_.begin() + static_cast<std::ptrdiff_t>(validFrom));
  }
  f->Flush();
  // Read after the loop, so rebuilds caused by this text's own fetches do not make its quads look
  // stale at the next Prepare.
  quadsGeneration_ = f->generation();
  quadsScale_ = scale;
  quadsDirty_ = false;
}

void Text::OnPopulateMesh(UiMeshData& out) {
  Prepare();
  const Color base = color();
  for (const Quad& q : quads_) {
    const LaidOutGlyph& glyph = layout_.glyphs[q.glyph];
    // A tag alpha of 0.5 on a base alpha of 0.5 gives 0.25. Untinted glyphs take the base colour
    // as it is now, so recolouring needs no new quads.
    const Color c = glyph.tinted ? Color(glyph.color.r, glyph.color.g, glyph.color.b, glyph.color.a * base.a) : base;
    if (c.a <= 0.0f) continue;  // keeps its place, draws nothing
    out.AddQuad(q.min, q.max, q.uvMin, q.uvMax, c);
  }
}

}  // namespace platform
