// Request bodies the server relies on, byte for byte against msgpack-cxx's.

#include <functional>

#include <gtest/gtest.h>

#include "api/api_request.h"
#include "api/record_codecs.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

using namespace test;

struct BodyCase {
  const char* what;
  std::function<std::vector<uint8_t>()> encode;
  V expected;
};

TEST(GoldenBytes, RequestExamples) {
  const std::vector<BodyCase> cases = {
      {"user status with analytics", [] {
         UserStatusApi::Request r;
         r.AttachAnalytics("first");
         r.AttachAnalytics("{\"list\":[]}");
         return EncodeRecord(r);
       }, A({UserStatusCommand(), M({S("id"), S("011002"), S("json"), S("{\"list\":[]}")})})},
      {"Api012003 with asset 5 x 10", [] {
         Api012003::Request r;
         ApiRequest::SetAssetId(r, 5);
         ApiRequest::SetAssetNum(r, 10);
         return EncodeRecord(r);
       }, A({M({S("id"), S("012003"), S("asset_id"), S("5"), S("asset_num"), S("10")}), UserStatusCommand()})},
      {"Api012003 without setters", [] { return EncodeRecord(Api012003::Request{}); },
       A({M({S("id"), S("012003"), S("asset_id"), Nil(), S("asset_num"), Nil()}), UserStatusCommand()})},
      {"Api012002", [] { return EncodeRecord(Api012002::Request{}); }, A({M({S("id"), S("012002")}), UserStatusCommand()})},
      {"Api012004", [] { return EncodeRecord(Api012004::Request{}); }, A({M({S("id"), S("012004")})})},
      {"metrics report", [] {
         MetricsApi::Request r;
         ApiRequest::SetDramaId(r, 3);
         ApiRequest::SetEpisodeId(r, 12);
         ApiRequest::SetChapterId(r, 5);
         EXPECT_TRUE(ApiRequest::SetDesc(r, "x").ok());
         ApiRequest::AddCounters(r, OrderedMap<int32_t>{{"a", 1}, {"desc", 9}, {"id", 4}});
         ApiRequest::SetDramaId(r, 4);  // replaced in place
         return EncodeRecord(r);
       }, A({M({S("id"), S("011003"), S("drama_id"), S("4"), S("episode_id"), S("12"), S("chapter_id"), S("5"),
                S("desc"), S("x"), S("a"), S("1")})})},
      {"drama info 7", [] {
         DramaInfoApi::Request r;
         ApiRequest::SetDramaId(r, 7);
         return EncodeRecord(r);
       }, A({M({S("id"), S("020001"), S("drama_id"), S("7")})})},
      {"resource list 7", [] {
         ResourceListApi::Request r;
         ApiRequest::SetDramaId(r, 7);
         ApiRequest::SetPackageName(r, "pkg");
         r.SetHashList(std::vector<String>{"h1", "h2"});
         return EncodeRecord(r);
       }, A({M({S("id"), S("020002"), S("drama_id"), I(7), S("package_name"), S("pkg"), S("hash_list"),
                A({S("h1"), S("h2")})})})},
      {"save progress, first chapter", [] {
         SaveProgressApi::Request r;
         ApiRequest::SetDramaId(r, 3);
         ApiRequest::SetEpisodeId(r, 120);
         ApiRequest::SetChapterId(r, 1);
         ApiRequest::SetStoryId(r, 2);
         ApiRequest::SetCommandId(r, 8);
         ApiRequest::SetSaveSlot(r, 1);
         ApiRequest::SetData(r, "{}");
         ApiRequest::SetNickname(r, std::nullopt);
         ApiRequest::SetSystemVolume(r, 1.0f);
         ApiRequest::SetAppVolume(r, 1.0f);
         return EncodeRecord(r);
       }, A({M({S("id"), S("050004"), S("drama_id"), S("3"), S("episode_id"), S("120"), S("story_id"), S("2"),
                S("chapter_id"), S("1"), S("command_id"), S("8"), S("point"), S("0"), S("save_slot"), S("1"),
                S("data"), S("{}")}),
             M({S("id"), S("050015"), S("drama_id"), S("3"), S("nickname"), Nil()}),
             M({S("id"), S("011006"), S("drama_id"), S("3"), S("episode_id"), S("120"), S("chapter_id"), S("1"),
                S("systemvol"), S("1"), S("appvol"), S("1")})})},
      {"save progress, chapter not found", [] {
         SaveProgressApi::Request r;
         ApiRequest::SetChapterId(r, 0);
         return EncodeRecord(*r.save);
       }, M({S("id"), S("050004"), S("drama_id"), Nil(), S("episode_id"), Nil(), S("story_id"), Nil(), S("chapter_id"),
             S("0"), S("command_id"), Nil(), S("point"), S("-1"), S("save_slot"), Nil(), S("data"), Nil()})},
      {"load progress", [] {
         LoadProgressApi::Request r;
         ApiRequest::SetDramaId(r, 3);
         ApiRequest::SetEpisodeId(r, 12);
         ApiRequest::SetChapterId(r, 2);
         ApiRequest::SetSaveSlot(r, 1);
         return EncodeRecord(r);
       }, A({M({S("id"), S("050008"), S("drama_id"), S("3"), S("episode_id"), S("12"), S("chapter_id"), S("2"),
                S("save_slot"), S("1")}),
             UserStatusCommand(), M({S("id"), S("080001"), S("drama_id"), S("3"), S("episode_id"), S("0")}),
             M({S("id"), S("050005"), S("drama_id"), S("3")}), M({S("id"), S("050014"), S("drama_id"), S("3")})})},
      {"end of chapter 1", [] {
         EndChapterApi::Request r;
         ApiRequest::SetDramaId(r, 3);
         ApiRequest::SetEpisodeId(r, 12);
         ApiRequest::SetChapterId(r, 1);
         ApiRequest::SetStoryId(r, 1);
         ApiRequest::SetCommandId(r, 9);
         ApiRequest::SetSaveSlot(r, 1);
         ApiRequest::SetData(r, "{}");
         return EncodeRecord(r);
       }, A({M({S("id"), S("050017"), S("drama_id"), S("3"), S("episode_id"), S("12"), S("chapter_id"), S("1")}),
             M({S("id"), S("050004"), S("drama_id"), S("3"), S("episode_id"), S("12"), S("story_id"), S("1"),
                S("chapter_id"), S("1"), S("command_id"), S("9"), S("point"), S("0"), S("save_slot"), S("1"),
                S("data"), S("{}")}),
             UserStatusCommand()})},
      {"chapter start", [] {
         ChapterStartApi::Request r;
         ApiRequest::SetDramaId(r, 3);
         ApiRequest::SetEpisodeId(r, 14);
         ApiRequest::SetChapterId(r, 2);
         ApiRequest::SetSaveSlot(r, 1);
         return EncodeRecord(r);
       }, A({M({S("id"), S("050019"), S("drama_id"), S("3"), S("episode_id"), S("14"), S("chapter_id"), S("2"),
                S("save_slot"), S("1")}),
             UserStatusCommand(), M({S("id"), S("050005"), S("drama_id"), S("3"), S("episode_id"), S("14")}),
             M({S("id"), S("050014"), S("drama_id"), S("3")})})},
      {"restart chapter", [] {
         Api050009::Request r;
         ApiRequest::SetDramaId(r, 3);
         ApiRequest::SetEpisodeId(r, 14);
         ApiRequest::SetChapterId(r, 2);
         ApiRequest::SetSaveSlot(r, 1);
         return EncodeRecord(r);
       }, A({M({S("id"), S("050009"), S("drama_id"), S("3"), S("episode_id"), S("14"), S("chapter_id"), S("2"),
                S("save_slot"), S("1")}),
             UserStatusCommand(), M({S("id"), S("050005"), S("drama_id"), S("3")}),
             M({S("id"), S("050014"), S("drama_id"), S("3")})})},
      {"restart episode", [] {
         RestartEpisodeApi::Request r;
         ApiRequest::SetDramaId(r, 3);
         ApiRequest::SetEpisodeId(r, 14);
         ApiRequest::SetSaveSlot(r, 1);
         return EncodeRecord(r);
       }, A({M({S("id"), S("050006"), S("drama_id"), S("3"), S("episode_id"), S("14"), S("save_slot"), S("1")})})},
      {"item purchase", [] {
         ItemPurchaseApi::Request r;
         ApiRequest::SetProductKey(r, "premium_a");
         ApiRequest::SetProductNum(r, 1);
         ApiRequest::SetDramaId(r, 3);
         ApiRequest::SetEpisodeId(r, 12);
         ApiRequest::SetChapterId(r, 5);
         return EncodeRecord(r);
       }, A({M({S("id"), S("080002"), S("product_key"), S("premium_a"), S("drama_id"), S("3"), S("episode_id"), S("12"),
                S("chapter_id"), S("5"), S("product_num"), S("1")}),
             M({S("id"), S("080001"), S("drama_id"), S("3"), S("episode_id"), S("12")}), UserStatusCommand()})},
      {"exchange for points", [] {
         ExchangeApi::Request r;
         ApiRequest::SetAssetId(r, 31);
         ApiRequest::SetAssetNum(r, 2);
         ApiRequest::SetExchangeAssetGroupId(r, AssetGroup::Point);
         ApiRequest::SetExchangeAssetNum(r, 100);
         return EncodeRecord(r);
       }, A({M({S("id"), S("060004"), S("asset_id"), S("31"), S("asset_num"), S("2"), S("exchange_asset_group_id"), S("4"),
                S("exchange_asset_num"), S("100")}),
             UserStatusCommand()})},
      {"shop lists", [] { return EncodeRecord(ShopApi::Request{}); }, A({M({S("id"), S("060001")}), M({S("id"), S("060002")})})},
      {"minigame ad bonus", [] { return EncodeRecord(MinigameAdBonusApi::Request{}); }, A({M({S("id"), S("013002")}), UserStatusCommand()})},
      {"set language -3", [] {
         SetLanguageApi::Request r;
         ApiRequest::SetLanguageId(r, -3);
         return EncodeRecord(r);
       }, A({M({S("id"), S("050007"), S("language_id"), S("-3")}), UserStatusCommand()})},
      {"language list, app type 3", [] {
         LanguageListApi::Request r;
         ApiRequest::SetAppType(r, UserEnums::AppType{3});
         return EncodeRecord(r);
       }, A({M({S("id"), S("070001"), S("app_type_id"), S("3")})})},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(c.encode()), Hex(Pack(c.expected))) << c.what;
}

