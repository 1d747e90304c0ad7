// The backlog view: formatting tags removed, rows cut to the list's width,
// characters per row measured once, text handed over before the first frame,
// opening at the end, and one common font size for the visible rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui_rect.h"
#include "story_ui/backlog_ui.h"
#include "tests/story_ui/game_ui_fixture.h"

namespace kestrova::player::ui {
namespace {

using testing::GameUITest;
using Rows = std::vector<std::string>;

TEST(BacklogStrip, RemovesBoldItalicSizeAndColourOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Mia: <b><color=#ff0000>Hello</color></b> you", "Mia: Hello you"},
      {"<size=40>Big</size> <i>it</i>", "Big it"},
      {"< b >spaced</ b >", "spaced"},
      {"<u>under</u> <sprite=1>", "<u>under</u> <sprite=1>"},
      {"a < b and c > d", "a < b and c > d"},
      {"x <b", "x <b"},  // no '>' after it: the scan ends
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BacklogUI::StripFormatting(c.in), c.out) << c.in;
}

TEST(BacklogRows, CutAtWhiteSpaceWithinTheWidthAndNeverAcrossLineBreaks) {
  struct Case {
    std::string text;
    int n;
    Rows rows;
  } cases[] = {
      {"Anna: Home freedom", 10, {"Anna: Home", "freedom"}},  // exactly 10, the blank between belongs to no row
      {"one two\n\n\nthree four", 20, {"one two", "three four"}},
      {"  lead", 10, {"lead"}},
      {"abcdefghijkl mn", 5, {"abcde", "fghij", "kl mn"}},  // an over-long run is cut, nothing lost
      {"あいうえお かきくけこ", 6, {"あいうえお", "かきくけこ"}},    // code points, not bytes
      {"", 10, {}},
      {" \n ", 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DynamicVScrollText::CutRows(c.text, c.n), c.rows) << c.text;
}

class BacklogViewTest : public GameUITest {
 protected:
  BacklogUI& backlog() { return *view->_backlog; }
  DynamicVScrollText& list() { return *backlog()._scrollView; }
  platform::Text& prototypeLabel() { return *list().itemPrototype->GetComponentInChildren<platform::Text>(true); }
  platform::Text* RowLabel(int index) {
    platform::SceneObject* row = list().RowObject(index);
    return row ? row->GetComponentInChildren<platform::Text>() : nullptr;
  }
};

TEST_F(BacklogViewTest, CharactersPerRowComeFromTheListWidthAndAMeasuredCharacterOnce) {
  // A 900-px list whose row font gives 'T' 20 px: 900 / 20 = 45.
  backlog().SetVisible(true);
  platform::RectOf(list().sceneObject())->SetSizeWithCurrentAnchors(0, 900);
  prototypeLabel().SetFontSize(40);
  EXPECT_EQ(list().charactersPerLine(), 45);
  prototypeLabel().SetFontSize(20);
  EXPECT_EQ(list().charactersPerLine(), 45) << "measured once";
}

TEST_F(BacklogViewTest, TextHandedOverBeforeTheFirstFrameLoadsThenAndTheViewOpensAtTheEnd) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Mia: line " + std::to_string(i) + "\n";
  backlog().SetVisible(true);
  backlog().UpdateContent(text);
  EXPECT_FALSE(backlog().started);
  EXPECT_TRUE(list().lines.empty());
  world.Step();  // first frame: the pending text loads
  EXPECT_EQ(list().totalItemCount(), 60);
  EXPECT_FALSE(backlog().pendingText);
  world.Step();
  EXPECT_FLOAT_EQ(backlog()._scrollbar->value(), 0);
  EXPECT_EQ(list().lastVisibleIndex(), 59);
  ASSERT_NE(RowLabel(59), nullptr);
  EXPECT_EQ(RowLabel(59)->text(), "Mia: line 59");
  EXPECT_EQ(RowLabel(0), nullptr) << "rows far above the view have no object";
  EXPECT_LT(list().activeRowCount(), 60);
}

// Laid out in real frames: the bar's title shows its one line, and a full row
// takes most of the list's width rather than two thirds of it.
TEST_F(BacklogViewTest, TitleIsDrawnAndRowsFillTheListWidth) {
  backlog().SetVisible(true);
  world.Step();
  std::string words = "Mia:";
  for (int i = 0; i < 80; ++i) words += " word";
  backlog().UpdateContent(words);
  world.Step();
  world.Step();
  platform::SceneObject* bar = backlog().sceneObject()->FindChild("TopBar");
  ASSERT_NE(bar, nullptr);
  auto* title = bar->FindChild("Title")->GetComponent<platform::Text>();
  EXPECT_EQ(title->text(), "Backlog");
  EXPECT_FALSE(title->layout().truncated);
  EXPECT_EQ(title->layout().glyphs.size(), 7u);

  const int full = list().lastVisibleIndex() - 1;  // the last row may be short
  ASSERT_GE(full, 0);
  platform::Text* row = RowLabel(full);
  ASSERT_NE(row, nullptr);
  const float width = platform::RectOf(row->sceneObject())->rect().width;
  EXPECT_GT(row->preferredWidth(), 0.85f * width) << row->text();
  EXPECT_LT(row->preferredWidth(), width);
}

TEST_F(BacklogViewTest, VisibleRowsShareTheLargestSizeAtWhichEachFitsOneLine) {
  backlog().SetVisible(true);
  world.Step();
  // Rows are cut for the width measured at size 30; with a best-fit maximum of
  // 60 a short row fits at 60, the longest row of n characters (size / 2 px
  // each) only below width / (n / 2), and every row takes that common size.
  const int n = list().charactersPerLine();
  prototypeLabel().SetResizeTextMaxSize(60);
  backlog().UpdateContent("short\n" + std::string(static_cast<size_t>(n), 'W'));
  ASSERT_EQ(list().lines.size(), 2u);
  const float width = platform::RectOf(RowLabel(0)->sceneObject())->rect().width;
  int expected = 60;
  while (expected > 14 && static_cast<float>(expected) * static_cast<float>(n) / 2 >= width) --expected;
  EXPECT_LT(expected, 60);
  EXPECT_EQ(backlog().fittedFontSize, expected);
  EXPECT_EQ(RowLabel(0)->fontSize(), expected);
  EXPECT_EQ(RowLabel(1)->fontSize(), expected);

  backlog().UpdateContent("short\nanother short one");
  EXPECT_EQ(backlog().fittedFontSize, 60) << "each load searches from the best-fit maximum again";
}

}  // namespace
}  // namespace kestrova::player::ui
