// The settings panels and the season list as the menu layout builds them:
// sliders set on every matching row and wired to one callback, the toggle set
// silently, buttons hidden without an action, the user id copied with its
// fading notice; tiles in the column or the scroll view, the current-season
// marker across rebuilds and picks of unmarked tiles only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "platform/ui/button.h"
#include "platform/core/prefab.h"
#include "platform/ui/slider.h"
#include "platform/gfx/texture.h"
#include "platform/ui/toggle.h"

namespace kestrova::player::ui {
namespace {

using testing::MenuFixture;

// Puts the built menu from MenuFixture behind two shortcuts. Both return raw pointers into objects
// the menu owns, so they are fetched where needed and not kept across a rebuild.
class SettingsTest : public ::testing::Test, public MenuFixture {
 protected:
  GameSettingsUI* game() const { return menu->_gameSettings.get(); }
  // The row must have a direct route to a child of this name: the result is used at once, without
  // a null check.
  platform::Slider* SliderIn(platform::SceneObject* row, const char* name) const {
    return row->FindChild(name)->GetComponent<platform::Slider>();
  }
};

TEST_F(SettingsTest, SliderOfOneIdIsSetOnEveryRowAndReportsThroughTheLatestCallbackOnly) {
  // A second row with a volume slider, as a designer may add.
  platform::SceneObject* content = game()->_content.get();
  // The copy goes under the same content object, so both rows hold a slider named
  // "SliderMainVolume" and one SetSlider call has two targets to find.
  platform::SceneObject* volume = content->FindChild("Volume");
  platform::SceneObject* copy = platform::Instantiate(*volume, content);
  std::vector<std::string> heard;
  // The callback must not hear the value it arrives with, so `heard` stays empty although both
  // sliders move to 0.3.
  game()->SetSlider(GameSettingsUI::SliderID::MainVolume, 0.3f, [&](float v) { heard.push_back("old " + std::to_string(v)); });
  platform::Slider* first = SliderIn(volume, "SliderMainVolume");
  platform::Slider* second = SliderIn(copy, "SliderMainVolume");
  EXPECT_FLOAT_EQ(first->value(), 0.3f);
  EXPECT_FLOAT_EQ(second->value(), 0.3f);
  EXPECT_TRUE(heard.empty());
  // The value is written while the earlier callback is still attached, and only then is the new
  // one wired. Two sliders changing to 0.8 therefore give two "old" entries; std::to_string prints
  // six decimals, hence "0.800000".
  game()->SetSlider(GameSettingsUI::SliderID::MainVolume, 0.8f, [&](float v) { heard.push_back("new " + std::to_string(v)); });
  // Setting the value reached the earlier callback; afterwards only the new one listens.
  EXPECT_EQ(heard, (std::vector<std::string>{"old 0.800000", "old 0.800000"}));
  // A count of one shows that the second call replaced the first listener instead of adding to it.
  EXPECT_EQ(first->onValueChanged.runtimeListenerCount(), 1);
  heard.clear();
  // Each slider is moved alone and in reverse order, so the two entries prove that both rows
  // report and that one does not drive the other. 0.25 and 0.5 are exact as floats, which keeps
  // the printed text exact.
  second->SetValue(0.25f);
  first->SetValue(0.5f);
  EXPECT_EQ(heard, (std::vector<std::string>{"new 0.250000", "new 0.500000"}));
  // Another id's slider is untouched.
  EXPECT_EQ(SliderIn(content->FindChild("TextBox"), "SliderTextBackgroundAlpha")->onValueChanged.runtimeListenerCount(), 0);
}

// Two SetToggle calls with opposite values are made first. Whatever state the toggle began in, at
// least one of them changes it, so an empty `heard` is real evidence of silence.
TEST_F(SettingsTest, ToggleIsSetSilentlyAndReportsTapsOnlyWhileShown) {
  std::vector<std::string> heard;
  game()->SetToggle(true, [&](bool v) { heard.push_back(std::string("old ") + (v ? "on" : "off")); });
  game()->SetToggle(false, [&](bool v) { heard.push_back(std::string("new ") + (v ? "on" : "off")); });
  EXPECT_TRUE(heard.empty());
  platform::Toggle* toggle = game()->_textAnimation.get();
  EXPECT_FALSE(toggle->isOn());
  toggle->SetIsOn(true);  // hidden panel: nothing reported
  EXPECT_TRUE(heard.empty());
  menu->ShowGameSettings();
  // The toggle was switched on while hidden, so this press turns it off. The single entry "new
  // off" shows both that the panel now reports and that the first callback is gone.
  toggle->Press();
  EXPECT_EQ(heard, (std::vector<std::string>{"new off"}));
}

TEST_F(SettingsTest, UserButtonsHideWithoutAnActionAndCallTheLatestOne) {
  UserSettingsUI* user = menu->_userSettings.get();
  menu->ShowUserSettings();
  platform::SceneObject* button = user->_content->FindChild("BtnChangeName");
  std::vector<std::string> pressed;
  // A null action hides the button object itself; giving it an action later must bring it back,
  // which is checked after the next two calls.
  user->SetButton(UserSettingsUI::ButtonID::ChangeName, nullptr);
  EXPECT_FALSE(button->activeSelf());
  user->SetButton(UserSettingsUI::ButtonID::ChangeName, [&] { pressed.push_back("first"); });
  // Registered on top of "first" without clearing it; one press must then run "second" alone.
  user->SetButton(UserSettingsUI::ButtonID::ChangeName, [&] { pressed.push_back("second"); });
  EXPECT_TRUE(button->activeSelf());
  button->GetComponent<platform::Button>()->Press();
  EXPECT_EQ(pressed, (std::vector<std::string>{"second"}));
}

TEST_F(SettingsTest, MissingButtonIsLoggedAndChangesNothing) {
  UserSettingsUI* user = menu->_userSettings.get();
  user->_content->FindChild("BtnLanguage")->Destroy();
  // The step lets the destruction finish, so that the lookup by name in SetButton really finds
  // nothing.
  Step();
  // Created right before the call, so that the message it is searched for can only come from
  // SetButton.
  platform::LogCapture log;
  user->SetButton(UserSettingsUI::ButtonID::Language, [] {});
  EXPECT_TRUE(log.Contains("Button BtnLanguage not found"));
}

TEST_F(SettingsTest, UserIdIsShownAndATapCopiesItWithANoticeForOneAndAHalfSeconds) {
  // One call on the menu has to reach both panels that show the id, which is why two labels are
  // checked.
  menu->SetUserID("12345");
  EXPECT_EQ(menu->_userSettings->_userID->text(), "UserID: 12345");
  EXPECT_EQ(menu->_generalSettings->_userID->text(), "UserID: 12345");
  menu->ShowUserSettings();
  UserSettingsUI* user = menu->_userSettings.get();
  user->OnProfile();
  // The clipboard gets the bare id, without the "UserID: " prefix that the label carries.
  EXPECT_EQ(platform::Clipboard::GetText(), "12345");
  EXPECT_TRUE(user->_popup->activeSelf());
  // A quarter of a second is exact in binary, so the steps add up without rounding: four make 1.0
  // s and two more make 1.5 s, the moment the notice must be gone.
  world.SetFixedDeltaTime(0.25);
  Step(4);  // 1 s: fading, alpha 0.5
  EXPECT_TRUE(user->_popup->activeSelf());
  EXPECT_NEAR(user->_popup->GetComponent<platform::UiImage>()->color().a, 0.5f, 1e-4f);
  Step(2);
  EXPECT_FALSE(user->_popup->activeSelf());
}

// Opens the season list before any seasons are set, then gives each test a way to build numbered
// seasons and to see which ones were picked. The actions made here write to `picked`, so the lists
// must not be used after the fixture is gone.
class SeasonsTest : public ::testing::Test, public MenuFixture {
 protected:
  SeasonsTest() {
    panel = menu->_seasonSelection.get();
    menu->ShowSeasonSelection(true);
    Step();
  }
  // Make(3) yields ids "ep1" to "ep3" titled "Season 1" to "Season 3", without pictures. The
  // optional is engaged first because a list that is absent differs from one that is empty.
  SeasonSelectionUI::Seasons Make(int count) {
    SeasonSelectionUI::Seasons list;
    list.emplace();
    for (int i = 1; i <= count; ++i) {
      const std::string id = "ep" + std::to_string(i);
      // `id` is captured by value, since the loop's string is gone by the time a tile is tapped.
      list->push_back({id, "Season " + std::to_string(i), nullptr, [this, id] { picked.push_back(id); }});
    }
    return list;
  }
  // A destroyed tile can stay among its parent's children until a later step. Skipping those
  // marked as destroying lets a test count right after SetSeasons, without stepping first.
  int LiveChildren(platform::SceneObject* parent) const {
    int n = 0;
    for (int i = 0; i < parent->childCount(); ++i) n += parent->child(i)->destroying() ? 0 : 1;
    return n;
  }
  platform::SceneObject* ScrollContent() const { return panel->_scroll->content->sceneObject(); }

