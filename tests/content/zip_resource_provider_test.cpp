/*
 * Opens zip archives by path and by stream, and checks name lookup, prefix listing, duplicate
 * names, forged sizes and unreadable input. A Python script writes the archives once for the whole
 * suite into a shared scratch folder, which tests refer to through Zip(). Read() and List() turn
 * the provider's callbacks into return values, which works only because the callbacks run before
 * the call returns.
 */
#include "content/zip_resource_provider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "tests/content/test_util.h"

namespace kestrova::player {
namespace {

using V = std::vector<std::string>;

class ZipResourceProviderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A pointer, so that the folder is made and removed at set moments around the suite and not at
    // static construction.
    dir = new testing::ScratchDir("zips");
    ASSERT_EQ(testing::RunPython(std::string(KESTROVA_SOURCE_DIR) + "/tests/content/make_zips.py", {dir->str()}), 0);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static std::string Zip(const std::string& name) { return (dir->path() / name).string(); }

  // Gives null when the provider delivers no bytes. The callback must come exactly once in that
  // case too, and during the call, as it writes to locals by reference.
  static BytesPtr Read(ZipResourceProvider& p, const std::string& name) {
    BytesPtr out;
    int calls = 0;
    p.LoadDataImplementation(name, ResourceProvider::OnBytes([&](BytesPtr d) {
      ++calls;
      out = std::move(d);
    }));
    EXPECT_EQ(calls, 1);
    return out;
  }
  // Drops the success flag that ListImplementation() returns; the test of unreadable archives
  // calls it directly to see that flag.
  static ResourceProvider::Names List(ZipResourceProvider& p, const std::string& sub) {
    ResourceProvider::Names out;
    p.ListImplementation(sub, [&](ResourceProvider::Names n) { out = std::move(n); });
    return out;
  }

  static testing::ScratchDir* dir;
};
testing::ScratchDir* ZipResourceProviderTest::dir = nullptr;

TEST_F(ZipResourceProviderTest, NamesMatchWithoutRegardToCase) {
  ZipResourceProvider p(Zip("mixed.zip"));
  ASSERT_TRUE(p.IsValid());
  for (const char* name : {"Scenes/Bg.png", "scenes/bg.png", "SCENES/BG.PNG"}) {
    auto d = Read(p, name);
    ASSERT_TRUE(d) << name;
    EXPECT_EQ(d->size(), 500u);
  }
  EXPECT_EQ(testing::ToString(*Read(p, "folder/sub/DEEP.txt")), "snow \u2603");
  // An entry with no content gives an empty array, not null; null is kept for names that give no
  // entry.
  auto e = Read(p, "empty.txt");
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->empty());
  // Only case is forgiven: a leading "/" or "./" is not stripped, and a folder name or an empty
  // name reads as nothing.
  for (const char* name : {"scenes/", "Scenes/", "/sky.png", "./sky.png", "missing", ""}) {
    EXPECT_FALSE(Read(p, name)) << name;
  }
}

TEST_F(ZipResourceProviderTest, ListingFormsCutThePrefixOnCharacters) {
  ZipResourceProvider p(Zip("mixed.zip"));
  // Names come back in lower case and are not sorted.
  EXPECT_EQ(*List(p, ""), (V{"scenes/bg.png", "scenes/a.png", "sky.png", "empty.txt", "folder/sub/deep.txt"}));
  EXPECT_EQ(*List(p, "Scenes/"), (V{"bg.png", "a.png"}));
  // The prefix is plain text, not a folder: "scenes" cut from "scenes/bg.png" leaves "/bg.png",
  // and "s" below also matches "sky.png" and leaves "ky.png".
  EXPECT_EQ(*List(p, "scenes"), (V{"/bg.png", "/a.png"}));
  EXPECT_EQ(*List(p, "s"), (V{"cenes/bg.png", "cenes/a.png", "ky.png"}));
  // No match is an empty list, not the null that an invalid archive gives.
  EXPECT_TRUE(List(p, "nothing/")->empty());
}

TEST_F(ZipResourceProviderTest, FirstOfSameKeyedEntriesWins) {
  ZipResourceProvider p(Zip("dupes.zip"));
  ASSERT_TRUE(p.IsValid());
  EXPECT_EQ(testing::ToString(*Read(p, "a.png")), "first");
  // The other spelling must not reach the later entry, and the listing shows the shared key once.
  EXPECT_EQ(testing::ToString(*Read(p, "A.png")), "first");
  EXPECT_EQ(*List(p, ""), (V{"a.png"}));
}

