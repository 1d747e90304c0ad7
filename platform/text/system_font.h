#pragma once
// SystemFont: a Font from font files on this machine. fontconfig finds the
// files of a family in its four styles and of the fallback families;
// HarfBuzz shapes each run for the advances (kerning counts); FreeType draws
// the glyphs into a GlyphAtlas.
//
// Each code point is drawn by the first face that has it: the family's face
// of the asked style, else a fallback face (Japanese), else the family's face
// with its missing-glyph box. A style without its own file is made from the
// regular face (emboldened, slanted). Glyphs are drawn with light hinting and
// grey antialiasing, the same on every run of a given set of files.
//
//   auto font = SystemFont::Create();           // Noto Sans, Japanese fallback
//   if (!font) Log::Warning(font.error());
//   text->SetFont(*font);

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/font.h"
#include "platform/text/glyph_atlas.h"
#include "platform/core/result.h"

namespace platform {

struct SystemFontOptions {
  std::string family = "Noto Sans";
  // Tried in order for code points the family lacks; missing ones are skipped.
  std::vector<std::string> fallbackFamilies = {"Droid Sans Fallback", "IPAGothic", "IPAPGothic"};
  int atlasSize = 256;
  int atlasMaxSize = 2048;
};

// Font files by path: the regular face is required, the styled ones optional.
struct FontFiles {
  std::string regular, bold, italic, boldItalic;
  std::vector<std::string> fallbacks;
};

class SystemFont : public Font, public FontMetrics {
 public:
  // Finds the files through fontconfig; an error when the family has no file.
  static Result<std::shared_ptr<SystemFont>> Create(const SystemFontOptions& options = {});
  static Result<std::shared_ptr<SystemFont>> FromFiles(const FontFiles& files, int atlasSize = 256,
                                                      int atlasMaxSize = 2048);
  // The files fontconfig gives for the options (empty members where none).
  static FontFiles Find(const SystemFontOptions& options);
  ~SystemFont() override;

  // Font
  const FontMetrics& metrics() const override { return *this; }
  std::shared_ptr<Texture> texture() const override;
  GlyphImage Glyph(char32_t codePoint, int size, FontStyle style) override;
  uint64_t generation() const override { return atlas_.generation(); }
  void Flush() override { atlas_.Flush(); }

  // FontMetrics
  float Advance(char32_t codePoint, int size, FontStyle style) const override;
  float LineHeight(int size) const override;
  float Ascent(int size) const override;
  void RunAdvances(std::u32string_view text, int size, FontStyle style, float* out) const override;

  // The file of the face that draws a code point in a style.
  const std::string& FaceFileFor(char32_t codePoint, FontStyle style) const;
  GlyphAtlas& atlas() { return atlas_; }

  struct Face;

 private:
  SystemFont(int atlasSize, int atlasMaxSize);
  // Index into faces_ of the face drawing cp, and whether it lacks the style.
  size_t FaceFor(char32_t codePoint, FontStyle style) const;

  struct Library;
  std::unique_ptr<Library> library_;
  std::vector<std::unique_ptr<Face>> faces_;  // styled faces first, then fallbacks
  size_t styled_[4] = {0, 0, 0, 0};           // face of each style
  size_t fallbackBegin_ = 0;
  GlyphAtlas atlas_;
  mutable std::shared_ptr<Texture> textureRef_;

  // Shaped runs by (text, size, style): a text typing out lays out again every
  // frame, mostly over runs it shaped the frame before.
  struct ShapedRun {
    std::u32string text;
    int size;
    FontStyle style;
    std::vector<float> advances;
  };
  void ShapeRun(std::u32string_view text, int size, FontStyle style, float* out) const;
  mutable std::unordered_map<uint64_t, ShapedRun> shaped_;
  mutable size_t shapedCodePoints_ = 0;

  struct Cached {
    GlyphAtlas::Place place;
    float left = 0, bottom = 0;
    bool visible = false;
  };
  std::unordered_map<uint64_t, Cached> glyphs_;
};

}  // namespace platform
