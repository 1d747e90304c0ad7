// Toggles, toggle groups, sliders and scrollbars: listener semantics, value
// rules and pointer drags.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "tests/platform/ui_widget_fixture.h"

namespace platform {
namespace {

// One value widget seen through the same five operations.
struct ValueWidget {
  std::string name;
  // Both setters take a float; the toggle's versions read any non-zero value as on.
  std::function<void(float)> set, setSilently;
  std::function<float()> get;
  // With layout true the listener goes in through AddLayoutListener, which RemoveAllListeners
  // leaves in place; with false it goes in through AddListener.
  std::function<void(std::function<void(float)>, bool layout)> listen;
  std::function<void()> removeRuntime;
};

class WidgetListenerTest : public UiWidgetFixture {
 protected:
  // Builds one widget of each kind on the canvas and wraps it in lambdas that hold its raw
  // pointer, so the returned list must not be used after TearDown has destroyed the world. The
  // boxes overlap, which does no harm as long as the test sends no pointer input.
  std::vector<ValueWidget> Widgets() {
    std::vector<ValueWidget> out;
    auto* toggle = Box(root(), "toggle", {0, 0}, {20, 20})->sceneObject()->AddComponent<Toggle>();
    out.push_back({"toggle", [toggle](float v) { toggle->SetIsOn(v != 0); },
                   [toggle](float v) { toggle->SetIsOnWithoutNotify(v != 0); },
                   [toggle] { return toggle->isOn() ? 1.0f : 0.0f; },
                   [toggle](std::function<void(float)> f, bool layout) {
                     // Turns the toggle's bool into 1 or 0 so that one recorder serves all three
                     // widgets.
                     auto g = [f](bool on) { f(on ? 1.0f : 0.0f); };
                     layout ? toggle->onValueChanged.AddLayoutListener(g) : toggle->onValueChanged.AddListener(g);
                   },
                   [toggle] { toggle->onValueChanged.RemoveAllListeners(); }});
    auto* slider = Box(root(), "slider", {0, 0}, {20, 20})->sceneObject()->AddComponent<Slider>();
    // Puts 1, the value the steps set, inside the range instead of at its end.
    slider->SetMaxValue(10);
    out.push_back({"slider", [slider](float v) { slider->SetValue(v); },
                   [slider](float v) { slider->SetValueWithoutNotify(v); }, [slider] { return slider->value(); },
                   [slider](std::function<void(float)> f, bool layout) {
                     layout ? slider->onValueChanged.AddLayoutListener(f) : slider->onValueChanged.AddListener(f);
                   },
                   [slider] { slider->onValueChanged.RemoveAllListeners(); }});
    auto* bar = Box(root(), "bar", {0, 0}, {20, 20})->sceneObject()->AddComponent<Scrollbar>();
    out.push_back({"scrollbar", [bar](float v) { bar->SetValue(v); },
                   [bar](float v) { bar->SetValueWithoutNotify(v); }, [bar] { return bar->value(); },
                   [bar](std::function<void(float)> f, bool layout) {
                     layout ? bar->onValueChanged.AddLayoutListener(f) : bar->onValueChanged.AddListener(f);
                   },
                   [bar] { bar->onValueChanged.RemoveAllListeners(); }});
    return out;
  }
};

// Runs the same steps on every widget. The steps build on each other: each starts from the value
// and listeners the one before left, so they can't be reordered or dropped on their own.
TEST_F(WidgetListenerTest, ValueChangesFireOnlyOnChangeAndRemoveAllKeepsLayoutListeners) {
  struct Step {
    const char* what;
    enum Op { Set, SetSilently, RemoveRuntime } op;
    float value;
    std::vector<std::string> wantCalls;  // "layout v" / "run v", in order
  };
  const Step steps[] = {
      {"setting the current value fires nothing", Step::Set, 0, {}},
      {"a change fires layout then run-time listeners", Step::Set, 1, {"layout 1", "run 1"}},
      {"setting it again fires nothing", Step::Set, 1, {}},
      {"a silent change fires nothing", Step::SetSilently, 0, {}},
      {"back to 1 is a change again", Step::Set, 1, {"layout 1", "run 1"}},
      {"remove all run-time listeners", Step::RemoveRuntime, 0, {}},
      {"only the layout listener is left", Step::Set, 0, {"layout 0"}},
  };
  for (ValueWidget& w : Widgets()) {
    SCOPED_TRACE(w.name);
    std::vector<std::string> calls;
    // Makes a listener that writes its kind and value into calls. It refers to calls, which lives
    // for one turn of the loop, so a widget must not fire after its turn is over.
    auto record = [&calls](const char* kind) {
      // The cast to int gives "run 1"; to_string on the float itself would give "run 1.000000".
      return [&calls, kind](float v) { calls.push_back(std::string(kind) + " " + std::to_string(static_cast<int>(v))); };
    };
    // The run-time listener is added first on purpose for the check: the expected order "layout
    // 1", "run 1" then shows that layout listeners go first whatever the order of adding.
    w.listen(record("run"), false);
    w.listen(record("layout"), true);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      calls.clear();
      if (s.op == Step::Set) w.set(s.value);
      if (s.op == Step::SetSilently) w.setSilently(s.value);
      if (s.op == Step::RemoveRuntime) w.removeRuntime();
      EXPECT_EQ(calls, s.wantCalls);
      // Removing listeners sets no value. That step's 0 is a filler while the widget still stands
      // at 1, so the comparison would fail.
      if (s.op != Step::RemoveRuntime) {
        EXPECT_EQ(w.get(), s.value);
      }
    }
  }
}

// One slider and one scrollbar go through all cases in turn, each case starting from the values
// the last one left. Both are checked after every case, so a call to one that disturbed the other
// would show.
TEST_F(UiWidgetFixture, SliderAndScrollbarValuesAreClampedRoundedAndSnapped) {
  auto* slider = Box(root(), "slider", {0, 0}, {20, 20})->sceneObject()->AddComponent<Slider>();
  auto* bar = Box(root(), "bar", {0, 0}, {20, 20})->sceneObject()->AddComponent<Scrollbar>();
  int sliderCalls = 0, barCalls = 0;
  slider->onValueChanged.AddListener([&](float) { ++sliderCalls; });
  bar->onValueChanged.AddListener([&](float) { ++barCalls; });
  struct Case {
    const char* what;
    std::function<void()> act;
    float wantSlider, wantBar;
    // Running totals since the start of the test, not calls per case: an unchanged number means
    // the case fired nothing.
    int wantSliderCalls, wantBarCalls;
  };
  // In the first case the maximum of 8 leaves the value at 0 and the minimum then lifts it to 2,
  // which makes one call. Normalised 0.5 is 2 + 0.5 * 6 = 5, the value already held, so nothing
  // fires. Five steps put stops at 0, 0.25, 0.5, 0.75 and 1: 0.3 * 4 = 1.2 rounds to stop 1, which
  // is 0.25, and 0.26 * 4 = 1.04 lands on the same one. NaN differs by widget: the slider keeps
  // its 8, the scrollbar goes to 0.
  const Case cases[] = {
      {"range 2..8 pulls the value up", [&] { slider->SetMaxValue(8); slider->SetMinValue(2); }, 2, 0, 1, 0},
      {"above the range", [&] { slider->SetValue(12.5f); }, 8, 0, 2, 0},
      {"whole numbers round", [&] { slider->SetWholeNumbers(true); slider->SetValue(4.6f); }, 5, 0, 3, 0},
      {"4.8 rounds to the same 5: no call", [&] { slider->SetValue(4.8f); }, 5, 0, 3, 0},
      {"normalised 0.5 of 2..8", [&] { slider->SetNormalizedValue(0.5f); }, 5, 0, 3, 0},
      {"normalised 1", [&] { slider->SetNormalizedValue(1.0f); }, 8, 0, 4, 0},
      {"NaN is ignored", [&] { slider->SetNormalizedValue(NAN); }, 8, 0, 4, 0},
      {"scrollbar clamps to 0..1", [&] { bar->SetValue(1.7f); }, 8, 1, 4, 1},
      {"five steps snap 0.3 to 0.25", [&] { bar->SetNumberOfSteps(5); bar->SetValue(0.3f); }, 8, 0.25f, 4, 2},
      {"0.26 snaps to the same stop: no call", [&] { bar->SetValue(0.26f); }, 8, 0.25f, 4, 2},
      {"NaN scrolls to the start", [&] { bar->SetValue(NAN); }, 8, 0, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_FLOAT_EQ(slider->value(), c.wantSlider);
    EXPECT_FLOAT_EQ(bar->value(), c.wantBar);
    EXPECT_EQ(sliderCalls, c.wantSliderCalls);
    EXPECT_EQ(barCalls, c.wantBarCalls);
  }
}

// Three grouped tabs that write "index on" or "index off" into a shared log, so a test can check
// both which tabs fired and in what order.
class ToggleGroupTest : public UiWidgetFixture {
 protected:
  void SetUp() override {
    // Must come first: root() reads the canvas that the base class creates.
    UiWidgetFixture::SetUp();
    group_ = root()->AddComponent<ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
      // The tabs cover x 0..80, 100..180 and 200..280 at y 0..40, so a tap at (140, 20) hits tab 1
      // and one at (240, 20) hits tab 2.
      UiRect* r = Box(root(), "tab", {i * 100.0f, 0}, {80, 40});
      r->sceneObject()->AddComponent<UiImage>();
      Toggle* t = r->sceneObject()->AddComponent<Toggle>();
      t->SetGroup(group_);
      // Added after SetGroup, so nothing fired by joining the group is logged. The index is
      // captured by value because the loop variable is gone when the listener runs.
      t->onValueChanged.AddListener([this, i](bool on) { log_.push_back(std::to_string(i) + (on ? " on" : " off")); });
      tabs_.push_back(t);
    }
  }
  // Hands over the log and leaves it empty, so each check sees just the events since the previous
  // call.
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

  ToggleGroup* group_ = nullptr;
  std::vector<Toggle*> tabs_;
  std::vector<std::string> log_;
};

TEST_F(ToggleGroupTest, OneTabStaysOnAndSwitchingOnFiresBothTabs) {
  Frames(1);  // the group's Start switches the first tab on
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"0 on"}));
  Tap({140, 20});
  // The tab that loses its place reports before the one that was tapped.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"0 off", "1 on"}));
  Tap({140, 20});
  EXPECT_TRUE(tabs_[1]->isOn()) << "the last one on stays on";
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  tabs_[2]->SetIsOn(true);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"1 off", "2 on"}));
  EXPECT_EQ(group_->ActiveToggles(), std::vector<Toggle*>{tabs_[2]});

  // With this set, tapping the active tab switches it off and no other tab takes over, hence the
  // single event.
  group_->allowSwitchOff = true;
  Tap({240, 20});
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"2 off"}));
  EXPECT_FALSE(group_->AnyTogglesOn());

  tabs_[0]->SetIsOn(true);
  group_->allowSwitchOff = false;
  // Drops the "0 on" from the set-up above, so the next check sees what SetAllTogglesOff fires.
  TakeLog();
  group_->SetAllTogglesOff(false);
  EXPECT_FALSE(group_->AnyTogglesOn()) << "switches off even without allowSwitchOff";
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});

  // A disabled tab leaves the group; its state no longer matters to the others.
  tabs_[1]->SetIsOn(true);
  // Tab 1 is disabled while on. Had it stayed in the group, switching tab 0 on would also have
  // logged "1 off".
  tabs_[1]->SetEnabled(false);
  tabs_[0]->SetIsOn(true);
  EXPECT_TRUE(tabs_[1]->isOn());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"1 on", "0 on"}));

  tabs_[2]->interactable = false;
  // Tab 2 is off here, so a tap that got through would switch it on.
  Tap({240, 20});
  EXPECT_FALSE(tabs_[2]->isOn());
}

