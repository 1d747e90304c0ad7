/*
 * Drives each endpoint group of the client through one exchange, described by one row of a table.
 * For each row the loop scripts the answer, calls the client, waits for a callback and then checks
 * the answer, the request body and the headers. Both directions pass through the record codecs, so
 * a row can be written as JSON while the wire carries the encoded form. Success and failure end in
 * the same string callback, which lets one wait and one comparison serve them both.
 */
#include "tests/api/api_client_fixture.h"

#include <gtest/gtest.h>

#include "api/record_codecs.h"

namespace kestrova::api {
namespace {

using namespace client_fixture;

// The answer a caller received, in its wire form as JSON, for comparing.
template <Record Response>
std::function<void(Response)> Deliver(std::function<void(std::string)> done) {
  // The typed answer is encoded again and decoded to JSON, so one string comparison works for all
  // response types. done is captured by copy, since the answer comes in a later frame, after the
  // row's call has returned.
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
    // Starts the request and passes the callback on to both the success and the failure side.
    std::function<void(ApiClient&, Done)> call;
    const char* requestRecord;
    // Each is searched for as a substring of the compact JSON, so a row states only the fields it
    // cares about. The quotes matter: "drama_id":17 is a number and "drama_id":"17" is text, and
    // the groups differ in which one they send.
    std::vector<std::string> requestHas;  // fragments of the decoded request
    std::vector<std::pair<std::string, std::string>> headers;  // name, value ("<none>" = absent)
    // The codec is found by this name, and answerJson must fit that record, or Encode reports a
    // failure.
    const char* answerRecord;
    const char* answerJson;
    // It need not occur in answerJson: the last row answers with {} and looks for 012004, so that
    // key is expected in the delivered record even when the answer had none.
    const char* delivered;  // a fragment of the delivered answer
  };
  // Turns a failure into a delivered text. The wait then ends at once, and the comparison prints
  // "failed: " with the client's message instead of running into the time limit.
  const auto fail = [](Done d) { return [d](const std::string& e) { d("failed: " + e); }; };
  const Case cases[] = {
      {"login",
       [&](ApiClient& c, Done d) {
         // The device name and country are expected as headers, the account and version in the
         // record, and the package name in both. The "7" given here is the record's version, while
         // X-appVersion carries the 3.1.4 that Client() set.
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
         // The package name is looked for in the X-packagename header; the record is checked for
         // app_type_id, which is "1" for a client made with the default Kind0.
         c.GetLanguageList(std::string("com.example.app"), Deliver<LanguageListApi::Response>(d), fail(d));
       },
       "LanguageListApi.Request", {R"("app_type_id":"1")"}, {{"X-packagename", "com.example.app"}, {"X-versionCheck", "1"}},
       "LanguageListApi.Response", R"({"070001":[{"id":1,"title":"English"}]})", R"("title":"English")"},
      {"resource list",
       [&](ApiClient& c, Done d) {
         // The hashes must arrive as an array in the order given. The answer is a list of
         // positional rows, of which only the address in the first place is looked for.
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
         // The 11 must come out as command_id. Rows that share this struct use different values
         // there, 11 here and 12 for the chapter end, so a mix-up of the two would show.
         ApiClient::ProgressInfo p{17, 40, 2, 3, 11, 1, std::string("{}")};
         // Numbers go out as text in this record: 0.5f is expected as "0.5", without trailing
         // zeros.
         c.SaveProgress(p, std::string("Ann"), 1, 0.5f, Deliver<SaveProgressApi::Response>(d), fail(d));
       },
       "SaveProgressApi.Request",
       {R"("command_id":"11")", R"("story_id":"2")", R"("point":"2")", R"("nickname":"Ann")", R"("appvol":"0.5")"},
       {{"X-ignoreError", "1"}}, "SaveProgressApi.Response", "{}", "{}"},
      {"end chapter",
       [&](ApiClient& c, Done d) {
         ApiClient::ProgressInfo p{17, 40, 2, 3, 12, 1, std::string("{}")};
         // The answer nests ruby inside bonus; the substring search finds it at that depth without
         // naming the path.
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
         // The enum goes out as its number in text form, "4" for Point, and 300 as
         // exchange_asset_num. The 5 is the asset's id; the 10 is not among the fragments checked.
         c.RequestExchange(5, 10, AssetGroup::Point, 300, Deliver<ExchangeApi::Response>(d), fail(d));
       },
       "ExchangeApi.Request", {R"("asset_id":"5")", R"("exchange_asset_group_id":"4")", R"("exchange_asset_num":"300")"},
       {}, "ExchangeApi.Response", R"({"050001":{"point":7}})", R"("point":7)"},
      {"item purchase",
       [&](ApiClient& c, Done d) {
         // The answer has one positional array per item, with the product key in second place, so
         // the order of members in the record decides whether "dress" is read back.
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
         // The map's integer is expected as text, so {"a", 3} appears in the request as "a":"3".
         c.SendMetrics(17, 1, 2, std::string("choice"), OrderedMap<int32_t>{{"a", 3}}, Deliver<MetricsApi::Response>(d),
                       fail(d));
       },
       "MetricsApi.Request", {R"("011003")", R"("desc":"choice")", R"("a":"3")"}, {}, "MetricsApi.Response", "{}", "{}"},
      {"log report",
       [&](ApiClient& c, Done d) {
         // This group must be marked with both X-report and X-ignoreError.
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
  // The rows share one server and run in order. ReplyWith replaces the previous row's answer
  // before the next request goes out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyWith(Encode(c.answerRecord, c.answerJson));
    // A new client for each row, made without an analytics source, so no upload can add to the
    // request that is compared.
    auto client = Client();
    // Empty until one of the two callbacks has run, which tells "nothing came" apart from an empty
    // answer.
    std::optional<std::string> delivered;
    c.call(*client, [&](std::string s) { delivered = s; });
    // ASSERT and not EXPECT: the next line dereferences delivered, which would be empty after a
    // timeout. It ends the whole test, so later rows are then not run.
    ASSERT_TRUE(StepUntil([&] { return delivered.has_value(); }));
    EXPECT_NE(delivered->find(c.delivered), std::string::npos) << *delivered;
    // The answer has status "1", so no error report follows and the newest request is the one this
    // row sent.
    const SeenRequest seen = LastApi();
    // If the body does not fit the record, this is a text such as "<undecodable: ...>". The
    // fragments below are then not found, and the reason is printed with them.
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

}  // namespace
}  // namespace kestrova::api
