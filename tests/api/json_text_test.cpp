// The JSON texts: a MessagePack body rendered for the error report, and the
// save-point text of progress uploads.

#include <gtest/gtest.h>

#include "api/msgpack_json.h"
#include "api/save_data_json.h"
#include "api/user_status_api.h"
#include "api/record_codecs.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

using namespace test;

TEST(MsgPackJson, RendersEveryKindWithoutWhitespace) {
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
      {EncodeRecord(UserStatusApi::Request{}), R"([{"id":"050001","011002":null},null])"},
      {Pack(M({S("a"), I(-200), S("b"), B(true), S("c"), A({I(INT32_MAX), I(-1), Nil()})})),
       R"({"a":-200,"b":true,"c":[2147483647,-1,null]})"},
      {Pack(S("quote\" back\\ nl\n tab\t \x01 \xe6\x97\xa5")), "\"quote\\\" back\\\\ nl\\n tab\\t \\u0001 \xe6\x97\xa5\""},
      {Bytes("a2ff41"), "\"\xef\xbf\xbd" "A\""},             // not UTF-8
      {Bytes("cb3ff8000000000000"), "1.5"},
      {Bytes("ca7fc00000"), "null"},                          // NaN
      {Bytes("cfffffffffffffffff"), "18446744073709551615"},
      {Bytes("d3ffffffffffffffff"), "-1"},
      {Bytes("c403010203"), "\"AQID\""},
      {Bytes("c40401020304"), "\"AQIDBA==\""},
      {Bytes("d6ff00000001"), "[-1,\"AAAAAQ==\"]"},
      {Bytes("8101a178"), R"({"1":"x"})"},                 // keys become strings
      {Bytes("80"), "{}"},
  };
  for (const auto& [bytes, json] : cases) {
    auto text = MsgPackToJson(bytes);
    ASSERT_TRUE(text.ok()) << Hex(bytes) << ": " << text.error();
    EXPECT_EQ(*text, json) << Hex(bytes);
    // Whatever it renders is valid JSON.
    EXPECT_FALSE(Json::parse(*text, nullptr, false).is_discarded()) << *text;
  }
}

// Maps used as the key of the next: the 54 bytes of depth 26 once took half a
// minute, each level escaping the text of the one inside it again.
TEST(MsgPackJson, NestedMapKeysRenderInLinearSize) {
  EXPECT_EQ(*MsgPackToJson(Bytes("8181a122c0c0")), R"({"{\"\\\"\":null}":null})");
  for (size_t depth : {2, 26, 60}) {
    std::vector<uint8_t> bytes(depth, 0x81);
    bytes.push_back(0xa1);
    bytes.push_back('"');
    bytes.insert(bytes.end(), depth, 0xc0);
    auto text = MsgPackToJson(bytes);
    ASSERT_TRUE(text.ok()) << depth << ": " << text.error();
    EXPECT_LT(text->size(), 16 * bytes.size()) << depth;
    EXPECT_FALSE(Json::parse(*text, nullptr, false).is_discarded()) << *text;
  }
}

TEST(MsgPackJson, BadBytesGiveAnErrorNotPartialText) {
  for (const char* hex : {"92a1", "c1", "81a178", "dd7fffffff", "d9ff41"}) {
    EXPECT_FALSE(MsgPackToJson(Bytes(hex)).ok()) << hex;
  }
  std::vector<uint8_t> deep(1000, 0x91);
  EXPECT_FALSE(MsgPackToJson(deep).ok());
}

TEST(SavePointText, WritesMembersInDeclarationOrderWithoutWhitespace) {
  SavePointText save;
  EXPECT_EQ(save.Write(),
            R"({"nickName":null,"episodeId":null,"chapterId":null,"commandId":null,"variables":null,"variablesInit":null})");
  save.nickName = "Rin \"R\"";
  save.episodeId = "ep-1";
  save.chapterId = "ch-2";
  save.commandId = "c9";
  save.variables = std::vector<std::pair<std::string, std::string>>{{"zeta", "1"}, {"alpha", "\xe6\x84\x9b"}};
  save.variablesInit.emplace();
  const std::string text = save.Write();
  EXPECT_EQ(text, "{\"nickName\":\"Rin \\\"R\\\"\",\"episodeId\":\"ep-1\",\"chapterId\":\"ch-2\",\"commandId\":\"c9\","
                  "\"variables\":{\"zeta\":\"1\",\"alpha\":\"\xe6\x84\x9b\"},\"variablesInit\":{}}");
  auto back = SavePointText::Read(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, save);
}

TEST(SavePointText, ReadsLenientlyButRefusesOtherShapes) {
  auto partial = SavePointText::Read(R"({"chapterId":"c","variables":{"n":3,"b":true}})");
  ASSERT_TRUE(partial.ok());
  EXPECT_EQ(partial->chapterId, "c");
  EXPECT_EQ(partial->nickName, std::nullopt);
  EXPECT_EQ(*partial->variables, (std::vector<std::pair<std::string, std::string>>{{"n", "3"}, {"b", "true"}}));
  for (const char* bad : {"", "[]", "{", R"({"chapterId":4})", R"({"variables":[1]})", R"({"variables":{"a":{}}})"}) {
    EXPECT_FALSE(SavePointText::Read(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace kestrova::api
