/*
 * Tests how a provider built on plain addresses turns a resource name into a URL, loads it, and
 * optionally keeps the body on disk. The path table needs no traffic, while the load tests run
 * against the fixture's local server: Serve publishes a file, Load starts a request, and stepping
 * the world lets its callback arrive. Request counts on that server tell a download from a refusal
 * or a cache hit. A callback that has already run when Load returns means that nothing went over
 * the network.
 */
#include "content/url_resource_provider.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "content/caching_url_resource_provider.h"
#include "content/digest.h"
#include "tests/content/web_test_fixture.h"

namespace kestrova::player {
namespace {

namespace fs = std::filesystem;
using testing::WebFixture;

class UrlResourceProviderTest : public WebFixture {
 protected:
  std::string Host() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
};

TEST_F(UrlResourceProviderTest, ResolvesNamesAgainstTheBaseAddress) {
  const std::string h = Host();
  const std::string otherPort = "http://127.0.0.1:" + std::to_string(server.port() + 1);
  struct Case {
    std::string base;
    bool external;
    std::string name;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {h + "/cdn", false, "a.png", h + "/cdn/a.png"},
      {h + "/cdn/", false, "a.png", h + "/cdn/a.png"},
      {h + "/cdn", false, "sub/a.png", h + "/cdn/sub/a.png"},
      {h + "/cdn", false, h + "/cdn/a.png", h + "/cdn/a.png"},
      {h + "/cdn", false, h + "/cdn", h + "/cdn"},
      {h + "/cdn", false, h + "/cdnx/a.png", std::nullopt},        // not on a segment boundary
      {h + "/cdn", false, "http://localhost.example/cdn/a", std::nullopt},  // another host
      {h + "/cdn", false, otherPort + "/cdn/a.png", std::nullopt},          // another port
      {h + "/cdn", false, "https://127.0.0.1:" + std::to_string(server.port()) + "/cdn/a", std::nullopt},
      {h + "/cdn", true, "http://elsewhere.example/x.png", "http://elsewhere.example/x.png"},
      {h + "/cdn", false, "../secret", std::nullopt},
      {h + "/cdn", false, "a/../../secret", std::nullopt},
      {h + "/cdn", false, h + "/cdn/../secret", std::nullopt},
      {h + "/cdn", false, h + "/cdn/%2e%2E/secret", std::nullopt},
      {h + "/cdn", false, "/abs/a.png", std::nullopt},
      {h + "/cdn", true, "file:///etc/passwd", std::nullopt},
      {"", false, "file:///etc/passwd", std::nullopt},
      {"", false, "a.png", "a.png"},  // no base: passed on unchanged
      {"", false, h + "/x", h + "/x"},
      {"not a url", false, "a.png", "a.png"},  // a base that does not parse is dropped
      {"ftp://127.0.0.1/cdn", false, "a.png", "a.png"},
  };
  for (const Case& c : cases) {
    UrlResourceProvider p(c.base, c.external);
    // The placeholder makes a refusal visible: the call returns true in every case of the table,
    // so only a cleared value tells a refused name from an accepted one.
    std::optional<std::string> url = "unset";
    EXPECT_TRUE(p.TryGetPathImplementation(c.name, url));
    EXPECT_EQ(url, c.expected) << c.base << " + " << c.name;
  }
}

TEST_F(UrlResourceProviderTest, LoadsBodiesAndRefusesWithoutARequest) {
  Serve("cdn/a.png", "A");
  auto p = std::make_shared<UrlResourceProvider>(server.Url("/cdn"), false);
  auto ok = Load(p, "a.png");
  EXPECT_FALSE(ok->called);
  ASSERT_TRUE(StepUntil([&] { return ok->called; }));
  EXPECT_EQ(testing::ToString(*ok->data), "A");
  EXPECT_FALSE(LoadAndWait(p, "missing.png")->data);  // 404
  for (const std::string& refused : {std::string(""), Host() + "/other/a.png", std::string("../cdn/a.png")}) {
    EXPECT_TRUE(Load(p, refused)->called) << refused;  // before returning
  }
  // The two requests are a.png and missing.png, as a 404 still counts; the three refused names add
  // none.
  EXPECT_EQ(server.TotalRequests(), 2);
  // Both results start as the opposite of what is expected, so the test fails unless List returns
  // false and its callback passes an empty optional.
  bool listed = true;
  ResourceProvider::provider = p;
  ResourceProvider::Names names = std::vector<std::string>{};
  listed = ResourceProvider::List("", [&](auto n) { names = std::move(n); }, false);
  EXPECT_FALSE(listed);
  EXPECT_FALSE(names);
}

TEST_F(UrlResourceProviderTest, TwentyLoadsStartNineAtOnce) {
  Serve("f.txt", "F");
  auto p = std::make_shared<UrlResourceProvider>();
  std::vector<std::shared_ptr<Loaded>> loads;
  // All twenty loads ask for the same address and are still fetched separately: nine start here
  // and eleven wait for a free slot.
  for (int i = 0; i < 20; ++i) loads.push_back(Load(p, server.Url("/f.txt")));
  EXPECT_EQ(UrlResourceProvider::GetDownloader()->activeRequests, 9);
  ASSERT_TRUE(StepUntil([&] {
    return std::all_of(loads.begin(), loads.end(), [](const auto& l) { return l->called; });
  }));
  for (const auto& l : loads) EXPECT_EQ(l->calls, 1);
  for (int i = 0; i < 3; ++i) world.Step();
  EXPECT_EQ(UrlResourceProvider::GetDownloader()->activeRequests, 0);
  EXPECT_EQ(server.RequestCount("/f.txt"), 20);
}

TEST_F(UrlResourceProviderTest, CachingProviderServesHitsAtOnceAndNeverRefreshes) {
  Serve("banner.png", "v1");
  Serve("empty.png", "");
  const std::string folder = (dir.path() / "adbanners").string();
  auto p = std::make_shared<CachingUrlResourceProvider>(folder);
  EXPECT_TRUE(fs::is_directory(folder));
  const std::string url = server.Url("/banner.png");
  EXPECT_EQ(testing::ToString(*LoadAndWait(p, url)->data), "v1");
  EXPECT_EQ(testing::ReadFile(p->CachePath(url)), "v1");
  EXPECT_EQ(p->CachePath(url), folder + "/" + digest::Base64(digest::AsBytes(url)));
  // The cache path plus an underscore must not be left behind, neither after a success nor,
  // further down, after a 404.
  EXPECT_FALSE(fs::exists(p->CachePath(url) + "_"));

  dir.Write("srv/banner.png", "v2");
  auto hit = Load(p, url);
  ASSERT_TRUE(hit->called);  // before returning, no request
  EXPECT_EQ(testing::ToString(*hit->data), "v1");
  EXPECT_EQ(server.RequestCount("/banner.png"), 1);

  // An empty body is a success with zero bytes, unlike a failure, whose data is null. Its empty
  // cache file must also count as a hit.
  auto empty = LoadAndWait(p, server.Url("/empty.png"));
  ASSERT_TRUE(empty->data);
  EXPECT_TRUE(empty->data->empty());
  auto emptyHit = Load(p, server.Url("/empty.png"));
  ASSERT_TRUE(emptyHit->called && emptyHit->data);
  EXPECT_TRUE(emptyHit->data->empty());

  const std::string missing = server.Url("/missing.png");
  EXPECT_FALSE(LoadAndWait(p, missing)->data);
  EXPECT_FALSE(fs::exists(p->CachePath(missing)));
  EXPECT_FALSE(fs::exists(p->CachePath(missing) + "_"));
}

TEST_F(UrlResourceProviderTest, CacheFilesStayInsideTheFolder) {
  Serve("b.png", "B");
  const std::string folder = (dir.path() / "adbanners").string();
  auto p = std::make_shared<CachingUrlResourceProvider>(folder);
  // Base64 of these bytes starts with "/": still a name inside the folder.
  EXPECT_EQ(p->CachePath("\xFF\xFF" "abc"), folder + "/" + "//9hYmM=");
  // A name whose Base64 holds a "/" is cached in a subfolder.
  std::string url;
  for (int i = 0; i < 1000; ++i) {
    url = server.Url("/b.png?v=" + std::to_string(i) + "??");
    if (digest::Base64(digest::AsBytes(url)).find('/') != std::string::npos) break;
  }
  ASSERT_NE(digest::Base64(digest::AsBytes(url)).find('/'), std::string::npos);
  EXPECT_TRUE(LoadAndWait(p, url)->data);
  EXPECT_TRUE(Load(p, url)->called);
  // The count is kept per path without the query, and stays at one because the second load finds
  // the file in the subfolder.
  EXPECT_EQ(server.RequestCount("/b.png"), 1);
}

}  // namespace
}  // namespace kestrova::player
