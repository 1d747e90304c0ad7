// The game UI facade over the built in-game UI: choices priced and bought
// through the host, visibility reports, the backlog path, captures, the
// missing-host and missing-dialog cases, and the canvas fit of captures.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/core/log.h"
#include "story_ui/game_ui.h"
#include "tests/story_ui/game_ui_fixture.h"

namespace kestrova::player::ui {
namespace {

using testing::GameUITest;

// Writes calls down in order, so a test can check both what the UI asked and when.
// IsChoiceAvailable and GetBacklogText leave no entry; the expected strings therefore never
// mention them.
class RecordingHost : public IGameUIHost {
 public:
  // An id that is not listed costs 0, the same as a free choice.
  std::map<std::string, int> prices;
  std::set<std::string> unknown;  // ids whose price is not known yet
  // When false, BuyChoice is logged but never calls onDone, which is how a failed purchase looks
  // to the UI.
  bool purchasesSucceed = true;
  std::string backlog = "Mia: Hello";
  std::vector<std::string> calls;

  int GetChoicePrice(const std::optional<std::string>& id) override {
    // A choice without an id is written as "-", so "price -" in an expected string means a free
    // option was priced.
    calls.push_back("price " + id.value_or("-"));
    auto it = id ? prices.find(*id) : prices.end();
    return it == prices.end() ? 0 : it->second;
  }
  // A choice without an id is available whatever the set holds.
  bool IsChoiceAvailable(const std::optional<std::string>& id) override { return !id || !unknown.count(*id); }
  void BuyChoice(const std::optional<std::string>& id, Action onDone) override {
    calls.push_back("buy " + id.value_or("-"));
    if (!purchasesSucceed) return;
    // The price must drop before onDone runs, because the UI asks for it again from there and
    // takes the option only once it costs nothing.
    if (id) prices[*id] = 0;
    onDone();
  }
  std::string GetBacklogText() override { return backlog; }
  void OnTextBoxShown(bool v) override { calls.push_back(std::string("textbox ") + (v ? "on" : "off")); }
  void OnQuestionsShown(bool v) override { calls.push_back(std::string("questions ") + (v ? "on" : "off")); }
  void OnBacklogVisible(bool v) override { calls.push_back(std::string("backlog ") + (v ? "on" : "off")); }

  // Joins the calls with ", " and empties the list, so the next Take reports only what came after
  // this one.
  std::string Take() {
    std::string out;
    for (const auto& c : calls) out += (out.empty() ? "" : ", ") + c;
    calls.clear();
    return out;
  }
};

class FacadeTest : public GameUITest {
 protected:
  FacadeTest() { ui.host = &host; }
  QuestionUI& questions() { return *view->_questions; }
  // Calls the option's handler directly, past the button and its interactable flag, so a refused
  // tap is refused by the option itself.
  void Tap(size_t option) { questions().options.at(option)->OnClick(); }

