#pragma once
// Text: a label drawn over its UiRect.
//
//   text            UTF-8 markup; with rich text on, <b> <i> <size=N>
//                   <color=#RRGGBB[AA]> apply and other tags show literally
//   font            Font::Default() unless set (tests set a FixedFont)
//   settings        size, style, rich text, alignment, overflow, line spacing,
//                   best fit (TextSettings); the base colour is the
//                   graphic's color(); <color> tags replace it, keeping its
//                   alpha as a factor so a fading label fades all its text
//   preferredWidth  one line at the current size (explicit breaks count)
//   preferredHeight wrapped to the rect's width at the current size
//   layout()        the current layout in rect pixels from the top-left
//
// The label lays out once per change of text, settings, font or rect size,
// never per frame: a frame only copies the glyph quads it built then.
// Transparent glyphs keep their place and draw nothing. Glyph images come
// from the font's atlas; when the font's generation moves (atlas rebuilt) the
// quads are fetched again without laying out. Glyph images are drawn at the
// size they cover on screen (the font size times the canvas's scale factor),
// so text on a scaled canvas stays sharp.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_element.h"
#include "platform/gfx/sprite.h"
#include "platform/text/text_layout.h"

namespace platform {

class Text : public Graphic, public LayoutElement {
 public:
  Text() = default;
  Text(const Text& other);

  const std::string& text() const { return text_; }
  void SetText(std::string_view value);

  // The font drawn with (the default font unless one was set).
  std::shared_ptr<Font> font() const;
  void SetFont(std::shared_ptr<Font> font);

  // All settings at once; s.color becomes the graphic's colour.
  TextSettings settings() const;
  void SetSettings(const TextSettings& s);

  int fontSize() const { return settings_.fontSize; }
  void SetFontSize(int size);
  FontStyle fontStyle() const { return settings_.fontStyle; }
  void SetFontStyle(FontStyle style);
  bool supportRichText() const { return settings_.richText; }
  void SetSupportRichText(bool on);
  TextAnchor alignment() const { return settings_.alignment; }
  void SetAlignment(TextAnchor anchor);
  HorizontalWrapMode horizontalOverflow() const { return settings_.horizontalOverflow; }
  void SetHorizontalOverflow(HorizontalWrapMode mode);
  VerticalWrapMode verticalOverflow() const { return settings_.verticalOverflow; }
  void SetVerticalOverflow(VerticalWrapMode mode);
  float lineSpacing() const { return settings_.lineSpacing; }
  void SetLineSpacing(float spacing);
  bool resizeTextForBestFit() const { return settings_.resizeTextForBestFit; }
  void SetResizeTextForBestFit(bool on);
  int resizeTextMinSize() const { return settings_.resizeTextMinSize; }
  void SetResizeTextMinSize(int size);
  int resizeTextMaxSize() const { return settings_.resizeTextMaxSize; }
  void SetResizeTextMaxSize(int size);

  float preferredWidth() const override;
  float preferredHeight() const override;
  // Advance of one code point at a size and style in this label's font.
  float GetCharacterAdvance(char32_t codePoint, int size, FontStyle style) const;

  // The layout for the rect as it is now (laid out first when stale).
  const TextLayout& layout();
  // The size best fit chose (fontSize without best fit), for the current rect.
  int resolvedFontSize() { return layout().fontSize; }
  // Layouts done so far, preferred sizes included (tests, statistics).
  int layoutCount() const { return layoutCount_; }

  // The font's atlas; also readies this frame's glyphs, so the texture the
  // canvas batches under is the one the quads were cut from.
  std::shared_ptr<Texture> mainTexture() const override;

 protected:
  void OnPopulateMesh(UiMeshData& out) override;

 private:
  struct Quad {
    glm::vec2 min, max, uvMin, uvMax;
    size_t glyph;  // into layout_.glyphs, for its colour
  };
  void SettingsChanged();
  void Prepare();
  void BuildQuads(const Rect& rc, float scale);
  float PixelScale() const;

  std::string text_;
  TextSettings settings_;
  std::shared_ptr<Font> font_;
  mutable std::shared_ptr<Font> resolvedFont_;

  bool layoutDirty_ = true;
  Rect laidOutRect_{0, 0, -1, -1};
  TextLayout layout_;
  TextLayoutScratch scratch_;
  mutable int layoutCount_ = 0;

  bool quadsDirty_ = true;
  uint64_t quadsGeneration_ = 0;
  float quadsScale_ = 1.0f;
  std::vector<Quad> quads_;

  // Preferred sizes, measured once per change.
  mutable bool preferredWidthDirty_ = true;
  mutable float preferredWidth_ = 0;
  mutable float preferredHeightFor_ = -1;
  mutable float preferredHeight_ = 0;
  mutable TextLayout measure_;
  mutable TextLayoutScratch measureScratch_;
};

}  // namespace platform
