/*
 * Checks how the client fills headers, carries analytics uploads, sorts failures to their handlers
 * and reports server errors, and which requests may be sent again. Each test scripts the answer
 * first, then sends and steps frames until its callbacks have counted or noted something. A status
 * of "2" makes the client send a second request, the error report, so tests of that path wait for
 * the server's count as well as for the callback. Where something must not happen, extra frames
 * are stepped before the check.
 */
#include "tests/api/api_client_fixture.h"

#include <gtest/gtest.h>

namespace kestrova::api {
namespace {

using namespace client_fixture;

// A missing value has four outcomes here. X-deviceName is sent empty and logged, X-referrer is
// sent empty without a log line, X-langId is left out and logged, and X-adid is left out without a
// log line.
TEST_F(ApiClientTest, HeadersFromTheNameList) {
  platform::LogCapture log;
  // Kind2 is expected as "3" in X-appType, one above the number in its name, as Kind0 gives "1" in
  // the group tests.
  auto client = Client(nullptr, ApiClient::AppKind::Kind2);
  const std::string_view names[] = {HeaderNames::XAppVersion, HeaderNames::XDeviceName, HeaderNames::XReferrer,
                                    HeaderNames::XAppType,    HeaderNames::XLangId,     HeaderNames::XAdid,
                                    HeaderNames::XReport};
  // The four values a caller could supply are all null, so what is filled in comes from the client
  // itself.
  auto headers = client->FillHeaders(names, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(*headers->Find("X-appVersion"), "3.1.4");
  EXPECT_EQ(*headers->Find("X-deviceName"), "");  // required, none: sent empty and logged
  EXPECT_EQ(*headers->Find("X-referrer"), "");    // optional, none: sent empty silently
  EXPECT_EQ(*headers->Find("X-appType"), "3");
  EXPECT_EQ(*headers->Find("X-report"), "1");
  EXPECT_FALSE(headers->Contains("X-langId"));
  EXPECT_FALSE(headers->Contains("X-adid"));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Header X-deviceName was not set while was required"));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Header X-langId was not set while was required"));
  EXPECT_FALSE(log.Contains("X-referrer"));
  EXPECT_FALSE(log.Contains("X-adid"));
  // 7 stands for a kind outside the known ones; it must map to Unknown and not to a number
  // computed from it.
  EXPECT_EQ(Client(nullptr, static_cast<ApiClient::AppKind>(7))->appType(), UserEnums::AppType::Unknown);
}

// The app's transcript names each request by the API ids of its commands, as it goes out.
TEST_F(ApiClientTest, EveryRequestIsToldByItsCommandsApiIdsAsItGoesOut) {
  ReplyWith(Encode("UserStatusApi.Response", R"({"050001":{"ruby":1}})"));
  auto client = Client();
  std::vector<std::string> sent;
  client->SetOnSend([&sent](const std::string& ids) { sent.push_back(ids); });
  int answers = 0;
  // Failures count too, so the wait below ends whichever way a request goes.
  const auto settled = [&answers](const std::string&) { ++answers; };
  client->GetUserStatus([&](auto) { ++answers; }, settled);
  client->SetLanguage(4, [&](auto) { ++answers; }, settled);
  // Compared before a single frame is stepped, so the ids must be told inside the call itself.
  // SetLanguage carries two commands, and their ids are joined by a space in command order.
  EXPECT_EQ(sent, (std::vector<std::string>{"050001", "050007 050001"}));
  ASSERT_TRUE(StepUntil([&] { return answers == 2; }));
  EXPECT_EQ(sent.size(), 2u) << "answers tell nothing";
}

TEST_F(ApiClientTest, AnalyticsRideWithOneCarrierAtATimeAndAreAcknowledged) {
  auto analytics = std::make_shared<RecordingAnalytics>();
  ReplyWith(Encode("UserStatusApi.Response", R"({"050001":{"ruby":1},"011002":["ev000001"]})"));
  auto client = Client(analytics);
  int answers = 0;
  // Both requests start before a frame is stepped. The first takes the upload, so the second must
  // go without it although HasPending still answers true.
  client->GetUserStatus([&](auto) { ++answers; }, nullptr);
  client->GetUserStatus([&](auto) { ++answers; }, nullptr);
  EXPECT_TRUE(client->analyticsAttached());
  ASSERT_TRUE(StepUntil([&] { return answers == 2; }));
  EXPECT_FALSE(client->analyticsAttached());
  const auto calls = server.Seen("/api");
  ASSERT_EQ(calls.size(), 2u);
  // The loop counts instead of naming a request, because the order in which the two reach the
  // server is not part of the rule. The header and the upload must agree on each.
  int carried = 0;
  for (const auto& c : calls) {
    const std::string request = DecodeRequest("UserStatusApi.Request", c.body);
    const bool hasUpload = request.find("ev000001") != std::string::npos;
    EXPECT_EQ(c.Header("X-analytics"), hasUpload ? "1" : "<none>");
    carried += hasUpload;
  }
  EXPECT_EQ(carried, 1);
  // Both requests get the same scripted answer with the acknowledged id in it, yet one
  // acknowledgement is expected: the answer to the request without the upload must not count.
  ASSERT_EQ(analytics->acknowledged.size(), 1u);
  EXPECT_EQ(analytics->acknowledged[0], std::vector<std::string>{"ev000001"});

  // A request that is no carrier never takes the upload.
  client->SetLanguage(1, [&](auto) { ++answers; }, nullptr);
  // The recorder still has pending events, so it is the kind of request that keeps the upload off.
  EXPECT_FALSE(client->analyticsAttached());
}

TEST_F(ApiClientTest, FailedCarrierKeepsTheEventsAndADecliningServerStopsUploads) {
  auto analytics = std::make_shared<RecordingAnalytics>();
  auto client = Client(analytics);
  std::string failure;
  ReplyWith("", "2");
  client->GetUserStatus(nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(StepUntil([&] { return !failure.empty() && server.Count("/api") == 2; }));  // and its error report
  // Gives a late acknowledgement time to show up before the next line rules it out.
  StepFrames(5);
  EXPECT_TRUE(analytics->acknowledged.empty());
  EXPECT_FALSE(client->analyticsAttached());

  // "X-analytics: 0" on a request that carried nothing still stops uploads.
  analytics->pending = false;
  ReplyWith(Encode("SetLanguageApi.Response", "{}"), "1", {{"X-analytics", "0"}});
  bool done = false;
  client->SetLanguage(1, [&](auto) { done = true; }, nullptr);
  ASSERT_TRUE(StepUntil([&] { return done; }));
  // The recorder had nothing pending and the request is no carrier, so the header alone must have
  // led to this one call.
  EXPECT_EQ(analytics->stops, 1);
}

TEST_F(ApiClientTest, FailuresReachTheirHandlers) {
  struct Case {
    const char* name;
    std::string status;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // False leaves both the maintenance and the update handler unset. Statuses 100 and 3 then have
    // to arrive at onFailure, so that the caller still hears of them.
    bool handlersSet;
    std::string failure;      // what onFailure receives; empty = not called
    std::string maintenance;  // what the maintenance handler receives
    bool updateCalled;
  };
  const Case cases[] = {
      {"maintenance with end and link", "100", "", {{"X-MaintenanceTill", "1700000000"}, {"X-MaintenanceFb", "fb://x"}},
       true, "", "1700000000|fb://x|<none>", false},
      {"maintenance without end", "100", "", {{"X-MaintenanceFb", "fb://x"}}, true, "", "0|<none>|<none>", false},
      {"maintenance with letters", "100", "", {{"X-MaintenanceTill", "soon"}, {"X-MaintenanceVk", "vk"}}, true, "",
       "0|<none>|<none>", false},
      {"maintenance, no handler", "100", "", {}, false, "X_RESPONSE_STATUS: Maintenance", "", false},
      {"update required", "3", "", {}, true, "", "", true},
      {"update required, no callback", "3", "", {}, false, "X_RESPONSE_STATUS: UpdateRequired", "", false},
      {"invalid token", "4", "", {}, true, "X_RESPONSE_STATUS: InvalidToken", "", false},
      {"undefined status", "9", "", {}, true, "Incorrect X_RESPONSE_STATUS: 9", "", false},
      {"nil answer", "1", std::string("\xc0", 1), {}, true, "Error: unable to decode server response: ", "", false},
      {"broken answer", "1", std::string("\x81\xa3", 2), {}, true, "Error: unable to decode server response: ", "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyWith(c.body, c.status, c.headers);
    auto client = Client();
    std::string failure, maintenance;
    bool update = false, finished = false;
    if (c.handlersSet) {
      client->SetOnMaintenance([&](int32_t till, String link, String linkRu) {
        maintenance = std::to_string(till) + "|" + link.value_or("<none>") + "|" + linkRu.value_or("<none>");
        finished = true;
      });
      client->SetOnUpdateRequired([&] { update = finished = true; });
    }
    // Success also sets finished. An answer accepted by mistake then fails the comparisons below
    // at once instead of using up the wait.
    client->GetUserStatus([&](auto) { finished = true; }, [&](const std::string& e) {
      failure = e;
      finished = true;
    });
    ASSERT_TRUE(StepUntil([&] { return finished; }));
    // name is a const char*, so one side is made a std::string; otherwise the pointers would be
    // compared and not the text.
    if (c.name == std::string("broken answer")) {
      EXPECT_GT(failure.size(), c.failure.size());  // the decoder's message follows
      EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure);
    } else {
      // Exact on purpose: for the nil answer the message must end after the colon and space, as
      // there is no decoder message to add.
      EXPECT_EQ(failure, c.failure);
    }
    EXPECT_EQ(maintenance, c.maintenance);
    EXPECT_EQ(update, c.updateCalled);
  }
}

TEST_F(ApiClientTest, ServerErrorIsReportedBackOnceWithTheRequestAsJson) {
  // The script answers each request this way, the report included, which is what puts the rule
  // against reporting a report to the test.
  ReplyWith("", "2");
  auto client = Client();
  platform::LogCapture log;
  std::string failure;
  client->SetLanguage(4, nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(StepUntil([&] { return !failure.empty() && server.Count("/api") == 2; }));
  // A report of the failed report would go out in these frames and raise the count above 2.
  StepFrames(10);
  EXPECT_EQ(failure, "X_RESPONSE_STATUS: ServerError");
  const auto calls = server.Seen("/api");
  ASSERT_EQ(calls.size(), 2u);  // the request and its report; the failing report is not reported again
  const SeenRequest& report = calls[1];
  EXPECT_EQ(report.Header("X-report"), "1");
  EXPECT_EQ(report.Header("X-ignoreError"), "1");
  const std::string reportJson = DecodeRequest("ErrorReportApi.Request", report.body);
  // The request stands in the report as a JSON text inside JSON, so its quotes come with
  // backslashes.
  EXPECT_NE(reportJson.find(R"(\"language_id\":\"4\")"), std::string::npos) << reportJson;
  EXPECT_NE(reportJson.find(R"("response":"X_RESPONSE_STATUS: ServerError")"), std::string::npos) << reportJson;
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                           "Request error: X_RESPONSE_STATUS: ServerError\nwith request: commands 050007, 050001 ("));
}

// The log of a server error names commands and sizes; save texts, nicknames
// and account ids go only into the report to the server.
TEST_F(ApiClientTest, ServerErrorLogHoldsNoSaveTextNicknameOrAccount) {
  ReplyWith("", "2");
  auto client = Client();
  platform::LogCapture log;
  int failures = 0;
  ApiClient::ProgressInfo progress;
  progress.data = "SAVE-TEXT-secret-choice";
  client->SaveProgress(progress, std::string("NICK-Mirela"), 1, 1, nullptr, [&](const std::string&) { ++failures; });
  client->Login(std::string("ACCOUNT-u-7f3a"), std::string("com.example.app"), {}, std::string("0"),
                std::string("dev"), std::string("JP"), nullptr, [&](const std::string&) { ++failures; });
  // Two failed requests and one report for each make four.
  ASSERT_TRUE(StepUntil([&] { return failures == 2 && server.Count("/api") == 4; }));
  StepFrames(10);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "with request: commands 050004, 050015, 011006 ("));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "with request: commands 010001, 020001"));
  // Contains is called without a level here, so the texts must be missing from the log at every
  // level.
  for (const char* secret : {"SAVE-TEXT", "NICK-Mirela", "ACCOUNT-u-7f3a"}) EXPECT_FALSE(log.Contains(secret)) << secret;
}

}  // namespace
}  // namespace kestrova::api