  // Declared before the facade that points to it, so it is destroyed after it and stays valid for
  // the facade's whole life.
  RecordingHost host;
  GameUI ui;
};

TEST_F(FacadeTest, InstallsItselfAsTheTextUIAndLeavesOnDestruction) {
  EXPECT_EQ(Content::textUI(), &ui);
  {
    // The newest facade takes the place of the one before. When it goes, the slot becomes empty;
    // the older facade is not put back although it still exists.
    GameUI second;
    EXPECT_EQ(Content::textUI(), &second);
  }
  EXPECT_EQ(Content::textUI(), nullptr);
}

TEST_F(FacadeTest, FreeChoiceRunsAtOncePremiumIsBoughtFirstAndAFailedPurchaseChangesNothing) {
  host.prices = {{"rose", 30}};
  std::vector<std::string> taken;
  ui.AddQuestion("Stay", std::nullopt, [&] { taken.push_back("stay"); });
  ui.AddQuestion("Give a rose", "rose", [&] { taken.push_back("rose"); });
  // Adding an option first reports the list as shown and then prices the option, once per option,
  // even when the list is already visible.
  EXPECT_EQ(host.Take(), "questions on, price -, questions on, price rose");
  ASSERT_EQ(questions().options.size(), 2u);
  EXPECT_FALSE(questions().options[0]->_priceText) << "the normal template has no price label";
  EXPECT_EQ(questions().options[1]->_priceText->text(), "30");
  EXPECT_EQ(questions().options[1]->_choiceText->text(), "Give a rose");
  // Looked up by name below the option's own object, so the mark is known to belong to this
  // option.
  platform::SceneObject* badge = questions().options[1]->sceneObject()->FindChild("PriceBadge");
  ASSERT_NE(badge, nullptr);
  ASSERT_NE(badge->FindChild("RubyMark"), nullptr) << "the price shows it is rubies";
  EXPECT_TRUE(badge->FindChild("RubyMark")->activeInHierarchy());

  host.purchasesSucceed = false;
  Tap(1);
  // A tap asks for the price again instead of relying on the one shown. At 30 it leads to a
  // purchase, and as onDone never comes, nothing further happens.
  EXPECT_EQ(host.Take(), "price rose, buy rose");
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(questions().options.size(), 2u) << "the options stay for another tap";

  host.purchasesSucceed = true;
  Tap(1);
  // After the purchase the price is read a second time. It is now 0, so the action runs in the
  // same tap.
  EXPECT_EQ(host.Take(), "price rose, buy rose, price rose");
  EXPECT_EQ(taken, std::vector<std::string>{"rose"});

  Tap(0);
  Tap(0);  // every tap runs the action again until the list is cleared
  // At price 0 no "buy" is logged: a free option goes straight to its action.
  EXPECT_EQ(host.Take(), "price -, price -");
  EXPECT_EQ(taken, (std::vector<std::string>{"rose", "stay", "stay"}));
}

// An option whose price is not known yet shows dimmed, priced "…", and takes
// no tap; priced again once the host knows, it is bought like any other.
TEST_F(FacadeTest, OptionWithAnUnknownPriceWaitsUntilItIsPricedAgain) {
  host.unknown = {"rose"};
  std::vector<std::string> taken;
  ui.AddQuestion("Stay", std::nullopt, [&] { taken.push_back("stay"); });
  ui.AddQuestion("Give a rose", "rose", [&] { taken.push_back("rose"); });
  world.Step();
  ASSERT_EQ(questions().options.size(), 2u);
  QuestionChoiceUI& waiting = *questions().options[1];
  EXPECT_FALSE(waiting.available());
  ASSERT_TRUE(waiting._priceText);
  EXPECT_EQ(waiting._priceText->text(), "\u2026");
  // The button is switched off as well, but the tap below does not go through it, so both guards
  // are checked separately.
  EXPECT_FALSE(waiting.sceneObject()->GetComponent<platform::Button>()->interactable);
  EXPECT_LT(waiting._choiceText->color().a, 0.5f);
  EXPECT_TRUE(questions().options[0]->available());
  // Drops the calls made while the options were added, so that the empty Take below speaks for the
  // tap alone.
  host.calls.clear();
  Tap(1);
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(host.Take(), "") << "not priced, not bought";

  host.unknown.clear();
  // Set before the refresh, since refreshing is what reads the availability and the price again;
  // the order of the options must survive it.
  host.prices = {{"rose", 30}};
  ui.RefreshQuestions();
  world.Step();
  ASSERT_EQ(questions().options.size(), 2u);
  // The option is fetched again from the list rather than through the earlier reference, so the
  // check also holds if refreshing rebuilds the options.
  EXPECT_TRUE(questions().options[1]->available());
  EXPECT_EQ(questions().options[1]->_priceText->text(), "30");
  EXPECT_EQ(questions().options[0]->_choiceText->text(), "Stay");
  host.calls.clear();
  Tap(1);
  EXPECT_EQ(host.Take(), "price rose, buy rose, price rose");
  EXPECT_EQ(taken, std::vector<std::string>{"rose"});
}

// A choice longer than its option is cut with "…" once laid out; a short one is left alone.
TEST_F(FacadeTest, LongChoiceIsCutWithAnEllipsisInItsLaidOutFrame) {
  const std::string longText(300, 'w');
  // No action is needed here, as none of these options is tapped.
  ui.AddQuestion("Stay", std::nullopt, nullptr);
  ui.AddQuestion(longText, std::nullopt, nullptr);
  ui.AddQuestion(longText, "rose", nullptr);
  // The cut depends on the width and height of the label's frame, which are known only after
  // layout, so the text is read after two steps.
  for (int i = 0; i < 2; ++i) world.Step();
  ASSERT_EQ(questions().options.size(), 3u);
  EXPECT_EQ(questions().options[0]->_choiceText->text(), "Stay");
  // Index 1 is a free option and index 2 a premium one: the two templates have different room for
  // the label, and both must cut.
  for (size_t i : {1u, 2u}) {
    SCOPED_TRACE(i);
    platform::Text& label = *questions().options[i]->_choiceText;
    const std::string& shown = label.text();
    // Guards the substr below: with fewer than 3 bytes, size() - 3 would wrap around and substr
    // would throw.
    ASSERT_GE(shown.size(), 3u);
    // The ellipsis is one character but three bytes in UTF-8, hence the tail of three bytes.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
    EXPECT_LT(shown.size(), longText.size());
    // The string itself was shortened until it fits, so the layout has nothing left to cut off.
    EXPECT_FALSE(label.layout().truncated);
    EXPECT_GT(label.layout().lines.size(), 1u) << "cut at the last line, not the first";
  }
}

TEST_F(FacadeTest, APurchaseThatLeavesThePriceIsReportedInsteadOfBuyingForEver) {
  // Confirms the purchase without lowering the price, which would send a UI that simply retries
  // after onDone round in circles.
  class StubbornHost : public RecordingHost {
    void BuyChoice(const std::optional<std::string>& id, Action onDone) override {
      calls.push_back("buy " + id.value_or("-"));
      onDone();  // says yes, but the price stays
    }
  } stubborn;
  stubborn.prices = {{"gem", 5}};
  ui.host = &stubborn;
  bool taken = false;
  ui.AddQuestion("Pay", "gem", [&] { taken = true; });
  stubborn.calls.clear();
  platform::LogCapture log;
  Tap(0);
  EXPECT_FALSE(taken);
  // One purchase and one second look at the price, then it stops: the price is still 5, so the
  // option is not taken and the error names the amount.
  EXPECT_EQ(stubborn.Take(), "price gem, buy gem, price gem");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "still costs 5"));
}

