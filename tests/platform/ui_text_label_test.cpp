// The Text label over its rect with the fixed font: at size 10 a code point
// advances 5 (bold 6), a line is 12.5 tall with its baseline 10 down, and a
// glyph is a box 4 wide and 7 tall standing on the baseline.

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/canvas.h"
#include "platform/text/font.h"
#include "platform/core/scene_object.h"
#include "platform/core/screen.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"

namespace platform {
namespace {

class TextLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(200, 100);
    canvas_ = SceneObject::Create("canvas");
    canvas_->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("label");
    o->SetParent(canvas_, false);
    rect_ = o->AddComponent<UiRect>();
    rect_->SetAnchors({0, 0}, {0, 0});
    rect_->SetPivot({0, 0});
    rect_->SetSizeDelta({100, 50});
    text_ = o->AddComponent<Text>();
    font_ = std::make_shared<FixedFont>();
    text_->SetFont(font_);
    text_->SetFontSize(10);
  }
  void TearDown() override { Screen::Reset(); }

  UiMeshData Mesh() {
    UiMeshData mesh;
    text_->BuildMesh(mesh);
    return mesh;
  }

  World world_;
  SceneObject* canvas_ = nullptr;
  UiRect* rect_ = nullptr;
  Text* text_ = nullptr;
  std::shared_ptr<FixedFont> font_;
};

TEST_F(TextLabelTest, LaysOutOncePerChangeNeverPerFrame) {
  text_->SetText("hello world");
  world_.Step();
  const int first = text_->layoutCount();
  EXPECT_GE(first, 1);
  const int glyphFetches = font_->glyphRequests();
  for (int i = 0; i < 5; ++i) world_.Step();
  EXPECT_EQ(text_->layoutCount(), first) << "unchanged frames";
  EXPECT_EQ(font_->glyphRequests(), glyphFetches) << "unchanged frames fetch no glyphs";

  struct Change {
    const char* name;
    std::function<void()> apply;
    int layouts;
  } const changes[] = {
      {"same text again", [&] { text_->SetText("hello world"); }, 0},
      {"colour", [&] { text_->SetColor(Color(1, 0, 0, 0.5f)); }, 0},
      {"rect moved, same size", [&] { rect_->SetAnchoredPosition({20, 10}); }, 0},
      {"new text", [&] { text_->SetText("hello there"); }, 1},
      {"font size", [&] { text_->SetFontSize(12); }, 1},
      {"same font size", [&] { text_->SetFontSize(12); }, 0},
      {"alignment", [&] { text_->SetAlignment(TextAnchor::MiddleCenter); }, 1},
      {"rect resized", [&] { rect_->SetSizeDelta({80, 50}); }, 1},
      {"text and size in one frame", [&] { text_->SetText("x"); text_->SetFontSize(14); }, 1},
  };
  for (const Change& c : changes) {
    const int before = text_->layoutCount();
    c.apply();
    world_.Step();
    world_.Step();
    EXPECT_EQ(text_->layoutCount() - before, c.layouts) << c.name;
  }

  // A text typing out changes every frame: one layout each, no more.
  const int before = text_->layoutCount();
  const char* reveal[] = {"<b>a</b><color=#00000000>bc</color>", "<b>ab</b><color=#00000000>c</color>", "<b>abc</b>"};
  for (const char* t : reveal) {
    text_->SetText(t);
    world_.Step();
  }
  EXPECT_EQ(text_->layoutCount() - before, 3);
}

TEST_F(TextLabelTest, QuadsStandOnTheBaselineInTheRect) {
  text_->SetText("ab c\nd");
  const UiMeshData mesh = Mesh();
  // Spaces and line breaks draw nothing: a, b, c, d.
  ASSERT_EQ(mesh.vertices.size(), 16u);
  // Rect is 100x50 with the pivot at its bottom left: the first baseline is 10 below the top.
  auto corner = [&](size_t quad) { return glm::vec2(mesh.vertices[quad * 4].position); };
  const glm::vec2 want[] = {{0, 40}, {5, 40}, {15, 40}, {0, 27.5f}};
  for (size_t q = 0; q < 4; ++q) {
    EXPECT_FLOAT_EQ(corner(q).x, want[q].x) << q;
    EXPECT_FLOAT_EQ(corner(q).y, want[q].y) << q;
  }
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.x, 4) << "box width: 0.8 of the advance";
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.y, 47) << "box height: 0.7 of the ascent";

  // A centred pivot moves the quads with the rect's origin without a new layout.
  const int layouts = text_->layoutCount();
  rect_->SetPivot({0.5f, 0.5f});
  const UiMeshData moved = Mesh();
  EXPECT_FLOAT_EQ(moved.vertices[0].position.x, -50);
  EXPECT_FLOAT_EQ(moved.vertices[0].position.y, 15);
  EXPECT_EQ(text_->layoutCount(), layouts);
}