namespace kestrova::api {
namespace {

// Only groups that spend, grant and move nothing may be sent again after a
// failure that may have reached the server.
TEST(ApiClientRepeatTest, OnlyQueriesAndSignInMayRepeat) {
  // MayRepeat is static and goes by the request record's name, so no client or server is needed.
  // Each name is listed by itself, since a group classed wrongly here could be carried out twice.
  for (const char* name : {"ItemPurchaseApi.Request", "ExchangeApi.Request", "MinigameStartApi.Request",
                           "MinigameAdBonusApi.Request", "TicketRefillApi.Request", "VideoBonusApi.Request",
                           "ChapterStartApi.Request", "Api050008.Request", "Api050009.Request", "EndChapterApi.Request",
                           "RestartEpisodeApi.Request", "SaveProgressApi.Request", "Api012001.Request",
                           "Api012002.Request", "Api012003.Request", "Api012004.Request"}) {
    EXPECT_FALSE(ApiClient::MayRepeat(name)) << name;
  }
  for (const char* name : {"LoginApi.Request", "UserStatusApi.Request", "LanguageListApi.Request", "I18nApi.Request",
                           "ResourceListApi.Request", "LoadProgressApi.Request", "ShopApi.Request"}) {
    // These read data or sign in, so a second copy reaching the server changes nothing the player
    // owns.
    EXPECT_TRUE(ApiClient::MayRepeat(name)) << name;
  }
}

}  // namespace
}  // namespace kestrova::api
