#pragma once
// The handful of file operations the file store performs, behind one small
// interface so tests can fail any single step or cut a sequence short the way a
// power loss would.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace kestrova::data {

class FileIo {
 public:
  using Handle = int;

  virtual ~FileIo() = default;

  // The whole content of a regular file; an error when missing or unreadable.
  virtual platform::Result<std::vector<uint8_t>> ReadAll(const std::string& path) = 0;
  // Creates or truncates a file for writing.
  virtual platform::Result<Handle> OpenForWrite(const std::string& path) = 0;
  // Writes every byte or fails.
  virtual platform::Status Write(Handle file, std::span<const uint8_t> bytes) = 0;
  virtual platform::Status Fsync(Handle file) = 0;
  virtual platform::Status Close(Handle file) = 0;
  // Replaces `to` in one step when it exists.
  virtual platform::Status Rename(const std::string& from, const std::string& to) = 0;
  // Missing files count as removed.
  virtual platform::Status Remove(const std::string& path) = 0;
  // Creates a folder with all its missing parents.
  virtual platform::Status CreateFolders(const std::string& path) = 0;
  // Makes the folder's entries (renames, new files) durable.
  virtual platform::Status FsyncFolder(const std::string& path) = 0;

  // The POSIX implementation every caller uses outside tests.
  static FileIo& System();
};

}  // namespace kestrova::data