  SeasonSelectionUI* panel = nullptr;
  std::vector<std::string> picked;
};

TEST_F(SeasonsTest, UpToThreeTilesInTheColumnFourOrMoreInTheScrollViewFromItsTop) {
  panel->SetSeasons(Make(3));
  EXPECT_EQ(LiveChildren(panel->_content.get()), 3);
  EXPECT_FALSE(panel->_scroll->sceneObject()->activeSelf());
  panel->SetSeasons(Make(5));
  EXPECT_TRUE(panel->_scroll->sceneObject()->activeSelf());
  // No step has run since the list grew from three to five, so the old column tiles may still be
  // attached; they count as gone because they are being destroyed.
  EXPECT_EQ(LiveChildren(panel->_content.get()), 0);
  EXPECT_EQ(LiveChildren(ScrollContent()), 5);
  // Scrolled to the bottom (0) on purpose, so that finding 1 after the next list proves the view
  // was sent back to its top.
  panel->_scroll->SetVerticalNormalizedPosition(0.0f);
  panel->SetSeasons(Make(6));
  Step();
  EXPECT_FLOAT_EQ(panel->_scroll->verticalNormalizedPosition(), 1.0f);
  panel->SetSeasons(Make(2));  // fewer: the old tiles go from both containers
  Step();
  EXPECT_EQ(LiveChildren(ScrollContent()), 0);
  EXPECT_EQ(LiveChildren(panel->_content.get()), 2);
  // An absent list clears the panel rather than leaving the last tiles in place.
  panel->SetSeasons(std::nullopt);
  Step();
  EXPECT_EQ(LiveChildren(panel->_content.get()), 0);
  // The template itself is never shown: it waits under its hidden holder.
  EXPECT_FALSE(panel->templateRoot()->activeSelf());
  EXPECT_EQ(panel->_item->sceneObject()->parent(), panel->templateRoot());
}

TEST_F(SeasonsTest, CurrentEpisodeMarksItsTileAcrossRebuilds) {
  struct Case {
    std::optional<std::string> current;
    std::vector<bool> marked;
  };
  // Make(3) has no "ep9", so that case marks no tile, just as having no current episode does. Both
  // follow a case that marked "ep2", so a marker left over from the previous round would show up
  // here.
  const Case cases[] = {{"ep2", {false, true, false}}, {"ep9", {false, false, false}}, {std::nullopt, {false, false, false}}};
  for (const Case& c : cases) {
    // The previous round's tiles are still up at this point; the new id has to be remembered and
    // applied to the tiles that SetSeasons builds next.
    panel->SetCurrentEpisode(c.current);  // before the list arrives
    panel->SetSeasons(Make(3));
    std::vector<bool> marked;
    for (const auto& entry : *panel->entries()) marked.push_back(entry.item->_selectionRect->activeSelf());
    EXPECT_EQ(marked, c.marked) << c.current.value_or("none");
  }
}

TEST_F(SeasonsTest, TheMarkedTileCannotBePickedOthersRunTheirActionPerTap) {
  panel->SetSeasons(Make(3));
  // Here the marker comes after the list, the reverse of the test above, so it must also reach
  // tiles that already exist.
  panel->SetCurrentEpisode("ep1");
  // Taken after the last SetSeasons, because another call would rebuild the entries behind this
  // reference.
  const auto& entries = *panel->entries();
  entries[0].item->OnClick();
  entries[2].item->OnClick();
  entries[2].item->OnClick();
  // The tap on marked "ep1" adds nothing, while "ep3" appears twice: running its action does not
  // by itself block the next tap.
  EXPECT_EQ(picked, (std::vector<std::string>{"ep3", "ep3"}));
}

TEST_F(SeasonsTest, TitlesKeepTheirWordsTogetherAndMissingOnesHide) {
  SeasonSelectionUI::Seasons list;
  list.emplace();
  auto picture = platform::Texture2D::Create(8, 4);
  list->push_back({"a", "The first summer", picture, nullptr});
  // The name is an empty string, not an absent one, and must still hide the title.
  list->push_back({"b", std::string(), nullptr, nullptr});
  panel->SetSeasons(list);
  SeasonItemUI* named = (*panel->entries())[0].item.get();
  SeasonItemUI* bare = (*panel->entries())[1].item.get();
  // Ordinary spaces become no-break spaces (U+00A0), so the text cannot wrap between words.
  // Comparing with plain spaces would fail.
  EXPECT_EQ(named->_title->text(), "The\u00a0first\u00a0summer");
  EXPECT_TRUE(named->_image->preserveAspect());
  EXPECT_EQ(named->_image->sprite()->texture(), picture);
  EXPECT_FALSE(bare->_titleRect->activeSelf());
  // With no picture the tile falls back to the shared black texture, and the aspect ratio is kept
  // only for the tile that has a real one.
  EXPECT_EQ(bare->_image->sprite()->texture(), platform::Texture2D::Black());
  EXPECT_FALSE(bare->_image->preserveAspect());
}

}  // namespace
}  // namespace kestrova::player::ui
