// How answers are read: key matching, zero values, skipping, id dropping and
// nil (decode_limits_test.cpp: what is refused).

#include <gtest/gtest.h>

#include "api/record_codecs.h"
#include "tests/api/decode_checks.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

using namespace test;

TEST(DecodeRules, NilIsANullRecordOfOneByte) {
  // The second byte lies beyond the nil. A bytesRead of 1 shows that Deserialize stops after one
  // value and tolerates what follows.
  const std::vector<uint8_t> nil{0xc0, 0x01};
  auto decoded = RecordCodec<UserStatus>::Instance().Deserialize(nil, 0);
  ASSERT_TRUE(decoded.ok());
  EXPECT_FALSE(decoded->record.has_value());
  EXPECT_EQ(decoded->bytesRead, 1u);
}

TEST(DecodeRules, ReportsBytesReadFromThePosition) {
  // Two bytes in front and one behind surround the body. Deserialize starts at position 2, and
  // bytesRead must be the length of the body alone, not the offset where it ends. The skipped
  // "extra" value counts towards it.
  std::vector<uint8_t> bytes{0xaa, 0xbb};
  const auto body = Pack(M({S("point"), I(300), S("extra"), A({I(1), I(2)})}));
  bytes.insert(bytes.end(), body.begin(), body.end());
  bytes.push_back(0xcc);
  auto decoded = RecordCodec<UserStatus>::Instance().Deserialize(bytes, 2);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->bytesRead, body.size());
  EXPECT_EQ(decoded->record->point, 300);
}

TEST(DecodeRules, ParamsKeepTheirApiIdExceptSaveProgress) {
  // The id on the wire is dropped, so 012001 does not replace 050001. The next lines show the same
  // for a nil id and for an absent one; only the SaveProgress records below take the value that
  // was sent.
  EXPECT_EQ(MustDecode<UserStatusApi::Params>(M({S("id"), S("012001")})).id, "050001");
  EXPECT_EQ(MustDecode<I18nApi::Params>(M({S("id"), S("999999")})).id, "070002");
  EXPECT_EQ(MustDecode<LoginApi::LoginParams>(M({S("id"), Nil()})).id, "010001");
  EXPECT_EQ(MustDecode<ManifestApi::Params>(M({})).id, "020007");
  EXPECT_EQ(MustDecode<SaveProgressApi::SaveParams>(M({S("id"), S("999999")})).id, "999999");
  EXPECT_EQ(MustDecode<SaveProgressApi::NicknameParams>(M({S("id"), S("1")})).id, "1");
  // Absent, the SaveProgress id is null like any other member.
  EXPECT_EQ(MustDecode<SaveProgressApi::VolumeParams>(M({})).id, std::nullopt);
  // The dropped id is still read by its type.
  EXPECT_NE(DecodeError<I18nApi::Params>(Pack(M({S("id"), I(5)}))), "decoded");
}

TEST(DecodeRules, AbsentKeysEndAtZeroNotAtConstructorDefaults) {
  const auto banner = MustDecode<AdBanner>(M({S("url"), S("u"), S("weight"), I(4)}));
  EXPECT_EQ(banner.url, "u");
  EXPECT_EQ(banner.at, std::nullopt);  // the constructor's empty list is not kept
  const auto bonus = MustDecode<LoginApi::DeeplinkBonus>(M({S("bonus"), I(5)}));
  EXPECT_EQ(bonus.bonus, 5);
  EXPECT_EQ(bonus.deeplink, std::nullopt);
  const auto state = MustDecode<JackpotState>(M({S("point"), I(7)}));
  // Only point was sent, so every other member must compare equal to zero, false or null.
  EXPECT_EQ(state, (JackpotState{7, 0, 0, std::nullopt, false, 0}));
  EXPECT_EQ(MustDecode<LanguageInfo>(M({S("title"), S("English")})).id, 0);
}

TEST(DecodeRules, UnknownKeysAreSkippedWholeWhateverTheyHold) {
  // The known keys stand behind unknown ones. A skip that consumed too little or too much of the
  // nested "level" value would misread the keys after it, and point, ticket and ruby would come
  // out wrong. "ID" also checks that keys are case-sensitive.
  const V status = M({S("level"), M({S("a"), A({M({S("b"), I(1)}), S("x"), Nil()}), S("c"), B(true)}),
                      S("ID"), S("upper case differs"), S("point"), I(1), S("bin"), Nil(), S("ticket"), I(2),
                      S("ruby"), I(3), S("f"), Nil()});
  auto bytes = Pack(status);
  const auto decoded = MustDecode<UserStatus>(status);
  EXPECT_EQ(decoded.point, 1);
  EXPECT_EQ(decoded.ticket, 2);
  EXPECT_EQ(decoded.ruby, 3);
  // Binary, floats and extensions are skipped too.
  const std::vector<uint8_t> exotic = Bytes(
      "84" "a3626c62" "c403010203" "a3666c74" "cb3ff0000000000000" "a3657874" "d70100000000000000aa" "a4727562" "79" "05");
  EXPECT_EQ(DecodeError<UserStatus>(exotic), "decoded");
  // A key that other answers use, such as 050001, is skipped like any unknown one when this record
  // does not read it.
  EXPECT_EQ(MustDecode<MetricsApi::Response>(M({S("050001"), M({S("point"), I(1)}), S("x"), A({})})),
            MetricsApi::Response{});
}

