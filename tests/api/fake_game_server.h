#pragma once
// A loopback game server for the client tests: "/oauth" answers the password
// grant, "/api" the MessagePack requests, each by a handler the test sets
// (served from the server's thread; defaults: a token, an empty map with
// "X-Status: 1"). Every request is recorded. A World steps frames with a fixed
// delta so that retry waits pass in game time.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/api_client.h"
#include "api/api_transport.h"
#include "platform/net/http_client.h"
#include "platform/core/log.h"
#include "platform/reset.h"
#include "platform/core/world.h"
#include "tests/platform/http_test_server.h"

namespace kestrova::api::test {

struct SeenRequest {
  std::string path;
  std::multimap<std::string, std::string> headers;  // httplib matches names without regard to case
  std::string body;

  bool Has(const std::string& name) const { return headers.find(name) != headers.end(); }
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "<none>" : it->second;
  }
};

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

inline const char* kTokenJson =
    R"({"token_type":"Bearer","expires_in":3600,"access_token":"tok-1","refresh_token":"ref-1"})";

class FakeGameServer {
 public:
  FakeGameServer() {
    auto record = [this](const std::string& path, const httplib::Request& req, httplib::Response& res) {
      Handler handler;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        SeenRequest seen{path, {}, req.body};
        for (const auto& [k, v] : req.headers) seen.headers.emplace(k, v);
        seen_.push_back(std::move(seen));
        handler = path == "/oauth" ? oauth_ : api_;
      }
      handler(req, res);
    };
    server_.server().Post("/oauth", [record](const httplib::Request& q, httplib::Response& r) { record("/oauth", q, r); });
    server_.server().Post("/api", [record](const httplib::Request& q, httplib::Response& r) { record("/api", q, r); });
    server_.server().Post("/elsewhere",
                          [record](const httplib::Request& q, httplib::Response& r) { record("/elsewhere", q, r); });
    server_.Start();
  }
  ~FakeGameServer() {
    Release();
    server_.Stop();
  }

  void OnOauth(Handler h) {
    std::lock_guard<std::mutex> lock(mutex_);
    oauth_ = std::move(h);
  }
  void OnApi(Handler h) {
    std::lock_guard<std::mutex> lock(mutex_);
    api_ = std::move(h);
  }
  // API answers that wait until Release() (bounded), to hold requests in flight.
  void HoldApi() {
    OnApi([this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(holdMutex_);
      holdCv_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
      res.set_header("X-Status", "1");
      res.set_content(std::string("\x80", 1), "application/x-msgpack");
    });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(holdMutex_);
    released_ = true;
    holdCv_.notify_all();
  }

  std::vector<SeenRequest> Seen(const std::string& path = "") const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<SeenRequest> out;
    for (const auto& s : seen_) {
      if (path.empty() || s.path == path) out.push_back(s);
    }
    return out;
  }
  size_t Count(const std::string& path) const { return Seen(path).size(); }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  static void Answer(httplib::Response& res, const std::string& body, const std::string& status = "1") {
    if (!status.empty()) res.set_header("X-Status", status);
    res.set_content(body, "application/x-msgpack");
  }

 private:
  platform::testing::TestServer server_;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
  Handler oauth_ = [](const httplib::Request&, httplib::Response& res) { res.set_content(kTokenJson, "application/json"); };
  Handler api_ = [](const httplib::Request&, httplib::Response& res) { Answer(res, std::string("\x80", 1)); };
  std::mutex holdMutex_;
  std::condition_variable holdCv_;
  bool released_ = false;
};

// World, server and a clean transport runner per test.
class GameServerFixture : public ::testing::Test {
 protected:
  GameServerFixture() : world(platform::WorldSettings{0.5, 0.5}) {}
  void SetUp() override {
    platform::Log::SetConsoleEnabled(false);
    ApiClient::ResetForTesting();
    platform::HttpClient::Instance().options().connectTimeoutSeconds = 2;
    platform::HttpClient::Instance().options().stallTimeoutSeconds = 2;
  }
  void TearDown() override {
    server.Release();
    platform::HttpClient::Instance().AbortAll();
    platform::HttpClient::Instance().Poll();
    ApiClient::ResetForTesting();
  }

  // Steps frames (with a little wall time for the loopback server) until
  // `done` holds; bounded.
  bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      world.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::shared_ptr<ApiTransport> Transport(const std::string& oauthPath = "/oauth", const std::string& apiPath = "/api") {
    return std::make_shared<ApiTransport>(std::string("com.example.app"), server.Url(apiPath), server.Url(oauthPath),
                                          "2", "s3cret", "user-1", "pass word&1", UserEnums::AppType::Kind1);
  }

  FakeGameServer server;
  platform::World world;
};

// A port on 127.0.0.1 with nothing listening.
inline std::string DeadUrl(const std::string& path) { return "http://127.0.0.1:9" + path; }

}  // namespace kestrova::api::test
