// Literal encodings the server relies on, byte for byte.

#include <functional>

#include <gtest/gtest.h>

#include "api/api_request.h"
#include "api/msgpack_writer.h"
#include "api/record_codecs.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

using namespace test;

struct HexCase {
  const char* what;
  std::function<std::vector<uint8_t>()> encode;
  std::string hex;
};

template <typename F>
std::vector<uint8_t> Written(F write) {
  std::vector<uint8_t> bytes;
  MsgPackWriter w(bytes);
  write(w);
  return bytes;
}

// The header bytes of a string of n bytes.
std::vector<uint8_t> StringHeader(size_t n, size_t headerBytes) {
  const auto b = EncodeMsgPackString(std::string(n, 'a'));
  return std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(headerBytes));
}

std::vector<uint8_t> IntBytes(int64_t v) {
  return Written([&](MsgPackWriter& w) { w.Int(v); });
}

TEST(GoldenBytes, LiteralEncodings) {
  const std::vector<HexCase> cases = {
      {"new UserStatusApi.Request", [] { return EncodeRecord(UserStatusApi::Request{}); },
       "92" "82" "a26964" "a6303530303031" "a6303131303032" "c0" "c0"},
      {"new Api012001.Request", [] { return EncodeRecord(Api012001::Request{}); }, "91" "81" "a26964" "a6303132303031"},
      {"null record", [] { return Written([](MsgPackWriter& w) { RecordCodec<UserStatus>::Instance().Write(w, nullptr); }); }, "c0"},
      {"map record of 0", [] { return EncodeRecord(MetricsApi::Response{}); }, "80"},
      {"LoginApi.EpisodeRef", [] {
         LoginApi::EpisodeRef ref;
         ref.drama_id = 5;
         return EncodeRecord(ref);
       }, "90"},
      {"DramaSearchApi.Response", [] {
         DramaSearchApi::Response r;
         r.hits.emplace();
         return EncodeRecord(r);
       }, "90"},
      {"int 127", [] { return IntBytes(127); }, "7f"},
      {"int 128", [] { return IntBytes(128); }, "cc80"},
      {"int 255", [] { return IntBytes(255); }, "ccff"},
      {"int 256", [] { return IntBytes(256); }, "cd0100"},
      {"int 300", [] { return IntBytes(300); }, "cd012c"},
      {"int 65535", [] { return IntBytes(65535); }, "cdffff"},
      {"int 65536", [] { return IntBytes(65536); }, "ce00010000"},
      {"int max", [] { return IntBytes(INT32_MAX); }, "ce7fffffff"},
      {"int -1", [] { return IntBytes(-1); }, "ff"},
      {"int -32", [] { return IntBytes(-32); }, "e0"},
      {"int -33", [] { return IntBytes(-33); }, "d0df"},
      {"int -128", [] { return IntBytes(-128); }, "d080"},
      {"int -129", [] { return IntBytes(-129); }, "d1ff7f"},
      {"int -200", [] { return IntBytes(-200); }, "d1ff38"},
      {"int -32768", [] { return IntBytes(-32768); }, "d18000"},
      {"int -32769", [] { return IntBytes(-32769); }, "d2ffff7fff"},
      {"int min", [] { return IntBytes(INT32_MIN); }, "d280000000"},
      {"string of 31 bytes", [] { return StringHeader(31, 1); }, "bf"},
      {"string of 32 bytes", [] { return StringHeader(32, 2); }, "d920"},
      {"string of 255 bytes", [] { return StringHeader(255, 2); }, "d9ff"},
      {"string of 256 bytes", [] { return StringHeader(256, 3); }, "da0100"},
      {"string of 65536 bytes", [] { return StringHeader(65536, 5); }, "db00010000"},
      {"array of 15", [] { return Written([](MsgPackWriter& w) { w.ArrayHeader(15); }); }, "9f"},
      {"array of 16", [] { return Written([](MsgPackWriter& w) { w.ArrayHeader(16); }); }, "dc0010"},
      {"array of 65536", [] { return Written([](MsgPackWriter& w) { w.ArrayHeader(65536); }); }, "dd00010000"},
      {"map of 15", [] { return Written([](MsgPackWriter& w) { w.MapHeader(15); }); }, "8f"},
      {"map of 16", [] { return Written([](MsgPackWriter& w) { w.MapHeader(16); }); }, "de0010"},
      {"float 1.5", [] { return Written([](MsgPackWriter& w) { w.Float(1.5f); }); }, "ca3fc00000"},
      {"double 1.5", [] { return Written([](MsgPackWriter& w) { w.Double(1.5); }); }, "cb3ff8000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(c.encode()), c.hex) << c.what;
}

// The same boundaries through msgpack-cxx's packer, which picks the smallest forms too.
TEST(GoldenBytes, IntegerAndStringFormsMatchMsgpackCxx) {
  for (int64_t v : {0LL, 1LL, 31LL, 127LL, 128LL, 255LL, 256LL, 65535LL, 65536LL, 2147483647LL, -1LL, -31LL, -32LL,
                    -33LL, -127LL, -128LL, -129LL, -32768LL, -32769LL, -2147483648LL}) {
    EXPECT_EQ(Hex(IntBytes(v)), Hex(Pack(I(v)))) << v;
  }
  for (size_t n : {0u, 1u, 31u, 32u, 255u, 256u, 65535u, 65536u}) {
    const std::string text(n, 'x');
    EXPECT_EQ(EncodeMsgPackString(text), Pack(S(text))) << n;
  }
}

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
