// The codec table, the constant tables and the developer-facing JSON forms.

#include <set>

#include <gtest/gtest.h>

#include "api/api_ids.h"
#include "api/header_names.h"
#include "api/record_codec_resolver.h"
#include "api/record_codecs.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

template <typename... T>
constexpr size_t CountOf(TypeList<T...>) {
  return sizeof...(T);
}

TEST(Resolver, KnowsRecordsCollectionsAndEnumsOnly) {
  EXPECT_EQ(RecordCodecResolver::GetCodec<UserStatus>(), &RecordCodec<UserStatus>::Instance());
  EXPECT_EQ(RecordCodecResolver::GetCodec<UserStatus>()->Name(), "UserStatus");
  for (const char* name : {"List<string>", "Map<string,string>", "Map<string,int>", "List<Map<string,int>>",
                           "List<ShopProduct>", "List<GameProgress>", "UserEnums.Sex", "AssetGroup",
                           "UserEnums.AppType", "UserEnums.OsType"}) {
    const IRecordCodec* codec = RecordCodecResolver::FindByName(name);
    ASSERT_NE(codec, nullptr) << name;
    EXPECT_FALSE(codec->IsRecord()) << name;
  }
  EXPECT_EQ(RecordCodecResolver::GetCodec<int>(), nullptr);
  EXPECT_EQ(RecordCodecResolver::GetCodec<std::string>(), nullptr);
  EXPECT_EQ(RecordCodecResolver::GetCodec<std::vector<int>>(), nullptr);
  EXPECT_EQ(RecordCodecResolver::FindByName("Nothing.Request"), nullptr);

  std::set<std::string_view> names;
  for (const IRecordCodec* codec : RecordCodecResolver::Records()) {
    EXPECT_TRUE(codec->IsRecord());
    EXPECT_TRUE(names.insert(codec->Name()).second) << "twice: " << codec->Name();
  }
  EXPECT_EQ(names.size(), CountOf(AllRecords{}));
}

TEST(Resolver, CollectionCodecsEncodeAndDecode) {
  const IRecordCodec* codec = RecordCodecResolver::FindByName("Map<string,int>");
  ASSERT_NE(codec, nullptr);
  auto bytes = codec->EncodeJson(Json::parse(R"({"a":1,"b":-200})"));
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(test::Hex(*bytes), "82a16101a162d1ff38");
  auto json = codec->DecodeToJson(*bytes);
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(json->dump(), R"({"a":1,"b":-200})");
  EXPECT_FALSE(codec->DecodeToJson(test::Bytes("82a16101a16102")).ok());  // repeated key
  EXPECT_EQ(test::Hex(RecordCodecResolver::FindByName("AssetGroup")->EncodeNew()), "00");
}

TEST(ApiIdsAndHeaders, IdsAreSixDigitTextsInDeclaredOrder) {
  std::set<std::string_view> seen;
  for (std::string_view id : ApiIds::All) {
    ASSERT_EQ(id.size(), 6u) << id;
    for (char c : id) EXPECT_TRUE(c >= '0' && c <= '9') << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
  EXPECT_EQ(ApiIds::All.front(), "010001");
  EXPECT_EQ(ApiIds::All[44], "090001");
  EXPECT_EQ(ApiIds::All.back(), "013003");
  for (size_t i = 1; i < ApiIds::All.size(); ++i) {
    if (i != 45) {
      EXPECT_LT(ApiIds::All[i - 1], ApiIds::All[i]) << i;
    }
  }
  // The leading zero travels on the wire.
  EXPECT_EQ(test::Hex(EncodeMsgPackString(ApiIds::Login)), "a6303130303031");
  EXPECT_EQ(HeaderNames::All.size(), 17u);
  EXPECT_EQ(HeaderNames::XMaintenanceVk, "X-MaintenanceVk");
  EXPECT_EQ(LoginApi::headerNames.front(), "X-versionCheck");
  EXPECT_TRUE(Api012004::headerNames.empty());
}

TEST(RecordJson, BuildsRecordsFromJsonAndShowsEveryMember) {
  const IRecordCodec* codec = RecordCodecResolver::FindByName("AdBanner");
  // Absent members keep the constructor's defaults ("at" stays an empty list).
  auto bytes = codec->EncodeJson(Json::parse(R"({"url":"u","weight":2})"));
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  auto shown = codec->DecodeToJson(*bytes);
  ASSERT_TRUE(shown.ok());
  EXPECT_EQ(shown->dump(), R"({"url":"u","image":null,"package_name":null,"weight":2,"at":[]})");

  const IRecordCodec* product = RecordCodecResolver::FindByName("ShopProduct");
  auto partial = product->EncodeJson(Json::parse(R"([5, 2, "t"])"));
  ASSERT_TRUE(partial.ok());
  EXPECT_EQ(product->DecodeToJson(*partial)->dump(), R"([5,2,"t",null,null,null,0,0,false])");

  EXPECT_FALSE(codec->EncodeJson(Json::parse(R"({"URL":"u"})")).ok());
  EXPECT_FALSE(codec->EncodeJson(Json::parse(R"({"weight":"2"})")).ok());
  EXPECT_FALSE(codec->EncodeJson(Json::parse(R"({"weight":4294967296})")).ok());
  EXPECT_FALSE(product->EncodeJson(Json::parse(R"([1,2,3,4,5,6,7,8,9,10])")).ok());
  EXPECT_EQ(test::Hex(*codec->EncodeJson(nullptr)), "c0");
}

}  // namespace
}  // namespace kestrova::api
