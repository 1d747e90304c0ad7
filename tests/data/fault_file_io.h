#pragma once
// A FileIo for tests that fails the N-th operation, or stops dead after the
// N-th as a power loss would, then drops what was never fsynced.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/file_io.h"

namespace kestrova::data::testing {

class FaultFileIo final : public FileIo {
 public:
  explicit FaultFileIo(FileIo& inner = FileIo::System()) : inner_(inner) {}

  // The n-th operation from now (1-based) fails; 0 disarms.
  void FailAt(int n) { failAt_ = n; failFrom_ = false; }
  // The n-th operation and every later one fail, as on a disk gone read-only.
  void FailFrom(int n) { failAt_ = n; failFrom_ = true; }
  // Operations after the n-th from now do nothing and fail; -1 disarms.
  void CrashAfter(int n) { crashAfter_ = n; }
  int operations() const { return count_; }
  bool failed() const { return failedOnce_; }
  bool crashed() const { return crashed_; }
  const std::vector<std::string>& trace() const { return trace_; }
  void ResetCounters() {
    count_ = 0;
    failAt_ = 0;
    failFrom_ = false;
    crashAfter_ = -1;
    failedOnce_ = false;
    crashed_ = false;
    trace_.clear();
  }

  // What the disk holds after the power loss: files whose last writes were not
  // fsynced come back empty, wherever a rename has moved them since.
  void LoseUnsyncedData();

  platform::Result<std::vector<uint8_t>> ReadAll(const std::string& path) override;
  platform::Result<Handle> OpenForWrite(const std::string& path) override;
  platform::Status Write(Handle file, std::span<const uint8_t> bytes) override;
  platform::Status Fsync(Handle file) override;
  platform::Status Close(Handle file) override;
  platform::Status Rename(const std::string& from, const std::string& to) override;
  platform::Status Remove(const std::string& path) override;
  platform::Status CreateFolders(const std::string& path) override;
  platform::Status FsyncFolder(const std::string& path) override;

 private:
  // Counts the operation; false when it must not happen.
  bool Step(const char* what);

  FileIo& inner_;
  int count_ = 0;
  int failAt_ = 0;
  bool failFrom_ = false;
  int crashAfter_ = -1;
  bool failedOnce_ = false;
  bool crashed_ = false;
  std::vector<std::string> trace_;
  std::map<Handle, std::string> open_;
  std::set<std::string> unsynced_;
};

}  // namespace kestrova::data::testing