TEST_F(FacadeTest, VisibilityReportsReachTheHostOncePerCall) {
  ui.AddQuestion("a", std::nullopt, nullptr);
  ui.AddQuestion("b", std::nullopt, nullptr);
  ui.AddQuestion("c", std::nullopt, nullptr);
  EXPECT_TRUE(questions().sceneObject()->activeSelf());
  host.calls.clear();
  ui.ClearQuestions();
  // One report for the whole list, not one for each of the three options removed.
  EXPECT_EQ(host.Take(), "questions off");
  EXPECT_FALSE(questions().sceneObject()->activeSelf());
  EXPECT_TRUE(questions().options.empty());

  ui.SetTextBoxVisible(true);
  ui.SetTextBoxVisible(false);
  EXPECT_EQ(host.Take(), "textbox on, textbox off");
}

TEST_F(FacadeTest, WithoutAHostOptionsShowButCannotBeTakenAndTheFactIsLogged) {
  ui.host = nullptr;
  platform::LogCapture log;
  bool taken = false;
  ui.SetTextBoxVisible(true);  // shows, tells nobody
  EXPECT_TRUE(box().sceneObject()->activeSelf());
  ui.AddQuestion("Go", "x", [&] { taken = true; });
  // The option is still listed without a host to price it; only taking it fails, and the error is
  // logged.
  ASSERT_EQ(questions().options.size(), 1u);
  Tap(0);
  EXPECT_FALSE(taken);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "no host"));
  // There is no host to supply the backlog text, so the request to show it leaves the panel
  // closed.
  ui.OnBacklogVisible(true);
  EXPECT_FALSE(view->_backlog->sceneObject()->activeSelf());
}

