/*
 * Wraps POSIX calls and std::filesystem, turning each failure into a message with the action, the
 * path and the system's reason where there is one. Whole-file writes pass through WriteFd, either
 * straight into the target or, for the atomic variants, into a temporary file that
 * WriteAtomicWithMode renames over it. ReadAllText builds on ReadAllBytes, and Move falls back to
 * Copy and Delete between file systems. The Files functions share no state, while a ReadableFile
 * owns one C stream and closes it when destroyed.
 */
#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/core/paths.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Takes the error number as a value, so a caller can save errno before a close or unlink that may
// overwrite it.
std::string Why(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

std::string Why(const std::string& what, const std::string& path, const std::error_code& ec) {
  return what + " " + path + ": " + ec.message();
}

// write may accept fewer bytes than asked, so the loop advances by what was taken until nothing is
// left. A size of 0 succeeds without a call.
Status WriteFd(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      // A signal arrived before any byte was taken, so the same range is tried again.
      if (errno == EINTR) continue;
      return Status::Fail(std::strerror(errno));
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

bool Files::FileExists(const std::string& path) {
  // With an error code the query does not throw; a path that cannot be examined answers false,
  // just like a missing one.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool Files::DirectoryExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

Result<int64_t> Files::Size(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return Result<int64_t>::Fail(Why("cannot stat", path, ec));
  return static_cast<int64_t>(size);
}

Result<Bytes> Files::ReadAllBytes(const std::string& path) {
  // Non-blocking, so a FIFO in the way cannot stall the open; regular files ignore it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Result<Bytes>::Fail(Why("cannot open", path, errno));
  struct stat st {};
  // Checks the descriptor rather than the path, so the file tested is the file read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Result<Bytes>::Fail("not a regular file: " + path);
  }
  Bytes out;
  // The size is only a hint to avoid regrowth. The loop reads until end of file, so a file that
  // grows or shrinks in between still yields what was actually read.
  out.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may change errno, so the read error is kept first.
      const int err = errno;
      ::close(fd);
      return Result<Bytes>::Fail(Why("cannot read", path, err));
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return out;
}

Result<std::string> Files::ReadAllText(const std::string& path) {
  auto bytes = ReadAllBytes(path);
  if (!bytes) return Result<std::string>::Fail(bytes.error());
  // Bytes are copied unchanged: no line-end conversion, no encoding check, and zero bytes stay in
  // the string.
  return std::string(bytes->begin(), bytes->end());
}

Status Files::WriteAllBytes(const std::string& path, const void* data, size_t size) {
  // O_TRUNC empties an existing file before the first byte is written, so a failure later leaves a
  // partial file. The mode counts only when the file is created.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Status::Fail(Why("cannot create", path, errno));
  Status written = WriteFd(fd, data, size);
  // Some write errors surface only at close. An earlier error is kept, since it names the first
  // cause.
  if (::close(fd) != 0 && written) written = Status::Fail(std::strerror(errno));
  if (!written) return Status::Fail("cannot write " + path + ": " + written.error());
  return {};
}

namespace {

// Declared ahead of its definition so the public wrappers can call it; the default for sync lives
// here only.
Status WriteAtomicWithMode(const std::string& path, const void* data, size_t size, std::string_view tmpSuffix,
                           mode_t mode, bool sync = true);

}  // namespace

Status Files::WriteAtomic(const std::string& path, const void* data, size_t size, std::string_view tmpSuffix) {
  return WriteAtomicWithMode(path, data, size, tmpSuffix, 0644);
}

Status Files::WriteAtomicPrivate(const std::string& path, std::string_view text) {
  return WriteAtomicWithMode(path, text.data(), text.size(), ".tmp", 0600);
}

Status Files::WriteAtomicUnsynced(const std::string& path, std::span<const uint8_t> bytes, std::string_view tmpSuffix) {
  return WriteAtomicWithMode(path, bytes.data(), bytes.size(), tmpSuffix, 0644, false);
}

namespace {

Status WriteAtomicWithMode(const std::string& path, const void* data, size_t size, std::string_view tmpSuffix,
                           mode_t mode, bool sync) {
  // The temporary file sits beside the target, which keeps the rename within one folder.
  // Simultaneous writers of one path need different suffixes, or they would truncate each other's
  // copy.
  const std::string temp = path + std::string(tmpSuffix);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return Status::Fail(Why("cannot create", temp, errno));
  // A temporary copy left from before keeps its old mode through O_CREAT.
  if (::fchmod(fd, mode) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return Status::Fail(Why("cannot set the mode of", temp, err));
  }
  Status written = WriteFd(fd, data, size);
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // pointing at incomplete contents.
  if (written && sync && ::fsync(fd) != 0) written = Status::Fail(std::strerror(errno));
  if (::close(fd) != 0 && written) written = Status::Fail(std::strerror(errno));
  if (!written) {
    ::unlink(temp.c_str());
    return Status::Fail("cannot write " + path + ": " + written.error());
  }
  // rename swaps the name in one step, so a reader opening path gets either the old file or the
  // new one.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Status::Fail(Why("cannot replace", path, err));
  }
  if (!sync) return {};
  // The rename itself survives a power loss only once the folder is synced.
  const std::string dir = DirectoryName(path);
  // An empty folder name stands for the current directory. Errors from here on are not reported,
  // because the new file is already in place.
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

}  // namespace

Status Files::Move(const std::string& from, const std::string& to, bool replace) {
  std::error_code ec;
  if (!fs::exists(from, ec)) return Status::Fail("cannot move " + from + ": it does not exist");
  // rename would overwrite an existing file without asking, so replace == false needs its own
  // test.
  if (!replace && fs::exists(to, ec)) return Status::Fail("cannot move " + from + ": " + to + " exists");
  fs::rename(from, to, ec);
  if (!ec) return {};
  if (ec != std::errc::cross_device_link) return Status::Fail(Why("cannot move", from, ec));
  // Another file system: copy, then remove the original.
  Status copied = Copy(from, to, replace);
  if (!copied) return copied;
  // The original goes only after a successful copy. If this delete fails, both files exist and the
  // caller gets the delete error.
  return Delete(from);
}

Status Files::Copy(const std::string& from, const std::string& to, bool replace) {
  std::error_code ec;
  // With none, copy_file reports an error when the target exists, so no separate check is needed
  // here.
  const auto options = replace ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  if (!fs::copy_file(from, to, options, ec) || ec) return Status::Fail(Why("cannot copy", from, ec));
  return {};
}

Status Files::Delete(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Status::Fail(Why("cannot delete", path, errno));
  return {};
}

Status Files::RemoveAll(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return Status::Fail(Why("cannot remove", path, ec));
  return {};
}

Status Files::CreateDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // create_directories also returns false when the folder was already there, so its return value
  // is ignored and the outcome is judged by ec and the folder's presence.
  if (ec || !fs::is_directory(path)) return Status::Fail(Why("cannot create folder", path, ec));
  return {};
}

Result<std::vector<std::string>> Files::List(const std::string& directory, EntryKind kind) {
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) return Result<std::vector<std::string>>::Fail(Why("cannot list", directory, ec));
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return Result<std::vector<std::string>>::Fail(Why("cannot list", directory, ec));
    std::error_code typeError;
    // Follows symbolic links, so a link to a folder counts as a folder. Whatever is not a folder,
    // or cannot be determined, is listed under Files.
    const bool isDir = it->is_directory(typeError);
    if (kind == EntryKind::Files && isDir) continue;
    if (kind == EntryKind::Directories && !isDir) continue;
    names.push_back(it->path().filename().string());
  }
  // Directory iteration has no specified order; sorting gives callers a repeatable one.
  std::sort(names.begin(), names.end());
  return names;
}

