/*
 * Runs the transport against the scripted server and checks sign-in, request headers, status
 * handling, retries, the limit on requests in flight and the rule on addresses. Send starts a
 * request and returns an Outcome that the callbacks fill in while StepUntil moves frames on;
 * SendAndWait does both. A send without a token first asks the grant endpoint, so the tests count
 * requests to /oauth and /api separately. Waits are measured in game time, and the server's counts
 * run on through a test, so loops over cases compare differences.
 */
#include "api/api_transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/time.h"
#include "tests/api/fake_game_server.h"

namespace kestrova::api {
namespace {

using test::FakeGameServer;
using test::GameServerFixture;

// What became of one send. The callbacks share ownership of it, so it stays valid even if a test
// stops waiting and leaves before they run.
struct Outcome {
  bool done = false;
  bool ok = false;
  std::vector<uint8_t> body;
  // Written by the failure callback alone. It reads Success both after a success and before an
  // outcome, so look at done and ok first.
  ApiStatus status = ApiStatus::Success;
  std::string message;
  // Whether the failure came with reply headers, that is, whether an answer was there to be read.
  // Stays false on success.
  bool hadHeaders = false;
  double at = 0;  // game time of the outcome
  // Both callbacks count here, so 1 proves that exactly one of them ran, once.
  int calls = 0;
};

class ApiTransportTest : public GameServerFixture {
 protected:
  // The default policy, WhenNothingSent, repeats a send only if the request did not go out. Tests
  // of retries after an answer must pass Always.
  std::shared_ptr<Outcome> Send(const std::shared_ptr<ApiTransport>& t, std::shared_ptr<HeaderMap> headers = nullptr,
                                std::vector<uint8_t> body = {0x91, 0x01},
                                ApiTransport::Repeat repeat = ApiTransport::Repeat::WhenNothingSent) {
    auto out = std::make_shared<Outcome>();
    t->SendRequest(
        std::move(headers), std::move(body),
        [out](std::vector<uint8_t> b, const ReplyHeaders&) {
          out->done = out->ok = true;
          out->body = std::move(b);
          out->at = platform::Time::time();
          ++out->calls;
        },
        [out](ApiStatus s, const std::string& m, const ReplyHeaders* h) {
          out->done = true;
          out->status = s;
          out->message = m;
          // Only the presence of the headers is kept, not the pointer, so nothing depends on how
          // long they live.
          out->hadHeaders = h != nullptr;
          out->at = platform::Time::time();
          ++out->calls;
        },
        repeat);
    return out;
  }
  std::shared_ptr<Outcome> SendAndWait(const std::shared_ptr<ApiTransport>& t,
                                       std::shared_ptr<HeaderMap> headers = nullptr,
                                       ApiTransport::Repeat repeat = ApiTransport::Repeat::WhenNothingSent) {
    auto out = Send(t, std::move(headers), {0x91, 0x01}, repeat);
    // EXPECT because ASSERT needs a function that returns void. After a timeout the caller gets an
    // outcome with done and ok still false.
    EXPECT_TRUE(StepUntil([&] { return out->done; }, 20));
    return out;
  }
};

TEST_F(ApiTransportTest, PasswordGrantThenBearerTokenOnEveryCall) {
  auto t = Transport();
  // No token is held yet, so this send makes the grant request before its own.
  auto first = SendAndWait(t);
  ASSERT_TRUE(first->ok) << first->message;
  auto second = SendAndWait(t);
  ASSERT_TRUE(second->ok);
  EXPECT_EQ(second->body, std::vector<uint8_t>{0x80});

  const auto grants = server.Seen("/oauth");
  ASSERT_EQ(grants.size(), 1u);  // the token is reused
  // Form fields in order, values escaped; the password's space and '&' stay inside its field.
  EXPECT_EQ(grants[0].body,
            "grant_type=password&client_id=2&client_secret=s3cret&username=user-1&password=pass%20word%261"
            "&package_name=com.example.app&app_type_id=1&scope=%2A");
  EXPECT_EQ(grants[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  // The grant carries its credentials in the form body and must not bring the API calls' headers
  // along.
  EXPECT_FALSE(grants[0].Has("Authorization"));
  EXPECT_FALSE(grants[0].Has("Accept"));

  const auto calls = server.Seen("/api");
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& c : calls) {
    EXPECT_EQ(c.Header("Content-Type"), "application/x-msgpack");
    EXPECT_EQ(c.Header("Accept"), "application/json");
    EXPECT_EQ(c.Header("Authorization"), "Bearer tok-1");
    // Built with an explicit length, as a body is bytes and may hold zeros that would end a C
    // string.
    EXPECT_EQ(c.body, std::string("\x91\x01", 2));
  }
  ASSERT_TRUE(t->token());
  EXPECT_EQ(t->token()->refreshToken, "ref-1");
}

TEST_F(ApiTransportTest, CallersHeadersAreKeptAndTheCommonOnesReplaced) {
  auto t = Transport();
  auto headers = std::make_shared<HeaderMap>();
  // The first three names are ones the transport sets itself, and its values must win. The fourth
  // is unknown to it and must pass through.
  headers->Set("Content-Type", "text/plain");
  headers->Set("Accept", "text/html");
  headers->Set("Authorization", "Basic abc");
  headers->Set("X-appVersion", "1.2");
  ASSERT_TRUE(SendAndWait(t, headers)->ok);
  const auto call = server.Seen("/api").at(0);
  EXPECT_EQ(call.Header("Content-Type"), "application/x-msgpack");
  EXPECT_EQ(call.Header("Accept"), "application/json");
  EXPECT_EQ(call.Header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(call.Header("X-appVersion"), "1.2");
  // The caller's own map received them.
  EXPECT_EQ(*headers->Find("Authorization"), "Bearer tok-1");
}

TEST_F(ApiTransportTest, AnswersAreClassifiedByTheirStatusHeader) {
  struct Case {
    const char* header;  // nullptr: no "X-Status"
    bool ok;
    ApiStatus status;
    const char* message;
  };
  // A missing, empty or "1" header means success. Known numbers give their status name, 127 among
  // them, while unknown ones keep the raw text: "5" gives "Incorrect X_RESPONSE_STATUS: 5".
  // 99999999999 does not fit in 32 bits and must be refused as it stands, not cut down to some
  // other status.
  const Case cases[] = {
      {nullptr, true, ApiStatus::Success, ""},
      {"", true, ApiStatus::Success, ""},
      {"1", true, ApiStatus::Success, ""},
      {"2", false, ApiStatus::ServerError, "X_RESPONSE_STATUS: ServerError"},
      {"3", false, ApiStatus::UpdateRequired, "X_RESPONSE_STATUS: UpdateRequired"},
      {"4", false, ApiStatus::InvalidToken, "X_RESPONSE_STATUS: InvalidToken"},
      {"100", false, ApiStatus::Maintenance, "X_RESPONSE_STATUS: Maintenance"},
      {"126", false, ApiStatus::ConnectionFailed, "X_RESPONSE_STATUS: ConnectionFailed"},
      {"127", false, ApiStatus::InvalidStatus, "X_RESPONSE_STATUS: InvalidStatus"},
      {"5", false, ApiStatus::InvalidStatus, "Incorrect X_RESPONSE_STATUS: 5"},
      {"abc", false, ApiStatus::InvalidStatus, "Incorrect X_RESPONSE_STATUS: abc"},
      {"99999999999", false, ApiStatus::InvalidStatus, "Incorrect X_RESPONSE_STATUS: 99999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header ? c.header : "<no header>");
    const std::string header = c.header ? c.header : "";
    // header is an empty string both for no header and for an empty one, so this flag tells the
    // handler which of the two to send.
    const bool present = c.header != nullptr;
    server.OnApi([header, present](const httplib::Request&, httplib::Response& res) {
      if (present) res.set_header("X-Status", header);
      res.set_content("body", "application/x-msgpack");
    });
    auto t = Transport();
    // The count includes the earlier cases, so the check below uses the difference.
    const size_t before = server.Count("/api");
    auto out = SendAndWait(t);
    EXPECT_EQ(out->ok, c.ok);
    EXPECT_EQ(out->calls, 1);
    // No status is retried; a refused token is renewed and the request sent once more.
    EXPECT_EQ(server.Count("/api") - before, header == "4" ? 2u : 1u);
    if (c.ok) {
      EXPECT_EQ(std::string(out->body.begin(), out->body.end()), "body");
    } else {
      EXPECT_EQ(out->status, c.status);
      EXPECT_EQ(out->message, c.message);
      EXPECT_TRUE(out->hadHeaders);
    }
    // Only status 4 drops the token.
    EXPECT_EQ(t->token().has_value(), header != "4");
  }
}

TEST_F(ApiTransportTest, RefusedTokenIsRenewedAndThatRequestSentOnceMore) {
  struct Case {
    const char* name;
    // 9 is more than the transport will ever ask for, so the renewed token is refused as well.
    int refusals;  // answers with status 4 before the server takes the token
    bool ok;
    size_t apiRequests;
    size_t grants;
  };
  // With one refusal: grant, request answered "4", second grant, request accepted, which makes two
  // of each. With nine, the second request is refused too and the send ends there, with the same
  // counts.
  for (const Case& c : {Case{"renewed token accepted", 1, true, 2, 2}, Case{"renewed token refused too", 9, false, 2, 2}}) {
    SCOPED_TRACE(c.name);
    ApiClient::ResetForTesting();
    const size_t apiBefore = server.Count("/api"), oauthBefore = server.Count("/oauth");
    // Held by shared pointer, because the server keeps the handler after this pass of the loop has
    // ended.
    auto answers = std::make_shared<int>(0);
    server.OnApi([answers, c](const httplib::Request& req, httplib::Response& res) {
      EXPECT_EQ(req.body, std::string("\x91\x01"));  // the same request both times
      // Counts first and compares then: with refusals 1, the first answer gives 1 <= 1 and "4",
      // the second gives 2 <= 1, which is false, and "1".
      FakeGameServer::Answer(res, std::string("\x80", 1), ++*answers <= c.refusals ? "4" : "1");
    });
    auto t = Transport();
    auto out = SendAndWait(t);
    EXPECT_EQ(out->ok, c.ok);
    // The refusal in between must stay hidden from the caller, who hears one result.
    EXPECT_EQ(out->calls, 1);
    if (!c.ok) {
      EXPECT_EQ(out->status, ApiStatus::InvalidToken);
    }
    EXPECT_EQ(server.Count("/api") - apiBefore, c.apiRequests);
    EXPECT_EQ(server.Count("/oauth") - oauthBefore, c.grants);
  }
}

// Requests that spend, grant or move progress: a failure after the request
// went out ends it, whatever the failure; only one that sent nothing repeats.
TEST_F(ApiTransportTest, RequestsThatMayHaveArrivedAreNotRepeated) {
  struct Case {
    const char* name;
    std::function<void(const httplib::Request&, httplib::Response&)> answer;
  };
  // Atomic because the server's thread reads it while the test's thread sets it, and shared so
  // that it outlives the test if the handler is still running.
  auto stop = std::make_shared<std::atomic<bool>>(false);  // ends the stalling answer
  const Case cases[] = {
      {"HTTP 500", [](const httplib::Request&, httplib::Response& res) { res.status = 500; }},
      {"closed mid-body",
       [](const httplib::Request&, httplib::Response& res) {
         // 64 bytes are promised, 4 are written, and returning false ends the answer there, so the
         // client sees a body shorter than announced.
         res.set_content_provider(64, "application/x-msgpack", [](size_t, size_t, httplib::DataSink& sink) {
           sink.write("\x80\x80\x80\x80", 4);
           return false;
         });
       }},
      {"stalled",
       [stop](const httplib::Request&, httplib::Response& res) {
         // Up to 200 waits of 20 ms, about 4 seconds, which is well past the timeout of 1 second
         // set below. The flag ends the stall early once the cases are done.
         for (int i = 0; i < 200 && !*stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
         FakeGameServer::Answer(res, std::string("\x80", 1));
       }},
  };
  // A static that applies to all transports, so it is put back at the end of the test.
  ApiTransport::requestTimeoutSeconds = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApiClient::ResetForTesting();
    server.OnApi(c.answer);
    auto t = Transport();
    const size_t before = server.Count("/api");
    auto out = SendAndWait(t);
    EXPECT_FALSE(out->ok);
    EXPECT_EQ(out->calls, 1);
    EXPECT_EQ(out->status, ApiStatus::ConnectionFailed);
    // The request reached the server in each case, so under WhenNothingSent there may be no second
    // one, even though the answer failed.
    EXPECT_EQ(server.Count("/api") - before, 1u);
  }
  *stop = true;
  ApiTransport::requestTimeoutSeconds = 60;
}

TEST_F(ApiTransportTest, RepeatableRequestsAreRetriedAfterDoublingWaits) {
  // An HTTP error is a failed connection to the transport, whatever the answer holds, and not one
  // of the API's own statuses.
  server.OnApi([](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  // Short frames, so that the frames an exchange takes add little to the waits.
  world.SetFixedDeltaTime(0.05);
  auto t = Transport();
  const double start = platform::Time::time();
  // Always is what permits retries here, since the server did receive each request.
  auto out = SendAndWait(t, nullptr, ApiTransport::Repeat::Always);
  EXPECT_FALSE(out->ok);
  EXPECT_EQ(out->status, ApiStatus::ConnectionFailed);
  // The caller gets a null header pointer after an HTTP error, so a failure handler has to check
  // it.
  EXPECT_FALSE(out->hadHeaders);
  EXPECT_FALSE(out->message.empty());
  EXPECT_EQ(server.Count("/api"), 6u);  // the first attempt and five retries
  // The token survives failed requests; a new grant for each attempt would show up as 6.
  EXPECT_EQ(server.Count("/oauth"), 1u);
  // 1 + 2 + 4 + 8 + 16 seconds of waiting, plus the frames of six exchanges
  // (a wait too many, or one not doubled, is well outside).
  EXPECT_GE(out->at - start, 31.0);
  // A sixth wait would add 32 seconds and give at least 63, and five waits of one second would
  // give about 5. The bounds of 31 and 43 leave out both.
  EXPECT_LT(out->at - start, 31.0 + 12.0);
}

TEST_F(ApiTransportTest, ARetrySucceedsOnceTheServerRecovers) {
  int answers = 0;
  server.OnApi([&answers](const httplib::Request&, httplib::Response& res) {
    // Answers 1 and 2 are 503 and the third is good, which makes three requests with waits of 1
    // and 2 seconds between them.
    if (++answers < 3) {
      res.status = 503;
    } else {
      FakeGameServer::Answer(res, std::string("\x80", 1));
    }
  });
  auto t = Transport();
  const double start = platform::Time::time();
  auto out = SendAndWait(t, nullptr, ApiTransport::Repeat::Always);
  EXPECT_TRUE(out->ok);
  EXPECT_EQ(server.Count("/api"), 3u);
  EXPECT_GE(out->at - start, 3.0);  // waited 1 s, then 2 s
}

TEST_F(ApiTransportTest, UnreachableEndpoints) {
  struct Case {
    const char* name;
    // Chooses which step fails: true keeps the grant endpoint reachable, so sign-in works and only
    // the API calls fail.
    bool tokenHeld;
    ApiStatus status;
    const char* message;
  };
  for (const Case& c : {Case{"api down, token held", true, ApiStatus::ConnectionFailed, ""},
                        Case{"both down, no token", false, ApiStatus::InvalidToken, "Oauth failed"}}) {
    SCOPED_TRACE(c.name);
    ApiClient::ResetForTesting();
    // With the grant endpoint up, the token comes at once and only the API calls fail.
    auto t = std::make_shared<ApiTransport>(std::string("p"), test::DeadUrl("/api"),
                                            c.tokenHeld ? server.Url("/oauth") : test::DeadUrl("/oauth"), "2", "s",
                                            "u", "p", UserEnums::AppType::Kind1);
    platform::LogCapture log;
    const double start = platform::Time::time();
    // The default policy is enough for retries here: nothing could be sent, so repeating cannot
    // carry a request out twice.
    auto out = SendAndWait(t);
    EXPECT_EQ(out->status, c.status);
    // An empty message in the table means that the text is not compared, as it comes from the
    // failed connection.
    if (*c.message) {
      EXPECT_EQ(out->message, c.message);
    }
    EXPECT_FALSE(out->hadHeaders);
    EXPECT_GE(out->at - start, 31.0);
    if (c.tokenHeld) {
      // A connection failure says nothing about the token, so it must be kept.
      EXPECT_TRUE(t->token().has_value());
    } else {
      // One for the first attempt and one for each of five retries. The whole log is counted, so
      // an additional line of another kind would fail this too.
      EXPECT_EQ(log.entries().size(), 6u);  // one warning per failed grant
    }
  }
}

// Two grants in flight: whichever answers last decides, so a refused answer
// after a good one leaves no token.
TEST_F(ApiTransportTest, ARefusedGrantAnswerDropsAnEarlierToken) {
  auto t = Transport();
  platform::LogCapture log;
  // Three ways to be refused: an error object, an answer that is not JSON, and JSON without the
  // needed fields.
  for (std::string refused : {R"({"error":"invalid_grant"})", "<html>", R"({"token_type":"Bearer"})"}) {
    SCOPED_TRACE(refused);
    const std::string good = R"({"token_type":"Bearer","expires_in":60,"access_token":"a","refresh_token":"r"})";
    // Accepted anew in each pass. Without a token in place first, the check after the refusal
    // would pass with nothing to drop.
    t->AcceptTokenAnswer(std::vector<uint8_t>(good.begin(), good.end()));
    ASSERT_TRUE(t->token().has_value());
    t->AcceptTokenAnswer(std::vector<uint8_t>(refused.begin(), refused.end()));
    EXPECT_FALSE(t->token().has_value());
  }
}

TEST_F(ApiTransportTest, GrantAnswers) {
  struct Case {
    const char* name;
    std::string answer;
    bool signsIn;
    int isInit;
    // Text that must appear in an error line; null where no log text is checked.
    const char* logged;
  };
  // is_init and expires_in are accepted as numbers or as numeric text, and a missing is_init
  // counts as 0. The access token must be text, and the token type and refresh token must be
  // present. One bad field refuses the whole answer, and the log names that field.
  const Case cases[] = {
      {"complete", R"({"is_init":"1","token_type":"Bearer","expires_in":"60","access_token":"a","refresh_token":"r"})",
       true, 1, nullptr},
      {"numbers as numbers", R"({"is_init":0,"token_type":"Bearer","expires_in":60,"access_token":"a","refresh_token":"r"})",
       true, 0, nullptr},
      {"no is_init", R"({"token_type":"Bearer","expires_in":60,"access_token":"a","refresh_token":"r"})", true, 0,
       nullptr},
      {"no refresh_token", R"({"token_type":"Bearer","expires_in":60,"access_token":"a"})", false, 0, "refresh_token"},
      {"no token_type", R"({"expires_in":60,"access_token":"a","refresh_token":"r"})", false, 0, "token_type"},
      {"expires_in not a number", R"({"token_type":"B","expires_in":"soon","access_token":"a","refresh_token":"r"})",
       false, 0, "expires_in"},
      {"access_token not text", R"({"token_type":"B","expires_in":1,"access_token":5,"refresh_token":"r"})", false, 0,
       "access_token"},
      {"error", R"({"error":"invalid_grant"})", false, 0, "Oauth error: invalid_grant"},
      {"not JSON", "<html>", false, 0, "Oauth answer is not a JSON object"},
      {"a JSON array", "[1]", false, 0, "Oauth answer is not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer = c.answer;
    server.OnOauth([answer](const httplib::Request&, httplib::Response& res) { res.set_content(answer, "application/json"); });
    auto t = Transport();
    platform::LogCapture log;
    bool finished = false;
    // The callback has no argument and runs after a refusal too, so whether the sign-in worked is
    // read from token().
    t->RequestOauth([&] { finished = true; });
    ASSERT_TRUE(StepUntil([&] { return finished; }));
    EXPECT_EQ(t->token().has_value(), c.signsIn);
    // A refused answer leaves no token, and reading isInit through an empty optional would be
    // undefined.
    if (c.signsIn) {
      EXPECT_EQ(t->token()->isInit, c.isInit);
    }
    if (c.logged) {
      EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.logged));
    }
    // Neither the secret nor the password ever reaches the log.
    EXPECT_FALSE(log.Contains("s3cret"));
    // Looked for in its plain form, with the space, and not as it is escaped in the form body.
    EXPECT_FALSE(log.Contains("pass word"));
  }
}

TEST_F(ApiTransportTest, RefusedGrantsUseUpTheRetriesWithoutAnyApiRequest) {
  server.OnOauth([](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"error":"invalid_client"})", "application/json");
  });
  auto t = Transport();
  platform::LogCapture log;
  auto out = SendAndWait(t);
  EXPECT_EQ(out->status, ApiStatus::InvalidToken);
  EXPECT_EQ(out->message, "Oauth failed");
  // A refused grant uses up an attempt just as a failed request does: one and five retries. No API
  // request went out, so the default policy allows them.
  EXPECT_EQ(server.Count("/oauth"), 6u);
  EXPECT_EQ(server.Count("/api"), 0u);
  EXPECT_EQ(log.Count("Oauth error: invalid_client"), 6u);
}

TEST_F(ApiTransportTest, SendsWithoutTokenEachStartAGrant) {
  auto t = Transport();
  // Both sends start before a frame is stepped, so neither finds a token.
  auto a = Send(t);
  auto b = Send(t);
  ASSERT_TRUE(StepUntil([&] { return a->done && b->done; }));
  EXPECT_TRUE(a->ok && b->ok);
  // The second send does not wait for the first one's grant. Both answers set the token, and both
  // requests must still go through.
  EXPECT_EQ(server.Count("/oauth"), 2u);
  EXPECT_EQ(server.Count("/api"), 2u);
}

TEST_F(ApiTransportTest, AtMostTwoRequestsAreInFlight) {
  auto t = Transport();
  // Signing in first keeps grant requests out of the runner, so the two places counted below are
  // taken by API calls.
  ASSERT_TRUE(SendAndWait(t)->ok);  // holds a token; the runner's limit is 1
  // From here on API requests arrive and are counted, but get no answer until Release.
  server.HoldApi();
  auto a = Send(t), b = Send(t), c = Send(t);
  ASSERT_TRUE(StepUntil([&] { return server.Count("/api") == 3; }));  // the first call and two held
  // Time in which the third send would reach the server if it were not held back.
  StepFrames(20);
  EXPECT_EQ(server.Count("/api"), 3u);  // the third send waits
  EXPECT_EQ(ApiTransport::RequestRunner::instance()->inFlight, 2);
  server.Release();
  ASSERT_TRUE(StepUntil([&] { return a->done && b->done && c->done; }));
  EXPECT_EQ(server.Count("/api"), 4u);
  // Each finished request must give its place back, or later sends would wait forever.
  EXPECT_EQ(ApiTransport::RequestRunner::instance()->inFlight, 0);
}

TEST_F(ApiTransportTest, RedirectsAreNotFollowedSoTheTokenStaysWithTheApiAddress) {
  const std::string elsewhere = server.Url("/elsewhere");
  // A 307 asks for the same method and body at the new address, so following it would repeat the
  // whole request there.
  server.OnApi([elsewhere](const httplib::Request&, httplib::Response& res) { res.set_redirect(elsewhere, 307); });
  auto t = Transport();
  auto out = SendAndWait(t);
  EXPECT_EQ(out->status, ApiStatus::ConnectionFailed);
  // The redirect is reported as a plain HTTP failure. Under the default policy it is not retried
  // either, as the request had arrived.
  EXPECT_EQ(out->message, "HTTP status 307");
  EXPECT_EQ(server.Count("/elsewhere"), 0u);
}

}  // namespace
}  // namespace kestrova::api

namespace kestrova::api {
namespace {

TEST(ApiTransportAddressTest, OnlyHttpsOrLoopbackHttp) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The host decides, not the text around it: what stands before an @ is user information, so a
  // loopback address there does not help, and another name there does no harm. Loopback covers all
  // of 127.x.x.x, the IPv6 form in brackets and localhost. The scheme is matched without regard to
  // case, and a missing one is refused.
  for (const Case& c : {Case{"https://api.example.org/api", true}, Case{"HTTPS://api.example.org", true},
                        Case{"http://127.0.0.1:8080/api", true}, Case{"http://127.4.5.6/api", true},
                        Case{"http://localhost:9/oauth", true}, Case{"http://[::1]:80/api", true},
                        Case{"http://api.example.org/api", false}, Case{"http://128.0.0.1/api", false},
                        Case{"http://127.0.0.1.example.org/api", false}, Case{"http://127.0.0.1@evil.test/", false},
                        Case{"http://evil.test@127.0.0.1:8080/api", true}, Case{"ftp://127.0.0.1/api", false},
                        Case{"127.0.0.1/api", false}, Case{"", false}}) {
    EXPECT_EQ(ApiTransport::IsAllowedAddress(c.url), c.allowed) << c.url;
  }
}

class ApiTransportRefusalTest : public test::GameServerFixture {};

TEST_F(ApiTransportRefusalTest, PlainHttpToAnotherHostSendsNothing) {
  // One address of the pair is plain HTTP to another host and the other is the test server's. Each
  // endpoint is checked in turn.
  for (const auto& [api, oauth] : {std::pair{std::string("http://api.example.invalid/api"), server.Url("/oauth")},
                                   std::pair{server.Url("/api"), std::string("http://api.example.invalid/oauth")}}) {
    SCOPED_TRACE(api + " " + oauth);
    ApiClient::ResetForTesting();
    auto t = std::make_shared<ApiTransport>(std::string("p"), api, oauth, "2", "secret", "u", "pw",
                                            UserEnums::AppType::Kind1);
    bool done = false;
    // Starts as Success, and the success callback leaves it so; the check below therefore fails
    // unless the failure callback has run.
    ApiStatus status = ApiStatus::Success;
    t->SendRequest(
        nullptr, {0x90}, [&](std::vector<uint8_t>, const ReplyHeaders&) { done = true; },
        [&](ApiStatus s, const std::string&, const ReplyHeaders*) {
          done = true;
          status = s;
        });
    ASSERT_TRUE(StepUntil([&] { return done; }, 60));
    EXPECT_NE(status, ApiStatus::Success);
    EXPECT_EQ(server.Count("/api"), 0u);
    // Zero for both: the endpoint with the allowed address must not be contacted either when the
    // other one is refused.
    EXPECT_EQ(server.Count("/oauth"), 0u);
  }
}

}  // namespace
}  // namespace kestrova::api
