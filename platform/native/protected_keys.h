#pragma once
// Protected key storage: seals short secrets (a device password) before they
// are written to settings or backups. The app key is 32 random bytes in a key
// file readable by the user only (0600), made on first use; sealing is
// AES-256-GCM, so a changed or foreign text fails to open instead of giving
// wrong bytes. Weaker than a device keystore: it keeps secrets out of settings
// files and backups, not away from someone who can read the key file.
//
//   Seal(plain)     "pk1:" + base64(nonce | cipher text | tag)
//   Open(sealed)    the plain text, or an error (wrong key, damaged text)
//   IsSealed(text)  true for text in the sealed form
//   SetKeyFile(path) / Reset()   tests; the default is <persistent data>/keys/app.key

#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace platform {

class ProtectedKeys {
 public:
  static Result<std::string> Seal(std::string_view plain);
  static Result<std::string> Open(std::string_view sealed);
  static bool IsSealed(std::string_view text);

  static void SetKeyFile(std::string path);
  static std::string keyFile();
  static void Reset();
};

}  // namespace platform