TEST(DecodeRules, KeysMatchOnRawBytesOfAnyHeaderForm) {
  // "id" sent as str 8 and "point" as str 16 still match.
  const auto bytes = Bytes("82" "d9026964" "a6303132303031" "da0005706f696e74" "0c");
  auto decoded = DecodeRecord<UserStatus>(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->point, 12);
  // A map header of the longest form is accepted as well.
  auto wide = DecodeRecord<UserStatus>(Bytes("df00000001" "a472756279" "07"));
  ASSERT_TRUE(wide.ok()) << wide.error();
  EXPECT_EQ(wide->ruby, 7);
}

TEST(DecodeRules, ArrayRecordsSkipSurplusAndNullTheMissing) {
  // Array records are matched by position: the single element fills status, and analytics has
  // nothing to read.
  const auto request = MustDecode<UserStatusApi::Request>(A({UserStatusCommand()}));
  EXPECT_TRUE(request.status.has_value());
  EXPECT_FALSE(request.analytics.has_value());
  // The third element is surplus. It is a map, so it has to be skipped whole.
  const auto three = MustDecode<UserStatusApi::Request>(A({UserStatusCommand(), Nil(), M({S("x"), I(1)})}));
  EXPECT_TRUE(three.status.has_value());
  // A missing element ends null even where the constructor created it.
  EXPECT_FALSE(MustDecode<Api012002::Request>(A({M({S("id"), S("012002")})})).status.has_value());
  EXPECT_FALSE(MustDecode<Api012001::Request>(A({})).params.has_value());

  const auto entry = MustDecode<I18nEntry>(A({S("KEY")}));
  EXPECT_EQ(entry.key, "KEY");
  EXPECT_EQ(entry.text, std::nullopt);
  // Eight elements end before hot_deal, which stays false; num and bonus are the last two, 100 +
  // 20 = 120.
  const auto product = MustDecode<ShopProduct>(A({I(1), I(2), S("t"), S("d"), S("s"), S("p"), I(100), I(20)}));
  EXPECT_FALSE(product.hot_deal);
  EXPECT_EQ(product.num + product.bonus, 120);
  // The ninth element now sets hot_deal, and the tenth is surplus and skipped.
  const auto ten = MustDecode<ShopProduct>(A({I(1), I(7), S("t"), S("d"), S("s"), S("p"), I(1), I(2), B(true), S("x")}));
  EXPECT_TRUE(ten.hot_deal);
  EXPECT_EQ(ten.asset_group_id, AssetGroup{7});  // enums keep any value
  const auto resource = MustDecode<ResourceInfo>(A({S("u"), S("n"), S("h"), S("k")}));
  EXPECT_EQ(resource.sizeKb, 0);
}

TEST(DecodeRules, RecordsWithoutWirePositionsSkipEverything) {
  // The elements are valid integers, yet none of them reaches a member: the result equals a
  // default-constructed record.
  EXPECT_EQ(MustDecode<LoginApi::EpisodeRef>(A({I(1), I(2), I(3)})), LoginApi::EpisodeRef{});
  const auto search = MustDecode<DramaSearchApi::Response>(A({M({S("drama_id"), I(1)}), M({}), M({})}));
  EXPECT_FALSE(search.hits.has_value());
}

TEST(DecodeRules, NilGivesNullForReferencesAndFailsForValues) {
  // Nil and an absent key both give a null list, while an empty array gives a list that is present
  // and empty. Code reading the answer can tell these two outcomes apart.
  const auto response = MustDecode<Api012004::Response>(M({S("012004"), Nil()}));
  EXPECT_FALSE(response.list.has_value());
  const auto empty = MustDecode<Api012004::Response>(M({S("012004"), A({})}));
  ASSERT_TRUE(empty.list.has_value());
  EXPECT_TRUE(empty.list->empty());
  EXPECT_FALSE(MustDecode<Api012004::Response>(M({})).list.has_value());
  EXPECT_FALSE(MustDecode<LoginApi::Response>(M({S("010006"), Nil(), S("050001"), Nil()})).status.has_value());
  // A nil inside the list stays as a null element, so the count and positions match what was sent.
  const auto list = MustDecode<Api012004::Response>(M({S("012004"), A({S("a"), Nil()})}));
  EXPECT_EQ(*list.list, (std::vector<String>{"a", std::nullopt}));

  // Plain integers have no null to hold. An absent one ends at zero, but an explicit nil fails the
  // whole record.
  EXPECT_NE(DecodeError<UserStatus>(Pack(M({S("ticket"), Nil()}))), "decoded");
  EXPECT_NE(DecodeError<LoginApi::MinigameState>(Pack(M({S("badge"), Nil()}))), "decoded");
}

}  // namespace
}  // namespace kestrova::api
