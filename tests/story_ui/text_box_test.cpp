// The text box: the reveal rate whatever the frame rate, typing finished by a
// tap, a hide or a capture, the speaker plate's three widths, the Japanese
// layout's wrap and font-size rule, and the background opacity.

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <string>

#include "platform/ui/ui_rect.h"
#include "story_ui/rich_text_reveal.h"
#include "tests/story_ui/game_ui_fixture.h"

namespace kestrova::player::ui {
namespace {

using testing::GameUITest;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(GameUITest, RevealTakesTheSameTimeAtEveryFrameRate) {
  // 250 visible characters at 100 a second, the colour tag costing nothing.
  const std::string text = "<color=#ff0000>" + Repeat("a", 50) + "</color>" + Repeat("b", 200);
  for (int fps : {24, 30, 60, 144}) {
    SCOPED_TRACE(fps);
    box().SetText(text);
    ASSERT_TRUE(box().reveal);
    const double dt = 1.0 / fps;
    int frames = 0;
    while (box().reveal && frames < 10000) {
      box().Tick(dt);
      ++frames;
      if (frames == fps) {  // one second in: exactly 100 characters show
        RichTextReveal expected(text);
        EXPECT_EQ(box()._text->text(), expected.GetText(100));
      }
    }
    // Complete in the frame in which 2.5 seconds are reached, not one later.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(2.5 * fps - 1e-9)));
    EXPECT_EQ(box()._text->text(), RichTextReveal(text).GetText(250));
  }
}

TEST_F(GameUITest, RevealFollowsTheWorldsFrameTimeOnlyWhileTheBoxIsActive) {
  world.SetFixedDeltaTime(0.1);
  box().SetVisible(true);
  box().SetText(Repeat("x", 30));
  world.Step();  // 0.1 s: 10 characters
  EXPECT_EQ(box()._text->text(), RichTextReveal(Repeat("x", 30)).GetText(10));
  // Hidden mid-reveal: complete when it comes back, and no longer typing.
  box().SetVisible(false);
  EXPECT_FALSE(box().reveal);
  box().SetVisible(true);
  EXPECT_EQ(box()._text->text(), RichTextReveal(Repeat("x", 30)).GetText(30));
}

TEST_F(GameUITest, TextShowsWholeWithoutTypingAndFinishTypingOnlyActsWhileTyping) {
  box().UseTypeAnimation = false;
  box().SetText("<b>Hi</b> there");
  EXPECT_FALSE(box().reveal);
  EXPECT_EQ(box()._text->text(), "<b>Hi</b> there");  // tags kept for the label
  EXPECT_FALSE(box().FinishTyping());
  EXPECT_EQ(box()._text->text(), "<b>Hi</b> there");

  box().UseTypeAnimation = true;
  box().SetText("<b>Hi</b> there");
  EXPECT_EQ(box()._text->text(), "");
  EXPECT_TRUE(box().FinishTyping());
  EXPECT_EQ(box()._text->text(), RichTextReveal("<b>Hi</b> there").GetText(8));
  EXPECT_FALSE(box().reveal);

  box().SetText("<b></b>");  // tags only: ends on the first step
  box().Tick(1.0 / 30);
  EXPECT_FALSE(box().reveal);
  box().SetText("");
  EXPECT_EQ(box()._text->text(), "");
  EXPECT_FALSE(box().reveal);
}

TEST_F(GameUITest, SpeakerPlateKeepsItsLeastWidthGrowsWithTheNameAndStopsAtTheBox) {
  // The default layout: plate 180 wide at least, 24 padding a side, the room
  // up to the buttons 688 - 16 - 354 - 12 = 306, names at size 30 (15 px a
  // character with the fixed metrics).
  struct Case {
    std::string name;
    float width;
    bool fitter;
    bool bestFit;
  } cases[] = {
      {"Al", 180, false, true},                           // 30 + 48 < 180
      {"Alexandra Bright", 16 * 15 + 48, true, false},     // fits between
      {std::string(40, 'W'), 306, false, true},            // 648 > 306: shrinks into the widest plate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box().SetSpeaker(c.name);
    platform::Canvas::UpdateCanvasesNow();
    EXPECT_TRUE(box()._speakerBox->activeSelf());
    EXPECT_FLOAT_EQ(platform::RectOf(box()._speakerBg->sceneObject())->rect().width, c.width);
    EXPECT_EQ(box().speakerFitter->enabled(), c.fitter);
    EXPECT_EQ(box()._speaker->resizeTextForBestFit(), c.bestFit);
    EXPECT_EQ(box()._speaker->fontSize(), 30);
  }
  EXPECT_FLOAT_EQ(GameTextUI::speakerMinWidth, 180);
  box().SetSpeaker("Mia Rose");
  EXPECT_EQ(box()._speaker->text(), "Mia\u00A0Rose");  // never breaks across lines
  box().SetSpeaker("");
  EXPECT_FALSE(box()._speakerBox->activeSelf());
}

// However long the name, the laid-out plate ends left of the Log, Auto and Hide buttons.
TEST_F(GameUITest, LongSpeakerNameStaysClearOfTheButtonsInALaidOutFrame) {
  box().SetSpeaker("Alexandrina Bartholomew-Wolkonsky the Third");
  box().SetText("Hello");
  world.Step();
  world.Step();
  auto corners = [](platform::SceneObject* object) {
    std::array<glm::vec3, 4> c;
    platform::RectOf(object)->GetWorldCorners(c.data());
    return c;  // bottom-left, top-left, top-right, bottom-right
  };
  const float plateRight = corners(box()._speakerBg->sceneObject())[2].x;
  const float plateTop = corners(box()._speakerBg->sceneObject())[1].y;
  for (const char* name : {"BacklogBtn", "AutoOffBtn", "CloseBtn"}) {
    SCOPED_TRACE(name);
    platform::SceneObject* button = box().sceneObject()->FindChild(name);
    ASSERT_NE(button, nullptr);
    const auto c = corners(button);
    const bool apart = plateRight <= c[0].x || plateTop <= c[0].y;
    EXPECT_TRUE(apart) << "plate right " << plateRight << ", button left " << c[0].x;
  }
}

TEST_F(GameUITest, JapaneseLayoutWrapsPlainTextAndSizesTheFontToEighteenCharactersALine) {
  box().SetJapaneseLayout(true);
  EXPECT_TRUE(box().IsJapaneseLayout());
  EXPECT_FALSE(box()._text->sceneObject()->activeSelf());
  box().UseTypeAnimation = false;
  box().SetText("<color=#ff0000>こんにちは</color>...\nまた明日");
  // 18 hiragana at size 16 measure 144 px; the text rect is 720 - 2*16 - 2*32 = 624 wide.
  EXPECT_FLOAT_EQ(box().jpReferenceWidth, 144);
  EXPECT_EQ(box()._textJp->fontSize(), static_cast<int>(624.0f * 16 / 144));
  const std::string shown = box()._textJp->text();
  EXPECT_EQ(shown.find('<'), std::string::npos);
  EXPECT_EQ(shown.find("..."), std::string::npos);
  EXPECT_NE(shown.find("…"), std::string::npos);
  EXPECT_EQ(shown.find('\n'), std::string::npos) << "a short text fits one line";
  // A long line wraps at 18 characters.
  box().SetText(Repeat("あ", 40));
  const std::string wrapped = box()._textJp->text();
  EXPECT_EQ(wrapped.substr(0, wrapped.find('\n')), Repeat("あ", 18));
}

TEST_F(GameUITest, BackgroundOpacityIsClampedAndKeepsTheColour) {
  const platform::Color before = box()._textBg->color();
  for (auto [in, out] : {std::pair{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}}) {
    box().SetBackgroundAlpha(in);
    EXPECT_FLOAT_EQ(box().backgroundAlpha, out);
    EXPECT_FLOAT_EQ(box()._textBg->color().a, out);
    EXPECT_FLOAT_EQ(box()._speakerBg->color().a, out);
    EXPECT_FLOAT_EQ(box()._textBg->color().r, before.r);
  }
}

TEST_F(GameUITest, AutoButtonsShowTheCurrentStateAndReadyIconFollows) {
  box().SetAutoButtons(true);
  EXPECT_TRUE(box()._autoOnBtn->activeSelf());
  EXPECT_FALSE(box()._autoOffBtn->activeSelf());
  box().SetAutoButtons(false);
  EXPECT_FALSE(box()._autoOnBtn->activeSelf());
  EXPECT_TRUE(box()._autoOffBtn->activeSelf());
  box().SetReadyIconVisible(true);
  EXPECT_TRUE(box()._readyIcon->activeSelf());
  box().SetReadyIconVisible(false);
  EXPECT_FALSE(box()._readyIcon->activeSelf());
}

}  // namespace
}  // namespace kestrova::player::ui
