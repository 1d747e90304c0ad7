// 100 user-status exchanges with the local game server on loopback: through
// the API client (transport, frame-pumped HTTP, record codecs) against
// blocking libcurl POSTs of the same request bytes with the same headers to
// the same server. Prints the ratio (goal <= 1.5) and the allocations of an
// idle frame of the HTTP pump (goal 0).

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 reports a false overlap in inlined std::string concatenation (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "api/api_client.h"
#include "api/record_codecs.h"
#include "api/user_status_api.h"
#include "bench/ratio_reporter.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/net/http_client.h"
#include "tools/dev_server/dev_server.h"

long ApiAllocationCount();  // api_alloc_counter.cpp

namespace api = kestrova::api;

namespace {

constexpr int kExchanges = 100;

struct Session {
  Session() : world(platform::WorldSettings{1.0 / 60.0, 1.0 / 3.0}) {
    platform::Log::SetConsoleEnabled(false);
    content = (std::filesystem::temp_directory_path() / "kestrova-bench-content").string();
    std::filesystem::create_directories(content);
    std::ofstream(content + "/readme.txt") << "bench";
    kestrova::tools::DevServerOptions options;
    options.contentDir = content;
    auto made = kestrova::tools::DevServer::Create(options);
    if (!made || !(*made)->Start()) {
      std::fprintf(stderr, "the local game server did not start\n");
      std::exit(1);
    }
    server = std::move(*made);
    client = std::make_unique<api::ApiClient>(std::string("bench.app"), server->Origin() + "/api",
                                              server->Origin() + "/oauth", "2", "secret", "bench-user", "bench-pw",
                                              std::string("1.0"), nullptr, api::ApiClient::AppKind::Kind0);
    Exchange();  // signs in
    body = api::EncodeRecord(api::UserStatusApi::Request{});
    token = api::ApiClient::transport()->token()->accessToken;
  }
  ~Session() {
    client.reset();
    server->Stop();
    std::error_code ec;
    std::filesystem::remove_all(content, ec);
  }

  // One exchange through the client, frames stepped until it answers.
  bool Exchange() {
    bool done = false, ok = false;
    client->GetUserStatus(
        [&](api::UserStatusApi::Response answer) {
          done = true;
          ok = answer.status.has_value();
        },
        [&](const std::string&) { done = true; });
    // Frames as fast as they come, giving the server's threads the processor between them.
    while (!done) {
      world.Step();
      std::this_thread::yield();
    }
    return ok;
  }

  platform::World world;
  std::string content;
  std::unique_ptr<kestrova::tools::DevServer> server;
  std::unique_ptr<api::ApiClient> client;
  std::vector<uint8_t> body;
  std::string token;
};

Session& TheSession() {
  static Session session;
  return session;
}

size_t Discard(char*, size_t size, size_t count, void* user) {
  *static_cast<size_t*>(user) += size * count;
  return size * count;
}

void BM_ApiClientUserStatus(benchmark::State& state) {
  Session& s = TheSession();
  for (auto _ : state) {
    int ok = 0;
    for (int i = 0; i < kExchanges; ++i) ok += s.Exchange() ? 1 : 0;
    if (ok != kExchanges) state.SkipWithError("an exchange failed");
  }
}
BENCHMARK(BM_ApiClientUserStatus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlockingCurlUserStatus(benchmark::State& state) {
  Session& s = TheSession();
  const std::string url = s.server->Origin() + "/api";
  const std::string auth = "Authorization: Bearer " + s.token;
  for (auto _ : state) {
    int ok = 0;
    for (int i = 0; i < kExchanges; ++i) {
      // A handle per exchange, as the client makes one per request.
      CURL* easy = curl_easy_init();
      curl_slist* headers = nullptr;
      headers = curl_slist_append(headers, "Content-Type: application/x-msgpack");
      headers = curl_slist_append(headers, "Accept: application/json");
      headers = curl_slist_append(headers, auth.c_str());
      headers = curl_slist_append(headers, "Expect:");
      size_t received = 0;
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, s.body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(s.body.size()));
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      if (curl_easy_perform(easy) == CURLE_OK && received > 0) ++ok;
      curl_slist_free_all(headers);
      curl_easy_cleanup(easy);
    }
    if (ok != kExchanges) state.SkipWithError("a POST failed");
  }
}
BENCHMARK(BM_BlockingCurlUserStatus)->Unit(benchmark::kMillisecond)->UseRealTime();

// Allocations of idle frames once the pump is in the World and nothing is in flight.
void IdleFrameAllocations(long& poll, long& frame) {
  Session& s = TheSession();
  for (int i = 0; i < 10; ++i) s.world.Step();
  long before = ApiAllocationCount();
  for (int i = 0; i < 1000; ++i) platform::HttpClient::Instance().Poll();
  poll = ApiAllocationCount() - before;
  before = ApiAllocationCount();
  for (int i = 0; i < 1000; ++i) s.world.Step();
  frame = ApiAllocationCount() - before;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double baseline = reporter.times["BM_BlockingCurlUserStatus/real_time"];
  const double ours = reporter.times["BM_ApiClientUserStatus/real_time"];
  if (baseline > 0 && ours > 0) {
    std::printf("%d user-status exchanges, API client / blocking libcurl POSTs: %.2f (goal <= 1.5)\n", kExchanges,
                ours / baseline);
  }
  long poll = 0, frame = 0;
  IdleFrameAllocations(poll, frame);
  std::printf("allocations in 1000 idle polls of the HTTP pump: %ld, in 1000 idle frames: %ld (goal 0)\n", poll,
              frame);
  benchmark::Shutdown();
  return 0;
}