TEST_F(FacadeTest, BacklogOpensOnlyWithTextAndEveryCloseIsReported) {
  // Only spaces, a line break and a tab: this counts as no text. The panel stays closed and the
  // host is told "off" instead of "on".
  host.backlog = " \n\t ";
  view->OnBacklogBtn();
  EXPECT_EQ(host.Take(), "backlog off");
  EXPECT_FALSE(view->_backlog->sceneObject()->activeSelf());

  host.backlog = "Mia: Hello\nLeo: Hi";
  view->OnBacklogBtn();
  EXPECT_EQ(host.Take(), "backlog on");
  EXPECT_TRUE(view->_backlog->sceneObject()->activeSelf());
  ui.HideBacklog();
  EXPECT_EQ(host.Take(), "backlog off, backlog off");  // the view's close, then the hide itself
  EXPECT_FALSE(view->_backlog->sceneObject()->activeSelf());

  view->OnBacklogBtn();
  // Drops the "backlog on" of the reopening, so only the report of the panel's own close button is
  // left.
  host.calls.clear();
  view->_backlog->OnClose();
  EXPECT_EQ(host.Take(), "backlog off");
}

TEST_F(FacadeTest, JapaneseOptionsArePlainWrappedAndKeepTheirSpaces) {
  // In the first row the tags go, the space becomes a no-break space and three dots become one
  // ellipsis; the resulting 8 characters fit the limit of 18 and stay on one line. In the second,
  // six characters at four per line break after the fourth. A limit of 0 turns off all of this,
  // not just the wrapping, and so does a layout that is not Japanese.
  struct Case {
    bool japanese;
    int charsPerLine;
    std::string in, shown;
  } cases[] = {
      {true, 18, "<color=#ff0000>はい</color> そうです...", "はい\u00A0そうです…"},
      {true, 4, "あいうえおか", "あいうえ\nおか"},
      {true, 0, "<b>はい</b> そう", "<b>はい</b> そう"},  // no wrap: used unchanged
      {false, 18, "<b>Yes</b> please", "<b>Yes</b> please"},
  };
  for (const Case& c : cases) {
    ui.SetJapaneseLayout(c.japanese);
    // Set before the option is added, because the text is prepared at that moment.
    questions()._jpCharsPerLine = c.charsPerLine;
    ui.AddQuestion(c.in, std::nullopt, nullptr);
    EXPECT_EQ(questions().options.back()->_choiceText->text(), c.shown) << c.in;
    ui.ClearQuestions();
  }
}

TEST_F(FacadeTest, TextAndModesReachTheTextBox) {
  ui.ShowText("Mia", "Hello there");
  EXPECT_FALSE(ui.IsTextComplete());
  EXPECT_EQ(box()._speaker->text(), "Mia");
  ui.FinishTyping();
  EXPECT_TRUE(ui.IsTextComplete());
  EXPECT_EQ(box()._text->text(), "Hello there");
  ui.SetJapaneseLayout(true);
  EXPECT_TRUE(ui.IsJapaneseLayout());
  EXPECT_TRUE(questions().japanese);
  // The flag says whether the UI is to be visible: false hides the whole view and true brings it
  // back.
  ui.SetCaptureMode(false);
  EXPECT_FALSE(view->sceneObject()->activeSelf());
  ui.SetCaptureMode(true);
  EXPECT_TRUE(view->sceneObject()->activeSelf());
}

TEST_F(FacadeTest, DialogCallsWithoutADialogLayerAreLoggedAndDropped) {
  platform::LogCapture log;
  bool closed = false;
  ui.ShowPopup("t", "m", [&] { closed = true; });
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "no dialog layer"));
  // Nothing was opened by the dropped call, so there is nothing to go back from.
  EXPECT_FALSE(ui.BackTopmost());
  ui.CloseModals();
  // The close action of a dropped popup is not run, neither at once nor by CloseModals; a caller
  // waiting for it gets no answer.
  EXPECT_FALSE(closed);
}

