// The root fills the process-wide slots the pieces read (current content
// provider, text table, text UI, story listener, menus) and gives each back as
// it found it, so that a second root, as the chapter reader makes one per
// run, starts from them clean.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_root.h"
#include "app/menu_ui.h"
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

}  // namespace
}  // namespace kestrova::player
