/*
 * Takes in the store's save steps in memory and turns the last of them, the rename into place,
 * into a job for one writer thread. A job moves from queue_ through writing_ to finished_ under
 * mutex_, and Pump then tells its end on the main thread. The state of a write being taken in, the
 * counters and the marks in answered_ belong to the main thread and are not guarded by the lock.
 * Reads, renames and removals look at the queued jobs first, so the caller sees its saves in the
 * order it made them.
 */
#include "app/save_writer.h"

#include <utility>

#include "data/file_store.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace kestrova::player {
namespace {

using data::FileStore;

// The handle of a temporary copy taken in rather than opened.
constexpr data::FileIo::Handle kTaken = -2;

// A string equal to the suffix does not match, so cutting the suffix off never leaves an empty
// name.
bool EndsWith(const std::string& s, std::string_view end) {
  return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// The thread starts here and uses the other members at once, so thread_ must stay the last one
// declared. `inner` is held by reference and has to outlive the writer.
SaveWriter::SaveWriter(data::FileIo& inner, Behind behind)
    : inner_(inner), behind_(std::move(behind)), thread_([this] { Run(); }) {}

SaveWriter::~SaveWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();  // the queue is written out first
  // After the join nothing else touches finished_, so it is read without the lock. The callbacks
  // are not run here.
  for (const Job& job : finished_)
    if (job.error) platform::Log::Error("Unable to write save data " + job.path + ": " + *job.error);
}

std::string SaveWriter::FileOf(const std::string& path) {
  for (std::string_view suffix : {FileStore::kTempSuffix, FileStore::kBackupSuffix})
    if (EndsWith(path, suffix)) return path.substr(0, path.size() - suffix.size());
  return path;
}

void SaveWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    // Stopping alone does not end the loop: an empty queue after the wait means stop_ is set and
    // all jobs are written.
    if (queue_.empty()) return;
    writing_ = std::move(queue_.front());
    queue_.pop_front();
    // Only this thread changes writing_, so the reference holds while the lock is released. The
    // job stays there during the disk work so that InFlight and ReadAll still find it.
    const Job& job = *writing_;
    lock.unlock();
    std::optional<std::string> error = Place(job);
    lock.lock();
    writing_->error = std::move(error);
    // A marked file is no longer taken in by OpenForWrite. Jobs for it queued earlier still run
    // here, and one that succeeds lifts the mark.
    if (writing_->error) failing_.insert(writing_->path);
    else failing_.erase(writing_->path);
    finished_.push_back(std::move(*writing_));
    writing_.reset();
    // A loop asleep on a still screen wakes to tell the end; under the lock, so
    // a caller waiting to tear down goes on only once the wake is sent.
    platform::World::Wake();
    idle_.notify_all();
  }
}

std::optional<std::string> SaveWriter::Place(const Job& job) {
  if (platform::Status placed = FileStore::Place(inner_, job.path, job.file); !placed) return placed.error();
  return std::nullopt;
}

// The caller must hold mutex_. Comparing by FileOf makes a touch of a backup or temporary copy
// wait for its main file's job too.
bool SaveWriter::InFlight(const std::string& path) {
  const std::string file = FileOf(path);
  if (writing_ && writing_->path == file) return true;
  for (const Job& job : queue_)
    if (job.path == file) return true;
  return false;
}

void SaveWriter::WaitFor(const std::string& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return !InFlight(path); });
}

void SaveWriter::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void SaveWriter::Pump() {
  std::vector<Job> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The jobs are swapped out so that the callbacks run without the lock and may themselves save
    // or read.
    done.swap(finished_);
  }
  for (Job& job : done) {
    told_ = job.number;
    if (!job.error) {
      if (onPlaced) onPlaced(job.path);
    } else if (onFailed) {
      onFailed(job.path, *job.error);
    }
  }
}

void SaveWriter::Drain() {
  WaitIdle();
  Pump();
}

// With made_ at 3 and told_ at 2 this stays true until Pump has told the third write, even if it
// is on disk already.
bool SaveWriter::busy() const { return made_ > told_; }

SaveWriter::Through::Through(SaveWriter& writer) : writer_(writer) {
  // Counted before the drain, so a save made by a callback during it already goes straight to the
  // disk. A count rather than a flag lets scopes nest.
  ++writer_.through_;
  writer_.Drain();  // told in the order they were made
}

SaveWriter::Through::~Through() { --writer_.through_; }

