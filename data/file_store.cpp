/*
 * Keeps named files under one root folder, each a deflate stream behind a header of two sizes and
 * a CRC-32. Resolve turns a name into main, backup and temporary paths and refuses names that lead
 * outside the root. Saving wraps the bytes and hands them to Place, which writes the temporary
 * file, moves a valid main to the backup and renames the temporary file to main. Reading tries
 * main, then the backup. File access for reading and saving goes through Io(), which uses the one
 * shared g_io pointer.
 */
#include "data/file_store.h"

#include <libdeflate.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/core/application.h"

namespace kestrova::data {
namespace {

namespace fs = std::filesystem;

// Deflate cannot expand more than about 1032:1, so a header claiming more
// plain bytes than that is lying and is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1040;

// Null selects FileIo::System(). The pointer is not owned and has no lock, so the object must
// outlive its use here, and it must not be switched while another thread uses the store.
FileIo* g_io = nullptr;

// An empty first part adds no slash, so the result stays relative instead of starting at the file
// system root.
std::string Join(const std::string& a, std::string_view b) {
  if (a.empty()) return std::string(b);
  std::string out = a;
  if (out.back() != '/') out += '/';
  out += b;
  return out;
}

// Stores the lowest byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0. The
// caller must have sized out to at least at + 4.
void PutInt32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
  out[at + 2] = static_cast<uint8_t>(v >> 16);
  out[at + 3] = static_cast<uint8_t>(v >> 24);
}

int32_t GetInt32(std::span<const uint8_t> in, size_t at) {
  // Each byte is widened to unsigned before the shift, since a top byte of 128 or more would not
  // fit a signed int.
  uint32_t v = uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 |
               uint32_t(in[at + 3]) << 24;
  return static_cast<int32_t>(v);
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  // An empty span may hold a null pointer; the CRC-32 of no bytes is 0, so the library call can be
  // skipped.
  if (bytes.empty()) return 0;
  return libdeflate_crc32(0, bytes.data(), bytes.size());
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The path with every link followed, also dangling ones and those in parts
// that do not exist yet (a create would follow them); nullopt on a link loop.
std::optional<fs::path> FollowLinks(const fs::path& path, int& hops) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return std::nullopt;
  fs::path result = absolute.root_path();
  for (const fs::path& part : absolute.relative_path()) {
    if (part == ".") continue;
    if (part == "..") {
      // Links in result are already followed, so this steps to the real parent. With /a/link
      // pointing to /x/y, the path /a/link/../f becomes /x/f, not /a/f.
      result = result.parent_path();
      continue;
    }
    fs::path next = result / part;
    if (!fs::is_symlink(fs::symlink_status(next, ec))) {
      result = next;
      continue;
    }
    // hops is shared by the whole recursion, so two links that point at each other run into this
    // limit instead of recursing forever.
    if (++hops > 40) return std::nullopt;
    fs::path target = fs::read_symlink(next, ec);
    if (ec) return std::nullopt;
    // A relative target counts from the folder holding the link, which is result, not from the
    // link itself.
    auto followed = FollowLinks(target.is_absolute() ? target : result / target, hops);
    if (!followed) return std::nullopt;
    result = *followed;
  }
  return result;
}

std::optional<fs::path> FollowLinks(const fs::path& path) {
  int hops = 0;
  return FollowLinks(path, hops);
}

// True when `path`, links followed, lies strictly inside `root` (links followed).
bool InsideRoot(const fs::path& root, const std::string& path) {
  auto resolved = FollowLinks(path);
  if (!resolved) return false;
  // Compares whole path parts, not characters, so /data/store2 does not pass as inside
  // /data/store. The root itself fails too, as no part is left after the loop.
  auto r = root.begin();
  auto p = resolved->begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == resolved->end() || *r != *p) return false;
  }
  return p != resolved->end();
}

struct Paths {
  std::string main;
  std::string backup;
  std::string temp;
};

