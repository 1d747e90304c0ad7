#include "content/request_loader.h"

#include <gtest/gtest.h>

#include "content/shared_read_buffer.h"
#include "tests/content/web_test_fixture.h"

namespace kestrova::player {
namespace {

using testing::WebFixture;

class RequestLoaderTest : public WebFixture {};

TEST_F(RequestLoaderTest, AdmitsLimitPlusOneAndEachRequestCallsBackOnce) {
  Serve("f.txt", "F");
  RequestLoader* loader = RequestLoader::Get(4);
  EXPECT_EQ(loader->sceneObject()->name, "WebResProvider");
  EXPECT_EQ(RequestLoader::Get(4), loader);
  int ok = 0, failed = 0;
  for (int i = 0; i < 6; ++i) {
    loader->Request(server.Url("/f.txt"), {{"X-Null", std::nullopt}},
                    [&](std::vector<std::uint8_t> body, const platform::HttpHeaders&) {
                      EXPECT_EQ(body.size(), 1u);
                      ++ok;
                    },
                    [&](const std::string&) { ++failed; });
  }
  EXPECT_EQ(loader->activeRequests, 5);  // five sent at once, the sixth waits
  ASSERT_TRUE(StepUntil([&] { return ok + failed == 6; }));
  EXPECT_EQ(ok, 6);
  for (int i = 0; i < 3; ++i) world.Step();
  EXPECT_EQ(loader->activeRequests, 0);
  EXPECT_EQ(server.RequestCount("/f.txt"), 6);

  int failures = 0;
  loader->Request(server.Url("/missing"), {}, [](auto, const auto&) { FAIL(); },
                  [&](const std::string& error) {
                    EXPECT_EQ(error, "HTTP error 404");
                    ++failures;
                  });
  loader->Request(server.Url("/f.txt"), {{"X-Bad", std::string("a\r\nb")}}, [](auto, const auto&) { FAIL(); },
                  [&](const std::string&) { ++failures; });
  ASSERT_TRUE(StepUntil([&] { return failures == 2; }));
  EXPECT_EQ(server.RequestCount("/f.txt"), 6);  // the refused header was never sent
}

TEST_F(RequestLoaderTest, ADestroyedLoaderStillCallsBack) {
  Serve("f.txt", "F");
  RequestLoader* loader = RequestLoader::Get(4);
  int calls = 0;
  loader->Request(server.Url("/f.txt"), {}, [&](auto, const auto&) { ++calls; }, [&](const auto&) { ++calls; });
  loader->sceneObject()->Destroy();
  ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
  EXPECT_NE(RequestLoader::Get(4), nullptr);  // a new one is made
}

TEST(SharedReadBuffer, PoolsUpToFourMebibytes) {
  constexpr int MiB = 1024 * 1024;
  SharedReadBuffer::ResetPool();
  {
    SharedReadBuffer a(10);
    EXPECT_TRUE(a.shared);
    EXPECT_EQ(a.data->size(), std::size_t(MiB));
    SharedReadBuffer b(10);  // pool taken: a private array
    EXPECT_FALSE(b.shared);
    EXPECT_EQ(b.data->size(), 10u);
    b.Dispose();
    EXPECT_TRUE(b.data);  // a private buffer keeps its bytes
  }
  EXPECT_FALSE(SharedReadBuffer::poolInUse());
  {
    SharedReadBuffer exact(MiB);  // a file of exactly the pool's length gets a fresh one
    EXPECT_TRUE(exact.shared);
    EXPECT_EQ(exact.data->size(), std::size_t(MiB));
  }
  {
    SharedReadBuffer mid(MiB + 1);
    EXPECT_EQ(mid.data->size(), std::size_t(2 * MiB));
    mid.Dispose();
    mid.Dispose();
    EXPECT_FALSE(SharedReadBuffer::poolInUse());
  }
  SharedReadBuffer big(5 * MiB);
  EXPECT_FALSE(big.shared);
  EXPECT_EQ(big.data->size(), std::size_t(5 * MiB));
  SharedReadBuffer none(-1);
  EXPECT_FALSE(none.data);
  EXPECT_EQ(none.size, 0);
  SharedReadBuffer::ResetPool();
}

}  // namespace
}  // namespace kestrova::player
