// The season list's pictures: the thumbnails the story names are loaded from
// the content before the list is shown, each tile gets its own, and only an
// episode with neither picture nor name is called "Season N".

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/app_controller.h"
#include "app/menu_controller.h"
#include "content/local_directory_provider.h"
#include "platform/gfx/image.h"
#include "platform/gfx/sprite.h"
#include "tests/app/app_controller_fixture.h"
#include "tests/app/menu_fixture.h"
#include "tests/app/scoped_slot.h"

namespace kestrova::player {
namespace {

namespace fs = std::filesystem;

class SeasonThumbnailsTest : public ::testing::Test, public ui::testing::MenuFixture {
 protected:
  SeasonThumbnailsTest() {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    folder = fs::temp_directory_path() / ("kestrova-thumbs-" + std::to_string(::getpid()));
    fs::create_directories(folder / "images");
    platform::Image picture(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) picture.Set(x, y, {200, 120, 40, 255});
    // Only images/one.png is written, so any other path a test names is a picture that cannot be
    // loaded. EXPECT is used because ASSERT returns from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(platform::SavePng((folder / "images" / "one.png").string(), picture));
    // The provider slot is shared by the whole program, so it is filled before the controller
    // exists and held by pointer to be released at a chosen moment.
    provider = std::make_unique<test_support::ScopedSlot<std::shared_ptr<ResourceProvider>>>(
        ResourceProvider::provider, std::make_shared<LocalDirectoryProvider>(folder.string()));
    menus = std::make_unique<ui::MenuController>();
    AppController::Services services;
    services.server = server;
    services.loading = loading;
    // The controller gets a plain pointer; `menus` keeps the ownership and must outlive it.
    services.menuController = menus.get();
    controller = std::make_unique<AppController>(std::move(services));
  }
  // Users go before what they use: the controller, then the menus it points to, then the provider,
  // and the folder last.
  ~SeasonThumbnailsTest() override {
    controller.reset();
    menus.reset();
    provider.reset();
    // With an error code, remove_all reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  fs::path folder;
  std::unique_ptr<test_support::ScopedSlot<std::shared_ptr<ResourceProvider>>> provider;
  // The default initialisers run before the constructor's body, so both objects exist when the
  // services are filled in.
  std::shared_ptr<testing::FakeServer> server = std::make_shared<testing::FakeServer>();
  std::shared_ptr<testing::FakeLoading> loading = std::make_shared<testing::FakeLoading>();
  std::unique_ptr<ui::MenuController> menus;
  std::unique_ptr<AppController> controller;
};

TEST_F(SeasonThumbnailsTest, TilesShowTheirThumbnailsAndOnlyABareEpisodeIsNumbered) {
  auto drama = std::make_shared<drama::DramaData>();
  struct Episode {
    const char* id;
    std::optional<std::string> name, thumbnail;
  };
  // One episode for each way a tile can be labelled: a picture with an empty name, a name whose
  // picture file is absent, and neither of the two.
  for (const Episode& e : std::vector<Episode>{{"ep1", "", "images/one.png"},
                                               {"ep2", "Two", "images/missing.png"},
                                               {"ep3", std::nullopt, std::nullopt}}) {
    drama::DramaData::Episode episode;
    episode.id = e.id;
    episode.name = e.name;
    episode.thumbnail = e.thumbnail;
    drama->episodes.push_back(episode);
  }
  controller->SetupSeasons(drama, nullptr);
  Step(3);  // the pictures load
  const auto& entries = menu->_seasonSelection->entries();
  // The checks below index into the list, so a missing or short one has to stop the test here.
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  auto picture = [&](size_t i) { return (*entries)[i].item->_image->sprite()->texture(); };
  // A hidden title reads as an empty string whatever text it still holds, so the expectations
  // describe what is seen.
  auto title = [&](size_t i) -> std::string {
    ui::SeasonItemUI* item = (*entries)[i].item.get();
    return item->_titleRect->activeSelf() ? item->_title->text() : "";
  };
  // The texture carries the path as the episode gave it, which ties this tile to its own picture
  // and not just to any loaded one.
  EXPECT_EQ(picture(0)->name, "images/one.png");
  EXPECT_EQ(picture(0)->width(), 16);
  EXPECT_EQ(picture(1), platform::Texture2D::Black()) << "a picture that does not load shows black";
  EXPECT_EQ(picture(2), platform::Texture2D::Black());
  EXPECT_EQ(title(0), "") << "a picture without a name needs no number";
  // A picture that failed to load does not bring in a number: the name is enough. Only the third
  // episode, with nothing to show, gets "Season 3".
  EXPECT_EQ(title(1), "Two");
  EXPECT_EQ(title(2), "Season\u00a03");  // tiles keep a name on one line
  EXPECT_TRUE(Shown(menu->_seasonSelection.get())) << "the reader picks";
}

}  // namespace
}  // namespace kestrova::player