std::optional<Paths> Resolve(std::string_view name) {
  if (!FileStore::IsValidName(name)) return std::nullopt;
  std::string root = FileStore::GetRoot();
  Paths paths;
  paths.main = Join(root, name);
  paths.backup = paths.main + std::string(FileStore::kBackupSuffix);
  paths.temp = paths.main + std::string(FileStore::kTempSuffix);
  // An empty root stands for the working directory, matching the relative paths Join makes from
  // it.
  auto resolvedRoot = FollowLinks(root.empty() ? "." : root);
  if (!resolvedRoot) return std::nullopt;
  // The backup and temporary files are checked as well, because either could itself be a link that
  // leads elsewhere.
  for (const std::string* p : {&paths.main, &paths.backup, &paths.temp}) {
    if (!InsideRoot(*resolvedRoot, *p)) return std::nullopt;
  }
  return paths;
}

// A missing file and one that fails Unwrap give the same empty result, which lets ReadImpl fall
// back to the backup in both cases.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  auto bytes = FileStore::Io().ReadAll(path);
  if (!bytes.ok()) return std::nullopt;
  return FileStore::Unwrap(*bytes);
}

// "a/b/c" gives "a/b", "/c" gives "/" and a bare "c" gives ".", so the result is never empty and
// can be opened as a folder.
std::string ParentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes the whole temporary file and makes its content durable.
platform::Status WriteTemp(FileIo& io, const std::string& path, std::span<const uint8_t> bytes) {
  auto file = io.OpenForWrite(path);
  if (!file.ok()) return platform::Error{file.error()};
  platform::Status status = io.Write(*file, bytes);
  if (status.ok()) status = io.Fsync(*file);
  // Close runs even after a failed write or fsync so the handle is not leaked; the earlier error
  // is the one returned.
  platform::Status closed = io.Close(*file);
  if (status.ok()) status = std::move(closed);
  return status;
}

}  // namespace

bool FileStore::IsValidName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  // A zero byte would end the path early in the C calls, so the file opened would not be the one
  // checked.
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    // Only a whole part equal to ".." is refused: "a/../b" fails, while "a..b" passes.
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  // A name that ends in a slash names a folder, not a file.
  return name.back() != '/';
}

std::string FileStore::GetRoot() { return Join(platform::Application::persistentDataPath(), kRootFolder); }

std::optional<std::string> FileStore::GetPath(std::string_view name) {
  auto paths = Resolve(name);
  if (!paths) return std::nullopt;
  return paths->main;
}

std::vector<uint8_t> FileStore::Wrap(std::span<const uint8_t> plain) {
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(6));
  // The bound is the largest size the compressor can need for this input; the buffer is cut to the
  // bytes really written afterwards.
  size_t bound = libdeflate_deflate_compress_bound(compressor.get(), plain.size());
  std::vector<uint8_t> out(kHeaderSize + bound);
  static const uint8_t kNothing = 0;
  size_t written = libdeflate_deflate_compress(compressor.get(), plain.empty() ? &kNothing : plain.data(),
                                               plain.size(), out.data() + kHeaderSize, bound);
  out.resize(kHeaderSize + written);
  PutInt32(out, 0, static_cast<uint32_t>(written));
  PutInt32(out, 4, static_cast<uint32_t>(plain.size()));
  PutInt32(out, 8, Crc32(plain));
  return out;
}

