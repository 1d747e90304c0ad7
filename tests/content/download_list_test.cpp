/*
 * Parses download lists from JSON text and checks the two levels of tolerance: a bad field falls
 * back to a default, while text that is not an array fails as a whole.
 */
#include "content/download_list.h"

#include <gtest/gtest.h>

namespace kestrova::player {
namespace {

TEST(DownloadList, ReadsEntriesAndToleratesWrongTypes) {
  // Four elements go in and three entries come out, because the bare 7 is skipped.
  auto list = ParseDownloadList(R"([
    {"name": "a.png", "hash": "0123456789abcdef0123456789abcdef", "url": "http://127.0.0.1/a.png",
     "key": "k", "encrypted": true, "size": 12},
    7,
    {"name": 5, "hash": null, "size": "big", "encrypted": "yes", "key": 3},
    {"name": "b.dat", "size": -4}
  ])");
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0].name, "a.png");
  EXPECT_EQ((*list)[0].encryptionKey, "k");
  EXPECT_TRUE((*list)[0].encrypted);
  EXPECT_EQ((*list)[0].sizeKb, 12);
  EXPECT_EQ((*list)[1].name, "");  // wrong types read as absent, never as a crash
  EXPECT_FALSE((*list)[1].encryptionKey.has_value());
  EXPECT_FALSE((*list)[1].encrypted);
  EXPECT_EQ((*list)[1].sizeKb, 0);
  // A negative size, here -4, also reads as 0.
  EXPECT_EQ((*list)[2].sizeKb, 0);
}

TEST(DownloadList, RefusesWhatIsNotAnArray) {
  for (const char* text : {"", "{}", "[1,", "\"x\""}) {
    auto list = ParseDownloadList(text);
    ASSERT_FALSE(list.ok()) << text;
    // Broken JSON and valid JSON of another type give the same message.
    EXPECT_EQ(list.error(), "a download list is a JSON array");
  }
}

}  // namespace
}  // namespace kestrova::player