TEST_F(UiWidgetFixture, ToggleShowsItsCheckMarkOnlyWhileOn) {
  UiRect* r = Box(root(), "toggle", {0, 0}, {40, 40});
  UiImage* check = Fill(r->sceneObject(), "check")->sceneObject()->AddComponent<UiImage>();
  Toggle* t = r->sceneObject()->AddComponent<Toggle>();
  t->graphic = check;
  t->SetIsOn(true);
  EXPECT_TRUE(check->enabled());
  // Silent refers to the listeners; the check mark still has to follow the state.
  t->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(check->enabled());
}

// A 200-pixel track from x = 100 to 300 at y 190..210, a 20-pixel handle.
class SliderDragTest : public UiWidgetFixture {
 protected:
  void SetUp() override {
    UiWidgetFixture::SetUp();
    UiRect* r = Box(root(), "Slider", {100, 190}, {200, 20});
    r->sceneObject()->AddComponent<UiImage>();
    slider_ = r->sceneObject()->AddComponent<Slider>();
    UiRect* fillArea = Fill(r->sceneObject(), "Fill Area");
    UiRect* fill = Fill(fillArea->sceneObject(), "Fill");
    UiRect* handleArea = Fill(r->sceneObject(), "Handle Area");
    UiRect* handle = Fill(handleArea->sceneObject(), "Handle");
    handle->SetSizeDelta({20, 0});
    slider_->fillRect = fill;
    slider_->handleRect = handle;
    // With 0..100 over 200 pixels, one unit is 2 pixels. The listener comes after this line, so a
    // change made by the set-up would not end up in values_.
    slider_->SetMaxValue(100);
    slider_->onValueChanged.AddListener([this](float v) { values_.push_back(v); });
    Frames(1);
  }
  Slider* slider_ = nullptr;
  std::vector<float> values_;
};

