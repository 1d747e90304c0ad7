/*
 * Gives the client's tests a client aimed at the scripted server, an analytics source that records
 * calls, and helpers that turn records into wire bytes and back. A test scripts the answer with
 * ReplyWith, makes a client with Client, steps until a callback has run and then reads what the
 * server saw through LastApi and DecodeRequest. Encode and DecodeRequest look the codec up by
 * record name, so tests name records as text.
 */
#pragma once
// The client against a scripted game server: the fixture of the client's tests.

#include "api/api_client.h"

#include <gtest/gtest.h>

#include "api/record_codec_resolver.h"
#include "tests/api/fake_game_server.h"

namespace kestrova::api::client_fixture {

using test::FakeGameServer;
using test::GameServerFixture;
using test::SeenRequest;

// An analytics queue that records what the client asks of it.
class RecordingAnalytics : public ApiClient::AnalyticsSource {
 public:
  bool pending = true;
  // One entry per Acknowledge call. An empty optional stands for a call with a null list; a null
  // id inside a list is kept as "<null>".
  std::vector<std::optional<std::vector<std::string>>> acknowledged;
  int stops = 0;

  bool HasPending() override { return pending; }
  std::string GetPayload() override { return R"({"list":[{"id":"ev000001"}]})"; }
  void Acknowledge(const StringList& ids) override {
    if (!ids) {
      acknowledged.emplace_back();
      return;
    }
    std::vector<std::string> out;
    for (const auto& id : *ids) out.push_back(id.value_or("<null>"));
    acknowledged.emplace_back(out);
  }
  void StopUploads() override {
    // HasPending answers false from here on, unless a test sets the field again.
    pending = false;
    ++stops;
  }
};

// Encodes an answer record given as JSON in its wire form.
inline std::string Encode(std::string_view recordName, const char* json) {
  const IRecordCodec* codec = RecordCodecResolver::FindByName(recordName);
  EXPECT_NE(codec, nullptr) << recordName;
  auto bytes = codec->EncodeJson(Json::parse(json));
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The request body decoded by its record's codec, as compact JSON.
inline std::string DecodeRequest(std::string_view recordName, const std::string& body) {
  const IRecordCodec* codec = RecordCodecResolver::FindByName(recordName);
  if (!codec) return "<no codec " + std::string(recordName) + ">";
  auto json = codec->DecodeToJson(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  return json ? json->dump() : "<undecodable: " + json.error() + ">";
}

class ApiClientTest : public GameServerFixture {
 protected:
  std::unique_ptr<ApiClient> Client(std::shared_ptr<ApiClient::AnalyticsSource> analytics = nullptr,
                                    ApiClient::AppKind kind = ApiClient::AppKind::Kind0) {
    return std::make_unique<ApiClient>(std::string("com.example.app"), server.Url("/api"), server.Url("/oauth"), "2",
                                       "s3cret", "user-1", "pw", std::string("3.1.4"), std::move(analytics), kind);
  }
  void ReplyWith(std::string body, std::string status = "1",
                 std::vector<std::pair<std::string, std::string>> extra = {}) {
    // Body, status and headers are captured by copy, because the handler answers requests that
    // arrive after ReplyWith has returned.
    server.OnApi([body, status, extra](const httplib::Request&, httplib::Response& res) {
      for (const auto& [k, v] : extra) res.set_header(k, v);
      FakeGameServer::Answer(res, body, status);
    });
  }
  SeenRequest LastApi() {
    auto seen = server.Seen("/api");
    // back() on an empty list is undefined, so with no request seen the test gets an empty record
    // and fails on its own expectations.
    return seen.empty() ? SeenRequest{} : seen.back();
  }
};

}  // namespace kestrova::api::client_fixture
