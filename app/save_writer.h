#pragma once
// SaveWriter: the file store's operations with the reader's save files written
// on a thread of their own, so a frame never waits for a save's fsyncs.
//
// Installed as the store's file layer. A store save of a file that `behind`
// picks is taken in on the main thread (its new bytes, once the store renames
// the temporary copy into place) and written on the writer thread with the
// store's own steps: temporary copy, fsync, the good main kept as the backup,
// rename, folder fsync (FileStore::Place). The writer thread works on the paths taken in and on
// `inner` alone, never on the store's globals. Everything else goes straight
// to `inner`. Writes land in the order they were made; a main-thread read of
// a file with a write in flight answers with the bytes that write places, any
// other touch of such a file waits for the disk first.
//
// What a write's end tells runs on the main thread in Pump (once a frame):
// onPlaced for each file placed, onFailed for a write the disk refused. A
// file whose write failed is written through, synchronously, until a write of
// it succeeds, so the caller's own error path sees the failure. Through (a scope) writes
// through as well, after whatever is in flight. The destructor waits for
// every write (and logs a refusal nobody was told of); Drain does the same
// and runs what they tell.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/file_io.h"

namespace kestrova::player {

class SaveWriter : public data::FileIo {
 public:
  // Whether a store file (its full path) is written on the writer thread.
  using Behind = std::function<bool(const std::string& path)>;

  SaveWriter(data::FileIo& inner, Behind behind);
  ~SaveWriter() override;
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Main thread. `path` is the placed file; also told for files written through.
  std::function<void(const std::string& path)> onPlaced;
  std::function<void(const std::string& path, const std::string& error)> onFailed;

  // Runs what finished writes tell (main thread).
  void Pump();
  // Waits for every write made so far, then Pump.
  void Drain();
  // Writes made and not yet told (in flight or finished).
  bool busy() const;

  // While one lives, writes go straight to the disk, after those in flight
  // (which it waits for, and tells, as Drain does).
  class Through {
   public:
    explicit Through(SaveWriter& writer);
    ~Through();
    Through(const Through&) = delete;
    Through& operator=(const Through&) = delete;

   private:
    SaveWriter& writer_;
  };

  // --- data::FileIo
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
  struct Job {
    uint64_t number = 0;
    std::string path;               // the file placed
    std::vector<uint8_t> file;      // its bytes as the store wraps them
    std::optional<std::string> error;
  };
  // A write being taken in: the store's temporary copy, not yet renamed.
  struct Taking {
    std::string temp;
    std::string path;
    std::vector<uint8_t> file;
  };

  void Run();
  // The store's steps for one taken write, on the writer thread; the reason of a failure.
  std::optional<std::string> Place(const Job& job);
  // The file a path belongs to (its backup and temporary copy are its own).
  static std::string FileOf(const std::string& path);
  bool InFlight(const std::string& path);  // a write of its file not yet on disk
  void WaitFor(const std::string& path);   // waits until none is
  void WaitIdle();
  void Placed(const std::string& from, const std::string& to, const platform::Status& renamed);

  data::FileIo& inner_;
  Behind behind_;
  int through_ = 0;
  std::optional<Taking> taking_;
  bool takenFolderSync_ = false;  // the store's last step of a taken write is still to come
  // Files a read answered from a write in flight: the store's rotation of one
  // is checked against the disk, which may not hold that write after all.
  std::set<std::string> answered_;
  uint64_t made_ = 0;             // writes queued so far
  uint64_t told_ = 0;             // writes whose end Pump told

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  std::optional<Job> writing_;
  std::vector<Job> finished_;
  std::set<std::string> failing_;  // files written through until one write of them succeeds
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kestrova::player
