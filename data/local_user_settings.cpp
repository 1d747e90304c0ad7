#include "data/local_user_settings.h"

#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "data/local_records.h"
#include "platform/core/log.h"

namespace kestrova::player::lisquet {

namespace {

std::shared_ptr<LocalUserSettings> Decode(const std::vector<uint8_t>& bytes) {
  data::ReadOptions options;
  options.typeFactory = [](const std::string&) { return records::RecordInstance::Make<LocalUserSettings>(); };
  return data::BinarySerializer::DeserializeRecord<LocalUserSettings>(bytes, options);
}

}  // namespace

std::shared_ptr<LocalUserSettings> LocalUserSettings::Read(const std::string& name) {
  data::EnsureLocalRecords();
  std::shared_ptr<LocalUserSettings> settings;
  if (auto bytes = data::FileStore::Read(name)) {
    settings = Decode(*bytes);
    if (!settings) {
      // Keep what cannot be read before the defaults are written over it.
      bool kept = data::FileStore::Save(name + ".corrupt", *bytes);
      platform::Log::Warning("Unable to load user settings " + name +
                             (kept ? ": kept aside as " + name + ".corrupt" : ": could not keep it aside"));
      // The previous good copy, as the save does; and the bad file goes, so
      // that the next write cannot rotate it over that copy.
      const std::string backupName = name + std::string(data::FileStore::kBackupSuffix);
      if (auto backup = data::FileStore::ReadImpl(backupName, false)) settings = Decode(*backup);
      if (settings) {
        if (auto path = data::FileStore::GetPath(name)) (void)data::FileStore::Io().Remove(*path);
        platform::Log::Warning("User settings " + name + " read from its backup");
      }
    }
  }
  if (!settings) settings = std::make_shared<LocalUserSettings>();
  settings->fileName_ = name;
  return settings;
}

bool LocalUserSettings::Save() const {
  data::EnsureLocalRecords();
  if (fileName_.empty()) return false;
  data::WriteOptions options;
  options.compression = data::Compression::Deflate;
  auto bytes = data::BinarySerializer::Serialize(*this, options);
  if (!bytes.ok()) return false;
  return data::FileStore::Save(fileName_, *bytes);
}

bool LocalUserSettings::CheckReview(int64_t now) {
  int64_t elapsed = now - lastAskedForReviewTime;
  lastAskedForReviewTime = static_cast<int32_t>(now);
  if (elapsed > kReviewForget) userReviewedAsPerfect = false;
  return elapsed >= kReviewInterval && !userReviewedAsPerfect;
}

void LocalUserSettings::ReviewScored(int score) {
  if (score == 5) userReviewedAsPerfect = true;
}

bool SettingsSaveDelay::Tick(float dt, const LocalUserSettings& settings) {
  if (remaining_ <= 0) return false;
  remaining_ -= dt > 0 ? dt : 0;
  if (remaining_ > 0) return false;
  (void)settings.Save();  // a failed save keeps the values in memory for the next change
  return true;
}

}  // namespace kestrova::player::lisquet
