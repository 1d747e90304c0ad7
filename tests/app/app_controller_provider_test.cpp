// The content provider step: the one-time move of the older cache folder,
// pruning of files the resource list no longer names, and retries.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_controller_fixture.h"
#include "content/resource_provider.h"

namespace kestrova::player::testing {
namespace {

namespace fs = std::filesystem;

// Runs the provider step on real files in the test's folder and checks which of them survive.
// WriteFile plants files in the older or the current cache folder, SetupResourcesProvider moves
// the older ones over and asks for the resource list, and the server's answer then prunes the
// cache and delivers the provider. A failed answer raises a prompt whose OK starts the step from
// the beginning.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class ProviderTest : public AppControllerTest {
 protected:
  void SetUp() override {
    AppControllerTest::SetUp();
    platform::Application::SetTemporaryCachePath((folder_ / "tmp").string());
    cache = folder_ / "data" / "com.example.story";
    // Both paths end in the package name that the tests pass to SetupResourcesProvider; with
    // another name the files planted here would not be found.
    legacy = folder_ / "tmp" / "app" / "assets" / "com.example.story";
  }
  void TearDown() override {
    // The provider is a static that outlives the test, so it is dropped before the next one
    // starts.
    ResourceProvider::provider = nullptr;
    AppControllerTest::TearDown();
  }
  fs::path cache, legacy;
};

TEST_F(ProviderTest, LegacyFilesMoveInTheOldFolderGoesAndUnlistedFilesAreDeleted) {
  const std::string kept(32, 'a');
  const std::string stale(32, 'b');  // a cache file of an entry the list dropped
  WriteFile(legacy / kept, "picture");
  WriteFile(legacy / stale, "old");
  // Only files directly in the old folder are moved. A subfolder is not carried over and
  // disappears with the old folder.
  WriteFile(legacy / "sub" / "deep", "not walked");
  std::shared_ptr<WebResProvider> delivered;
  controller->SetupResourcesProvider("com.example.story", [&](auto provider) { delivered = provider; });
  EXPECT_EQ(loading->events.front(), "visible 1");
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_TRUE(fs::exists(cache / stale));  // moved, not yet pruned
  EXPECT_FALSE(fs::exists(cache / "sub"));

  GS::ResourceEntry entry;
  entry.name = "images/bg.png";
  // A cached file is named by the hash of its entry, not by the entry's name, so this line is what
  // keeps the first file from being pruned.
  entry.hash = kept;
  entry.url = "http://127.0.0.1:1/bg.png";
  entry.sizeKb = 3;
  server->resourcesDone({entry});
  ASSERT_TRUE(delivered);
  // The same object is both handed to the caller and published in the static.
  EXPECT_EQ(ResourceProvider::provider, delivered);
  EXPECT_TRUE(fs::exists(cache / kept));
  EXPECT_FALSE(fs::exists(cache / stale));
}

// A name with a separator, a control character or only dots, or an empty one, is refused before
// any folder is touched: one prompt, no request and no delivery.
TEST_F(ProviderTest, OnlyAPlainPackageNameBuildsFolders) {
  // A file beside the cache root and one in the persistent folder itself:
  // a name that climbs out must not reach them.
  WriteFile(folder_ / "data" / "other" / std::string(32, 'c'), "someone else's");
  WriteFile(folder_ / "keep.txt", "mine");
  WriteFile(folder_ / "tmp" / "app" / "assets" / "x", "legacy beside");
  // The explicit length 3 matters: without it the string would end at the zero byte and become the
  // acceptable name "a".
  const std::string names[] = {"", ".", "..", "../other", "/abs", "a/b", "a\\b", std::string("a\0b", 3), "tab\there",
                               std::string(1, '\x7f')};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    loading->messages.clear();
    server->calls.clear();
    int delivered = 0;
    controller->SetupResourcesProvider(name, [&](auto) { ++delivered; });
    EXPECT_EQ(loading->messages.size(), 1u);
    EXPECT_TRUE(server->calls.empty()) << "asked for the list";
    EXPECT_EQ(delivered, 0);
  }
  // The file has a name of 32 characters like a cache file, so pruning in the wrong folder would
  // be likely to take it.
  EXPECT_TRUE(fs::exists(folder_ / "data" / "other" / std::string(32, 'c')));
  EXPECT_TRUE(fs::exists(folder_ / "keep.txt"));
  EXPECT_TRUE(fs::exists(folder_ / "tmp" / "app" / "assets" / "x"));
  // Dots inside a name are fine; only "." and ".." as a whole are refused.
  EXPECT_TRUE(AppController::IsPlainFolderName("com.example.story"));
}

// Taken literally, an empty list would make every cached file unlisted and wipe the cache. It
// still counts as an answer, so the provider is delivered.
TEST_F(ProviderTest, AnEmptyResourceListDeletesNothing) {
  const std::string cached(32, 'a');
  WriteFile(cache / cached, "picture");
  std::shared_ptr<WebResProvider> delivered;
  controller->SetupResourcesProvider("com.example.story", [&](auto provider) { delivered = provider; });
  server->resourcesDone({});
  ASSERT_TRUE(delivered);
  EXPECT_TRUE(fs::exists(cache / cached));
}

TEST_F(ProviderTest, ListFailureShowsThePromptAndOkRunsTheWholeStepAgain) {
  int delivered = 0;
  controller->SetupResourcesProvider("com.example.story", [&](auto) { ++delivered; });
  server->resourcesFailed("Unable to download resources list: drama data is not loaded");
  ASSERT_EQ(loading->messages.size(), 1u);
  WriteFile(legacy / "late", "x");  // the retry moves the old folder again
  loading->PressOk();
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(std::count(server->calls.begin(), server->calls.end(), "DownloadResourcesList"), 2);
  server->resourcesDone({});
  // The failure delivers nothing, so the count comes from the retry alone.
  EXPECT_EQ(delivered, 1);
}

}  // namespace
}  // namespace kestrova::player::testing