TEST(GoldenBytes, LoginRequest) {
  LoginApi::Request r;
  r.SetAccountId("acc");
  ApiRequest::SetPackageName(r, "com.example.drama");
  r.SetConstantsVersion("0");
  ApiRequest::SetAppType(r, UserEnums::AppType{3});
  const V commands[] = {
      M({S("id"), S("010001"), S("account_id"), S("acc")}),
      M({S("id"), S("020001"), S("package_name"), S("com.example.drama")}),
      M({S("id"), S("010004")}),
      M({S("id"), S("010006"), S("version"), S("0")}),
      UserStatusCommand(),
      M({S("id"), S("013003")}),
      M({S("id"), S("070001"), S("app_type_id"), S("3")}),
      M({S("id"), S("060001")}),
      M({S("id"), S("060002")}),
      M({S("id"), S("010005"), S("package_name"), S("com.example.drama")}),
      M({S("id"), S("010007")}),
  };
  std::vector<V> expected(std::begin(commands), std::end(commands));
  expected.push_back(Nil());
  EXPECT_EQ(Hex(EncodeRecord(r)), Hex(Pack(A(expected))));

  r.AttachAnalytics("payload");
  expected.back() = M({S("id"), S("011002"), S("json"), S("payload")});
  EXPECT_EQ(Hex(EncodeRecord(r)), Hex(Pack(A(expected))));
}

}  // namespace
}  // namespace kestrova::api