TEST_F(ZipResourceProviderTest, ForgedSizesGiveNothing) {
  for (const char* zip : {"forged_small.zip", "forged_large.zip", "forged_huge.zip"}) {
    ZipResourceProvider p(Zip(zip));
    if (!p.IsValid()) continue;  // refusing the whole archive is also sound
    EXPECT_FALSE(Read(p, "big.bin")) << zip;
    // One forged entry must not spoil its neighbours in the same archive.
    EXPECT_EQ(testing::ToString(*Read(p, "ok.txt")), "fine") << zip;
  }
}

// A declared size the archive's bytes cannot give is refused before memory
// is taken for it; the best ratio deflate reaches still reads.
TEST_F(ZipResourceProviderTest, DeclaredSizesAreCheckedAgainstTheArchive) {
  {
    ZipResourceProvider p(Zip("forged_mid.zip"));
    ASSERT_TRUE(p.IsValid());
    // Starts after the archive has opened, so the message has to come from the read.
    platform::LogCapture capture;
    EXPECT_FALSE(Read(p, "big.bin"));
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "more than the archive can hold"));
  }
  {
    std::ifstream in(Zip("forged_mid.zip"), std::ios::binary);
    // The stream is declared before the provider and so outlives it. The size check has to work
    // without a path too.
    ZipResourceProvider p(in);
    ASSERT_TRUE(p.IsValid());
    EXPECT_FALSE(Read(p, "big.bin"));
    EXPECT_EQ(testing::ToString(*Read(p, "ok.txt")), "fine");
  }
  ZipResourceProvider zeros(Zip("zeros.zip"));
  auto bytes = Read(zeros, "zeros.bin");
  ASSERT_TRUE(bytes);
  // 8 << 20 is 8388608 bytes: a size check that is too strict would refuse this entry.
  EXPECT_EQ(bytes->size(), 8u << 20);
}

TEST_F(ZipResourceProviderTest, UnreadableArchivesAreInvalidAndLogged) {
  platform::LogCapture capture;
  for (const std::string& path : {Zip("notzip.zip"), Zip("absent.zip")}) {
    // Drops the messages of the previous archive, so each path has to log its own.
    capture.Clear();
    ZipResourceProvider p(path);
    EXPECT_FALSE(p.IsValid());
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "Unable to read zip file " + path + " error: "))
        << (capture.entries().empty() ? "" : capture.entries()[0].text);
    EXPECT_FALSE(Read(p, "sky.png"));
    // Both start at the opposite of what is expected: names can only end up null if the callback
    // ran and passed null.
    bool listed = true;
    ResourceProvider::Names names = V{"x"};
    listed = p.ListImplementation("", [&](ResourceProvider::Names n) { names = std::move(n); });
    EXPECT_FALSE(listed);
    EXPECT_FALSE(names);
  }
  std::istringstream garbage("garbage bytes");
  capture.Clear();
  ZipResourceProvider fromStream(garbage);
  EXPECT_FALSE(fromStream.IsValid());
  // A stream has no path to name, so the text differs from the one above.
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "Unable to read zip, error: "));
}

TEST_F(ZipResourceProviderTest, ReadsFromAStream) {
  std::ifstream in(Zip("mixed.zip"), std::ios::binary);
  ZipResourceProvider p(in);
  ASSERT_TRUE(p.IsValid());
  EXPECT_EQ(testing::ToString(*Read(p, "SKY.PNG")), "SKY");
  EXPECT_EQ(Read(p, "scenes/bg.png")->size(), 500u);
}

TEST_F(ZipResourceProviderTest, HasNoLocation) {
  // TryGetPath() goes through the static provider, so this one is installed for the call and
  // removed at the end, or later tests would see it.
  ResourceProvider::provider = std::make_shared<ZipResourceProvider>(Zip("mixed.zip"));
  // Starts filled to show that a failed lookup clears it.
  std::optional<std::string> url = "x";
  EXPECT_FALSE(ResourceProvider::TryGetPath("sky.png", url));
  EXPECT_FALSE(url);
  ResourceProvider::provider.reset();
}

}  // namespace
}  // namespace kestrova::player
