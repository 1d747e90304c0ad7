// Glyph atlas packing, growth and eviction; the system font's faces, shaped
// advances and Japanese fallback; labels sharing and keeping atlas glyphs.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/canvas.h"
#include "platform/text/glyph_atlas.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/text/system_font.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/unicode.h"
#include "platform/core/world.h"

namespace platform {
namespace {

uint8_t AlphaAt(const Texture2D& t, int x, int y) {
  return t.data()[(static_cast<size_t>(y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)) * 4 + 3];
}

TEST(GlyphAtlasTest, PacksGrowsKeepingPlacesAndClears) {
  GlyphAtlas atlas(32, 64);
  // A 2x3 bitmap, top row first: the top row lands in the highest texture row.
  const uint8_t bitmap[] = {10, 20, 0, 30, 40, 0, 50, 60, 0};
  auto first = atlas.Add(2, 3, bitmap, 3);
  ASSERT_TRUE(first);
  atlas.Flush();
  const auto tex = atlas.texture();
  ASSERT_TRUE(tex);
  EXPECT_EQ(AlphaAt(*tex, first->x, first->y + 2), 10);
  EXPECT_EQ(AlphaAt(*tex, first->x + 1, first->y), 60);
  EXPECT_EQ(tex->data()[0], 255) << "white under the coverage";
  EXPECT_EQ(atlas.uploads(), 1);
  atlas.Flush();
  EXPECT_EQ(atlas.uploads(), 1) << "nothing new, nothing uploaded";

  // 10x10 glyphs (11 with padding): two shelves of two fill 32x32, the next grows it.
  std::vector<uint8_t> block(100, 200);
  std::vector<GlyphAtlas::Place> places;
  const uint64_t generation = atlas.generation();
  for (int i = 0; i < 6; ++i) {
    auto p = atlas.Add(10, 10, block.data(), 10);
    ASSERT_TRUE(p) << i;
    places.push_back(*p);
  }
  EXPECT_GT(atlas.generation(), generation);
  EXPECT_EQ(atlas.width(), 32);
  EXPECT_EQ(atlas.height(), 64) << "height doubles first";
  atlas.Flush();
  const auto grown = atlas.texture();
  EXPECT_NE(grown, tex) << "a new texture; the old one keeps its pixels";
  EXPECT_EQ(AlphaAt(*tex, first->x, first->y + 2), 10);
  EXPECT_EQ(AlphaAt(*grown, first->x, first->y + 2), 10) << "growth keeps places";
  for (const auto& p : places) EXPECT_EQ(AlphaAt(*grown, p.x + 9, p.y + 9), 200);

  // Past the largest size there is no room until the caller clears.
  std::vector<uint8_t> big(60 * 60, 1);
  EXPECT_FALSE(atlas.Add(60, 60, big.data(), 60));
  atlas.Clear();
  auto again = atlas.Add(10, 10, block.data(), 10);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->x, 0);
  EXPECT_EQ(again->y, 0);
  atlas.Flush();
  EXPECT_EQ(AlphaAt(*atlas.texture(), first->x + 20, first->y + 20), 0) << "cleared";
}

class SystemFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto font = SystemFont::Create();
    if (!font) GTEST_SKIP() << font.error();
    font_ = *font;
  }
  std::shared_ptr<SystemFont> font_;
};

