#include "tests/data/fault_file_io.h"

#include <unistd.h>

namespace kestrova::data::testing {

bool FaultFileIo::Step(const char* what) {
  if (crashed_) return false;
  ++count_;
  if (crashAfter_ >= 0 && count_ > crashAfter_) {
    crashed_ = true;
    trace_.push_back(std::string("crash before ") + what);
    return false;
  }
  trace_.push_back(what);
  if (failAt_ > 0 && (count_ == failAt_ || (failFrom_ && count_ > failAt_))) {
    failedOnce_ = true;
    trace_.back() += " (failed)";
    return false;
  }
  return true;
}

void FaultFileIo::LoseUnsyncedData() {
  for (const std::string& path : unsynced_) (void)::truncate(path.c_str(), 0);
  unsynced_.clear();
}

platform::Result<std::vector<uint8_t>> FaultFileIo::ReadAll(const std::string& path) {
  if (!Step("read")) return platform::Error{"injected read failure"};
  return inner_.ReadAll(path);
}

platform::Result<FileIo::Handle> FaultFileIo::OpenForWrite(const std::string& path) {
  if (!Step("open")) return platform::Error{"injected open failure"};
  auto handle = inner_.OpenForWrite(path);
  if (handle.ok()) {
    open_[*handle] = path;
    unsynced_.insert(path);  // truncation is not durable either
  }
  return handle;
}

platform::Status FaultFileIo::Write(Handle file, std::span<const uint8_t> bytes) {
  if (!Step("write")) {
    // A failing write may still have put part of the bytes down.
    if (!crashed_) (void)inner_.Write(file, bytes.first(bytes.size() / 2));
    return platform::Error{"injected write failure"};
  }
  auto status = inner_.Write(file, bytes);
  unsynced_.insert(open_[file]);
  return status;
}

// Durability is simulated here (LoseUnsyncedData), so the sweeps skip the real,
// slow syncs; the system implementation's own syncs run in the other tests.
platform::Status FaultFileIo::Fsync(Handle file) {
  if (!Step("fsync")) return platform::Error{"injected fsync failure"};
  unsynced_.erase(open_[file]);
  return {};
}

platform::Status FaultFileIo::Close(Handle file) {
  // The descriptor is released even when the close reports an error, as close(2) does.
  bool go = Step("close");
  auto status = inner_.Close(file);
  open_.erase(file);
  if (!go) return platform::Error{"injected close failure"};
  return status;
}

platform::Status FaultFileIo::Rename(const std::string& from, const std::string& to) {
  if (!Step("rename")) return platform::Error{"injected rename failure"};
  auto status = inner_.Rename(from, to);
  if (status.ok()) {
    unsynced_.erase(to);
    if (unsynced_.erase(from)) unsynced_.insert(to);
  }
  return status;
}

platform::Status FaultFileIo::Remove(const std::string& path) {
  if (!Step("remove")) return platform::Error{"injected remove failure"};
  unsynced_.erase(path);
  return inner_.Remove(path);
}

platform::Status FaultFileIo::CreateFolders(const std::string& path) {
  if (!Step("mkdir")) return platform::Error{"injected mkdir failure"};
  return inner_.CreateFolders(path);
}

platform::Status FaultFileIo::FsyncFolder(const std::string& path) {
  if (!Step("fsync folder")) return platform::Error{"injected folder fsync failure"};
  (void)path;
  return {};
}

}  // namespace kestrova::data::testing
