// A real login answer: what the game service reads from it, and truncation at
// every byte offset failing cleanly.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "api/login_api.h"
#include "api/record_codecs.h"
#include "api/record_codec_resolver.h"

namespace kestrova::api {
namespace {

std::vector<uint8_t> LoginAnswer() {
  std::ifstream in(std::string(KESTROVA_SOURCE_DIR) + "/tests/fixtures/api/login_answer.msgpack", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(LoginAnswer, DeliversWhatTheGameServiceReads) {
  const auto bytes = LoginAnswer();
  ASSERT_FALSE(bytes.empty());
  auto decoded = DecodeRecord<LoginApi::Response>(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  const LoginApi::Response& r = *decoded;
  EXPECT_EQ(r.status->identifier, "u-7f3a");
  EXPECT_EQ(r.status->ruby, 35);
  EXPECT_EQ(r.loginBonus->bonus->ticket, 1);
  ASSERT_EQ(r.banners->dramas->size(), 2u);
  EXPECT_EQ(*(*r.banners->dramas)[0]->at, (std::vector<String>{"launch", "menu", "bogus"}));
  EXPECT_FALSE((*r.banners->dramas)[1]->at.has_value());
  EXPECT_EQ(r.drama->drama_id, 3);
  EXPECT_EQ(r.drama->sex, UserEnums::Sex::Male);
  EXPECT_EQ(r.drama->title, "\xe5\xa4\x8f\xe3\x81\xae\xe6\x81\x8b");
  EXPECT_EQ(r.drama->episode_list->size(), 4u);
  EXPECT_EQ((*r.drama->episode_list)[3]->episode_id, 104);
  EXPECT_EQ((*r.drama->manifest_list)[0]->hash, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(*r.constants->Find("constants_version"), "12");
  EXPECT_EQ(r.minigame->available_at, 1767000300);
  EXPECT_TRUE(r.minigame->badge);
  EXPECT_EQ(r.deeplinkBonus->bonus, 5);
  EXPECT_EQ((*r.languages)[1]->title, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
  EXPECT_TRUE((*r.products)[2]->hot_deal);
  EXPECT_EQ((*r.offers)[0]->ex_asset_group_id, AssetGroup::Point);
  EXPECT_EQ(r.message->referrer->size(), 1u);
  EXPECT_FALSE(r.catalogue.has_value());
  EXPECT_EQ(r.StoredEventIds()->size(), 2u);
}

TEST(LoginAnswer, TruncationAtEveryOffsetFailsWithoutARecord) {
  const auto bytes = LoginAnswer();
  const IRecordCodec* codec = RecordCodecResolver::GetCodec<LoginApi::Response>();
  for (size_t length = 0; length < bytes.size(); ++length) {
    const std::span<const uint8_t> prefix(bytes.data(), length);
    auto decoded = DecodeRecord<LoginApi::Response>(prefix);
    ASSERT_FALSE(decoded.ok()) << "prefix of " << length << " bytes decoded";
    EXPECT_EQ(decoded.error().rfind("LoginApi.Response: MessagePack: ", 0), 0u) << decoded.error();
    // The type-erased form leaves the caller's value untouched.
    std::optional<LoginApi::Response> out = LoginApi::Response{};
    out->constants.emplace();
    EXPECT_FALSE(codec->DeserializeAny(prefix, 0, &out).ok());
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(out->constants.has_value());
  }
}

}  // namespace
}  // namespace kestrova::api