TEST_F(SystemFontTest, FacesByStyleAndJapaneseFallback) {
  const FontFiles files = SystemFont::Find({});
  ASSERT_FALSE(files.fallbacks.empty()) << "no Japanese fallback font installed";
  struct Case {
    char32_t cp;
    FontStyle style;
    const std::string& file;
  } const cases[] = {
      {U'a', FontStyle::Normal, files.regular},
      {U'a', FontStyle::Bold, files.bold.empty() ? files.regular : files.bold},
      {U'a', FontStyle::Italic, files.italic.empty() ? files.regular : files.italic},
      {U'日', FontStyle::Normal, files.fallbacks[0]},
      {U'ア', FontStyle::Bold, files.fallbacks[0]},
      {U'。', FontStyle::Normal, files.fallbacks[0]},
      // No face has it: the asked style's face draws its missing-glyph box.
      {U'\U0010FFFD', FontStyle::Normal, files.regular},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(font_->FaceFileFor(c.cp, c.style), c.file) << static_cast<uint32_t>(c.cp);
  }
  EXPECT_NE(files.regular, files.fallbacks[0]);
  // The fallback draws real ink for the code point the Latin face lacks.
  const GlyphImage kanji = font_->Glyph(U'日', 24, FontStyle::Normal);
  EXPECT_TRUE(kanji.visible);
  EXPECT_GT(kanji.width, 10);
  EXPECT_GT(font_->Advance(U'日', 24, FontStyle::Normal), 20);
}

TEST_F(SystemFontTest, ShapedRunsKernAndAdvancesScaleWithSize) {
  const float a10 = font_->Advance(U'a', 10, FontStyle::Normal);
  EXPECT_GT(a10, 3);
  EXPECT_FLOAT_EQ(font_->Advance(U'a', 40, FontStyle::Normal), a10 * 4);
  EXPECT_GT(font_->Advance(U'a', 40, FontStyle::Bold), font_->Advance(U'a', 40, FontStyle::Normal));
  EXPECT_GT(font_->LineHeight(20), 20);
  EXPECT_GT(font_->Ascent(20), 10);
  EXPECT_LT(font_->Ascent(20), font_->LineHeight(20));

  // "AV" kerns together: shaped as one run it is narrower than its letters apart.
  const std::u32string av = U"AV";
  float shaped[2];
  font_->RunAdvances(av, 40, FontStyle::Normal, shaped);
  const float apart = font_->Advance(U'A', 40, FontStyle::Normal) + font_->Advance(U'V', 40, FontStyle::Normal);
  EXPECT_LT(shaped[0] + shaped[1], apart - 1);
  // Shaped again (from the run cache), at another size and in another style.
  float again[2], half[2], bold[2];
  font_->RunAdvances(av, 40, FontStyle::Normal, again);
  font_->RunAdvances(av, 20, FontStyle::Normal, half);
  font_->RunAdvances(av, 40, FontStyle::Bold, bold);
  EXPECT_EQ(again[0], shaped[0]);
  EXPECT_EQ(again[1], shaped[1]);
  EXPECT_FLOAT_EQ(half[0] * 2, shaped[0]);
  EXPECT_FLOAT_EQ(half[1] * 2, shaped[1]);
  EXPECT_NE(bold[0] + bold[1], shaped[0] + shaped[1]);
  // A run crossing faces: each code point still gets its own advance.
  const std::u32string mixed = U"a日b";
  float advances[3];
  font_->RunAdvances(mixed, 20, FontStyle::Normal, advances);
  EXPECT_FLOAT_EQ(advances[0], font_->Advance(U'a', 20, FontStyle::Normal));
  EXPECT_FLOAT_EQ(advances[1], font_->Advance(U'日', 20, FontStyle::Normal));
  EXPECT_FLOAT_EQ(advances[2], font_->Advance(U'b', 20, FontStyle::Normal));
}

TEST_F(SystemFontTest, LabelsShareGlyphsAndUnchangedFramesUploadNothing) {
  World world;
  Screen::SetSize(200, 100);
  SceneObject* canvas = SceneObject::Create("canvas");
  canvas->AddComponent<Canvas>();
  auto label = [&](const char* text) {
    SceneObject* o = SceneObject::Create(text);
    o->SetParent(canvas, false);
    o->AddComponent<UiRect>()->SetSizeDelta({200, 40});
    Text* t = o->AddComponent<Text>();
    t->SetFont(font_);
    t->SetFontSize(20);
    t->SetText(text);
    return t;
  };
  label("hello 日本");
  world.Step();
  const int uploads = font_->atlas().uploads();
  const size_t fill = font_->atlas().width() * static_cast<size_t>(font_->atlas().height());
  const uint64_t generation = font_->generation();
  EXPECT_GE(uploads, 1);
  Text* second = label("日本 hello");
  for (int i = 0; i < 3; ++i) world.Step();
  EXPECT_EQ(font_->atlas().uploads(), uploads) << "the same glyphs again: nothing new to upload";
  EXPECT_EQ(font_->generation(), generation);
  EXPECT_EQ(font_->atlas().width() * static_cast<size_t>(font_->atlas().height()), fill);
  second->SetText("hello 日本!");
  world.Step();
  EXPECT_EQ(font_->atlas().uploads(), uploads + 1) << "one new glyph, one upload";
  Screen::Reset();
}

