/*
 * Finds font files through fontconfig, measures text with HarfBuzz and draws glyph images with
 * FreeType into a GlyphAtlas. Create looks the files up and FromFiles opens them into one list of
 * faces, the styled ones first and the fallbacks after. Advances and images both pick their face
 * per code point through FaceFor, so they come from the same file. Shaped runs and placed glyphs
 * are cached; the run cache is emptied at a size limit, the glyph cache together with the atlas
 * when that is full.
 */
#include "platform/text/system_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <strings.h>

#include <fmt/format.h>

namespace platform {

namespace {

// Kerning stays; substitutions go, so every code point keeps its own glyph,
// which is the one drawn from the atlas.
const hb_feature_t kFeatures[] = {
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('d', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

// Glyphs larger than this are not drawn: they could not share an atlas.
constexpr int kMaxDrawnSize = 512;

// Packs the cache key: face index from bit 56, synthetic bold at 49, synthetic slant at 48, size
// in bits 32 to 47, glyph index below. The fields must not overlap, so face indexes have to stay
// below 256. Face 1, slanted, size 16, glyph 36 is 1 << 56 | 1 << 48 | 16 << 32 | 36.
uint64_t GlyphKey(size_t face, bool emboldened, bool slanted, int size, uint32_t glyph) {
  return (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(emboldened) << 49) |
         (static_cast<uint64_t>(slanted) << 48) | (static_cast<uint64_t>(size & 0xFFFF) << 32) | glyph;
}

bool Wants(FontStyle style, int bit) { return (static_cast<int>(style) & bit) != 0; }

}  // namespace

struct SystemFont::Library {
  FT_Library ft = nullptr;
  hb_buffer_t* buffer = nullptr;
  ~Library() {
    if (buffer) hb_buffer_destroy(buffer);
    if (ft) FT_Done_FreeType(ft);
  }
};

// Owns one font file opened twice, in FreeType and in HarfBuzz. The null checks let a face that
// failed partway through opening be destroyed.
struct SystemFont::Face {
  std::string path;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  float upem = 1000;
  bool bold = false, italic = false;
  ~Face() {
    if (hb) hb_font_destroy(hb);
    if (ft) FT_Done_Face(ft);
  }
  bool Has(char32_t cp) const { return FT_Get_Char_Index(ft, cp) != 0; }
};

SystemFont::SystemFont(int atlasSize, int atlasMaxSize)
    : library_(std::make_unique<Library>()), atlas_(atlasSize, atlasMaxSize) {}

SystemFont::~SystemFont() {
  // FT_Done_FreeType also discards faces still open, so releasing a face after it would touch
  // freed memory.
  faces_.clear();  // before the library they belong to
}

// An empty path in the result means no file matched. The main family is looked up in four styles,
// the fallback families only as regular.
FontFiles SystemFont::Find(const SystemFontOptions& options) {
  FontFiles files;
  if (!FcInit()) return files;
  FcConfig* config = FcConfigGetCurrent();
  // The file of a family in a style, when fontconfig has that family and style.
  auto match = [&](const std::string& family, bool bold, bool italic) -> std::string {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    std::string path;
    if (found) {
      // fontconfig always answers with something; keep it only when it is the family and style asked for.
      bool sameFamily = false;
      FcChar8* name = nullptr;
      // A font can carry several family names, for instance in different languages, so each is
      // compared, ignoring case.
      for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) sameFamily = true;
      }
      int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(found, FC_SLANT, 0, &slant);
      // Weights below bold, semibold included, count as regular, and an oblique slant counts as
      // italic.
      const bool styleOk = (weight >= FC_WEIGHT_BOLD) == bold && (slant != FC_SLANT_ROMAN) == italic;
      FcChar8* file = nullptr;
      if (sameFamily && styleOk && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        // Copied now, as the string belongs to found, which is destroyed below.
        path = reinterpret_cast<const char*>(file);
      }
      FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return path;
  };
  files.regular = match(options.family, false, false);
  files.bold = match(options.family, true, false);
  files.italic = match(options.family, false, true);
  files.boldItalic = match(options.family, true, true);
  for (const std::string& family : options.fallbackFamilies) {
    std::string path = match(family, false, false);
    if (!path.empty() && std::find(files.fallbacks.begin(), files.fallbacks.end(), path) == files.fallbacks.end()) {
      files.fallbacks.push_back(std::move(path));
    }
  }
  return files;
}

Result<std::shared_ptr<SystemFont>> SystemFont::Create(const SystemFontOptions& options) {
  FontFiles files = Find(options);
  if (files.regular.empty()) {
    return Result<std::shared_ptr<SystemFont>>::Fail(fmt::format("No font file for the family \"{}\"", options.family));
  }
  return FromFiles(files, options.atlasSize, options.atlasMaxSize);
}

Result<std::shared_ptr<SystemFont>> SystemFont::FromFiles(const FontFiles& files, int atlasSize, int atlasMaxSize) {
  using R = Result<std::shared_ptr<SystemFont>>;
  std::shared_ptr<SystemFont> font(new SystemFont(atlasSize, atlasMaxSize));
  Library& lib = *font->library_;
  if (FT_Init_FreeType(&lib.ft) != 0) return R::Fail("FreeType did not start");
  lib.buffer = hb_buffer_create();

  auto open = [&](const std::string& path) -> std::optional<size_t> {
    // A path already opened returns its index, so styles that share a file share one Face.
    for (size_t i = 0; i < font->faces_.size(); ++i) {
      if (font->faces_[i]->path == path) return i;
    }
    auto face = std::make_unique<Face>();
    face->path = path;
    if (FT_New_Face(lib.ft, path.c_str(), 0, &face->ft) != 0 || !FT_IS_SCALABLE(face->ft)) return std::nullopt;
    // HarfBuzz reads the same file with its own tables, in design units:
    // advances scale exactly with the size, whatever size FreeType draws at.
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* hbFace = hb_face_create(blob, 0);
    face->hb = hb_font_create(hbFace);
    // These calls drop the local references; the font keeps its face alive, and the face its blob.
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    face->upem = static_cast<float>(face->ft->units_per_EM);
    // With the scale set to units_per_EM HarfBuzz reports design units, which the measuring code
    // turns into pixels with size / upem.
    hb_font_set_scale(face->hb, face->ft->units_per_EM, face->ft->units_per_EM);
    face->bold = (face->ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    face->italic = (face->ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    font->faces_.push_back(std::move(face));
    return font->faces_.size() - 1;
  };

  const std::optional<size_t> regular = open(files.regular);
  if (!regular) return R::Fail(fmt::format("Cannot read the font file {}", files.regular));
  const std::string* styled[4] = {&files.regular, &files.bold, &files.italic, &files.boldItalic};
  for (int s = 0; s < 4; ++s) {
    std::optional<size_t> index;
    if (!styled[s]->empty()) index = open(*styled[s]);
    // styled_ is indexed by the value of FontStyle, so the order of the array above must match the
    // enum. A style with no usable file gets the regular face, and the bold or slant that face
    // lacks is synthesised later.
    font->styled_[s] = index.value_or(*regular);
  }
  // Taken before the fallbacks open: FaceFor searches from here to the end.
  font->fallbackBegin_ = font->faces_.size();
  for (const std::string& path : files.fallbacks) {
    const size_t before = font->faces_.size();
    if (std::optional<size_t> index = open(path); index && *index < before) continue;  // already a styled face
  }
  return font;
}

// The styled face wins, then the first fallback that has the code point. When none has it the
// styled face is returned, so its missing-glyph shape is what gets measured and drawn.
size_t SystemFont::FaceFor(char32_t codePoint, FontStyle style) const {
  const size_t styled = styled_[static_cast<int>(style)];
  if (faces_[styled]->Has(codePoint)) return styled;
  for (size_t i = fallbackBegin_; i < faces_.size(); ++i) {
    if (faces_[i]->Has(codePoint)) return i;
  }
  return styled;
}

const std::string& SystemFont::FaceFileFor(char32_t codePoint, FontStyle style) const {
  return faces_[FaceFor(codePoint, style)]->path;
}

std::shared_ptr<Texture> SystemFont::texture() const {
  // The atlas's current texture; kept so the pointer handed out stays alive.
  textureRef_ = const_cast<GlyphAtlas&>(atlas_).texture();
  return textureRef_;
}

// Reads the regular face whatever style or fallback a line uses, so mixed styles keep the same
// spacing. A height of 1200 in an em of 1000 gives 24 pixels at size 20.
float SystemFont::LineHeight(int size) const {
  const Face& f = *faces_[styled_[0]];
  return static_cast<float>(f.ft->height) / f.upem * static_cast<float>(size);
}

float SystemFont::Ascent(int size) const {
  const Face& f = *faces_[styled_[0]];
  return static_cast<float>(f.ft->ascender) / f.upem * static_cast<float>(size);
}

namespace {

// The extra advance FreeType's emboldening adds: a 24th of the em.
float SyntheticBoldExtra(int size) { return static_cast<float>(size) / 24.0f; }

}  // namespace

float SystemFont::Advance(char32_t codePoint, int size, FontStyle style) const {
  if (codePoint == U'\n' || codePoint == U'\r') return 0;
  const size_t index = FaceFor(codePoint, style);
  const Face& f = *faces_[index];
  hb_codepoint_t glyph = 0;
  hb_font_get_nominal_glyph(f.hb, codePoint, &glyph);
  float advance = static_cast<float>(hb_font_get_glyph_h_advance(f.hb, glyph)) / f.upem * static_cast<float>(size);
  // The test is on the face picked, so a regular fallback in bold text is widened too. An advance
  // of 500 in an em of 1000 at size 24 is 12 pixels, plus 24 / 24 = 1.
  if (Wants(style, 1) && !f.bold) advance += SyntheticBoldExtra(size);
  return advance;
}

namespace {

// Code points kept in shaped runs before the cache starts over.
constexpr size_t kShapedCacheCodePoints = 1 << 17;

uint64_t RunHash(std::u32string_view text, int size, FontStyle style) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(static_cast<uint64_t>(size));
  mix(static_cast<uint64_t>(style));
  for (char32_t c : text) mix(c);
  return h;
}

}  // namespace

void SystemFont::RunAdvances(std::u32string_view text, int size, FontStyle style, float* out) const {
  const uint64_t key = RunHash(text, size, style);
  auto it = shaped_.find(key);
  if (it != shaped_.end()) {
    const ShapedRun& run = it->second;
    // Equal hashes do not prove equal runs, so size, style and text are compared before the stored
    // advances are used.
    if (run.size == size && run.style == style && run.text == text) {
      std::copy(run.advances.begin(), run.advances.end(), out);
      return;
    }
  }
  ShapeRun(text, size, style, out);
  if (it != shaped_.end()) return;  // another run has this hash: shaped each time
  // The limit counts code points, 131072 in all, not runs. The cache is emptied before the new run
  // goes in, so a single run over the limit is still stored.
  if (shapedCodePoints_ + text.size() > kShapedCacheCodePoints) {
    shaped_.clear();
    shapedCodePoints_ = 0;
  }
  shaped_.emplace(key, ShapedRun{std::u32string(text), size, style, std::vector<float>(out, out + text.size())});
  shapedCodePoints_ += text.size();
}

void SystemFont::ShapeRun(std::u32string_view text, int size, FontStyle style, float* out) const {
  hb_buffer_t* buffer = library_->buffer;
  const uint32_t* codes = reinterpret_cast<const uint32_t*>(text.data());
  size_t start = 0;
  while (start < text.size()) {
    // One shaping call per stretch drawn by the same face.
    const size_t face = FaceFor(text[start], style);
    size_t end = start + 1;
    while (end < text.size() && FaceFor(text[end], style) == face) ++end;
    const Face& f = *faces_[face];
    hb_buffer_clear_contents(buffer);
    // The whole text is passed with the stretch as a window: HarfBuzz sees the neighbours as
    // context, and cluster values are indexes into text.
    hb_buffer_add_utf32(buffer, codes, static_cast<int>(text.size()), static_cast<unsigned>(start),
                        static_cast<int>(end - start));
    hb_buffer_guess_segment_properties(buffer);
    // Set after the guess, which could pick right to left from the script.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_shape(f.hb, buffer, kFeatures, sizeof kFeatures / sizeof kFeatures[0]);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // Zeroed because advances are added up per cluster: when a letter and a mark form one cluster,
    // the letter's index gets the sum and the mark's stays 0.
    std::fill(out + start, out + end, 0.0f);
    const float scale = static_cast<float>(size) / f.upem;
    const float extra = Wants(style, 1) && !f.bold ? SyntheticBoldExtra(size) : 0.0f;
    for (unsigned g = 0; g < count; ++g) {
      const size_t cluster = std::clamp<size_t>(info[g].cluster, start, end - 1);
      out[cluster] += static_cast<float>(pos[g].x_advance) * scale + extra;
    }
    start = end;
  }
}

GlyphImage SystemFont::Glyph(char32_t codePoint, int size, FontStyle style) {
  GlyphImage image;
  if (size <= 0 || size > kMaxDrawnSize || codePoint == U'\n' || codePoint == U'\r') return image;
  const size_t index = FaceFor(codePoint, style);
  Face& f = *faces_[index];
  const FT_UInt glyph = FT_Get_Char_Index(f.ft, codePoint);
  const bool embolden = Wants(style, 1) && !f.bold;
  const bool slant = Wants(style, 2) && !f.italic;
  const uint64_t key = GlyphKey(index, embolden, slant, size, glyph);

  auto it = glyphs_.find(key);
  if (it == glyphs_.end()) {
    Cached cached;
    // The pixel size is state of the shared FT_Face, so it is set again before each load.
    if (FT_Set_Pixel_Sizes(f.ft, 0, static_cast<FT_UInt>(size)) == 0 &&
        FT_Load_Glyph(f.ft, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0) {
      FT_GlyphSlot slot = f.ft->glyph;
      // Slanting and emboldening work on the outline, so both must precede FT_Render_Glyph.
      if (slant) FT_GlyphSlot_Oblique(slot);
      if (embolden) FT_GlyphSlot_Embolden(slot);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY &&
          slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
        const int w = static_cast<int>(slot->bitmap.width), h = static_cast<int>(slot->bitmap.rows);
        std::optional<GlyphAtlas::Place> place = atlas_.Add(w, h, slot->bitmap.buffer, slot->bitmap.pitch);
        if (!place) {
          // Full at its largest: start the atlas over; labels fetch their glyphs again.
          atlas_.Clear();
          // Cached places point at texels that Clear gave up, so the glyph cache has to go with
          // the atlas.
          glyphs_.clear();
          place = atlas_.Add(w, h, slot->bitmap.buffer, slot->bitmap.pitch);
        }
        if (place) {
          cached.place = *place;
          cached.left = static_cast<float>(slot->bitmap_left);
          // bitmap_top is the height of the top row above the baseline; 10 with 13 rows gives a
          // bottom of -3.
          cached.bottom = static_cast<float>(slot->bitmap_top - h);
          cached.visible = true;
        }
      }
    }
    // Blank and failed glyphs are stored as well, with visible false, so they are not loaded again
    // on the next call.
    it = glyphs_.emplace(key, cached).first;
  }
  const Cached& c = it->second;
  if (!c.visible) return image;
  // uvs are worked out on each call and not cached, since growth changes the divisor: x = 64 is
  // 0.25 in a width of 256 and 0.125 in 512.
  const float aw = static_cast<float>(atlas_.width()), ah = static_cast<float>(atlas_.height());
  image.visible = true;
  image.left = c.left;
  image.bottom = c.bottom;
  image.width = static_cast<float>(c.place.width);
  image.height = static_cast<float>(c.place.height);
  image.uvMin = {static_cast<float>(c.place.x) / aw, static_cast<float>(c.place.y) / ah};
  image.uvMax = {static_cast<float>(c.place.x + c.place.width) / aw,
                 static_cast<float>(c.place.y + c.place.height) / ah};
  return image;
}

}  // namespace platform
