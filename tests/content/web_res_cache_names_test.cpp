// The web provider's cache names: a video entry lives at "<hash>.mp4" for
// every path that reads or writes it, and names match whatever their case.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "tests/content/web_test_fixture.h"

namespace kestrova::player::testing {
namespace {

namespace fs = std::filesystem;

class WebCacheNames : public WebFixture {};

// Fills the cache in two ways, one video by a single load and the other by a download walk, then
// reads both through a second provider that may not download. Both writers and the reader must
// agree on the file name, or the offline half finds nothing.
TEST_F(WebCacheNames, VideoEntriesAreFetchedOnceAndServedFromTheCacheOffline) {
  auto loaded = Serve("clips/Intro.mp4", "loaded video");
  auto walked = Serve("clips/Walk.mp4", "walked video");
  auto online = Provider({loaded, walked});
  ASSERT_TRUE(LoadAndWait(online, "clips/Intro.mp4")->data);
  bool finished = false;
  online->Download({"clips/Walk.mp4"}, [&](int, int, bool, bool done, bool) { finished = finished || done; }, 0);
  ASSERT_TRUE(StepUntil([&] { return finished; }, 20));

  auto offline = std::make_shared<WebResProvider>(std::vector{loaded, walked}, false, CacheDir(), std::nullopt);
  for (const auto& [entry, content] : {std::pair{loaded, "loaded video"}, std::pair{walked, "walked video"}}) {
    SCOPED_TRACE(entry.name);
    const std::optional<std::string> cached = offline->GetCachePath(entry);
    ASSERT_TRUE(cached);
    EXPECT_EQ(fs::path(*cached).filename(), entry.hash + ".mp4");
    EXPECT_TRUE(fs::is_regular_file(*cached)) << "written where the cache looks for it";
    std::optional<std::string> url;
    ASSERT_TRUE(offline->TryGetPathImplementation(entry.name, url));
    EXPECT_EQ(url, cached) << "the player gets the local file";
    EXPECT_TRUE(offline->GetMissingEntries({entry.name}).empty());
    auto again = LoadAndWait(offline, entry.name);
    ASSERT_TRUE(again->data) << "read back with no server";
    EXPECT_EQ(testing::ToString(*again->data), content);
  }
  // The caller's set starts empty, so the file survives only because the provider's own list names
  // it, and its .mp4 name must match there too.
  std::set<std::string> keep;
  online->DeleteUnusedFiles(&keep);
  EXPECT_TRUE(fs::is_regular_file(*offline->GetCachePath(loaded))) << "a listed video is not stale";
  EXPECT_EQ(server.RequestCount("/clips/Intro.mp4"), 1);
  EXPECT_EQ(server.RequestCount("/clips/Walk.mp4"), 1);
}

TEST(WebResNames, LookUpFoldsEveryCapitalAndOnlyThose) {
  WebResProvider::Entry entry;
  entry.name = "bg/abcdefghijklmnopqrstuvwxyz@[`{.png";
  entry.hash = "0123456789abcdef0123456789abcdef";
  WebResProvider provider({entry}, false, std::nullopt, std::nullopt);
  for (const char* name : {"bg/abcdefghijklmnopqrstuvwxyz@[`{.png", "BG/ABCDEFGHIJKLMNOPQRSTUVWXYZ@[`{.PNG",
                           "bg\\AbCdEfGhIjKlMnOpQrStUvWxYz@[`{.Png"}) {
    // Find folds letters and also takes a backslash for a slash, as the third name shows.
    EXPECT_NE(provider.Find(name), nullptr) << name;
  }
  // '@' and '[' sit either side of the capitals, '`' and '{' of the small letters.
  for (const char* name : {"bg/abcdefghijklmnopqrstuvwxyz``{{.png", "bg/abcdefghijklmnopqrstuvwxyz@[@[.png"}) {
    // In ASCII '@' and '[' plus 32 give '`' and '{'. Folding one character too many at each end
    // would turn both '@[@[' and the entry's '@[`{' into '`{`{', and the second name would wrongly
    // be found.
    EXPECT_EQ(provider.Find(name), nullptr) << name;
  }
}

// Sizes come from the download list; a total past the largest int stops there.
TEST(WebResNames, DownloadSizesAddUpWithoutOverflow) {
  WebResProvider::Entry big, small;
  big.name = "a.png";
  big.hash = "0123456789abcdef0123456789abcdef";
  big.sizeKb = INT32_MAX;
  small.name = "b.png";
  small.hash = "fedcba9876543210fedcba9876543210";
  small.sizeKb = 12;
  // With no cache folder no entry counts as already held, so each one asked for adds its full
  // size.
  WebResProvider provider({big, small}, false, std::nullopt, std::nullopt);
  EXPECT_EQ(provider.GetDownloadSizeKb({"b.png"}), 12);
  // 2147483647 + 12 does not fit a 32-bit int, so the sum is held at the maximum instead of
  // wrapping to a negative size.
  EXPECT_EQ(provider.GetDownloadSizeKb({"a.png", "b.png"}), INT32_MAX);
}

}  // namespace
}  // namespace kestrova::player::testing
