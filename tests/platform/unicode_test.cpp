/*
 * Checks that UTF-8 text is handled by code point and that broken input turns into U+FFFD instead
 * of stopping the decoder. One string with sequences of one to four bytes goes through decoding,
 * counting, cutting and iteration; a table then checks categories and white space.
 */
#include <gtest/gtest.h>

#include "platform/core/unicode.h"

namespace platform {
namespace {

TEST(Unicode, CodePointsNeverSplitAndBadBytesReadAsReplacement) {
  const std::string text = "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80";  // a é あ 😀
  EXPECT_EQ(CodePoints(text), (std::vector<char32_t>{U'a', 0xE9, 0x3042, 0x1F600}));
  EXPECT_EQ(CodePointCount(text), 4u);
  // Start and length count code points, not bytes; a start past the end, as below, gives an empty
  // string.
  EXPECT_EQ(SubstringByCodePoints(text, 1, 2), "\xC3\xA9\xE3\x81\x82");
  EXPECT_EQ(SubstringByCodePoints(text, 3), "\xF0\x9F\x98\x80");
  EXPECT_EQ(SubstringByCodePoints(text, 9), "");

  const std::string bad = "x\xC3(\xF0\x9F";  // truncated sequences
  EXPECT_FALSE(IsValidUtf8(bad));
  // The byte C3 lacks its second byte and becomes one replacement, while the "(" after it
  // survives. The cut-off F0 9F gives one replacement per byte.
  EXPECT_EQ(CodePoints(bad), (std::vector<char32_t>{U'x', 0xFFFD, U'(', 0xFFFD, 0xFFFD}));

  std::vector<size_t> offsets;
  ForEachCodePoint(text, [&](char32_t, size_t at, size_t) { offsets.push_back(at); });
  // Byte offsets: the characters take 1, 2, 3 and 4 bytes.
  EXPECT_EQ(offsets, (std::vector<size_t>{0, 1, 3, 6}));

  std::string out;
  AppendUtf8(out, 0x1F600);
  AppendUtf8(out, 0xD800);  // a lone surrogate cannot be encoded
  EXPECT_EQ(out, "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(Unicode, PropertiesFromIcu) {
  const struct {
    char32_t cp;
    GeneralCategory category;
    bool space;
  } cases[] = {
      {U'A', GeneralCategory::UppercaseLetter, false},   {U'z', GeneralCategory::LowercaseLetter, false},
      {U'7', GeneralCategory::DecimalDigit, false},      {U' ', GeneralCategory::SpaceSeparator, true},
      {0x3000, GeneralCategory::SpaceSeparator, true},   {0x202F, GeneralCategory::SpaceSeparator, true},
      {U'\n', GeneralCategory::Control, true},           {0x3001, GeneralCategory::OtherPunctuation, false},
      {0x1F600, GeneralCategory::OtherSymbol, false},    {0xE000, GeneralCategory::PrivateUse, false},
      {0x300C, GeneralCategory::OpenPunctuation, false}, {0x0378, GeneralCategory::Unassigned, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GeneralCategoryOf(c.cp), c.category) << std::hex << uint32_t(c.cp);
    EXPECT_EQ(IsWhiteSpace(c.cp), c.space) << std::hex << uint32_t(c.cp);
  }
  EXPECT_TRUE(IsLetter(0x3042));
  EXPECT_TRUE(IsPunctuation(U'!'));
  EXPECT_FALSE(IsDigit(U'x'));
}

}  // namespace
}  // namespace platform
