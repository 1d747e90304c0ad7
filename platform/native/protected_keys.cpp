/*
 * Seals short texts with AES-256-GCM under one key kept in a file, and opens them again. Seal
 * creates the key file when it is absent; Open only reads it, since a newly made key could not
 * open an older text. Both rely on the same byte layout, nonce then cipher text then tag, carried
 * as base64 behind a prefix. Failures come back as a Result, with no partial text.
 */
#include "platform/native/protected_keys.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/core/application.h"

namespace platform {

namespace {

// Part of the stored format: changing the prefix or the nonce and tag sizes makes texts sealed
// earlier unreadable.
constexpr std::string_view kPrefix = "pk1:";
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

// Empty means the default path is used. The function-local static is built on first use, so it
// does not depend on initialization order between source files.
std::optional<std::string>& KeyFileOverride() {
  static std::optional<std::string> path;
  return path;
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
// continues from `got` until the buffer is full.
bool FillRandom(unsigned char* out, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = getrandom(out + got, size - got, 0);
    if (n <= 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

// Accepts a file of exactly 32 bytes. A 31-byte file leaves `got` short, and a 33-byte one is
// caught by the extra one-byte read, so a wrong file is reported instead of being cut or padded
// into a different key.
Result<Key> ReadKey(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result<Key>::Fail("protected keys: cannot open the key file: " + std::string(std::strerror(errno)));
  Key key{};
  size_t got = 0;
  while (got < key.size()) {
    const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  unsigned char extra = 0;
  const bool longer = ::read(fd, &extra, 1) > 0;
  ::close(fd);
  if (got != key.size() || longer) return Result<Key>::Fail("protected keys: the key file is damaged");
  return key;
}

// The key, made once: a new file is written under a temporary name with mode
// 0600 and linked into place only when complete, so a crash never leaves a
// short key behind and two makers cannot both win.
Result<Key> LoadOrCreateKey() {
  const std::string path = ProtectedKeys::keyFile();
  // An existing file is read and never replaced, even when damaged, because texts sealed under its
  // key would be lost.
  if (::access(path.c_str(), F_OK) == 0) return ReadKey(path);
  std::error_code ec;
  // The error code is not checked here; if the directory is missing, the open below fails and
  // reports it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  Key key{};
  if (!FillRandom(key.data(), key.size())) return Result<Key>::Fail("protected keys: no random source");
  // A temporary file left by an interrupted run would make O_EXCL fail, so it is removed first.
  const std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Result<Key>::Fail("protected keys: cannot create the key file: " + std::string(std::strerror(errno)));
  // A short write counts as failure, and fsync comes before the link so that the final name is not
  // given to bytes still waiting to reach the disk.
  const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    return Result<Key>::Fail("protected keys: cannot write the key file");
  }
  // link fails if the final name already exists, where rename would replace another maker's key.
  // Removing the temporary name afterwards leaves the linked file in place.
  const int linked = ::link(temp.c_str(), path.c_str());
  ::unlink(temp.c_str());
  if (linked != 0) {
    if (errno == EEXIST) return ReadKey(path);  // another maker won; use its key
    return Result<Key>::Fail("protected keys: cannot store the key file: " + std::string(std::strerror(errno)));
  }
  return key;
}

// Every started group of 3 bytes takes 4 characters: 33 bytes give 44. EVP_EncodeBlock also writes
// a closing zero, which lands on the string's own terminator.
std::string Base64(const std::vector<unsigned char>& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Undoes Base64. For 28 bytes the text has 40 characters ending in "=="; the decoder reports 30,
// and the two padding marks bring it back to 28.
std::optional<std::vector<unsigned char>> Unbase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t size = static_cast<size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (text.back() == '=') --size;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

// Frees the cipher context on every return path; a failed allocation leaves null, which callers
// test before use.
struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

Result<std::string> ProtectedKeys::Seal(std::string_view plain) {
  auto key = LoadOrCreateKey();
  if (!key) return Result<std::string>::Fail(key.error());
  // GCM keeps the text length, so a 5-byte text needs 12 + 5 + 16 = 33 bytes.
  std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
  // A fresh nonce goes in front for every call, since repeating one under the same key breaks GCM.
  // Sealing the same text twice therefore gives different results.
  if (!FillRandom(out.data(), kNonceSize)) return Result<std::string>::Fail("protected keys: no random source");
  CipherContext c;
  int len = 0, tail = 0;
  // The order matters: cipher, nonce length, then key and nonce, then data. The tag can be fetched
  // only after the final step has computed it.
  const bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                  EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key->data(), out.data()) == 1 &&
                  EVP_EncryptUpdate(c.ctx, out.data() + kNonceSize, &len,
                                    reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) == 1 &&
                  EVP_EncryptFinal_ex(c.ctx, out.data() + kNonceSize + len, &tail) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + kNonceSize + plain.size()) == 1;
  if (!ok) return Result<std::string>::Fail("protected keys: sealing failed");
  return std::string(kPrefix) + Base64(out);
}

Result<std::string> ProtectedKeys::Open(std::string_view sealed) {
  if (!IsSealed(sealed)) return Result<std::string>::Fail("protected keys: not a sealed text");
  auto bytes = Unbase64(sealed.substr(kPrefix.size()));
  // 28 bytes is the least a sealed text can hold, and means an empty plain text.
  if (!bytes || bytes->size() < kNonceSize + kTagSize) return Result<std::string>::Fail("protected keys: damaged text");
  auto key = ReadKey(keyFile());
  if (!key) return Result<std::string>::Fail(key.error());
  const size_t cipherSize = bytes->size() - kNonceSize - kTagSize;
  std::string plain(cipherSize, '\0');
  CipherContext c;
  int len = 0, tail = 0;
  unsigned char* data = bytes->data();
  // The stored tag must be set before the final step, which checks it. Until that succeeds `plain`
  // holds unverified bytes, so it is returned only when the whole chain passes.
  const bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                  EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key->data(), data) == 1 &&
                  EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, data + kNonceSize,
                                    static_cast<int>(cipherSize)) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, data + kNonceSize + cipherSize) == 1 &&
                  EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) == 1;
  if (!ok) return Result<std::string>::Fail("protected keys: the text does not open with this key");
  return plain;
}

// Checks the prefix alone, so a damaged text can pass here and still fail in Open. Text shorter
// than the prefix compares unequal.
bool ProtectedKeys::IsSealed(std::string_view text) { return text.substr(0, kPrefix.size()) == kPrefix; }

void ProtectedKeys::SetKeyFile(std::string path) { KeyFileOverride() = std::move(path); }

std::string ProtectedKeys::keyFile() {
  if (KeyFileOverride()) return *KeyFileOverride();
  return (std::filesystem::path(Application::persistentDataPath()) / "keys" / "app.key").string();
}

void ProtectedKeys::Reset() { KeyFileOverride().reset(); }

}  // namespace platform
