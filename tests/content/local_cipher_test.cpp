#include "content/local_cipher.h"

#include <gtest/gtest.h>
#include <mcrypt.h>

#include "content/rijndael.h"

#include <random>

namespace kestrova::player {
namespace {

using Bytes = std::vector<std::uint8_t>;

// libmcrypt's rijndael-256 in CBC over zero-padded data: the reference.
Bytes McryptCbc(const Bytes& plain, const std::string& key, const std::string& iv, bool encrypt) {
  MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>("cbc"), nullptr);
  EXPECT_TRUE(td != MCRYPT_FAILED);
  Bytes buf = plain;
  buf.resize((buf.size() + 31) / 32 * 32, 0);
  std::string k = key, v = iv;
  EXPECT_EQ(mcrypt_generic_init(td, k.data(), static_cast<int>(k.size()), v.data()), 0);
  if (!buf.empty()) {
    if (encrypt) mcrypt_generic(td, buf.data(), static_cast<int>(buf.size()));
    else mdecrypt_generic(td, buf.data(), static_cast<int>(buf.size()));
  }
  mcrypt_generic_deinit(td);
  mcrypt_module_close(td);
  return buf;
}

std::string RandomText(std::mt19937& rng, std::size_t n) {
  std::string s(n, ' ');
  for (char& c : s) c = static_cast<char>(33 + rng() % 94);
  return s;
}

// Both the AES-instruction path (where the processor has one) and the tables.
class LocalCipherOracle : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Rijndael::SetHardwareAcceleration(GetParam()); }
  void TearDown() override { Rijndael::SetHardwareAcceleration(true); }
};

INSTANTIATE_TEST_SUITE_P(Paths, LocalCipherOracle, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "hardware" : "tables"; });

TEST_P(LocalCipherOracle, MatchesLibmcryptOnRandomKeysAndLengths) {
  if (GetParam() && !Rijndael::hardwareAccelerated()) GTEST_SKIP() << "no AES instructions here";
  std::mt19937 rng(20260101 + GetParam());
  const std::string iv = LocalCipher::GetIv();
  ASSERT_EQ(iv.size(), 32u);
  for (std::size_t len = 0; len <= 200; ++len) {
    const std::size_t keyLen = std::array<std::size_t, 3>{16, 24, 32}[len % 3];
    const std::string key = RandomText(rng, keyLen);
    Bytes plain(len);
    for (auto& b : plain) b = static_cast<std::uint8_t>(rng());

    auto ours = LocalCipher::Encrypt(plain, iv, key, LocalCipher::Mode::Rijndael256);
    ASSERT_TRUE(ours) << len;
    EXPECT_EQ(*ours, McryptCbc(plain, key, iv, true)) << "length " << len << " key " << keyLen;

    auto back = LocalCipher::Decrypt(*ours, iv, key, LocalCipher::Mode::Rijndael256);
    ASSERT_TRUE(back);
    Bytes padded = plain;
    padded.resize(ours->size(), 0);
    EXPECT_EQ(*back, padded);
    EXPECT_EQ(*back, McryptCbc(*ours, key, iv, false));
  }
}

TEST(LocalCipher, Rijndael128IsAesCbc) {
  // FIPS-197 / SP 800-38A F.2.1 first block: AES-128-CBC.
  const Bytes key = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
  const Bytes iv = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const Bytes plain = {0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96, 0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17, 0x2a};
  const Bytes expected = {0x76, 0x49, 0xab, 0xac, 0x81, 0x19, 0xb2, 0x46, 0xce, 0xe9, 0x8e, 0x9b, 0x12, 0xe9, 0x19, 0x7d};
  auto out = LocalCipher::Encrypt(plain, std::string(iv.begin(), iv.end()), std::string(key.begin(), key.end()),
                                  LocalCipher::Mode::Rijndael128);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, expected);
}

TEST(LocalCipher, PadsToWholeBlocksAndKeepsPaddingOnDecrypt) {
  const std::string key(32, 'k');
  const std::string iv = LocalCipher::GetIv();
  const auto mode = LocalCipher::Mode::Rijndael256;
  EXPECT_EQ(LocalCipher::Encrypt(Bytes(64, 7), iv, key, mode)->size(), 64u);
  auto enc = LocalCipher::Encrypt(Bytes(65, 7), iv, key, mode);
  ASSERT_EQ(enc->size(), 96u);
  auto dec = LocalCipher::Decrypt(*enc, iv, key, mode);
  Bytes expected(65, 7);
  expected.resize(96, 0);
  EXPECT_EQ(*dec, expected);
}

TEST(LocalCipher, RefusesBadKeysVectorsAndLengths) {
  const std::string iv = LocalCipher::GetIv();
  const auto mode = LocalCipher::Mode::Rijndael256;
  for (std::size_t n : {0u, 15u, 31u, 33u}) {
    EXPECT_FALSE(LocalCipher::Encrypt(Bytes(32), iv, std::string(n, 'k'), mode)) << n;
    EXPECT_FALSE(LocalCipher::Decrypt(Bytes(32), iv, std::string(n, 'k'), mode)) << n;
  }
  // A key of 31 characters that is 32 UTF-8 bytes is a valid key.
  EXPECT_TRUE(LocalCipher::Encrypt(Bytes(32), iv, std::string(30, 'k') + "\xC3\xA9", mode));
  EXPECT_FALSE(LocalCipher::Encrypt(Bytes(32), iv.substr(1), std::string(32, 'k'), mode));
  EXPECT_FALSE(LocalCipher::Decrypt(Bytes(33), iv, std::string(32, 'k'), mode));
}

}  // namespace
}  // namespace kestrova::player
