/*
 * Carries out the file store's steps with POSIX calls and returns a failed call as an error with
 * the system's message. A durable save runs OpenForWrite, Write, Fsync and Close on one handle,
 * then Rename, then FsyncFolder. The object keeps no state, so the caller owns a descriptor from
 * OpenForWrite until Close.
 */
#include "data/file_io.h"

#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kestrova::data {
namespace {

// Reads errno, so call it straight after the failed call, before anything else can overwrite the
// value.
platform::Error Errno(const char* what, const std::string& path) {
  return platform::Error{std::string(what) + " " + path + ": " + std::strerror(errno)};
}

class PosixFileIo final : public FileIo {
 public:
  platform::Result<std::vector<uint8_t>> ReadAll(const std::string& path) override {
    return platform::Files::ReadAllBytes(path);
  }

  platform::Result<Handle> OpenForWrite(const std::string& path) override {
    // Mode 0600 applies only when the file is created; an existing file is emptied but keeps its
    // permissions.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Errno("cannot create", path);
    return fd;
  }

  platform::Status Write(Handle file, std::span<const uint8_t> bytes) override {
    size_t done = 0;
    // write may take fewer bytes than asked: if it takes 4 of 10, the next turn starts at offset 4
    // with 6 left. A signal that interrupts it before any byte is written repeats the same turn.
    while (done < bytes.size()) {
      ssize_t n = ::write(file, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return platform::Error{std::string("cannot write: ") + std::strerror(errno)};
      }
      done += static_cast<size_t>(n);
    }
    return {};
  }

  platform::Status Fsync(Handle file) override {
    if (::fsync(file) != 0) return platform::Error{std::string("fsync failed: ") + std::strerror(errno)};
    return {};
  }

  platform::Status Close(Handle file) override {
    if (::close(file) != 0) return platform::Error{std::string("close failed: ") + std::strerror(errno)};
    return {};
  }

  platform::Status Rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return Errno("cannot rename", from);
    return {};
  }

  platform::Status Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Errno("cannot remove", path);
    return {};
  }

  platform::Status CreateFolders(const std::string& path) override {
    std::error_code ec;
    // The return value is false for a folder that already exists, so only ec tells failure.
    std::filesystem::create_directories(path, ec);
    if (ec) return platform::Error{"cannot create folder " + path + ": " + ec.message()};
    return {};
  }

  platform::Status FsyncFolder(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno("cannot open folder", path);
    int rc = ::fsync(fd);
    // close may change errno, so the fsync error is kept first.
    int saved = errno;
    ::close(fd);
    if (rc != 0) return platform::Error{"fsync failed on " + path + ": " + std::strerror(saved)};
    return {};
  }
};

}  // namespace

FileIo& FileIo::System() {
  static PosixFileIo io;
  return io;
}

}  // namespace kestrova::data
