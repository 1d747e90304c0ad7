// The backlog view: formatting tags removed, rows cut to the list's width,
// characters per row measured once, text handed over before the first frame,
// opening at the end, and one common font size for the visible rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui_rect.h"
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
};

TEST_F(BacklogViewTest, CharactersPerRowComeFromTheListWidthAndAMeasuredCharacterOnce) {
  // A 900-px list whose row font gives 'T' 20 px: trunc(900 / 1.5) / 20 = 30.
  backlog().SetVisible(true);
  platform::RectOf(list().sceneObject())->SetSizeWithCurrentAnchors(0, 900);
  list().rowTemplate->label->SetFontSize(40);
  EXPECT_EQ(list().charactersPerLine(), 30);
  list().rowTemplate->label->SetFontSize(20);
  EXPECT_EQ(list().charactersPerLine(), 30) << "measured once";
}

TEST_F(BacklogViewTest, TextHandedOverBeforeTheFirstFrameLoadsThenAndTheViewOpensAtTheEnd) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Mia: line " + std::to_string(i) + "\n";
  backlog().SetVisible(true);
  backlog().UpdateContent(text);
  EXPECT_FALSE(backlog().started);
  EXPECT_TRUE(list().lines.empty());
  world.Step();  // first frame: the pending text loads, scrolled to the top
  EXPECT_EQ(list().totalCount(), 60);
  EXPECT_FALSE(backlog().pendingText);
  world.Step();  // a frame later: the end is in view
  EXPECT_FLOAT_EQ(list().normalizedPosition(), 0);
  ASSERT_FALSE(list().boundRows().empty());
  EXPECT_EQ(list().boundRows().back().first, 59);
  EXPECT_EQ(list().boundRows().back().second->label->text(), "Mia: line 59");
  // Only the visible rows have objects.
  const int visible = static_cast<int>(list().viewportSize() / list().rowHeight()) + 2;
  EXPECT_LE(static_cast<int>(list().boundRows().size()), visible);
}

TEST_F(BacklogViewTest, VisibleRowsShareTheLargestSizeAtWhichEachFitsOneLine) {
  backlog().SetVisible(true);
  world.Step();
  // Row labels are 720 - 64 wide; with n characters per row from size 30 (15 px for 'T')
  // every row fits at 30 except a long one without breaks, which shrinks all of them.
  list().rowTemplate->label->SetFontSize(30);
  backlog().UpdateContent("short\nanother short one");
  EXPECT_EQ(backlog().fittedFontSize, 30);
  for (auto& [index, row] : list().boundRows()) EXPECT_EQ(row->label->fontSize(), 30) << index;

  const int n = list().charactersPerLine();
  const float width = platform::RectOf(list().boundRows()[0].second->label->sceneObject())->rect().width;
  backlog().UpdateContent("short\n" + std::string(static_cast<size_t>(n), 'W'));
  // The full row of n characters must stay under the width: size * n / 2 < width.
  int expected = 30;
  while (expected > 14 && static_cast<float>(expected) * static_cast<float>(n) / 2 >= width) --expected;
  EXPECT_EQ(backlog().fittedFontSize, expected);
  for (auto& [index, row] : list().boundRows()) EXPECT_EQ(row->label->fontSize(), expected) << index;
}

}  // namespace
}  // namespace kestrova::player::ui
