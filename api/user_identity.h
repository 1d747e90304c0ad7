#pragma once
// The device's own server account and games-services sign-in.
//
//   DeviceIdStore   the settings "uuid" (user name) and "guid" (password): 32
//                   lower-case hex digits each, made once per installation.
//                   "guid" is kept sealed by the platform's protected key
//                   storage; a plain value from an earlier installation is
//                   still read, and sealed when next written. A password that
//                   no longer opens is remade together with the user name (an
//                   old name with a new password is an account no server
//                   takes), with a warning that holds no value; the old
//                   files are kept aside and the reader is told.
//   UserIdentity    restores the account from, or backs it up to, the file
//                   "ug"; activates games services; signs the player in.
//
// The password is never logged or shown; it leaves the device only as the
// OAuth grant's "password" field.

#include <functional>
#include <optional>
#include <string>

namespace kestrova::api {

class DeviceIdStore {
 public:
  static std::string GetOrCreateUUID();
  static std::string GetOrCreateGUID();
  // The entry, or empty text; never creates.
  static std::string GetUUID();
  static std::string GetGUID();
  // A password is stored but no longer opens (the protected key is gone).
  static bool PasswordLost();
  // Why it does not open; empty when it does.
  static std::string WhyPasswordLost();
  // Stores both (the password sealed) and saves the settings at once.
  static void Store(const std::string& uuid, const std::string& guid);

  // The stored form of a password, and back: sealed text, or plain when no
  // sealing is possible here; nullopt when a sealed text no longer opens.
  static std::string SealPassword(const std::string& plain);
  static std::optional<std::string> OpenPassword(const std::string& stored);
};

class UserIdentity {
 public:
  // Backs up or restores the account, reads it, and activates games services
  // when they are configured.
  UserIdentity();

  const std::string& userName() const { return userName_; }
  // The account stored here could not be opened and a new one was made; its
  // files were kept aside (named *.unreadable-<time>) and the reason logged.
  bool accountLost() const { return accountLost_; }
  const std::string& password() const { return password_; }

  void BackupUUID();
  // `onFinished` receives the games-services player id, or none; later on the
  // main thread when a sign-in had to run, else at once.
  void AuthGPG(std::function<void(std::optional<std::string> userId)> onFinished);

  // Crash-report key "gpg": the last sign-in mark.
  static void SetPlayGames(const std::string& mark);

 private:
  void WriteBackup();
  // The files of an account that does not open, kept beside themselves; their names.
  static std::string KeepLostAccountAside();

  bool accountLost_ = false;
  std::string userName_;
  std::string password_;
};

}  // namespace kestrova::api
