/*
 * Keeps one save container in memory and mirrors it to the file store. Load must come first,
 * because the setters do nothing without a container. Immediate changes go through WriteNow,
 * deferred ones through WriteDeferred and later Tick, and both end in Write, which serialises the
 * whole container. Write also clears the defer state and records in writeDue_ and liveDue_ whether
 * Tick has to repeat it and with which variables.
 */
#include "data/local_save_manager.h"

#include <exception>
#include <vector>

#include "data/binary_serializer.h"
#include "data/file_store.h"
#include "engine/engine.h"
#include "platform/core/log.h"

namespace kestrova::player::lisquet {
namespace {

using data::FileStore;
using data::LocalSaveData;

std::shared_ptr<LocalSaveData> Decode(const std::vector<uint8_t>& bytes) {
  data::ReadOptions options;
  // An unknown stored type still gives an (empty) container.
  options.typeFactory = [](const std::string&) { return records::RecordInstance::Make<LocalSaveData>(); };
  return data::BinarySerializer::DeserializeRecord<LocalSaveData>(bytes, options);
}

// Keeps bytes that are about to be written over under "<name><suffix>".
std::string KeepAside(const std::string& name, const char* suffix, const std::vector<uint8_t>& bytes) {
  std::string aside = name + suffix;
  return FileStore::Save(aside, bytes) ? "kept aside as " + aside : "could not keep it aside as " + aside;
}

}  // namespace

LocalSaveManager::LocalSaveManager(VariablesSource liveVariables) : liveVariables_(std::move(liveVariables)) {}

std::shared_ptr<SaveData> LocalSaveManager::GetSave() const { return save_ ? save_->data : nullptr; }

// Data without a nickName does not count as a save, though GetSave still returns it.
bool LocalSaveManager::HasSave() const { return save_ && save_->data && save_->data->nickName.has_value(); }

void LocalSaveManager::Write(bool takeLive) {
  // With no path the save lives in memory only; returning here means it never becomes due for a
  // retry.
  if (!savePath_ || !save_ || !save_->data) return;
  // Cleared before the outcome is known: this write covers whatever was deferred, and a failure is
  // repeated through writeDue_, not the timer.
  deferCount_ = 0;
  deferTimer_ = -1;

  SaveData& save = *save_->data;
  liveDue_ = takeLive;  // what a retry takes
  if (takeLive && liveVariables_) {
    save.variables = liveVariables_();
  } else if (takeLive && Engine::instance()) {
    save.variables = Engine::EditVariables();  // marks them changed for the engine's listeners
  }
  // The player's name lives in nickName.
  if (save.variables) save.variables->erase("player");
  if (save.variablesInit) save.variablesInit->erase("player");

  data::WriteOptions options;
  options.compression = data::Compression::Deflate;
  auto bytes = data::BinarySerializer::Serialize(save_, options);
  // A serialisation error becomes the same kind of status as a refused file, so both are logged
  // and retried alike.
  platform::Status status = bytes.ok() ? FileStore::SaveImpl(*savePath_, *bytes)
                                       : platform::Status(platform::Error{bytes.error()});
  if (status.ok()) {
    if (writeDue_) platform::Log::Info("Save data written to " + *savePath_ + " again");
    writeDue_ = false;
    return;
  }
  // Logged once per run of failures; every Tick tries again with the full state.
  if (!writeDue_) platform::Log::Error("Unable to write save data " + *savePath_ + ": " + status.error());
  writeDue_ = true;
}

void LocalSaveManager::WriteNow(const Callback& onWritten, bool takeLive) {
  Write(takeLive);
  // Emptied before it is called, so a callback that makes a new deferred request does not have
  // that request's callback wiped afterwards.
  Callback taken = std::move(pendingCallback_);
  pendingCallback_ = nullptr;
  if (taken) taken();
  if (onWritten) onWritten();
}

void LocalSaveManager::WriteDeferred(Callback onWritten) {
  // A newer deferred request supersedes the stored callback.
  pendingCallback_ = nullptr;
  // Requests one to five each restart the full delay; the sixth writes now, and Write sets the
  // count back to 0. This bounds how long steady requests can postpone a write.
  if (++deferCount_ >= kDeferLimit) {
    Write();
    if (onWritten) onWritten();
    return;
  }
  deferTimer_ = kDeferDelay;
  pendingCallback_ = std::move(onWritten);
}

void LocalSaveManager::Tick(float dt) {
  if (deferTimer_ > 0) {
    // A 0.5 s frame takes only 0.2 s off the timer, so a 2 s delay lasts about ten such frames.
    float step = dt > 0 ? (dt < kMaxStep ? dt : kMaxStep) : 0;  // NaN counts as 0 too
    deferTimer_ -= step;
    if (deferTimer_ > 0) return;
    Write();
    Callback taken = std::move(pendingCallback_);
    pendingCallback_ = nullptr;
    if (taken) taken();
    return;
  }
  // Reached only when no timer is running. Reusing liveDue_ keeps a retry after SetSave or
  // ReplaceSave from pulling in the engine's variables.
  if (writeDue_) Write(liveDue_);
}

void LocalSaveManager::SetCommandId(std::optional<std::string> commandId, bool deferred, Callback onWritten) {
  if (!save_ || !save_->data) return;
  // An unchanged id neither restarts the timer nor adds to the count, and onWritten is not called.
  // An immediate request writes even when the id is the same.
  if (deferred && commandId == save_->data->commandId) return;
  save_->data->commandId = std::move(commandId);
  if (deferred) {
    WriteDeferred(std::move(onWritten));
  } else {
    WriteNow(onWritten);
  }
}

void LocalSaveManager::SetSave(std::shared_ptr<SaveData> save) {
  if (!save_ || !save) return;
  const auto& held = save_->data;
  // The held save stays, along with its own commandId and variables, and nothing is written.
  if (held && held->episodeId == save->episodeId && held->chapterId == save->chapterId) return;
  save_->data = std::move(save);
  WriteNow({}, false);
}

void LocalSaveManager::ReplaceSave(std::shared_ptr<SaveData> save) {
  if (!save_) return;
  // Null is accepted here, unlike in SetSave: the data is dropped from memory, and Write then
  // returns early, leaving the file as it was.
  save_->data = std::move(save);
  WriteNow({}, false);
}

void LocalSaveManager::Load(const std::optional<std::string>& userId, const std::optional<std::string>& language) {
  data::EnsureLocalRecords();
  // The previous save ends here: what is pending goes to its own file first.
  if (deferTimer_ > 0 || writeDue_) WriteNow({}, deferTimer_ > 0 || liveDue_);
  save_.reset();
  deferCount_ = 0;
  deferTimer_ = -1;
  pendingCallback_ = nullptr;
  writeDue_ = false;

  // Without a language the save lives at the root, where "/save.data" would be refused.
  std::string path = language && !language->empty() ? *language + "/" + kFileName : kFileName;
  savePath_ = path;
  if (!FileStore::GetPath(path)) {
    platform::Log::Error("Unable to load save data: refused save name \"" + path + "\"; the save is kept in memory only");
    savePath_.reset();
  }

  try {
    save_ = ReadContainer(userId);
  } catch (const std::exception& e) {
    platform::Log::Error(std::string("Unable to load save data ") + e.what());
    save_.reset();
  }
  if (!save_) save_ = std::make_shared<LocalSaveData>();
  // Stamped after reading, because ReadContainer compares the stored id with this one. A save
  // without an id thus becomes this user's.
  save_->userId = userId;
}

std::shared_ptr<LocalSaveData> LocalSaveManager::ReadContainer(const std::optional<std::string>& userId) {
  struct Found {
    std::shared_ptr<LocalSaveData> container;
    std::vector<uint8_t> bytes;
    bool own;  // read from the language's file, which the next write replaces
  };
  std::optional<Found> found;

  if (savePath_) {
    if (auto bytes = FileStore::Read(*savePath_)) {
      if (auto container = Decode(*bytes)) {
        found = Found{container, std::move(*bytes), true};
      } else {
        platform::Log::Warning("Unable to load save data " + *savePath_ + ": the record does not decode; " +
                               KeepAside(*savePath_, ".corrupt", *bytes));
        // Read falls back to the backup only when the main file fails its own checks, not when
        // intact bytes fail to decode, so the backup is opened here by name.
        auto backup = FileStore::ReadImpl(*savePath_ + std::string(FileStore::kBackupSuffix), false);
        if (backup) {
          if (auto container = Decode(*backup)) found = Found{container, std::move(*backup), true};
        }
      }
    }
  }
  // An unset path also differs from kFileName, so the root file is tried after a refused name, but
  // it is not read twice when it is already the main path.
  if (!found && savePath_ != kFileName) {
    if (auto bytes = FileStore::Read(kFileName)) {
      if (auto container = Decode(*bytes)) found = Found{container, std::move(*bytes), false};
    }
  }
  if (!found) return nullptr;

  const auto& stored = found->container->userId;
  // Only two non-empty, different ids count as a mismatch: stored "7" against user "8" is refused,
  // while an empty id on either side is adopted.
  if (stored && !stored->empty() && userId && !userId->empty() && *stored != *userId) {
    std::string source = found->own ? *savePath_ : std::string(kFileName);
    // Only the language's own file is copied aside, since later writes go to that path and leave
    // the root file alone.
    std::string note = found->own ? "; " + KeepAside(*savePath_, ".previous-user", found->bytes) : "";
    platform::Log::Warning("Save data " + source + " belongs to another user and is not adopted" + note);
    return nullptr;
  }
  return found->container;
}

}  // namespace kestrova::player::lisquet