// ---- the store's operations --------------------------------------------------------------

platform::Result<std::vector<uint8_t>> SaveWriter::ReadAll(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The file itself reads as its newest write will leave it.
    const Job* newest = writing_ && writing_->path == path ? &*writing_ : nullptr;
    // Queued jobs are newer than the one being written, and later ones newer still, so the last
    // match wins.
    for (const Job& job : queue_)
      if (job.path == path) newest = &job;
    if (newest) {
      answered_.insert(path);
      return newest->file;
    }
  }
  answered_.erase(path);
  WaitFor(path);
  return inner_.ReadAll(path);
}

platform::Result<data::FileIo::Handle> SaveWriter::OpenForWrite(const std::string& path) {
  const std::string file = FileOf(path);
  const std::string root = FileStore::GetRoot() + "/";
  // One copy is taken in at a time, since kTaken is a single handle and could not tell two apart.
  // `behind_` is asked about the placed file, not the temporary name.
  bool take = through_ == 0 && !taking_ && EndsWith(path, FileStore::kTempSuffix) && file.size() > root.size() &&
              file.compare(0, root.size(), root) == 0 && behind_ && behind_(file);
  if (take) {
    std::lock_guard<std::mutex> lock(mutex_);
    take = failing_.count(file) == 0;
  }
  if (take) {
    taking_ = Taking{path, file, {}};
    return kTaken;
  }
  WaitFor(path);
  return inner_.OpenForWrite(path);
}

platform::Status SaveWriter::Write(Handle file, std::span<const uint8_t> bytes) {
  if (file == kTaken && taking_) {
    taking_->file.insert(taking_->file.end(), bytes.begin(), bytes.end());
    return {};
  }
  return inner_.Write(file, bytes);
}

platform::Status SaveWriter::Fsync(Handle file) {
  if (file == kTaken && taking_) return {};
  return inner_.Fsync(file);
}

platform::Status SaveWriter::Close(Handle file) {
  if (file == kTaken && taking_) return {};
  return inner_.Close(file);
}

platform::Status SaveWriter::Rename(const std::string& from, const std::string& to) {
  if (taking_) {
    // The store keeps the file before as its backup: the writer's own save does that on disk.
    if (from == taking_->path && to == taking_->path + std::string(FileStore::kBackupSuffix)) return {};
    if (from == taking_->temp && to == taking_->path) {
      Job job;
      // Numbers start at 1, so told_ at 0 means no write has been told yet.
      job.number = ++made_;
      job.path = taking_->path;
      job.file = std::move(taking_->file);
      taking_.reset();
      // The folder sync that ends this save has nothing on disk to sync yet, so FsyncFolder skips
      // one call.
      takenFolderSync_ = true;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
      }
      wake_.notify_one();
      return {};
    }
  }
  WaitFor(from);
  WaitFor(to);
  // The waits above come first, so the file read here is what the write in flight really left.
  // When it is not good, the rotation is skipped but still answers success, and the older backup
  // is kept.
  if (answered_.erase(from) && to == from + std::string(FileStore::kBackupSuffix)) {
    // The store took the main file for good on the word of a write in flight;
    // if that write did not land, the backup is the good copy and stays.
    auto before = inner_.ReadAll(from);
    if (!before.ok() || !FileStore::Unwrap(*before)) return {};
  }
  platform::Status renamed = inner_.Rename(from, to);
  Placed(from, to, renamed);
  return renamed;
}

void SaveWriter::Placed(const std::string& from, const std::string& to, const platform::Status& renamed) {
  // Moving a main file to its backup ends here; only a temporary copy renamed onto its own file
  // counts as placed.
  if (!renamed || !EndsWith(from, FileStore::kTempSuffix) || FileOf(from) != to) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_.erase(to);
  }
  if (onPlaced) onPlaced(to);
}

platform::Status SaveWriter::Remove(const std::string& path) {
  if (taking_ && path == taking_->temp) {
    // The save is given up before it became a job: its bytes are dropped and made_ is unchanged.
    taking_.reset();
    return {};
  }
  WaitFor(path);
  return inner_.Remove(path);
}

platform::Status SaveWriter::CreateFolders(const std::string& path) { return inner_.CreateFolders(path); }

platform::Status SaveWriter::FsyncFolder(const std::string& path) {
  if (takenFolderSync_) {
    takenFolderSync_ = false;
    return {};
  }
  return inner_.FsyncFolder(path);
}

}  // namespace kestrova::player
