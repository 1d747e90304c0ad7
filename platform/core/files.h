#pragma once
// File system calls that report failures as results instead of throwing.
//
//   Files::FileExists / DirectoryExists
//   Files::ReadAllBytes / ReadAllText / WriteAllBytes / WriteAllText
//   Files::WriteAtomic            temp file, flush + fsync, rename: the old copy survives a failed write
//   Files::WriteAtomicUnsynced    temp file, rename, no fsync: for files fetched again when found damaged
//   Files::Move(from, to, replace) rename; across file systems copy then remove
//   Files::Copy / Delete / RemoveAll / CreateDirectories
//   Files::List(dir, kind)        names (not paths) of direct entries, sorted bytewise
//   Files::Size
//   ReadableFile                  an open file with Read and Seek

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace platform {

using Bytes = std::vector<uint8_t>;

enum class EntryKind { Files, Directories, All };

class Files {
 public:
  static bool FileExists(const std::string& path);
  static bool DirectoryExists(const std::string& path);
  static Result<int64_t> Size(const std::string& path);

  static Result<Bytes> ReadAllBytes(const std::string& path);
  static Result<std::string> ReadAllText(const std::string& path);
  static Status WriteAllBytes(const std::string& path, const void* data, size_t size);
  static Status WriteAllBytes(const std::string& path, const Bytes& data) {
    return WriteAllBytes(path, data.data(), data.size());
  }
  static Status WriteAllText(const std::string& path, std::string_view text) {
    return WriteAllBytes(path, text.data(), text.size());
  }
  // The temporary copy is path + tmpSuffix; it never replaces path unless whole and synced.
  static Status WriteAtomic(const std::string& path, const void* data, size_t size,
                            std::string_view tmpSuffix = ".tmp");
  static Status WriteAtomic(const std::string& path, std::string_view text) {
    return WriteAtomic(path, text.data(), text.size());
  }
  // The same, readable and writable by the user only (0600): files that hold account data.
  static Status WriteAtomicPrivate(const std::string& path, std::string_view text);
  static Status WriteAtomic(const std::string& path, std::span<const uint8_t> bytes,
                            std::string_view tmpSuffix = ".tmp") {
    return WriteAtomic(path, bytes.data(), bytes.size(), tmpSuffix);
  }
  // The same without waiting for the disk: a crash may leave the file short or
  // torn (never a mix of two writes), so readers must check what they read.
  // For caches of files that can be fetched again.
  static Status WriteAtomicUnsynced(const std::string& path, std::span<const uint8_t> bytes,
                                    std::string_view tmpSuffix = ".tmp");

  static Status Move(const std::string& from, const std::string& to, bool replace);
  static Status Copy(const std::string& from, const std::string& to, bool replace);
  static Status Delete(const std::string& path);     // a file; missing is fine
  static Status RemoveAll(const std::string& path);  // a folder and everything in it; missing is fine
  static Status CreateDirectories(const std::string& path);
  static Result<std::vector<std::string>> List(const std::string& directory, EntryKind kind = EntryKind::All);
};

class ReadableFile {
 public:
  static Result<ReadableFile> Open(const std::string& path);
  ReadableFile(ReadableFile&& other) noexcept;
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ~ReadableFile();

  int64_t size() const { return size_; }
  int64_t position() const;
  Status Seek(int64_t offset);              // from the start
  size_t Read(void* buffer, size_t count);  // bytes read; fewer at the end

 private:
  explicit ReadableFile(std::FILE* file, int64_t size) : file_(file), size_(size) {}
  std::FILE* file_ = nullptr;
  int64_t size_ = 0;
};

}  // namespace platform
