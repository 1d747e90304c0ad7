// How answers are refused: the forms that fail with a clear error, integer
// bounds, duplicate keys, nesting limits.

#include <gtest/gtest.h>

#include "api/record_codecs.h"
#include "tests/api/decode_checks.h"
#include "tests/api/test_util.h"

namespace kestrova::api {
namespace {

using namespace test;

// One body that UserStatus must refuse. The fragment is searched for inside the error text, so the
// rest of the wording can change without touching the table.
struct ErrorCase {
  const char* what;
  std::vector<uint8_t> bytes;
  const char* fragment;  // part of the expected error text
};

TEST(DecodeRules, RefusedFormsFailWithAClearError) {
  // Pack encodes well-formed values; Bytes spells out raw hex where the width of a number or a
  // broken length is the point. A 64-bit integer is refused for its width alone: the uint 64 case
  // holds just 1, which would fit an int.
  const std::vector<ErrorCase> cases = {
      {"map record sent as array", Pack(A({I(1)})), "expected map, found array"},
      {"string for an int", Pack(M({S("ticket"), S("5")})), "expected int, found string"},
      {"int for a string", Pack(M({S("email"), I(5)})), "expected string, found integer"},
      {"key that is not a string", Pack(M({I(1), I(2)})), "expected string, found integer"},
      {"nil key", Bytes("81c001"), "expected string, found nil"},
      {"uint 64 for an int", Bytes("81a5706f696e74cf0000000000000001"), "64-bit integer"},
      {"int 64 for an int", Bytes("81a5706f696e74d3ffffffffffffffff"), "64-bit integer"},
      {"uint 32 above the int range", Bytes("81a472756279ce80000000"), "beyond the 32-bit int range"},
      {"uint 32 at the top", Bytes("81a472756279ceffffffff"), "beyond the 32-bit int range"},
      {"float for an int", Bytes("81a472756279ca3f800000"), "expected int, found float"},
      {"truncated", Bytes("82a5706f696e7401"), "truncated body"},
      {"reserved byte skipped", Bytes("81a178c1"), "reserved byte"},
      {"count beyond the body", Bytes("81a178dd7fffffff"), "longer than the body"},
      {"map count beyond the body", Bytes("df7fffffff"), "longer than the body"},
  };
  for (const auto& c : cases) {
    const std::string error = DecodeError<UserStatus>(c.bytes);
    // A body that is wrongly accepted fails here too: DecodeError then returns "decoded", which
    // contains none of the fragments.
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.what << ": " << error;
  }
  // The expected shape belongs to each record type. This request is read as an array, and in the
  // next check the mismatch sits one level down, in a list element.
  EXPECT_NE(DecodeError<UserStatusApi::Request>(Pack(M({}))).find("expected array, found map"), std::string::npos);
  EXPECT_NE(DecodeError<ResourceListApi::Response>(Pack(M({S("020002"), A({M({})})}))).find("expected array"),
            std::string::npos);
}

TEST(DecodeRules, IntBoundariesAndEveryIntFormDecode) {
  // A value need not arrive in its shortest form: 5 is accepted in four wider ones, signed and
  // unsigned.
  const std::vector<std::pair<std::string, int32_t>> forms = {
      {"7f", 127}, {"cc80", 128}, {"cd012c", 300}, {"ce7fffffff", INT32_MAX}, {"ff", -1}, {"d0df", -33},
      {"d1ff38", -200}, {"d280000000", INT32_MIN}, {"d005", 5}, {"d10005", 5}, {"d200000005", 5}, {"ce00000005", 5}};
  for (const auto& [hex, value] : forms) {
    // The prefix is a one-entry map with the key "ruby"; the hex from the table supplies its
    // value, so cd012c arrives as 0x012c, which is 300.
    auto decoded = DecodeRecord<CurrencyAmount>(Bytes("81a472756279" + hex));
    ASSERT_TRUE(decoded.ok()) << hex << ": " << decoded.error();
    EXPECT_EQ(decoded->ruby, value) << hex;
  }
}

TEST(DecodeRules, DuplicateKeys) {
  // In a record, the later value wins.
  EXPECT_EQ(MustDecode<UserStatus>(M({S("point"), I(1), S("point"), I(2)})).point, 2);
  // A string map with a repeated key cannot be decoded, however far apart.
  std::vector<V> entries;
  for (int i = 0; i < 40; ++i) {
    entries.push_back(S("k" + std::to_string(i)));
    entries.push_back(S("v"));
  }
  // k3 comes back after 36 other keys, k4 to k39, so comparing only neighbouring keys would miss
  // it.
  entries.push_back(S("k3"));
  entries.push_back(S("again"));
  EXPECT_NE(DecodeError<LoginApi::Response>(Pack(M({S("010006"), M(entries)}))).find("\"k3\" twice"),
            std::string::npos);
  EXPECT_NE(DecodeError<DramaGroup>(Pack(M({S("banner_list"), A({M({S("a"), I(1), S("a"), I(2)})})}))),
            "decoded");
  // With distinct keys the same list decodes, and its nil element keeps its place as an empty slot
  // instead of being dropped.
  const auto group = MustDecode<DramaGroup>(M({S("banner_list"), A({M({S("a"), I(1), S("b"), I(2)}), Nil()})}));
  ASSERT_TRUE(group.banner_list.has_value());
  EXPECT_EQ(*(*group.banner_list)[0]->Find("b"), 2);
  EXPECT_FALSE((*group.banner_list)[1].has_value());
}

TEST(DecodeRules, NestingIsBoundedInSkippedAndDecodedValues) {
  std::vector<uint8_t> deep = Bytes("81a178");
  // Each byte opens an array holding the next one, and the nil after the loop completes the
  // innermost. The body is therefore whole, and depth is the only reason to refuse it.
  for (int i = 0; i < 100000; ++i) deep.push_back(0x91);
  deep.push_back(0xc0);
  EXPECT_NE(DecodeError<UserStatus>(deep).find("nested too deeply"), std::string::npos);
  // Just inside the bound it is fine.
  std::vector<uint8_t> shallow = Bytes("81a178");
  for (int i = 0; i < 60; ++i) shallow.push_back(0x91);
  shallow.push_back(0xc0);
  EXPECT_EQ(DecodeError<UserStatus>(shallow), "decoded");
}

TEST(DecodeRules, UserStatusAnswerAcknowledgesAnalytics) {
  const auto response = MustDecode<UserStatusApi::Response>(
      M({S("011002"), A({S("ev1"), S("ev2")}), S("050001"), M({S("ruby"), I(9)}), S("013001"), M({})}));
  ASSERT_TRUE(response.StoredEventIds().has_value());
  EXPECT_EQ(*response.StoredEventIds(), (std::vector<String>{"ev1", "ev2"}));
  EXPECT_EQ(response.status->ruby, 9);
  // A nil id list reads as no list at all, not as an empty one.
  EXPECT_FALSE(MustDecode<LoginApi::Response>(M({S("011002"), Nil()})).StoredEventIds().has_value());
}

}  // namespace
}  // namespace kestrova::api
