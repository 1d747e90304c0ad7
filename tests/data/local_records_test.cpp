#include "data/local_records.h"

#include <gtest/gtest.h>

#include "data/binary_serializer.h"

namespace kestrova::data {
namespace {

TEST(LegacyVarsTest, ConvertsTextsThenNumbersIntoBothMaps) {
  auto vars = LegacyVarsData::FromJson(R"({"svar": {"name": "Mia", "gone": null},
                                           "fvar": {"love": 3, "trust": 1.5, "tiny": 0.1}})");
  ASSERT_TRUE(vars.has_value());
  auto save = vars->ToSaveData();
  player::lisquet::SaveData::Variables expected = {
      {"name", "Mia"}, {"love", "3"}, {"trust", "1.5"}, {"tiny", "0.1"}};
  EXPECT_EQ(save->variables, expected);
  EXPECT_EQ(save->variablesInit, expected);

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

TEST(LocalRecordsTest, InvariantFloatText) {
  EXPECT_EQ(InvariantFloatText(3.0f), "3");
  EXPECT_EQ(InvariantFloatText(-0.25f), "-0.25");
  EXPECT_EQ(InvariantFloatText(0.1f), "0.1");
  EXPECT_EQ(InvariantFloatText(1e-5f), "1E-05");
}

}  // namespace
}  // namespace kestrova::data