TEST_F(SliderDragTest, PressJumpsAndDragFollowsKeepingTheGrip) {
  struct Step {
    const char* what;
    InputEvent::Kind kind;
    float x;
    float wantValue;
  };
  using K = InputEvent::Kind;
  // On the track the value is (x - 100) / 2, so 150 gives 25 and 250 gives 75. At 50 the handle is
  // centred on x = 200 and covers 190..210, so a press at 206 grabs it 6 pixels off centre. The
  // move to 246 then puts the centre at 240, which is 70.
  const Step steps[] = {
      {"press on the track jumps there", K::Down, 150, 25},
      {"a move under the drag threshold does nothing", K::Move, 155, 25},
      {"dragging follows the finger", K::Move, 250, 75},
      {"past the end clamps", K::Move, 390, 100},
      {"back onto the track", K::Move, 200, 50},
      {"release", K::Up, 200, 50},
      {"press on the handle 6 px right of its centre keeps the value", K::Down, 206, 50},
      {"dragging keeps the 6 px grip", K::Move, 246, 70},
      {"release", K::Up, 246, 70},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Pointer(s.kind, {s.x, 200});
    EXPECT_NEAR(slider_->value(), s.wantValue, 1e-4f);
  }
  // Nine events but five calls: the short move, the press on the handle and both releases leave
  // the value alone and must not fire.
  const std::vector<float> heard{25, 75, 100, 50, 70};
  ASSERT_EQ(values_.size(), heard.size());
  for (size_t i = 0; i < heard.size(); ++i) EXPECT_NEAR(values_[i], heard[i], 1e-4f);
  // The fill covers the value, the handle sits on it.
  EXPECT_NEAR(slider_->fillRect->anchorMax().x, 0.7f, 1e-6f);
  EXPECT_NEAR(slider_->handleRect->anchorMin().x, 0.7f, 1e-6f);
}

