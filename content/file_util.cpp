#include "content/file_util.h"

#include "platform/application.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace kestrova::player::files {

platform::Result<std::vector<std::uint8_t>> ReadAll(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return platform::Error{"cannot open " + path + ": " + std::strerror(errno)};
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return platform::Error{"not a regular file: " + path};
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return platform::Error{"cannot read " + path + ": " + std::strerror(err)};
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(done);
  return out;
}

platform::Status WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                             std::string_view tmpSuffix) {
  const std::string tmp = path + std::string(tmpSuffix);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return platform::Status::Fail("cannot create " + tmp + ": " + std::strerror(errno));
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  const int err = errno;
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(ok ? errno : err);
    ::unlink(tmp.c_str());
    return platform::Status::Fail("cannot write " + path + ": " + why);
  }
  return platform::Status::Ok();
}

bool StaysBelow(std::string_view rel) {
  if (!rel.empty() && rel.front() == '/') return false;
  int depth = 0;
  std::size_t i = 0;
  while (i <= rel.size()) {
    std::size_t j = rel.find('/', i);
    if (j == std::string_view::npos) j = rel.size();
    std::string_view part = rel.substr(i, j - i);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    i = j + 1;
  }
  return true;
}

namespace {

bool Inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), pe = p.begin();
  for (; r != root.end(); ++r, ++pe) {
    if (r->empty()) continue;  // a trailing separator
    if (pe == p.end() || *r != *pe) return false;
  }
  return true;
}

}  // namespace

bool RealPathInside(const std::string& root, const std::string& path) {
  std::error_code ec;
  const fs::path realRoot = fs::canonical(root.empty() ? "." : root, ec);
  if (ec) return false;
  const fs::path real = fs::weakly_canonical(path.empty() ? "." : path, ec);
  if (ec) return false;
  return Inside(realRoot, real);
}

bool IsPlainComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string ApplicationDataPath() { return platform::Application::dataPath(); }

}  // namespace kestrova::player::files