TEST_F(TextLabelTest, ScaledCanvasDrawsGlyphsAtScreenSizeInTheSamePlaces) {
  text_->SetText("ab");
  world_.Step();
  const UiMeshData plain = Mesh();
  EXPECT_EQ(font_->lastGlyphSize(), 10);
  const int layouts = text_->layoutCount();
  canvas_->GetComponent<Canvas>()->SetScaleFactor(2);
  world_.Step();
  EXPECT_EQ(font_->lastGlyphSize(), 20) << "images drawn for twice the pixels";
  const UiMeshData scaled = Mesh();
  ASSERT_EQ(scaled.vertices.size(), plain.vertices.size());
  for (size_t i = 0; i < plain.vertices.size(); ++i) {
    EXPECT_FLOAT_EQ(scaled.vertices[i].position.x, plain.vertices[i].position.x) << i;
    EXPECT_FLOAT_EQ(scaled.vertices[i].position.y, plain.vertices[i].position.y) << i;
  }
  EXPECT_EQ(text_->layoutCount(), layouts) << "the layout is in canvas units and stays";
}

TEST_F(TextLabelTest, ColoursComeFromTheLabelAndTagsAndHiddenTextKeepsItsPlace) {
  text_->SetColor(Color(0, 0, 1, 0.5f));
  text_->SetText("a<color=#ff0000>b</color><color=#00000000>c</color>d");
  const UiMeshData mesh = Mesh();
  ASSERT_EQ(mesh.vertices.size(), 12u) << "the transparent c draws nothing";
  EXPECT_EQ(mesh.vertices[0].color, Color(0, 0, 1, 0.5f));
  EXPECT_EQ(mesh.vertices[4].color, Color(1, 0, 0, 0.5f)) << "tag colour, label alpha as a factor";
  EXPECT_FLOAT_EQ(mesh.vertices[8].position.x, 15) << "d stays after the hidden c";

  // Without rich text the tags are text.
  text_->SetSupportRichText(false);
  text_->SetText("<b>x</b>");
  EXPECT_EQ(Mesh().vertices.size(), 8u * 4u);
  EXPECT_FLOAT_EQ(text_->preferredWidth(), 40);
}

TEST_F(TextLabelTest, BestFitAndPreferredSizes) {
  text_->SetText("hello world");
  // One line is 5.5 * size wide and 1.25 * size tall: 100x50 fits size 18 on one
  // line, while wrapping to two lines (2.5 * size each way) fits 20.
  text_->SetResizeTextForBestFit(true);
  text_->SetResizeTextMinSize(10);
  text_->SetResizeTextMaxSize(40);
  EXPECT_EQ(text_->resolvedFontSize(), 20);
  text_->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  EXPECT_EQ(text_->resolvedFontSize(), 18);
  rect_->SetSizeDelta({1000, 1000});
  EXPECT_EQ(text_->resolvedFontSize(), 40) << "capped by the max";
  rect_->SetSizeDelta({10, 10});
  EXPECT_EQ(text_->resolvedFontSize(), 10) << "nothing fits: the min";

  // Preferred sizes use the label's own size, not the one best fit chose.
  text_->SetResizeTextForBestFit(false);
  text_->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
  rect_->SetSizeDelta({40, 50});
  EXPECT_FLOAT_EQ(text_->preferredWidth(), 55);
  EXPECT_FLOAT_EQ(text_->preferredHeight(), 25) << "wrapped to the rect's 40";
  const int layouts = text_->layoutCount();
  EXPECT_FLOAT_EQ(text_->preferredWidth(), 55);
  EXPECT_FLOAT_EQ(text_->preferredHeight(), 25);
  EXPECT_EQ(text_->layoutCount(), layouts) << "measured once per change";
  text_->SetText("<b>hello</b>");
  EXPECT_FLOAT_EQ(text_->preferredWidth(), 30);
  EXPECT_FLOAT_EQ(text_->GetCharacterAdvance(U'a', 20, FontStyle::Bold), 12);
}

TEST_F(TextLabelTest, CanvasBatchesTextUnderTheFontTexture) {
  text_->SetText("abc");
  world_.Step();
  Canvas* canvas = canvas_->GetComponent<Canvas>();
  EXPECT_EQ(canvas->batchCount(), 1);
  EXPECT_EQ(canvas->vertexCount(), 12);
  EXPECT_EQ(text_->mainTexture(), font_->texture());
  text_->SetText("");
  world_.Step();
  EXPECT_EQ(canvas->vertexCount(), 0);
}

}  // namespace
}  // namespace platform
