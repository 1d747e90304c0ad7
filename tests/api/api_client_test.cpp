#include "api/api_client.h"

#include <gtest/gtest.h>

#include "api/record_codec_resolver.h"
#include "api/record_codecs.h"
#include "tests/api/fake_game_server.h"

namespace kestrova::api {
namespace {

using test::FakeGameServer;
using test::GameServerFixture;
using test::SeenRequest;

// An analytics queue that records what the client asks of it.
class RecordingAnalytics : public ApiClient::AnalyticsSource {
 public:
  bool pending = true;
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
    pending = false;
    ++stops;
  }
};

// Encodes an answer record given as JSON in its wire form.
std::string Encode(std::string_view recordName, const char* json) {
  const IRecordCodec* codec = RecordCodecResolver::FindByName(recordName);
  EXPECT_NE(codec, nullptr) << recordName;
  auto bytes = codec->EncodeJson(Json::parse(json));
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The request body decoded by its record's codec, as compact JSON.
std::string DecodeRequest(std::string_view recordName, const std::string& body) {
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
    server.OnApi([body, status, extra](const httplib::Request&, httplib::Response& res) {
      for (const auto& [k, v] : extra) res.set_header(k, v);
      FakeGameServer::Answer(res, body, status);
    });
  }
  SeenRequest LastApi() {
    auto seen = server.Seen("/api");
    return seen.empty() ? SeenRequest{} : seen.back();
  }
};

// The answer a caller received, in its wire form as JSON, for comparing.
template <Record Response>
std::function<void(Response)> Deliver(std::function<void(std::string)> done) {
  return [done](Response answer) {
    auto json = RecordCodec<Response>::Instance().DecodeToJson(EncodeRecord(answer));
    done(json ? json->dump() : "<undecodable>");
  };
}

// One exchange per endpoint group: the request the server receives, decoded
// by its record's codec, and the answer the caller receives.
TEST_F(ApiClientTest, EveryGroupSendsItsRecordAndDeliversItsAnswer) {
  using Done = std::function<void(std::string)>;
  struct Case {
    const char* name;
    std::function<void(ApiClient&, Done)> call;
    const char* requestRecord;
    std::vector<std::string> requestHas;  // fragments of the decoded request
    std::vector<std::pair<std::string, std::string>> headers;  // name, value ("<none>" = absent)
    const char* answerRecord;
    const char* answerJson;
    const char* delivered;  // a fragment of the delivered answer
  };
  const auto fail = [](Done d) { return [d](const std::string& e) { d("failed: " + e); }; };
  const Case cases[] = {
      {"login",
       [&](ApiClient& c, Done d) {
         c.Login(std::string("acct-9"), std::string("com.example.app"), std::nullopt, std::string("7"),
                 std::string("Pixel"), std::string("JP"), Deliver<LoginApi::Response>(d), fail(d));
       },
       "LoginApi.Request",
       {R"("account_id":"acct-9")", R"("package_name":"com.example.app")", R"("version":"7")", R"("app_type_id":"1")"},
       {{"X-deviceName", "Pixel"}, {"X-countryCode", "JP"}, {"X-packagename", "com.example.app"}, {"X-appType", "1"},
        {"X-osType", "2"}, {"X-versionCheck", "1"}, {"X-appVersion", "3.1.4"}, {"X-adid", "<none>"}},
       "LoginApi.Response", R"({"050001":{"identifier":"u-1"}})", R"("identifier":"u-1")"},
      {"user status", [&](ApiClient& c, Done d) { c.GetUserStatus(Deliver<UserStatusApi::Response>(d), fail(d)); },
       "UserStatusApi.Request", {R"("050001")"}, {{"X-appVersion", "<none>"}}, "UserStatusApi.Response",
       R"({"050001":{"ruby":12}})", R"("ruby":12)"},
      {"set language", [&](ApiClient& c, Done d) { c.SetLanguage(6, Deliver<SetLanguageApi::Response>(d), fail(d)); },
       "SetLanguageApi.Request", {R"("language_id":"6")"}, {{"X-appType", "1"}}, "SetLanguageApi.Response",
       R"({"050001":{"lang":6}})", R"("lang":6)"},
      {"i18n", [&](ApiClient& c, Done d) { c.GetI18n(3, Deliver<I18nApi::Response>(d), fail(d)); }, "I18nApi.Request",
       {R"("language_id":"3")"}, {}, "I18nApi.Response", R"({"070002":{"language_id":3,"version":"v2","i18n":[["K","T"]]}})",
       R"("version":"v2")"},
      {"language list",
       [&](ApiClient& c, Done d) {
         c.GetLanguageList(std::string("com.example.app"), Deliver<LanguageListApi::Response>(d), fail(d));
       },
       "LanguageListApi.Request", {R"("app_type_id":"1")"}, {{"X-packagename", "com.example.app"}, {"X-versionCheck", "1"}},
       "LanguageListApi.Response", R"({"070001":[{"id":1,"title":"English"}]})", R"("title":"English")"},
      {"resource list",
       [&](ApiClient& c, Done d) {
         c.GetResourceList(17, std::string("com.example.app"), std::vector<String>{"h1", "h2"},
                           Deliver<ResourceListApi::Response>(d), fail(d));
       },
       "ResourceListApi.Request", {R"("drama_id":17)", R"("hash_list":["h1","h2"])"}, {{"X-ignoreError", "1"}},
       "ResourceListApi.Response", R"({"020002":[["http://cdn/a","","h1","k",3]]})", "http://cdn/a"},
      {"load progress",
       [&](ApiClient& c, Done d) { c.LoadProgress(17, 40, 2, 1, Deliver<LoadProgressApi::Response>(d), fail(d)); },
       "LoadProgressApi.Request", {R"("episode_id":"40")", R"("chapter_id":"2")", R"("save_slot":"1")"},
       {{"X-versionCheck", "1"}, {"X-osType", "2"}}, "LoadProgressApi.Response", R"({"050005":[{"drama_id":17}]})",
       R"("drama_id":17)"},
      {"save progress",
       [&](ApiClient& c, Done d) {
         ApiClient::ProgressInfo p{17, 40, 2, 3, 11, 1, std::string("{}")};
         c.SaveProgress(p, std::string("Ann"), 1, 0.5f, Deliver<SaveProgressApi::Response>(d), fail(d));
       },
       "SaveProgressApi.Request",
       {R"("command_id":"11")", R"("story_id":"2")", R"("point":"2")", R"("nickname":"Ann")", R"("appvol":"0.5")"},
       {{"X-ignoreError", "1"}}, "SaveProgressApi.Response", "{}", "{}"},
      {"end chapter",
       [&](ApiClient& c, Done d) {
         ApiClient::ProgressInfo p{17, 40, 2, 3, 12, 1, std::string("{}")};
         c.EndChapter(p, Deliver<EndChapterApi::Response>(d), fail(d));
       },
       "EndChapterApi.Request", {R"("050017")", R"("command_id":"12")"}, {}, "EndChapterApi.Response",
       R"({"050017":{"bonus":{"ticket":1,"ruby":2}}})", R"("ruby":2)"},
      {"start chapter",
       [&](ApiClient& c, Done d) { c.StartChapter(17, 40, 4, 1, Deliver<ChapterStartApi::Response>(d), fail(d)); },
       "ChapterStartApi.Request", {R"("050019")", R"("chapter_id":"4")"}, {{"X-versionCheck", "1"}},
       "ChapterStartApi.Response", R"({"050001":{"ticket":4}})", R"("ticket":4)"},
      {"restart chapter",
       [&](ApiClient& c, Done d) { c.RestartChapter(17, 40, 4, 1, Deliver<Api050009::Response>(d), fail(d)); },
       "Api050009.Request", {R"("050009")"}, {}, "Api050009.Response", R"({"050001":{"ticket":5}})", R"("ticket":5)"},
      {"restart episode",
       [&](ApiClient& c, Done d) { c.RestartEpisode(17, 40, 1, Deliver<RestartEpisodeApi::Response>(d), fail(d)); },
       "RestartEpisodeApi.Request", {R"("050006")", R"("episode_id":"40")"}, {}, "RestartEpisodeApi.Response", "{}",
       "{}"},
      {"ticket refill", [&](ApiClient& c, Done d) { c.RequestTicketRefill(Deliver<TicketRefillApi::Response>(d), fail(d)); },
       "TicketRefillApi.Request", {R"("050011")"}, {}, "TicketRefillApi.Response", R"({"050011":true})",
       R"("050011":true)"},
      {"video bonus", [&](ApiClient& c, Done d) { c.RequestVideoBonus(Deliver<VideoBonusApi::Response>(d), fail(d)); },
       "VideoBonusApi.Request", {R"("050018")"}, {}, "VideoBonusApi.Response", R"({"050018":false})",
       R"("050018":false)"},
      {"minigame start",
       [&](ApiClient& c, Done d) { c.RequestMinigameStart(Deliver<MinigameStartApi::Response>(d), fail(d)); },
       "MinigameStartApi.Request", {R"("013001")"}, {}, "MinigameStartApi.Response", R"({"013001":{"prize":3}})",
       R"("prize":3)"},
      {"minigame ad bonus",
       [&](ApiClient& c, Done d) { c.RequestMinigameAdBonus(Deliver<MinigameAdBonusApi::Response>(d), fail(d)); },
       "MinigameAdBonusApi.Request", {R"("013002")"}, {}, "MinigameAdBonusApi.Response", R"({"013002":{"point":50}})",
       R"("point":50)"},
      {"exchange",
       [&](ApiClient& c, Done d) {
         c.RequestExchange(5, 10, AssetGroup::Point, 300, Deliver<ExchangeApi::Response>(d), fail(d));
       },
       "ExchangeApi.Request", {R"("asset_id":"5")", R"("exchange_asset_group_id":"4")", R"("exchange_asset_num":"300")"},
       {}, "ExchangeApi.Response", R"({"050001":{"point":7}})", R"("point":7)"},
      {"item purchase",
       [&](ApiClient& c, Done d) {
         c.RequestLocalPurchase(std::string("dress"), 1, 17, 40, 2, Deliver<ItemPurchaseApi::Response>(d), fail(d));
       },
       "ItemPurchaseApi.Request", {R"("product_key":"dress")", R"("product_num":"1")"}, {}, "ItemPurchaseApi.Response",
       R"({"080001":[[1,"dress",0,17,40,2,5,0,1]]})", R"("dress")"},
      {"drama info", [&](ApiClient& c, Done d) { c.GetDramaInfo(17, Deliver<DramaInfoApi::Response>(d), fail(d)); },
       "DramaInfoApi.Request", {R"("020001")", R"("drama_id":"17")"}, {}, "DramaInfoApi.Response",
       R"({"020001":{"drama_id":17,"title":"T"}})", R"("title":"T")"},
      {"manifest", [&](ApiClient& c, Done d) { c.GetManifest(17, 4, Deliver<ManifestApi::Response>(d), fail(d)); },
       "ManifestApi.Request", {R"("020007")", R"("serial":"4")"}, {}, "ManifestApi.Response",
       R"({"020007":[{"hash":"mh"}]})", R"("hash":"mh")"},
      {"drama search",
       [&](ApiClient& c, Done d) { c.SearchDramas(std::string("love"), Deliver<DramaSearchApi::Response>(d), fail(d)); },
       "DramaSearchApi.Request", {R"("keyword":"love")"}, {}, "DramaSearchApi.Response", "[]", "[]"},
      {"app url",
       [&](ApiClient& c, Done d) { c.GetAppUrl(std::string("com.other"), Deliver<AppUrlApi::Response>(d), fail(d)); },
       "AppUrlApi.Request", {R"("010003")", R"("package_name":"com.other")"}, {}, "AppUrlApi.Response",
       R"({"010003":{"url":"https://store/x"}})", "https://store/x"},
      {"metrics",
       [&](ApiClient& c, Done d) {
         c.SendMetrics(17, 1, 2, std::string("choice"), OrderedMap<int32_t>{{"a", 3}}, Deliver<MetricsApi::Response>(d),
                       fail(d));
       },
       "MetricsApi.Request", {R"("011003")", R"("desc":"choice")", R"("a":"3")"}, {}, "MetricsApi.Response", "{}", "{}"},
      {"log report",
       [&](ApiClient& c, Done d) {
         c.SendLogReport(std::string("cond"), std::string("Error"), std::string("at x"), Deliver<LogReportApi::Response>(d),
                         fail(d));
       },
       "LogReportApi.Request", {R"("condition":"cond")", R"("trace":"at x")"}, {{"X-report", "1"}, {"X-ignoreError", "1"}},
       "LogReportApi.Response", "{}", "{}"},
      {"shop", [&](ApiClient& c, Done d) { c.GetShop(Deliver<ShopApi::Response>(d), fail(d)); }, "ShopApi.Request",
       {R"("060001")", R"("060002")"}, {}, "ShopApi.Response", R"({"060002":[{"asset_id":9}]})", R"("asset_id":9)"},
      {"chapter command 050008",
       [&](ApiClient& c, Done d) { c.Request050008(17, 40, 3, 1, Deliver<Api050008::Response>(d), fail(d)); },
       "Api050008.Request", {R"("050008")", R"("chapter_id":"3")"}, {{"X-appVersion", "3.1.4"}}, "Api050008.Response",
       R"({"050001":{"ruby":3}})", R"("ruby":3)"},
      {"asset command 012001", [&](ApiClient& c, Done d) { c.Request012001(Deliver<Api012001::Response>(d), fail(d)); },
       "Api012001.Request", {R"("012001")"}, {}, "Api012001.Response", "{}", "{}"},
      {"asset command 012002", [&](ApiClient& c, Done d) { c.Request012002(Deliver<Api012002::Response>(d), fail(d)); },
       "Api012002.Request", {R"("012002")"}, {}, "Api012002.Response", R"({"050001":{"ruby":8}})", R"("ruby":8)"},
      {"asset command 012003",
       [&](ApiClient& c, Done d) { c.Request012003(5, 2, Deliver<Api012003::Response>(d), fail(d)); },
       "Api012003.Request", {R"("asset_id":"5")", R"("asset_num":"2")"}, {}, "Api012003.Response",
       R"({"050001":{"ruby":6}})", R"("ruby":6)"},
      {"asset command without headers",
       [&](ApiClient& c, Done d) { c.Request012004(Deliver<Api012004::Response>(d), fail(d)); }, "Api012004.Request",
       {R"("012004")"}, {{"X-adid", "<none>"}, {"X-analytics", "<none>"}}, "Api012004.Response", "{}", "012004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyWith(Encode(c.answerRecord, c.answerJson));
    auto client = Client();
    std::optional<std::string> delivered;
    c.call(*client, [&](std::string s) { delivered = s; });
    ASSERT_TRUE(StepUntil([&] { return delivered.has_value(); }));
    EXPECT_NE(delivered->find(c.delivered), std::string::npos) << *delivered;
    const SeenRequest seen = LastApi();
    const std::string request = DecodeRequest(c.requestRecord, seen.body);
    for (const auto& fragment : c.requestHas) {
      EXPECT_NE(request.find(fragment), std::string::npos) << fragment << " in " << request;
    }
    for (const auto& [name, value] : c.headers) {
      EXPECT_EQ(seen.Header(name), value) << name;
    }
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-msgpack");  // the transport's own
  }
}

TEST_F(ApiClientTest, HeadersFromTheNameList) {
  platform::LogCapture log;
  auto client = Client(nullptr, ApiClient::AppKind::Kind2);
  const std::string_view names[] = {HeaderNames::XAppVersion, HeaderNames::XDeviceName, HeaderNames::XReferrer,
                                    HeaderNames::XAppType,    HeaderNames::XLangId,     HeaderNames::XAdid,
                                    HeaderNames::XReport};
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
  EXPECT_EQ(Client(nullptr, static_cast<ApiClient::AppKind>(7))->appType(), UserEnums::AppType::Unknown);
}

// The app's transcript names each request by the API ids of its commands, as it goes out.
TEST_F(ApiClientTest, EveryRequestIsToldByItsCommandsApiIdsAsItGoesOut) {
  ReplyWith(Encode("UserStatusApi.Response", R"({"050001":{"ruby":1}})"));
  auto client = Client();
  std::vector<std::string> sent;
  client->SetOnSend([&sent](const std::string& ids) { sent.push_back(ids); });
  int answers = 0;
  const auto settled = [&answers](const std::string&) { ++answers; };
  client->GetUserStatus([&](auto) { ++answers; }, settled);
  client->SetLanguage(4, [&](auto) { ++answers; }, settled);
  EXPECT_EQ(sent, (std::vector<std::string>{"050001", "050007 050001"}));
  ASSERT_TRUE(StepUntil([&] { return answers == 2; }));
  EXPECT_EQ(sent.size(), 2u) << "answers tell nothing";
}

TEST_F(ApiClientTest, AnalyticsRideWithOneCarrierAtATimeAndAreAcknowledged) {
  auto analytics = std::make_shared<RecordingAnalytics>();
  ReplyWith(Encode("UserStatusApi.Response", R"({"050001":{"ruby":1},"011002":["ev000001"]})"));
  auto client = Client(analytics);
  int answers = 0;
  client->GetUserStatus([&](auto) { ++answers; }, nullptr);
  client->GetUserStatus([&](auto) { ++answers; }, nullptr);
  EXPECT_TRUE(client->analyticsAttached());
  ASSERT_TRUE(StepUntil([&] { return answers == 2; }));
  EXPECT_FALSE(client->analyticsAttached());
  const auto calls = server.Seen("/api");
  ASSERT_EQ(calls.size(), 2u);
  int carried = 0;
  for (const auto& c : calls) {
    const std::string request = DecodeRequest("UserStatusApi.Request", c.body);
    const bool hasUpload = request.find("ev000001") != std::string::npos;
    EXPECT_EQ(c.Header("X-analytics"), hasUpload ? "1" : "<none>");
    carried += hasUpload;
  }
  EXPECT_EQ(carried, 1);
  ASSERT_EQ(analytics->acknowledged.size(), 1u);
  EXPECT_EQ(analytics->acknowledged[0], std::vector<std::string>{"ev000001"});

  // A request that is no carrier never takes the upload.
  client->SetLanguage(1, [&](auto) { ++answers; }, nullptr);
  EXPECT_FALSE(client->analyticsAttached());
}

TEST_F(ApiClientTest, FailedCarrierKeepsTheEventsAndADecliningServerStopsUploads) {
  auto analytics = std::make_shared<RecordingAnalytics>();
  auto client = Client(analytics);
  std::string failure;
  ReplyWith("", "2");
  client->GetUserStatus(nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(StepUntil([&] { return !failure.empty() && server.Count("/api") == 2; }));  // and its error report
  StepFrames(5);
  EXPECT_TRUE(analytics->acknowledged.empty());
  EXPECT_FALSE(client->analyticsAttached());

  // "X-analytics: 0" on a request that carried nothing still stops uploads.
  analytics->pending = false;
  ReplyWith(Encode("SetLanguageApi.Response", "{}"), "1", {{"X-analytics", "0"}});
  bool done = false;
  client->SetLanguage(1, [&](auto) { done = true; }, nullptr);
  ASSERT_TRUE(StepUntil([&] { return done; }));
  EXPECT_EQ(analytics->stops, 1);
}

TEST_F(ApiClientTest, FailuresReachTheirHandlers) {
  struct Case {
    const char* name;
    std::string status;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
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
    client->GetUserStatus([&](auto) { finished = true; }, [&](const std::string& e) {
      failure = e;
      finished = true;
    });
    ASSERT_TRUE(StepUntil([&] { return finished; }));
    if (c.name == std::string("broken answer")) {
      EXPECT_GT(failure.size(), c.failure.size());  // the decoder's message follows
      EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure);
    } else {
      EXPECT_EQ(failure, c.failure);
    }
    EXPECT_EQ(maintenance, c.maintenance);
    EXPECT_EQ(update, c.updateCalled);
  }
}

TEST_F(ApiClientTest, ServerErrorIsReportedBackOnceWithTheRequestAsJson) {
  ReplyWith("", "2");
  auto client = Client();
  platform::LogCapture log;
  std::string failure;
  client->SetLanguage(4, nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(StepUntil([&] { return !failure.empty() && server.Count("/api") == 2; }));
  StepFrames(10);
  EXPECT_EQ(failure, "X_RESPONSE_STATUS: ServerError");
  const auto calls = server.Seen("/api");
  ASSERT_EQ(calls.size(), 2u);  // the request and its report; the failing report is not reported again
  const SeenRequest& report = calls[1];
  EXPECT_EQ(report.Header("X-report"), "1");
  EXPECT_EQ(report.Header("X-ignoreError"), "1");
  const std::string reportJson = DecodeRequest("ErrorReportApi.Request", report.body);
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
  ASSERT_TRUE(StepUntil([&] { return failures == 2 && server.Count("/api") == 4; }));
  StepFrames(10);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "with request: commands 050004, 050015, 011006 ("));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "with request: commands 010001, 020001"));
  for (const char* secret : {"SAVE-TEXT", "NICK-Mirela", "ACCOUNT-u-7f3a"}) EXPECT_FALSE(log.Contains(secret)) << secret;
}

}  // namespace
}  // namespace kestrova::api

namespace kestrova::api {
namespace {

// Only groups that spend, grant and move nothing may be sent again after a
// failure that may have reached the server.
TEST(ApiClientRepeatTest, OnlyQueriesAndSignInMayRepeat) {
  for (const char* name : {"ItemPurchaseApi.Request", "ExchangeApi.Request", "MinigameStartApi.Request",
                           "MinigameAdBonusApi.Request", "TicketRefillApi.Request", "VideoBonusApi.Request",
                           "ChapterStartApi.Request", "Api050008.Request", "Api050009.Request", "EndChapterApi.Request",
                           "RestartEpisodeApi.Request", "SaveProgressApi.Request", "Api012001.Request",
                           "Api012002.Request", "Api012003.Request", "Api012004.Request"}) {
    EXPECT_FALSE(ApiClient::MayRepeat(name)) << name;
  }
  for (const char* name : {"LoginApi.Request", "UserStatusApi.Request", "LanguageListApi.Request", "I18nApi.Request",
                           "ResourceListApi.Request", "LoadProgressApi.Request", "ShopApi.Request"}) {
    EXPECT_TRUE(ApiClient::MayRepeat(name)) << name;
  }
}

}  // namespace
}  // namespace kestrova::api