Result<ReadableFile> ReadableFile::Open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Result<ReadableFile>::Fail(Why("cannot open", path, errno));
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // The size is taken once, here, and bounds later seeks. If it cannot be determined it is 0,
  // which leaves offset 0 as the only valid seek.
  return ReadableFile(f, ec ? 0 : static_cast<int64_t>(size));
}

// Clearing the source's handle leaves one owner, so the stream is closed once. A moved-from object
// reads 0 bytes and refuses to seek.
ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), size_(other.size_) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  // Without this test, self-assignment would close the stream and then keep the dead handle.
  if (this != &other) {
    if (file_) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    size_ = other.size_;
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (file_) std::fclose(file_);
}

int64_t ReadableFile::position() const { return file_ ? static_cast<int64_t>(std::ftell(file_)) : 0; }

Status ReadableFile::Seek(int64_t offset) {
  // The end itself is a valid target: with size 10, offsets 0 to 10 pass and 11 fails.
  if (!file_ || offset < 0 || offset > size_) return Status::Fail("seek outside the file");
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return Status::Fail(std::strerror(errno));
  return {};
}

// An element size of 1 makes fread's result a byte count. A short count can mean end of file or a
// read error.
size_t ReadableFile::Read(void* buffer, size_t count) { return file_ ? std::fread(buffer, 1, count, file_) : 0; }

}  // namespace platform
