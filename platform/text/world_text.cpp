/*
 * Draws a text in the scene as a mesh with one quad per visible glyph, placed around an anchor
 * point at the origin. The setters only mark the text dirty; Refresh rebuilds the mesh when it is
 * dirty or when the font's generation differs from the one last built with. A build lays the text
 * out, turns the glyphs into textured quads and hands the font's texture to the material.
 */
#include "platform/text/world_text.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/material.h"
#include "platform/core/scene_object.h"

namespace platform {

WorldText::WorldText() : mesh_(Mesh::Create()) {
  mesh = mesh_;
  SetSharedMaterial(Material::Create("Sprites/Default"));
}

void WorldText::SetText(std::string_view value) {
  if (text_ == value) return;
  text_ = std::string(value);
  dirty_ = true;
}

void WorldText::SetFontSize(int size) {
  if (fontSize_ == size) return;
  fontSize_ = size;
  dirty_ = true;
}

// Colour is written into the vertices, so changing it takes a rebuild too.
void WorldText::SetColor(const Color& c) {
  color_ = c;
  dirty_ = true;
}

void WorldText::SetAnchor(TextAnchor a) {
  if (anchor_ == a) return;
  anchor_ = a;
  dirty_ = true;
}

std::shared_ptr<Font> WorldText::font() const { return font_ ? font_ : Font::Default(); }

void WorldText::SetFont(std::shared_ptr<Font> f) {
  font_ = std::move(f);
  dirty_ = true;
}

void WorldText::Refresh() {
  if (dirty_ || generation_ != font()->generation()) Build();
}

Bounds WorldText::worldBounds() const {
  // The bounds follow from the mesh, so this const query may rebuild it first.
  const_cast<WorldText*>(this)->Refresh();
  return MeshRenderer::worldBounds();
}

void WorldText::Build() {
  ++buildCount_;
  dirty_ = false;
  const std::shared_ptr<Font> f = font();
  mesh_->vertices.clear();
  mesh_->uv.clear();
  mesh_->colors.clear();
  std::vector<uint32_t> indices;

  const int size = std::max(1, fontSize_);
  TextSettings settings;
  settings.fontSize = size;
  settings.richText = false;
  settings.alignment = TextAnchor::UpperLeft;
  settings.horizontalOverflow = HorizontalWrapMode::Overflow;
  settings.verticalOverflow = VerticalWrapMode::Overflow;
  TextLayout layout;
  // The 0 by 0 rect with upper-left alignment and overflow leaves the lines unwrapped, uncut and
  // starting at x 0; anchoring is then worked out from the measured block.
  LayoutText(f->metrics(), text_, settings, 0.0f, 0.0f, layout);

  // Place the block so the anchor point is at the origin; lines align by the anchor's column.
  const int column = static_cast<int>(anchor_) % 3;
  const int row = static_cast<int>(anchor_) / 3;
  const float blockLeft = column == 0 ? 0.0f : column == 1 ? -0.5f * layout.width : -layout.width;
  const float blockTop = row == 0 ? 0.0f : row == 1 ? 0.5f * layout.height : layout.height;

  // Fetching a glyph can change the font's generation, which makes the texture coordinates already
  // taken stale, so the quads are then built once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint64_t before = f->generation();
    mesh_->vertices.clear();
    mesh_->uv.clear();
    mesh_->colors.clear();
    indices.clear();
    for (const TextLine& line : layout.lines) {
      const float lineLeft = blockLeft + (layout.width - line.width) * (column == 0 ? 0.0f : column == 1 ? 0.5f : 1.0f);
      // Layout y grows down and mesh y grows up, hence the subtraction.
      const float baseline = blockTop - line.baseline;
      for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        const LaidOutGlyph& glyph = layout.glyphs[g];
        const GlyphImage image = f->Glyph(glyph.codePoint, glyph.size, glyph.style);
        if (!image.visible) continue;
        const float x0 = (lineLeft + glyph.x - line.x + image.left) * kUnitsPerPixel;
        const float y0 = (baseline + image.bottom) * kUnitsPerPixel;
        const float x1 = x0 + image.width * kUnitsPerPixel;
        const float y1 = y0 + image.height * kUnitsPerPixel;
        const auto base = static_cast<uint32_t>(mesh_->vertices.size());
        mesh_->vertices.insert(mesh_->vertices.end(), {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}});
        mesh_->uv.insert(mesh_->uv.end(), {{image.uvMin.x, image.uvMin.y},
                                           {image.uvMax.x, image.uvMin.y},
                                           {image.uvMin.x, image.uvMax.y},
                                           {image.uvMax.x, image.uvMax.y}});
        mesh_->colors.insert(mesh_->colors.end(), 4, color_);
        // The vertices run bottom left, bottom right, top left, top right; both triangles wind
        // clockwise with y up.
        indices.insert(indices.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
      }
    }
    if (f->generation() == before) break;
  }
  f->Flush();
  generation_ = f->generation();
  // With 65536 vertices the last index is 65535, which still fits 16 bits.
  if (mesh_->vertices.size() > 65536) (void)mesh_->SetIndexFormat(IndexFormat::UInt32);
  (void)mesh_->SetIndices(indices);
  if (mesh_->vertices.empty()) {
    // An empty text still has a place: its anchor point.
    mesh_->SetBounds(Bounds{});
  }
  mesh_->MarkChanged();
  // Set on each build, since a change of font can bring another texture.
  if (Material* m = material()) m->SetMainTexture(f->texture());
}

}  // namespace platform