TEST_F(SliderDragTest, DirectionsAndNonInteractableSliders) {
  struct Case {
    SliderDirection direction;
    glm::vec2 press;
    float wantValue;
  };
  // A square 200x200 slider so both axes have room.
  UiRect* r = slider_->sceneObject()->GetComponent<UiRect>();
  // The slider now covers 100..300 on both axes. The press at (150, 250) is a quarter along x and
  // three quarters up y, so each direction's answer is that fraction or its complement, times 100.
  r->SetAnchoredPosition({100, 100});
  r->SetSizeDelta({200, 200});
  Frames(1);
  const Case cases[] = {
      {SliderDirection::LeftToRight, {150, 250}, 25},
      {SliderDirection::RightToLeft, {150, 250}, 75},
      {SliderDirection::BottomToTop, {150, 250}, 75},
      {SliderDirection::TopToBottom, {150, 250}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    slider_->SetDirection(c.direction);
    // Sends the handle back to the start of the track, away from the press; a press on the handle
    // would keep the value instead of jumping.
    slider_->SetValueWithoutNotify(0);
    Frames(1);
    Tap(c.press);
    EXPECT_FLOAT_EQ(slider_->value(), c.wantValue);
  }
  slider_->interactable = false;
  // Inside the slider: from top to bottom, y = 290 would give 5 if the press were accepted, so
  // staying at 25 proves it was ignored.
  Tap({290, 290});
  EXPECT_FLOAT_EQ(slider_->value(), 25);
}

// A vertical bottom-to-top bar: track y 100..300 at x 190..210, handle a quarter long.
TEST_F(UiWidgetFixture, ScrollbarDragsItsHandleAndPagesBesideIt) {
  UiRect* r = Box(root(), "Scrollbar", {190, 100}, {20, 200});
  r->sceneObject()->AddComponent<UiImage>();
  Scrollbar* bar = r->sceneObject()->AddComponent<Scrollbar>();
  UiRect* area = Fill(r->sceneObject(), "Sliding Area");
  bar->handleRect = Fill(area->sceneObject(), "Handle");
  bar->SetDirection(ScrollbarDirection::BottomToTop);
  bar->SetSize(0.25f);
  Frames(1);
  EXPECT_FLOAT_EQ(bar->handleRect->anchorMin().y, 0.0f);
  EXPECT_FLOAT_EQ(bar->handleRect->anchorMax().y, 0.25f);

  struct Step {
    const char* what;
    InputEvent::Kind kind;
    float y;
    float wantValue;
  };
  using K = InputEvent::Kind;
  // The handle is 50 pixels long and its bottom travels 150. A page is one handle length, 0.25 /
  // (1 - 0.25) = 1/3 of the value, so the presses go 1, 2/3, 1/3. At those values the bottom is at
  // y = 250, 200 and 150, so y = 120 stays below the handle for both presses.
  const Step steps[] = {
      {"press the handle 10 px above its bottom", K::Down, 110, 0},
      {"drag: the handle's bottom follows to 175, (75/200)/(1-0.25)", K::Move, 185, 0.5f},
      {"drag past the top clamps", K::Move, 390, 1},
      {"release", K::Up, 390, 1},
      {"press below the handle: one page down", K::Down, 120, 2.0f / 3.0f},
      {"release", K::Up, 120, 2.0f / 3.0f},
      {"press below again", K::Down, 120, 1.0f / 3.0f},
      {"release", K::Up, 120, 1.0f / 3.0f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Pointer(s.kind, {200, s.y});
    EXPECT_NEAR(bar->value(), s.wantValue, 1e-5f);
  }
  // Value 1/3 times the free share of the track, 0.75, puts the handle's bottom at 0.25.
  EXPECT_NEAR(bar->handleRect->anchorMin().y, 0.25f, 1e-5f);
}

}  // namespace
}  // namespace platform
