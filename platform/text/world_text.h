#pragma once
// WorldText: one piece of text drawn as a mesh in its object's own space, for
// scenes outside any canvas. The text is laid out on one line per explicit
// break, never wrapped; the anchor point picks which point of the text block
// lies at the object's origin. One font pixel is 0.1 units, so a font size of
// 10 makes lines one unit tall (times the font's line height).
//
// The mesh is rebuilt when text, size, anchor, colour or font change, never
// per frame; glyph images are fetched again when the font's atlas moves.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/color.h"
#include "platform/text/font.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/text/text_layout.h"

namespace platform {

class WorldText : public MeshRenderer {
 public:
  static constexpr float kUnitsPerPixel = 0.1f;

  WorldText();

  const std::string& text() const { return text_; }
  void SetText(std::string_view value);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  const Color& color() const { return color_; }
  void SetColor(const Color& c);
  TextAnchor anchor() const { return anchor_; }
  void SetAnchor(TextAnchor anchor);
  std::shared_ptr<Font> font() const;
  void SetFont(std::shared_ptr<Font> font);

  // Rebuilds now when something changed (drawing and bounds call it too).
  void Refresh();
  Bounds worldBounds() const override;
  // Mesh rebuilds so far (tests: no per-frame work).
  int buildCount() const { return buildCount_; }

 protected:
  void LateUpdate() override { Refresh(); }
  // Rebuilds only after a change, made in a frame of its own.
  WakeTime NextWake() const override { return WakeTime::Never(); }

 private:
  void Build();

  std::string text_;
  int fontSize_ = 13;
  Color color_ = Color::White();
  TextAnchor anchor_ = TextAnchor::UpperLeft;
  std::shared_ptr<Font> font_;
  std::shared_ptr<Mesh> mesh_;
  bool dirty_ = true;
  uint64_t generation_ = 0;
  int buildCount_ = 0;
};

}  // namespace platform
