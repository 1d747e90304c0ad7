#include "api/user_identity.h"

#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "api/config_strings.h"
#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "data/local_records.h"
#include "platform/native/crash_metadata.h"
#include "platform/native/games_services.h"
#include "platform/core/guid.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/native/protected_keys.h"

namespace kestrova::api {

namespace {

constexpr const char* kUuidKey = "uuid";
constexpr const char* kGuidKey = "guid";
constexpr const char* kBackupName = "ug";

void SaveSettings() {
  if (auto saved = platform::Prefs::Save(); !saved) platform::Log::Warning("Settings not saved: " + saved.error());
}

// The first `count` code points of a text.
std::string ClampStr(const std::string& text, size_t count) {
  size_t at = 0;
  for (size_t n = 0; n < count && at < text.size(); ++n) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

bool ConfiguredGamesServices() {
  const auto id = ConfigStrings::GetGamesServicesId();
  return id && !id->empty();
}

}  // namespace

// ---- device account ---------------------------------------------------------------

std::string DeviceIdStore::SealPassword(const std::string& plain) {
  auto sealed = platform::ProtectedKeys::Seal(plain);
  if (sealed) return *sealed;
  // Without a usable key store the account must still survive the run.
  platform::Log::Warning("Device password kept unsealed: " + sealed.error());
  return plain;
}

std::optional<std::string> DeviceIdStore::OpenPassword(const std::string& stored) {
  if (!platform::ProtectedKeys::IsSealed(stored)) return stored;
  auto opened = platform::ProtectedKeys::Open(stored);
  if (!opened) return std::nullopt;
  return *opened;
}

std::string DeviceIdStore::GetUUID() { return platform::Prefs::GetString(kUuidKey, ""); }

std::string DeviceIdStore::GetGUID() { return OpenPassword(platform::Prefs::GetString(kGuidKey, "")).value_or(""); }

std::string DeviceIdStore::WhyPasswordLost() {
  const std::string stored = platform::Prefs::GetString(kGuidKey, "");
  if (stored.empty() || !platform::ProtectedKeys::IsSealed(stored)) return "";
  auto opened = platform::ProtectedKeys::Open(stored);
  return opened ? "" : opened.error();
}

bool DeviceIdStore::PasswordLost() {
  const std::string stored = platform::Prefs::GetString(kGuidKey, "");
  return !stored.empty() && !OpenPassword(stored);
}

std::string DeviceIdStore::GetOrCreateUUID() {
  std::string value = GetUUID();
  if (!value.empty()) return value;
  value = platform::NewSecretGuidHex();
  platform::Prefs::SetString(kUuidKey, value);
  SaveSettings();
  return value;
}

std::string DeviceIdStore::GetOrCreateGUID() {
  std::string value = GetGUID();
  if (!value.empty()) return value;
  value = platform::NewSecretGuidHex();
  platform::Prefs::SetString(kGuidKey, SealPassword(value));
  SaveSettings();
  return value;
}

void DeviceIdStore::Store(const std::string& uuid, const std::string& guid) {
  platform::Prefs::SetString(kUuidKey, uuid);
  platform::Prefs::SetString(kGuidKey, SealPassword(guid));
  SaveSettings();
}

// ---- identity -----------------------------------------------------------------------

void UserIdentity::SetPlayGames(const std::string& mark) {
  platform::CrashMetadata::SetCustomKey("gpg", ClampStr(mark, 1024));
}

UserIdentity::UserIdentity() {
  BackupUUID();
  if (DeviceIdStore::PasswordLost()) {
    const std::string why = DeviceIdStore::WhyPasswordLost();
    const std::string aside = KeepLostAccountAside();
    platform::Log::Warning("The stored account password no longer opens (" + why + "): the old account's files are kept "
                           "as " + aside + "; a new user name and password are made");
    accountLost_ = true;
    DeviceIdStore::Store(platform::NewSecretGuidHex(), platform::NewSecretGuidHex());
    WriteBackup();
  }
  userName_ = DeviceIdStore::GetOrCreateUUID();
  password_ = DeviceIdStore::GetOrCreateGUID();
  if (ConfiguredGamesServices()) {
    SetPlayGames("in");
    if (auto activated = platform::GamesServices::Current().Activate(); !activated) {
      platform::Log::Warning("Games services not activated: " + activated.error());
    }
    SetPlayGames("pr");
  }
}

void UserIdentity::BackupUUID() {
  data::EnsureLocalRecords();
  if (DeviceIdStore::GetUUID().empty() || DeviceIdStore::GetGUID().empty()) {
    if (auto bytes = data::FileStore::Read(kBackupName)) {
      data::ReadOptions options;
      // Whatever type name the file holds, it is read as the backup record.
      options.typeFactory = [](const std::string&) { return records::RecordInstance::Make<data::UG>(); };
      auto backup = data::BinarySerializer::DeserializeRecord<data::UG>(*bytes, options);
      if (backup && backup->u && !backup->u->empty() && backup->g && !backup->g->empty()) {
        const auto password = DeviceIdStore::OpenPassword(*backup->g);
        if (password && !password->empty()) DeviceIdStore::Store(*backup->u, *password);
      }
    }
  }
  if (data::FileStore::Read(kBackupName)) return;
  WriteBackup();
}

std::string UserIdentity::KeepLostAccountAside() {
  // Copies, not moves: the settings file holds more than the account. The key
  // file that does not open the password goes aside so a new key can be made.
  const std::string suffix = ".unreadable-" + std::to_string(std::time(nullptr));
  std::vector<std::string> kept;
  auto keep = [&](const std::string& path, bool move) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return;
    if (move) std::filesystem::rename(path, path + suffix, ec);
    else std::filesystem::copy_file(path, path + suffix, ec);
    if (ec) {
      platform::Log::Warning("Cannot keep " + path + " aside: " + ec.message());
      return;
    }
    std::filesystem::permissions(path + suffix, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ec);
    kept.push_back(path + suffix);
  };
  keep(platform::Prefs::path(), false);
  if (auto backup = data::FileStore::GetPath(kBackupName)) keep(*backup, false);
  keep(platform::ProtectedKeys::keyFile(), true);
  std::string list;
  for (const std::string& path : kept) list += (list.empty() ? "" : ", ") + path;
  return list.empty() ? "(none)" : list;
}

void UserIdentity::WriteBackup() {
  data::EnsureLocalRecords();
  data::UG backup;
  backup.u = DeviceIdStore::GetOrCreateUUID();
  backup.g = DeviceIdStore::SealPassword(DeviceIdStore::GetOrCreateGUID());
  data::WriteOptions options;
  options.compression = data::Compression::Deflate;
  auto bytes = data::BinarySerializer::Serialize(backup, options);
  if (bytes) (void)data::FileStore::Save(kBackupName, *bytes);
}

void UserIdentity::AuthGPG(std::function<void(std::optional<std::string>)> onFinished) {
  if (!ConfiguredGamesServices()) {
    onFinished(std::nullopt);
    return;
  }
  SetPlayGames("au");
  auto& services = platform::GamesServices::Current();
  const platform::GamesUser user = services.localUser();
  if (!user.exists) {
    SetPlayGames("ln");
    onFinished(std::nullopt);
    return;
  }
  if (user.authenticated && !user.id.empty()) {
    SetPlayGames(ClampStr(user.id, 4));
    onFinished(user.id);
    return;
  }
  auto started = services.Authenticate([onFinished](bool success) {
    const std::string id = platform::GamesServices::Current().localUser().id;
    if (success && !id.empty()) {
      SetPlayGames(ClampStr(id, 4));
      onFinished(id);
    } else {
      SetPlayGames("an");
      onFinished(std::nullopt);
    }
  });
  if (!started) {
    SetPlayGames("ex");
    onFinished(std::nullopt);
  }
}

}  // namespace kestrova::api
