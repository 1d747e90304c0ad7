/*
 * Checks that sealed text opens only when unaltered and under the key that sealed it, and that a
 * damaged key file is reported as a failure, not overwritten. Each test has its own key file in a
 * temporary folder, and the static key state is reset afterwards.
 */
#include "platform/native/protected_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/temp_dir.h"

namespace platform {
namespace {

class ProtectedKeysTest : public ::testing::Test {
 protected:
  // The tests do not create the keys folder themselves; the first Seal has to succeed without it.
  void SetUp() override { ProtectedKeys::SetKeyFile(dir / "keys/app.key"); }
  void TearDown() override { ProtectedKeys::Reset(); }
  TempDir dir;
};

TEST_F(ProtectedKeysTest, SealedTextsOpenOnlyUnchangedAndWithTheirKey) {
  // The third text is 14 bytes: six Cyrillic letters of two UTF-8 bytes each, a zero byte and an
  // x. It shows that sealing keeps bytes after an embedded zero.
  for (const std::string& plain : {std::string(), std::string("0123456789abcdef0123456789abcdef"),
                                  std::string("пароль\0x", 14), std::string(5000, 'z')}) {
    auto sealed = ProtectedKeys::Seal(plain);
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_TRUE(ProtectedKeys::IsSealed(*sealed));
    // An empty string is found at position 0 of any text, so this check would fail for it.
    if (!plain.empty()) {
      EXPECT_EQ(sealed->find(plain), std::string::npos);
    }
    auto opened = ProtectedKeys::Open(*sealed);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, plain);
    // Sealing twice gives two texts (a fresh nonce each time).
    EXPECT_NE(*ProtectedKeys::Seal(plain), *sealed);
  }

  const std::string sealed = *ProtectedKeys::Seal("secret");
  std::string flipped = sealed;
  // The replacement differs from whatever character stood there: A becomes B, anything else
  // becomes A.
  flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
  for (const std::string& bad : {flipped, sealed.substr(0, sealed.size() - 4), std::string("pk1:"),
                                 std::string("pk1:!!!!"), std::string("secret")}) {
    EXPECT_FALSE(ProtectedKeys::Open(bad)) << bad;
  }

  // Another key (the file lost and made again) opens nothing sealed before.
  std::filesystem::remove(dir / "keys/app.key");
  EXPECT_FALSE(ProtectedKeys::Open(sealed));
  EXPECT_TRUE(ProtectedKeys::Open(*ProtectedKeys::Seal("new")));
}

TEST_F(ProtectedKeysTest, ADamagedKeyFileIsNeverReplaced) {
  ASSERT_TRUE(ProtectedKeys::Seal("x"));
  const auto perms = std::filesystem::status(dir / "keys/app.key").permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  // The temporary stream closes at the end of the statement, so the five bytes are on disk before
  // Seal reads them.
  std::ofstream(dir / "keys/app.key", std::ios::binary | std::ios::trunc) << "short";
  EXPECT_FALSE(ProtectedKeys::Seal("x"));
  std::ifstream in(dir / "keys/app.key", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "short");
}

}  // namespace
}  // namespace platform