TEST(SystemFontErrorsTest, MissingFamilyOrFileIsAnErrorNotACrash) {
  SystemFontOptions options;
  options.family = "No Such Family Anywhere";
  auto missing = SystemFont::Create(options);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No font file for the family \"No Such Family Anywhere\"");
  FontFiles files;
  files.regular = "/nonexistent/font.ttf";
  auto unreadable = SystemFont::FromFiles(files);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), "Cannot read the font file /nonexistent/font.ttf");
  // A fallback that cannot be read is left out; the font still works.
  const FontFiles found = SystemFont::Find({});
  if (found.regular.empty()) GTEST_SKIP() << "no system font";
  FontFiles partial = found;
  partial.fallbacks.insert(partial.fallbacks.begin(), "/nonexistent/fallback.ttf");
  auto font = SystemFont::FromFiles(partial);
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ((*font)->FaceFileFor(U'a', FontStyle::Normal), found.regular);
  if (!found.fallbacks.empty()) {
    EXPECT_EQ((*font)->FaceFileFor(U'日', FontStyle::Normal), found.fallbacks[0]);
  }
}

TEST(SystemFontEvictionTest, AFullAtlasStartsOverAndLabelsFetchAgain) {
  // A 64x64 atlas holds a few dozen glyphs at size 12: 200 kanji overflow it.
  const FontFiles files = SystemFont::Find({});
  if (files.regular.empty()) GTEST_SKIP() << "no system font";
  auto made = SystemFont::FromFiles(files, 32, 64);
  ASSERT_TRUE(made) << made.error();
  std::shared_ptr<SystemFont> font = *made;
  World world;
  Screen::SetSize(400, 400);
  SceneObject* canvas = SceneObject::Create("canvas");
  canvas->AddComponent<Canvas>();
  SceneObject* o = SceneObject::Create("label");
  o->SetParent(canvas, false);
  o->AddComponent<UiRect>()->SetSizeDelta({400, 400});
  Text* text = o->AddComponent<Text>();
  text->SetFont(font);
  text->SetFontSize(12);
  std::string many;
  for (char32_t cp = 0x4E00; cp < 0x4E00 + 200; ++cp) AppendUtf8(many, cp);
  text->SetText("ab");
  world.Step();
  const uint64_t before = font->generation();
  text->SetText(many);
  world.Step();
  EXPECT_GT(font->generation(), before);
  // What was fetched since the last restart is drawn, and stays: later frames
  // neither restart the atlas nor lose those glyphs.
  UiMeshData mesh;
  text->BuildMesh(mesh);
  EXPECT_GT(mesh.vertices.size(), 0u);
  EXPECT_LT(mesh.vertices.size(), 200u * 4u);
  const uint64_t settled = font->generation();
  world.Step();
  world.Step();
  EXPECT_EQ(font->generation(), settled);
  UiMeshData later;
  text->BuildMesh(later);
  EXPECT_EQ(later.vertices.size(), mesh.vertices.size());
  // Back to a short text: its glyphs come back into the atlas.
  text->SetText("ab");
  world.Step();
  mesh.Clear();
  text->BuildMesh(mesh);
  EXPECT_EQ(mesh.vertices.size(), 8u);
  Screen::Reset();
}

}  // namespace
}  // namespace platform