std::optional<std::vector<uint8_t>> FileStore::Unwrap(std::span<const uint8_t> file) {
  if (file.size() < kHeaderSize) return std::nullopt;
  int32_t compressedSize = GetInt32(file, 0);
  int32_t plainLength = GetInt32(file, 4);
  uint32_t checksum = static_cast<uint32_t>(GetInt32(file, 8));
  // Sizes are read as signed, so a stored value with the top bit set turns negative and stops
  // here.
  if (compressedSize < 0 || plainLength < 0) return std::nullopt;
  // The sum is taken in 64 bits so it cannot wrap. Bytes after the compressed part are tolerated.
  if (uint64_t(compressedSize) + kHeaderSize > file.size()) return std::nullopt;
  // With 9 compressed bytes the header may claim up to (9 + 1) * 1040 = 10400 plain bytes. The
  // check must precede the allocation below.
  if (uint64_t(plainLength) > kMaxPlainLength ||
      uint64_t(plainLength) > (uint64_t(compressedSize) + 1) * kMaxInflateRatio) {
    return std::nullopt;
  }

  std::vector<uint8_t> plain(static_cast<size_t>(plainLength));
  std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(libdeflate_alloc_decompressor());
  uint8_t spare = 0;
  size_t consumed = 0;
  // Passing a place for the produced size makes libdeflate accept a stream that yields fewer bytes
  // than the buffer holds; with null it would report an error.
  size_t produced = 0;
  libdeflate_result rc = libdeflate_deflate_decompress_ex(
      inflater.get(), file.data() + kHeaderSize, static_cast<size_t>(compressedSize),
      plain.empty() ? &spare : plain.data(), plain.size(), &consumed, &produced);
  // A short stream leaves zeros at the end, which then take part in the checksum.
  if (rc != LIBDEFLATE_SUCCESS) return std::nullopt;
  if (Crc32(plain) != checksum) return std::nullopt;
  return plain;
}

std::optional<std::vector<uint8_t>> FileStore::ReadImpl(std::string_view name, bool tryBackup) {
  auto paths = Resolve(name);
  if (!paths) return std::nullopt;
  if (auto plain = ReadFile(paths->main)) return plain;
  if (!tryBackup) return std::nullopt;
  // The backup holds the content from before the last rotation, so a caller may get older data
  // here.
  return ReadFile(paths->backup);
}

std::optional<std::vector<uint8_t>> FileStore::Read(std::string_view name) { return ReadImpl(name, true); }

std::optional<std::string> FileStore::ReadText(std::string_view name) {
  auto bytes = Read(name);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

platform::Status FileStore::SaveImpl(std::string_view name, std::span<const uint8_t> bytes) {
  auto paths = Resolve(name);
  if (!paths) return platform::Error{"refused store name \"" + std::string(name) + "\""};
  return Place(Io(), paths->main, Wrap(bytes));
}

platform::Status FileStore::Place(FileIo& io, const std::string& main, std::span<const uint8_t> file) {
  const std::string backup = main + std::string(kBackupSuffix);
  const std::string temp = main + std::string(kTempSuffix);
  const std::string folder = ParentFolder(main);

  // Only a main file that passes the size and checksum tests becomes the
  // backup, so a damaged main never replaces the last good copy.
  auto before = io.ReadAll(main);
  bool rotate = before.ok() && Unwrap(*before).has_value();
  // A main that was just read proves the folder exists; otherwise it may still have to be made. A
  // damaged main is not moved, so the final rename replaces it and the backup stays.
  if (!rotate) {
    if (auto status = io.CreateFolders(folder); !status.ok()) return status;
  }
  if (auto status = WriteTemp(io, temp, file); !status.ok()) {
    (void)io.Remove(temp);
    return status;
  }
  if (rotate) {
    // From here until the next rename no file has the main name. If the sequence stops in between,
    // Read still finds the previous content in the backup.
    if (auto status = io.Rename(main, backup); !status.ok()) {
      (void)io.Remove(temp);
      return status;
    }
  }
  if (auto status = io.Rename(temp, main); !status.ok()) {
    (void)io.Remove(temp);
    return status;
  }
  // The renames live in the folder's entries, which the fsync of the temporary file does not
  // cover.
  return io.FsyncFolder(folder);
}

bool FileStore::Save(std::string_view name, std::span<const uint8_t> bytes) { return SaveImpl(name, bytes).ok(); }

bool FileStore::SaveText(std::string_view name, std::string_view text) {
  return Save(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void FileStore::SetFileIo(FileIo* io) { g_io = io; }

FileIo& FileStore::Io() { return g_io ? *g_io : FileIo::System(); }

void FileStore::ResetForTesting() { g_io = nullptr; }

}  // namespace kestrova::data