TEST(CanvasFit, ThreeScalerModes) {
  platform::World world;
  auto* object = platform::SceneObject::Create("canvas");
  auto* scaler = object->AddComponent<platform::CanvasScaler>();
  scaler->referenceResolution = {720, 1280};
  // Counts only in the constant pixel size mode; the fits that scale with the screen give the same
  // result whatever it is.
  scaler->scaleFactor = 2;
  // A 720x1280 rect centred on its anchor, so a change of size shows directly in the offsets.
  const glm::vec2 offMin{-360, -640}, offMax{360, 640}, pivot{0.5f, 0.5f}, size{720, 1280};

  // Scale with screen size into a 1080x1920 texture at orthographic size 5:
  // the rect keeps the reference height and takes the texture's aspect.
  scaler->uiScaleMode = platform::ScaleMode::ScaleWithScreenSize;
  auto fit = GameUIView::ComputeCanvasFit(scaler, offMin, offMax, pivot, size, 5, 1080, 1920);
  // 1080 / 1920 equals 720 / 1280, so the rect keeps its size. Orthographic size 5 makes the view
  // 10 units high, and 10 / 1280 is the scale.
  ASSERT_TRUE(fit);
  EXPECT_FLOAT_EQ(fit->offsetMin.x, -360);
  EXPECT_FLOAT_EQ(fit->offsetMax.y, 640);
  EXPECT_FLOAT_EQ(fit->scale.x, 2 * 5.0f / 1280);
  // A wider texture (1000x1000) widens the rect around its pivot.
  fit = GameUIView::ComputeCanvasFit(scaler, offMin, offMax, {0, 0}, size, 5, 1000, 1000);
  // At aspect 1 the width becomes 1280, which is 560 more than before. With the pivot at the left
  // all of it goes to the right edge: 360 + 560 = 920.
  ASSERT_TRUE(fit);
  EXPECT_FLOAT_EQ(fit->offsetMin.x, -360);           // pivot at the left: only the right edge moves
  EXPECT_FLOAT_EQ(fit->offsetMax.x, 360 + (1280 - 720));
  EXPECT_FLOAT_EQ(fit->offsetMax.y, 640);

  // Constant pixel size: the texture's size over the scale factor, scale 10 / (k h).
  scaler->uiScaleMode = platform::ScaleMode::ConstantPixelSize;
  fit = GameUIView::ComputeCanvasFit(scaler, offMin, offMax, pivot, size, 5, 400, 800);
  // A scale factor of 2 gives k = 0.5, so 400x800 pixels become a rect of 200x400, reaching 100
  // and 200 from the centre. The scale is 10 / 400 = 0.025.
  ASSERT_TRUE(fit);
  EXPECT_FLOAT_EQ(fit->offsetMin.x, -100);
  EXPECT_FLOAT_EQ(fit->offsetMax.y, 200);
  EXPECT_FLOAT_EQ(fit->scale.x, 10.0f / (0.5f * 800));
  EXPECT_FLOAT_EQ(fit->scale.z, 0);
  // No scaler: k = 1.
  fit = GameUIView::ComputeCanvasFit(nullptr, offMin, offMax, pivot, size, 5, 400, 800);
  // The rect now has the texture's full 400x800, so the right edge lies at 200 and the scale
  // halves to 0.0125.
  ASSERT_TRUE(fit);
  EXPECT_FLOAT_EQ(fit->offsetMax.x, 200);
  EXPECT_FLOAT_EQ(fit->scale.y, 10.0f / 800);

  // Constant physical size cannot be fitted: logged, nothing to apply.
  scaler->uiScaleMode = platform::ScaleMode::ConstantPhysicalSize;
  // Starts capturing before the call, since the error is logged while the fit is computed.
  platform::LogCapture log;
  EXPECT_FALSE(GameUIView::ComputeCanvasFit(scaler, offMin, offMax, pivot, size, 5, 400, 800));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Canvas Scaler mode not supported."));
}

}  // namespace
}  // namespace kestrova::player::ui
