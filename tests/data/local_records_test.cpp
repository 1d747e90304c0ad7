/*
 * Checks the conversion of old JSON variables and the round trip of locally stored records through
 * the binary serializer. The record tests call EnsureLocalRecords first, then serialize with
 * deflate, read the bytes back as the same type and compare fields.
 */
#include "data/local_records.h"

#include <gtest/gtest.h>

#include "data/binary_serializer.h"

namespace kestrova::data {
namespace {

// A null text is dropped, so "gone" is not expected. Numbers become text in the form that
// InvariantFloatText is tested for below, and both maps start out equal.
TEST(LegacyVarsTest, ConvertsTextsThenNumbersIntoBothMaps) {
  auto vars = LegacyVarsData::FromJson(R"({"svar": {"name": "Mia", "gone": null},
                                           "fvar": {"love": 3, "trust": 1.5, "tiny": 0.1}})");
  ASSERT_TRUE(vars.has_value());
  auto save = vars->ToSaveData();
  player::lisquet::SaveData::Variables expected = {
      {"name", "Mia"}, {"love", "3"}, {"trust", "1.5"}, {"tiny", "0.1"}};
  EXPECT_EQ(save->variables, expected);
  EXPECT_EQ(save->variablesInit, expected);

  // Broken JSON or a text among the numbers rejects the whole input, while absent sections are
  // accepted.
  EXPECT_FALSE(LegacyVarsData::FromJson("not json").has_value());
  EXPECT_FALSE(LegacyVarsData::FromJson(R"({"fvar": {"x": "text"}})").has_value());
  EXPECT_TRUE(LegacyVarsData::FromJson("{}").has_value());
}

TEST(LocalRecordsTest, IdentityAndLanguageRecordsRoundTrip) {
  EnsureLocalRecords();
  WriteOptions options;
  options.compression = Compression::Deflate;

  auto ug = std::make_shared<UG>();
  ug->u = "0123456789abcdef0123456789abcdef";
  ug->g = "fedcba9876543210fedcba9876543210";
  auto bytes = BinarySerializer::Serialize(ug, options);
  ASSERT_TRUE(bytes.ok());
  auto back = BinarySerializer::DeserializeRecord<UG>(*bytes);
  // A failed read gives a null pointer, so this must hold before the fields are used.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->u, ug->u);
  EXPECT_EQ(back->g, ug->g);

  auto lang = std::make_shared<I18NData>();
  lang->languageId = 2;
  lang->version = "v7";
  lang->data = std::map<std::string, std::string>{{"MAINTENANCE_TITLE", "メンテナンス"}};
  auto langBytes = BinarySerializer::Serialize(lang, options);
  ASSERT_TRUE(langBytes.ok());
  auto langBack = BinarySerializer::DeserializeRecord<I18NData>(*langBytes);
  ASSERT_NE(langBack, nullptr);
  EXPECT_EQ(langBack->languageId, 2);
  EXPECT_EQ(langBack->data, lang->data);
}

TEST(LocalRecordsTest, StoryPackageRoundTripsWithItsDrama) {
  EnsureLocalRecords();
  // The unqualified name is the record in kestrova::data. Its drama member has the type of the
  // same name in player::drama, so both are covered as a nested pair.
  auto package = std::make_shared<DramaData>();
  package->hash = "abc123";
  package->drama = std::make_shared<player::drama::DramaData>();
  package->drama->package = "love.story";
  package->assets = std::map<std::string, std::string>{{"bg_01", "images/bg_01.webp"}};
  package->choiceMetrics = std::map<std::string, std::map<std::string, std::string>>{{"c1", {{"opt1", "40"}}}};
  WriteOptions options;
  options.compression = Compression::Deflate;
  auto bytes = BinarySerializer::Serialize(package, options);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  auto back = BinarySerializer::DeserializeRecord<DramaData>(*bytes);
  // The nested pointer is checked too, since the outer record could come back without it.
  ASSERT_TRUE(back && back->drama);
  EXPECT_EQ(back->hash, "abc123");
  EXPECT_EQ(back->drama->package, "love.story");
  EXPECT_EQ(back->assets, package->assets);
  EXPECT_EQ(back->choiceMetrics, package->choiceMetrics);
}

// Whole numbers get no decimal point. 0.1f gives "0.1" and not the digits of its nearest double,
// 0.10000000149. Small values use a capital E and a two-digit exponent.
TEST(LocalRecordsTest, InvariantFloatText) {
  EXPECT_EQ(InvariantFloatText(3.0f), "3");
  EXPECT_EQ(InvariantFloatText(-0.25f), "-0.25");
  EXPECT_EQ(InvariantFloatText(0.1f), "0.1");
  EXPECT_EQ(InvariantFloatText(1e-5f), "1E-05");
}

}  // namespace
}  // namespace kestrova::data
