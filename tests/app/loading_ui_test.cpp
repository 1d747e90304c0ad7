// The loading scene through its static facade: the flags recorded before the
// first frame, the busy indicator that never shows over the loading view, a
// view shown twice keeping its bar, the emblem loaded only while shown, the
// size text's megabytes (rounded half to even) and the first instance staying
// the facade's.

#include <gtest/gtest.h>

#include "app/dynamic_image.h"
#include "app/loading_ui.h"
#include "app/menu_layout.h"
#include "platform/core/application.h"
#include "platform/text/font.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "services/localized_text.h"
#include "dialogs/modal_list.h"

namespace kestrova::player::ui {
namespace {

TEST(LoadingDataSize, MegabytesWithTwoDecimalsRoundedHalfToEven) {
  struct Case {
    int loaded, total;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "0MB / 0MB"},          {1536, 10240, "1.5MB / 10MB"},
      {128, 1024, "0.12MB / 1MB"},  // 0.125: the tie goes to the even digit
      {384, 2047, "0.38MB / 2MB"},  {1, 3072, "0MB / 3MB"},
      {2560, 5243, "2.5MB / 5.12MB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadingScreenUI::FormatDataSize(c.loaded, c.total), c.text) << c.loaded << " " << c.total;
  }
}

class LoadingTest : public ::testing::Test {
 protected:
  LoadingTest() {
    LoadingUI::Reset();
    platform::Application::Configure(platform::AppInfo{"2.4.1", "kestrova-player", false});
    canvas = platform::SceneObject::Create("Canvas");
    MenuLayout layout;
    layout.style.font = std::make_shared<platform::FixedFont>();
    loading = BuildLoadingScreen(canvas, layout);
    view = loading->_loadingScreen.get();
  }
  ~LoadingTest() override {
    LoadingUI::Reset();
    platform::Application::Reset();
  }

  bool Shown(platform::Behaviour* widget) const { return widget->sceneObject()->activeSelf(); }
  bool ViewShown() const { return view->sceneObject()->activeSelf(); }
  bool HudShown() const { return loading->_loadingHUD->activeSelf(); }

  platform::World world;
  platform::SceneObject* canvas = nullptr;
  LoadingUI* loading = nullptr;
  LoadingScreenUI* view = nullptr;
};

TEST_F(LoadingTest, FlagsBeforeTheFirstFrameWaitAndTheViewShowsWithItsVersion) {
  LoadingUI::SetVisible(false);
  LoadingUI::SetHudVisible(true);
  EXPECT_FALSE(HudShown());
  world.Step();
  EXPECT_TRUE(loading->started());
  EXPECT_TRUE(ViewShown());  // shown on the first frame whatever was asked before
  EXPECT_FALSE(HudShown());
  EXPECT_EQ(view->_version->text(), "2.4.1");
  EXPECT_FALSE(Shown(view->_progressBar.get()));
  EXPECT_FALSE(Shown(view->_dataSize.get()));
}

// The screen's emblem is one of the bundled files: loaded while the screen
// shows, released while it is hidden, loaded anew when it comes back.
TEST_F(LoadingTest, TheEmblemIsLoadedWhileTheViewShowsAndReleasedWhileHidden) {
  platform::SceneObject* logo = view->sceneObject()->FindChild("Logo");
  ASSERT_TRUE(logo);
  auto* picture = logo->GetComponent<DynamicImage>();
  ASSERT_TRUE(picture);
  world.Step();
  ASSERT_TRUE(picture->texture()) << "no images/loading_logo in " << platform::Application::dataPath();
  EXPECT_EQ(picture->texture()->width(), 192);
  LoadingUI::SetVisible(false);
  EXPECT_FALSE(picture->texture());
  LoadingUI::SetVisible(true);
  ASSERT_TRUE(picture->texture());
  EXPECT_EQ(picture->texture()->height(), 192);
}

TEST_F(LoadingTest, BusyIndicatorShowsOnlyWhileTheViewIsHidden) {
  world.Step();
  LoadingUI::SetHudVisible(true);
  EXPECT_FALSE(HudShown());
  LoadingUI::SetVisible(false);
  EXPECT_FALSE(ViewShown());
  EXPECT_TRUE(HudShown());
  LoadingUI::SetHudVisible(false);
  EXPECT_FALSE(HudShown());
}

TEST_F(LoadingTest, ShowingAShownViewKeepsItsBarAndAHiddenOneComesBackBare) {
  world.Step();
  LoadingUI::SetProgress(0.5f);
  LoadingUI::SetDataSize(1536, 10240);
  EXPECT_TRUE(Shown(view->_progressBar.get()));
  EXPECT_FLOAT_EQ(view->_progressBar->value(), 0.5f);
  EXPECT_EQ(view->_dataSize->text(), "1.5MB / 10MB");
  LoadingUI::SetVisible(true);
  EXPECT_TRUE(Shown(view->_progressBar.get()));
  EXPECT_TRUE(Shown(view->_dataSize.get()));
  LoadingUI::SetVisible(false);
  LoadingUI::SetVisible(true);
  EXPECT_TRUE(ViewShown());
  EXPECT_FALSE(Shown(view->_progressBar.get()));
  EXPECT_FALSE(Shown(view->_dataSize.get()));
}

TEST_F(LoadingTest, EmptyVersionHidesItsText) {
  world.Step();
  LoadingUI::SetVersion(std::string());
  EXPECT_FALSE(Shown(view->_version.get()));
  LoadingUI::SetVersion(std::string("3.0"));
  EXPECT_TRUE(Shown(view->_version.get()));
  EXPECT_EQ(view->_version->text(), "3.0");
}

TEST_F(LoadingTest, ASecondLoadingSceneDoesNotTakeOver) {
  LoadingUI* second = BuildLoadingScreen(canvas);
  world.Step();
  EXPECT_EQ(LoadingUI::instance(), loading);
  EXPECT_FALSE(second->started());
  LoadingUI::SetVisible(false);
  EXPECT_FALSE(ViewShown());
  EXPECT_TRUE(second->_loadingScreen->sceneObject()->activeSelf());
}

TEST_F(LoadingTest, TheLanguageListCanOnlyBeLeftByAChoice) {
  world.Step();
  std::optional<std::string> picked;
  LoadingUI::ShowList("Choose", {"English", "Deutsch"}, [&](std::optional<std::string> v) { picked = v; });
  ASSERT_TRUE(loading->_modal->HasModals());
  EXPECT_FALSE(loading->_modal->BackTopmost());  // the back key is ignored
  loading->_modal->_list->_dropDown->SetValue(1);
  loading->_modal->_list->OnOK();
  EXPECT_FALSE(loading->_modal->HasModals());
  EXPECT_EQ(picked, "Deutsch");
}

}  // namespace
}  // namespace kestrova::player::ui
