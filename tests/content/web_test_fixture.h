/*
 * Gives web provider tests a small real HTTP setup in place of mocks. Serve() writes a file into
 * the served folder and returns the entry that Provider() takes; Load() starts a request, and
 * StepUntil() steps the world until its callback has run. SetUp() changes settings shared by the
 * whole process, so a derived fixture that overrides SetUp() or TearDown() must call these too.
 */
#pragma once
// A World, a content folder served by the loopback content server, and a
// cache folder, for the web content provider's tests.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "content/digest.h"
#include "content/shared_read_buffer.h"
#include "content/web_res_provider.h"
#include "platform/net/http_client.h"
#include "platform/core/world.h"
#include "tests/content/test_util.h"
#include "tools/content/content_server.h"

namespace kestrova::player::testing {

class WebFixture : public ::testing::Test {
 protected:
  WebFixture() : dir("web"), server((dir.path() / "srv").string()) {}

  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "srv");
    ASSERT_TRUE(server.Start());
    WebResProvider::retryDelaySeconds = 0.05;
    // Captures this and reads freeMb at each call, so a test can change the free space midway.
    // TearDown() clears the query because it must not outlive the fixture.
    WebResProvider::freeSpaceQuery = [this](const std::string&) { return freeMb; };
    platform::HttpClient::Instance().options().stallTimeoutSeconds = 1;
    platform::HttpClient::Instance().options().connectTimeoutSeconds = 2;
  }
  void TearDown() override {
    // Runs while the world, folder and server still exist: members are destroyed only after
    // TearDown().
    platform::HttpClient::Instance().AbortAll();
    platform::HttpClient::Instance().Poll();
    WebResProvider::retryDelaySeconds = 0.5;
    // SetUp() leaves this count alone; setting it here keeps a test that changes it from affecting
    // the next.
    WebResProvider::downloadRetries = 4;
    WebResProvider::freeSpaceQuery = nullptr;
    SharedReadBuffer::ResetPool();
    ResourceProvider::provider.reset();
  }

  // Puts a file on the server and returns its list entry.
  WebResProvider::Entry Serve(const std::string& name, const std::string& content, int sizeKb = 1) {
    dir.Write("srv/" + name, content);
    WebResProvider::Entry e;
    e.name = name;
    e.hash = digest::Md5Hex(digest::AsBytes(content));
    e.url = server.Url("/" + name);
    // The declared size, not measured from content: it stays 1 unless the caller passes another.
    e.sizeKb = sizeKb;
    return e;
  }

  std::string CacheDir() const { return (dir.path() / "cache").string(); }

  std::shared_ptr<WebResProvider> Provider(const std::vector<WebResProvider::Entry>& entries, bool cached = true) {
    return std::make_shared<WebResProvider>(entries, true, cached ? std::optional(CacheDir()) : std::nullopt,
                                            std::nullopt);
  }

  // Steps frames (with a little wall time for the loopback server) until
  // `done` holds; bounded.
  bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the first step, so one that already holds costs no frame.
    // Running out of time returns false and leaves the failing to the caller.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  }

  struct Loaded {
    bool called = false;
    // Shows a callback that ran twice, which called alone would hide.
    int calls = 0;
    BytesPtr data;
    int size = 0;
    bool hadDispose = false;
    std::size_t arrayLength = 0;
  };

  // Starts a sized load; the result fills in when it calls back.
  std::shared_ptr<Loaded> Load(const std::shared_ptr<ResourceProvider>& p, const std::string& name) {
    // The callback shares ownership, so one that comes after the test stopped waiting still writes
    // to live memory.
    auto out = std::make_shared<Loaded>();
    ResourceProvider::LoadData(p, name,
                               ResourceProvider::OnLoaded([out](const BytesPtr& d, int size, const auto& dispose) {
                                 out->called = true;
                                 ++out->calls;
                                 out->size = size;
                                 out->hadDispose = static_cast<bool>(dispose);
                                 // The whole array's length, kept apart from size because only the
                                 // first size bytes are the result.
                                 out->arrayLength = d ? d->size() : 0;
                                 // Copy the valid bytes: a pooled array is taken back.
                                 if (d) out->data = std::make_shared<Bytes>(d->begin(), d->begin() + size);
                                 // Must follow the copy, since the array is given back here.
                                 if (dispose) dispose();
                               }));
    return out;
  }

  std::shared_ptr<Loaded> LoadAndWait(const std::shared_ptr<ResourceProvider>& p, const std::string& name) {
    auto out = Load(p, name);
    EXPECT_TRUE(StepUntil([&] { return out->called; })) << name;
    return out;
  }

  int freeMb = 1000;
  platform::World world;
  // Must stay declared before server, whose constructor argument uses dir.path(). In turn the
  // server is destroyed before its folder.
  ScratchDir dir;
  kestrova::tools::ContentServer server;
};

}  // namespace kestrova::player::testing
