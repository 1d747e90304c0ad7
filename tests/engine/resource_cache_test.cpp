/*
 * Exercises ResourceCache with fake resources that write their loads and unloads to a ResourceLog,
 * whose mode can hold back or drop the completion reports. Tests add requests, call Load, and then
 * look at entries, values from Get and the number of completion calls. The adoption tests pass a
 * loaded set on: the new cache adds its requests, adopts from the old one, and only then is the
 * old one released, which unloads what was not taken over.
 */
#include "engine/resource_cache.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "tests/support/engine_fakes.h"

namespace kestrova::player {
namespace {

using testsupport::Completion;
using testsupport::FakeAudioResource;
using testsupport::FakeClip;
using testsupport::FakeTexture;
using testsupport::FakeTextureResource;
using testsupport::ResourceLog;

using Joined = std::vector<std::string>;

class ResourceCacheTest : public testing::Test {
 protected:
  void SetUp() override { testsupport::CurrentResourceLog() = &log; }
  void TearDown() override {
    testsupport::CurrentResourceLog() = nullptr;
    // The switch is static and one test turns it off; left off, SetCapacity would be ignored in
    // the tests that follow.
    ResourceCache::cachingEnabled = true;
  }
  ResourceLog log;
};

TEST_F(ResourceCacheTest, KeysJoinPartsWithAt) {
  EXPECT_EQ(ResourceCache::MakeKey({"a", "b"}), "a@b");
  EXPECT_EQ(ResourceCache::MakeKey({"a"}), "a");
  // An empty part keeps its separator, so this key differs from "a@c".
  EXPECT_EQ(ResourceCache::MakeKey({"a", "", "c"}), "a@@c");
  ResourceCache cache;
  cache.Add<FakeTextureResource>("first");
  cache.Add<FakeTextureResource>("img.png", {"atlas", "2"});
  cache.Add<FakeTextureResource>(std::vector<std::string>{});  // empty key: ignored
  Joined keys;
  for (const auto& [key, entry] : cache.entries()) keys.push_back(key);
  EXPECT_EQ(keys, (Joined{"first", "img.png@atlas@2"}));
}

// With no report to wait for, the callback runs before Load returns, without a Flush or a watchdog
// call.
TEST_F(ResourceCacheTest, EmptySetCompletesInsideLoad) {
  ResourceCache cache;
  bool done = false;
  cache.Load([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_FALSE(cache.loading());
}

TEST_F(ResourceCacheTest, FirstRequestOfAKeyWinsWhateverItsClass) {
  ResourceCache cache;
  cache.Add<FakeTextureResource>("same");
  // The class is no part of the key, so this request meets the texture's entry and is dropped; the
  // one load gives a FakeTexture.
  cache.Add<FakeAudioResource>("same");
  cache.Load(nullptr);
  EXPECT_EQ(log.loads, Joined{"same"});
  EXPECT_TRUE(cache.Get<std::shared_ptr<FakeTexture>>("same"));
}

TEST_F(ResourceCacheTest, LaterLoadsCompleteWhenAllReportAndLookupsWaitForThat) {
  log.mode = Completion::Later;
  ResourceCache cache;
  cache.Add<FakeTextureResource>("a");
  cache.Add<FakeAudioResource>("b");
  int completions = 0;
  cache.Load([&] { ++completions; });
  EXPECT_TRUE(cache.loading());
  cache.Add<FakeTextureResource>("during");  // ignored while loading
  EXPECT_EQ(cache.Get<std::shared_ptr<FakeTexture>>("a"), nullptr);  // loaded already, but still loading
  // Delivers both held reports; the callback still runs once for the set, not once per resource.
  log.Flush();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(cache.loading());
  // The request made during loading was not put off until later either: no entry appears after
  // completion.
  EXPECT_EQ(cache.entries().count("during"), 0u);
  EXPECT_EQ(cache.Get<std::shared_ptr<FakeTexture>>("a")->path, "a");
  EXPECT_EQ(cache.Get<std::shared_ptr<FakeClip>>("b")->path, "b");
  EXPECT_EQ(cache.Get<std::shared_ptr<FakeClip>>("never"), nullptr);
}

TEST_F(ResourceCacheTest, WrongValueTypeGivesNothingAndLogs) {
  ResourceCache cache;
  cache.Add<FakeTextureResource>("img");
  cache.Load(nullptr);
  // Capturing starts after Load, so the error found below comes from Get.
  platform::LogCapture capture;
  EXPECT_EQ(cache.Get<std::shared_ptr<FakeClip>>("img"), nullptr);
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "ResourceCache: \"img\" holds"));
}

TEST_F(ResourceCacheTest, WatchdogFailsLoadsThatNeverReport) {
  log.mode = Completion::Never;
  ResourceCache cache;
  cache.loadTimeout = 1.0f;
  cache.Add<FakeTextureResource>("stuck");
  int completions = 0;
  cache.Load([&] { ++completions; });
  // Time adds up over calls: 0.6 is under the limit of 1.0, and the second 0.6 makes 1.2 and ends
  // the load.
  cache.UpdateWatchdog(0.6f);
  EXPECT_EQ(completions, 0);
  platform::LogCapture capture;
  cache.UpdateWatchdog(0.6f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(cache.loading());
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "\"stuck\" did not finish loading"));
  // A finished set must not complete again, however much time passes.
  cache.UpdateWatchdog(5.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(ResourceCacheTest, ALateOrRepeatedReportCountsOnce) {
  log.mode = Completion::Later;
  ResourceCache cache;
  cache.Add<FakeTextureResource>("a");
  cache.Add<FakeTextureResource>("b");
  int completions = 0;
  cache.Load([&] { ++completions; });
  auto first = log.waiting[0];
  first();
  // Two reports have now come in for a set of two, yet "b" is still outstanding; counting reports
  // instead of resources would complete here.
  first();  // a resource that reports twice must not finish the set early
  EXPECT_EQ(completions, 0);
  log.waiting[1]();
  EXPECT_EQ(completions, 1);
}

TEST_F(ResourceCacheTest, RecentKeysWithinCapacitySurviveIntoTheNextSet) {
  auto previous = std::make_shared<ResourceCache>();
  previous->SetCapacity<FakeTextureResource>(2);
  for (const char* k : {"k1", "k2", "k3", "other"}) previous->Add<FakeTextureResource>(k);
  previous->Load(nullptr);
  // Each Get moves its key to the front of a list of two: k1, then k2 k1, then k3 k2 with k1
  // pushed out. "other" is never read, so it does not enter the list.
  for (const char* k : {"k1", "k2", "k3"}) previous->Get<std::shared_ptr<FakeTexture>>(k);
  EXPECT_TRUE(previous->entries().at("k3").keep);
  EXPECT_TRUE(previous->entries().at("k2").keep);
  EXPECT_FALSE(previous->entries().at("k1").keep);
  EXPECT_EQ(previous->typeCaches()->at(typeid(FakeTextureResource)).recentKeys, (Joined{"k3", "k2"}));

  ResourceCache next;
  next.Add<FakeTextureResource>("other");  // requested again: taken over, not reloaded
  next.Add<FakeTextureResource>("fresh");
  // Takes "other" because it was requested, and k2 and k3 because they are marked keep; k1 stays
  // behind.
  next.Adopt(previous.get(), true);
  // Drops the four loads of the previous set, so the check below sees only what the new set loads
  // itself.
  log.loads.clear();
  next.Load(nullptr);
  previous->Release();
  EXPECT_EQ(log.loads, Joined{"fresh"});
  EXPECT_EQ(log.unloads, Joined{"k1"});
  for (const char* k : {"k2", "k3", "other", "fresh"}) {
    EXPECT_NE(next.Get<std::shared_ptr<FakeTexture>>(k), nullptr) << k;
  }
  ASSERT_NE(next.typeCaches(), nullptr);  // taken over with the entries
  // The recent lists move to the new cache instead of being shared, so the old one has none left.
  EXPECT_EQ(previous->typeCaches(), nullptr);
}

TEST_F(ResourceCacheTest, AdoptWithoutRecentKeepsOnlyRequestedKeys) {
  auto previous = std::make_shared<ResourceCache>();
  previous->SetCapacity<FakeTextureResource>(0);  // no limit
  previous->Add<FakeTextureResource>("kept");
  previous->Add<FakeTextureResource>("asked");
  previous->Load(nullptr);
  // Reading it makes "kept" a recent key, so only the false passed to Adopt keeps it out of the
  // next set.
  previous->Get<std::shared_ptr<FakeTexture>>("kept");
  ResourceCache next;
  next.Add<FakeTextureResource>("asked");
  next.Adopt(previous.get(), false);
  previous->Release();
  EXPECT_EQ(next.entries().count("kept"), 0u);
  EXPECT_EQ(log.unloads, Joined{"kept"});
  // Already loaded without a Load call on the new cache, since the entry came over with its state.
  EXPECT_TRUE(next.entries().at("asked").loaded);
}

TEST_F(ResourceCacheTest, CapacityIsIgnoredWhileCachingIsDisabled) {
  ResourceCache::cachingEnabled = false;
  ResourceCache cache;
  cache.SetCapacity<FakeTextureResource>(3);
  // Not even an empty table is created, so null here means no capacity was recorded.
  EXPECT_EQ(cache.typeCaches(), nullptr);
}

}  // namespace
}  // namespace kestrova::player
