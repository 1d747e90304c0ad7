// The root fills the process-wide slots the pieces read (current content
// provider, text table, text UI, story listener, menus) and gives each back as
// it found it, so that a second root, as the chapter reader makes one per
// run, starts from them clean.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_root.h"
#include "app/menu_ui.h"
#include "app/app_controller.h"
#include "content/local_directory_provider.h"
#include "data/file_store.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "services/localized_text.h"
#include "story_ui/content.h"
#include "story_ui/text_only_ui.h"
#include "tests/app/scoped_slot.h"

namespace kestrova::player {
namespace {

class AppRootSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    // The player's identity and saves live in folders of this test's own.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-root-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    platform::Application::SetPersistentDataPath((folder / "data").string());
    platform::Application::SetTemporaryCachePath((folder / "cache").string());
    data::FileStore::ResetForTesting();
  }
  void TearDown() override {
    platform::Log::SetConsoleEnabled(true);
    platform::Application::Reset();
    data::FileStore::ResetForTesting();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
};

TEST_F(AppRootSlots, EachModeFillsTheSlotsAndGivesThemBack) {
  const auto before = std::make_shared<LocalDirectoryProvider>("/nonexistent");
  test_support::ScopedSlot<std::shared_ptr<ResourceProvider>> provider(ResourceProvider::provider, before);
  TextOnlyUI textUI;
  struct Case {
    const char* name;
    bool local, textOnly;
  } cases[] = {{"the player", false, false}, {"a local chapter", true, false}, {"a local chapter, text only", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppOptions options;
    std::shared_ptr<ResourceProvider> content;
    if (c.local) {
      content = std::make_shared<LocalDirectoryProvider>("/nonexistent/content");
      LocalChapter& local = options.localChapter.emplace();
      local.content = content;
      local.textOnly = c.textOnly;
      local.textUI = &textUI;
    }
    for (int run = 0; run < 2; ++run) {
      {
        auto made = AppRoot::Create(options);
        if (!made && !c.textOnly) GTEST_SKIP() << "no headless GL: " << made.error();
        ASSERT_TRUE(made) << made.error();
        if (c.local) {
          EXPECT_EQ(ResourceProvider::provider, content);
        }
        // The player's listener comes with a chapter's session.
        EXPECT_EQ(Content::listener != nullptr, c.local);
        EXPECT_EQ(Content::textUI() == &textUI, c.textOnly);
        EXPECT_NE(Content::textUI(), nullptr);
        EXPECT_TRUE(LocalizedText::HasKey("BUTTON_OK"));
        EXPECT_EQ(ui::MenuUI::Instance() != nullptr, !c.local);
      }
      EXPECT_EQ(ResourceProvider::provider, before) << "run " << run;
      EXPECT_EQ(Content::listener, nullptr);
      EXPECT_EQ(Content::textUI(), nullptr);
      EXPECT_FALSE(LocalizedText::hasTable());
      EXPECT_EQ(ui::MenuUI::Instance(), nullptr);
    }
  }
}

// The end of a run (the window closed, a stop signal, the menu's quit) writes
// the debounced save point, and every save still being written is on disk
// and told once the root is gone.
TEST_F(AppRootSlots, SavesStillToBeWrittenAtTheEndAreOnDiskAfterIt) {
  std::vector<std::string> told;
  {
    auto made = AppRoot::Create(AppOptions{});
    if (!made) GTEST_SKIP() << "no headless GL: " << made.error();
    AppRoot& root = *made.value();
    root.onServiceLine = [&told](const std::string& line) { told.push_back(line); };
    root.controller().LoadLocalSave(std::nullopt, std::string("English"), nullptr);
    lisquet::LocalSaveManager* saves = root.controller().localSave();
    ASSERT_NE(saves, nullptr);
    auto save = std::make_shared<lisquet::SaveData>();
    save->nickName = "Alex";
    save->episodeId = "ep1";
    save->chapterId = "ch1";
    save->commandId = "t1";
    saves->ReplaceSave(save);
    saves->SetCommandId(std::string("t4"), true);  // debounced: only the end writes it
  }
  EXPECT_EQ(std::count(told.begin(), told.end(), "SAVE English/save.data"), 2);
  lisquet::LocalSaveManager reread;
  reread.Load(std::nullopt, std::string("English"));
  ASSERT_TRUE(reread.HasSave());
  EXPECT_EQ(reread.GetSave()->commandId, "t4");
}

}  // namespace
}  // namespace kestrova::player
