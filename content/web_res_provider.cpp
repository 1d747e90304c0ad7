/*
 * Serves the files of a download list through a disk cache that names each one by its content
 * hash. A load finds the entry by name and tries the cache file; failing that it downloads the
 * address with retries, writes the result to the cache and hands it on. A bulk download picks the
 * entries with no cache file, checks folder and free space, then steps through them one by one,
 * trying a copy under the root folder before an ordinary load. The cache folder is tested at
 * construction and at each bulk download.
 */
#include "content/web_res_provider.h"
#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "content/digest.h"
#include "content/file_util.h"
#include "content/text_util.h"
#include "platform/net/http_url.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"

namespace fs = std::filesystem;

namespace kestrova::player {

namespace {

// Sizes come from the download list: totals stop at the largest int.
void AddKb(int& total, int kb) {
  // Added in 64 bits, as an int sum would overflow before it could be capped: 2147483000 + 1000
  // gives 2147483647.
  total = static_cast<int>(std::min<std::int64_t>(std::int64_t{total} + kb, INT32_MAX));
}

// Free megabytes open to ordinary users, rounded down, so 1572864 bytes count as 1. A failed query
// gives -1, which IsOutOfSpace takes as "unknown" and lets pass.
int StatvfsFreeMb(const std::string& directory) {
  struct statvfs st{};
  if (::statvfs(directory.c_str(), &st) != 0) return -1;
  const unsigned long long bytes = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
  const unsigned long long mb = bytes / (1024ull * 1024ull);
  return mb > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<int>(mb);
}

bool IsFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Extension of the last path element from its last dot, as written.
std::string_view Extension(std::string_view name) {
  // A dot before the last slash belongs to a folder, so "v1.2/readme" has no extension.
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot);
}

bool HasKey(const std::optional<std::string>& key) { return key && !key->empty(); }

// Cache-shaped file names: a hash, optionally ".mp4", optionally ".tmp".
bool IsCacheShaped(std::string_view name) {
  // The temporary ending has to come off first, so that a hash followed by ".mp4.tmp" loses both
  // endings before the test.
  if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") name.remove_suffix(4);
  if (name.size() > 4 && name.substr(name.size() - 4) == ".mp4") name.remove_suffix(4);
  return digest::IsMd5Hex(name);
}

// An address for the log: no query (it may carry a signature), never a key.
std::string ForLog(const std::string& url) {
  const std::size_t q = url.find_first_of("?#");
  return q == std::string::npos ? url : url.substr(0, q);
}

// Runs `f` on a later frame (every outcome of a download comes on one).
void Later(std::function<void()> f, double seconds = 0) {
  // The lambda captures nothing and takes its values as parameters: those are kept in the
  // coroutine's frame, while captures would be gone with the lambda object when Later returns.
  auto body = [](std::function<void()> f, double seconds) -> platform::Routine {
    if (seconds > 0) co_await platform::WaitForSeconds{seconds};
    else co_await platform::NextFrame{};
    f();
  };
  platform::World::Current().StartRoutine(body(std::move(f), seconds));
}

}  // namespace

// Can be replaced from outside; with an empty function GetFreeSpaceMb reports -1, unknown.
std::function<int(const std::string&)> WebResProvider::freeSpaceQuery = StatvfsFreeMb;

WebResProvider::WebResProvider(const std::vector<Entry>& entries, bool allowDownload,
                               std::optional<std::string> cacheDirectory, std::optional<std::string> rootDirectory)
    : allowDownload_(allowDownload), cacheDirectory_(std::move(cacheDirectory)), rootDirectory_(std::move(rootDirectory)) {
  // The wanted folder is kept apart from cacheDirectory_, which is cleared when the folder turns
  // out unusable, so that a later check can try it again. An empty string counts as no cache.
  if (cacheDirectory_ && !cacheDirectory_->empty()) cacheWanted_ = cacheDirectory_;
  CheckCacheFolder();
  for (const Entry& e : entries) {
    std::string key = NormalizePath(e.name);
    // A name listed twice keeps its first place in keys_ but takes the data of the later entry.
    auto [it, inserted] = entries_.insert_or_assign(key, e);
    if (inserted) keys_.push_back(std::move(key));
  }
}

std::string WebResProvider::NormalizePath(const std::string& name) {
  std::string s = text::ToLower(name);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

const WebResProvider::Entry* WebResProvider::Find(const std::string& name) const {
  // Reused between look-ups so a cached read allocates nothing.
  static std::string scratch;
  bool ascii = true;
  // Plain ASCII names are folded by hand, and the result must equal what NormalizePath gives,
  // since the keys were made with it. The scratch string is shared by all look-ups, so they must
  // not run on two threads at once.
  for (unsigned char c : name) ascii = ascii && c < 0x80;
  if (ascii) {
    scratch.assign(name);
    for (char& c : scratch) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      else if (c == '\\') c = '/';
    }
  } else {
    scratch = NormalizePath(name);
  }
  auto it = entries_.find(scratch);
  return it == entries_.end() ? nullptr : &it->second;
}

// An empty result means the entry cannot be cached. Testing the hash first also keeps other text
// from the list out of the file path. The ending is compared as written, so ".MP4" adds nothing.
std::string WebResProvider::GetCacheFileName(const Entry& entry) {
  if (!digest::IsMd5Hex(entry.hash)) return {};
  return Extension(entry.name) == ".mp4" ? entry.hash + ".mp4" : entry.hash;
}

std::optional<std::string> WebResProvider::GetCachePath(const Entry& entry) const {
  if (!cacheDirectory_) return std::nullopt;
  std::string file = GetCacheFileName(entry);
  if (file.empty()) return std::nullopt;
  return text::JoinPath(*cacheDirectory_, file);
}

namespace {

// Reads a whole file into `out` (constructed here once the length is known).
bool ReadInto(const std::string& path, std::optional<SharedReadBuffer>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  // Tested on the open descriptor, so the file examined is the file read. The length has to fit
  // the buffer's int size.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) {
    ::close(fd);
    return false;
  }
  out.emplace(static_cast<int>(st.st_size));
  int done = 0;
  // One read may return less than asked for, so it goes on until the length is reached; a call
  // interrupted by a signal is repeated.
  while (done < out->size) {
    const ssize_t n = ::read(fd, out->data->data() + done, static_cast<std::size_t>(out->size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out.reset();  // gives a pooled array back
      return false;
    }
    // The file became shorter after its length was taken; what was read is kept and the size is
    // set to match below.
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  ::close(fd);
  out->size = done;
  return true;
}

}  // namespace

std::unique_ptr<SharedReadBuffer> WebResProvider::ReadFile(const std::string& path) const {
  std::optional<SharedReadBuffer> buffer;
  if (!ReadInto(path, buffer)) return nullptr;
  auto out = std::make_unique<SharedReadBuffer>(-1);
  out->data = std::move(buffer->data);
  out->size = buffer->size;
  out->shared = buffer->shared;
  buffer->shared = false;  // ownership of the pool moves with it
  return out;
}

// Starts from the wanted folder each time, so the cache comes back once its problem is gone. On a
// problem cacheDirectory_ is emptied, which makes loads go on without a cache, and cacheProblem_
// keeps the text, which stops a bulk download.
void WebResProvider::CheckCacheFolder() {
  cacheProblem_.clear();
  cacheDirectory_ = cacheWanted_;
  if (!cacheWanted_) return;
  const std::string& folder = *cacheWanted_;
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
    cacheProblem_ = "the cache folder " + folder + " is not a folder";
  } else if (fs::create_directories(folder, ec); ec || !fs::is_directory(folder, ec)) {
    cacheProblem_ = "the cache folder " + folder + " is missing and cannot be made: " + ec.message();
  } else {
    // A file written and removed tells what permission bits alone do not (a read-only mount).
    const std::string probe = text::JoinPath(folder, ".write-test-" + std::to_string(::getpid()));
    // Cleared so that an older error is not reported as this one. Streams need not set it, hence
    // the EIO fallback in the message.
    errno = 0;
    bool written = false;
    {
      std::ofstream out(probe, std::ios::binary | std::ios::trunc);
      // The flush hands the byte to the system here, so that a full disk shows in the result and
      // not first in the destructor, where it would go unseen.
      written = out && out.put('\0') && out.flush();
    }
    if (!written) cacheProblem_ = "the cache folder " + folder + " takes no file: " + std::strerror(errno ? errno : EIO);
    fs::remove(probe, ec);
  }
  if (!cacheProblem_.empty()) {
    platform::Log::Error(cacheProblem_);
    cacheDirectory_.reset();
  }
}

// Plain cache files are written without waiting for the disk: each can be
// fetched again, and the first read in a run checks it against its hash.
platform::Status WebResProvider::WriteFile(const std::string& path, const Bytes& bytes) const {
  if (cacheDirectory_) {
    std::error_code ec;
    // The folder may have been removed since the last check. An error here is left to the write
    // below, which then fails and reports it.
    fs::create_directories(*cacheDirectory_, ec);
  }
  return platform::Files::WriteAtomicUnsynced(path, bytes, ".tmp");
}

bool WebResProvider::Intact(const std::string& hash, std::span<const std::uint8_t> bytes) const {
  if (checked_.count(hash)) return true;
  if (!digest::SameHex(digest::Md5Hex(bytes), hash)) {
    // Torn by a crash after an unsynced write, or changed on disk: fetched again.
    platform::Log::Warning("The cached copy of " + hash + " does not match its hash; it is fetched again");
    return false;
  }
  checked_.insert(hash);
  return true;
}

// Nothing means there is no cache or it cannot be opened, which is different from an empty list.
// Subfolders are not entered, and sorting gives a fixed order where the directory gives none.
std::optional<std::vector<std::string>> WebResProvider::GetCacheFiles() const {
  if (!cacheDirectory_) return std::nullopt;
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(*cacheDirectory_, ec);
  if (ec) return std::nullopt;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    std::error_code sec;
    if (it->is_regular_file(sec)) out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// `keep` works both ways: the names in it are spared, and the cache name of each listed entry with
// a usable hash is added to it. It is left untouched when the cache cannot be listed.
void WebResProvider::DeleteUnusedFiles(std::set<std::string>* keep) {
  if (!GetCacheFiles()) return;
  std::set<std::string> local;
  std::set<std::string>& set = keep ? *keep : local;
  for (const auto& [key, e] : entries_) {
    std::string file = GetCacheFileName(e);
    if (!file.empty()) set.insert(std::move(file));
  }
  DeleteFilesExcept(&set);
}

// With a null `keep`, every cache-shaped file goes. A leftover ".tmp" is compared under its full
// name, so it goes too, even when the finished file is kept.
void WebResProvider::DeleteFilesExcept(const std::set<std::string>* keep) {
  auto files = GetCacheFiles();
  if (!files) return;
  for (const std::string& path : *files) {
    const std::string name = fs::path(path).filename().string();
    if (!IsCacheShaped(name)) continue;  // not ours: never deleted
    if (keep && keep->count(name)) continue;
    std::error_code ec;
    fs::remove(path, ec);
  }
}

std::optional<std::map<std::string, std::string>> WebResProvider::EnumerateRoot() const {
  if (!rootDirectory_ || !cacheDirectory_) return std::nullopt;
  std::map<std::string, std::string> out;
  std::function<void(const std::string&)> walk = [&](const std::string& dir) {
    // Keeps the cache folder out of the search: GetMissingEntries has already looked there.
    if (dir.rfind(*cacheDirectory_, 0) == 0) return;
    std::error_code ec;
    std::vector<fs::path> files, dirs;
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) return;
      std::error_code sec;
      if (it->is_symlink(sec)) continue;  // no walking out through links
      if (it->is_regular_file(sec)) files.push_back(it->path());
      else if (it->is_directory(sec)) dirs.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    // Keyed by the name without its extension, so that TakeLocalCopy can look a file up by hash.
    // Of two files with the same stem the later one wins, and the sorting above makes that choice
    // the same on every run.
    for (const auto& f : files) out[f.stem().string()] = f.string();
    for (const auto& d : dirs) walk(d.string());
  };
  walk(*rootDirectory_);
  return out;
}

// --- loads

void WebResProvider::LoadDataImplementation(const std::string& name, OnBytes onLoaded) {
  LoadDataImplementation(name, allowDownload_,
                         OnLoaded([onLoaded = std::move(onLoaded)](const BytesPtr& data, int size,
                                                                   const Dispose& dispose) {
                           // Only the valid bytes, as the array's length is taken as the file's; and
                           // never the pooled array itself (a dispose comes with it), which the next
                           // cached read fills again.
                           if (data && (dispose || static_cast<std::size_t>(size) != data->size())) {
                             onLoaded(std::make_shared<Bytes>(data->begin(), data->begin() + size));
                           } else {
                             onLoaded(data);
                           }
                         }));
}

void WebResProvider::LoadDataImplementation(const std::string& name, OnLoaded onLoaded) {
  LoadDataImplementation(name, allowDownload_, std::move(onLoaded));
}

// Tries the cache first, then the network. An unknown name, a cache hit and a forbidden download
// are answered inside this call; a download is answered on a later frame, so callers have to cope
// with both.
void WebResProvider::LoadDataImplementation(const std::string& name, bool allowDownload, OnLoaded onLoaded) {
  const Entry* entry = Find(name);
  if (!entry) {
    onLoaded(nullptr, 0, Dispose());
    return;
  }
  // Both the flag and a key are needed. An entry with a key but no flag still sends the key with
  // its download, yet is stored in the clear.
  const bool encryptLocal = entry->encrypted && HasKey(entry->encryptionKey);
  std::optional<std::string> localPath;
  if (cacheDirectory_ && digest::IsMd5Hex(entry->hash)) {
    // Built in a reused string so that a cached read allocates nothing.
    static std::string path;
    // Has to give the same path as GetCachePath, because GetMissingEntries and
    // TryGetPathImplementation look for the file there.
    path.assign(*cacheDirectory_);
    if (path.back() != '/') path.push_back('/');
    path.append(entry->hash);
    if (Extension(entry->name) == ".mp4") path.append(".mp4");
    std::optional<SharedReadBuffer> buffer;
    if (ReadInto(path, buffer)) {
      if (!encryptLocal) {
        // The dispose function points at `buffer` in this stack frame, so it may be used only
        // until the callback returns, and data needed for longer has to be copied.
        SharedReadBuffer* b = &*buffer;
        if (Intact(entry->hash, std::span<const std::uint8_t>(b->data->data(), b->size))) {
          onLoaded(b->data, b->size, Dispose([b] { b->Dispose(); }));
          buffer->Dispose();  // taken back once the callback returns
          return;
        }
        // Falls through: the download below replaces the bad copy, or, where downloads are off,
        // the load ends with null.
        buffer->Dispose();
      } else {
        auto plain = LocalCipher::Decrypt(std::span<const std::uint8_t>(buffer->data->data(), buffer->size),
                                          LocalCipher::GetIv(), *entry->encryptionKey, LocalCipher::Mode::Rijndael256);
        // The plain bytes are a vector of their own, so the read buffer can go back before the
        // callback and no dispose is handed out.
        buffer->Dispose();
        if (plain) {
          auto bytes = std::make_shared<Bytes>(std::move(*plain));
          const int size = static_cast<int>(bytes->size());
          onLoaded(bytes, size, Dispose());
          return;
        }
      }
    }
    // Copied out of the static string, which the next load overwrites before this download's
    // callback runs.
    localPath = path;
  }
  if (!allowDownload) {
    onLoaded(nullptr, 0, Dispose());
    return;
  }
  // The callback below holds copies and no `this`, so it still works if the provider is gone by
  // the time the download ends.
  const std::optional<std::string> key = entry->encryptionKey;
  std::optional<std::string> cacheDir = cacheDirectory_;
  Download(entry->url, downloadRetries, key,
           [localPath, cacheDir, encryptLocal, key, onLoaded = std::move(onLoaded)](BytesPtr data) {
             if (data && localPath) {
               std::error_code ec;
               if (cacheDir) fs::create_directories(*cacheDir, ec);
               if (!encryptLocal) {
                 (void)platform::Files::WriteAtomicUnsynced(*localPath, *data, ".tmp");
               } else if (auto sealed = LocalCipher::Encrypt(*data, LocalCipher::GetIv(), *key,
                                                             LocalCipher::Mode::Rijndael256)) {
                 // Decrypted bytes carry their padding, so no hash can check them: synced.
                 (void)platform::Files::WriteAtomic(*localPath, *sealed, ".tmp");
               }
             }
             // The result of the cache write is ignored: the caller gets the data anyway, and a
             // file that was not stored is fetched again next time.
             const int size = data ? static_cast<int>(data->size()) : 0;
             onLoaded(data, size, Dispose());
           },
           entry->hash, MaxBytes(*entry));
}

bool WebResProvider::ListImplementation(const std::string& subPath, OnListed onReady) {
  std::vector<std::string> out;
  if (subPath.empty()) {
    out = keys_;
  } else {
    // Prefix "maps/" turns "maps/a.bin" into "a.bin", while "maps" leaves "/a.bin". The results
    // are normalised keys, not the names as listed.
    const std::string prefix = NormalizePath(subPath);
    for (const std::string& k : keys_) {
      if (k.compare(0, prefix.size(), prefix) == 0) out.push_back(k.substr(prefix.size()));
    }
  }
  onReady(std::move(out));
  return true;
}

bool WebResProvider::TryGetPathImplementation(const std::string& name, std::optional<std::string>& url) {
  url.reset();
  const Entry* e = Find(name);
  if (!e) return true;
  const bool encryptLocal = e->encrypted && HasKey(e->encryptionKey);
  if (auto path = GetCachePath(*e); path && IsFile(*path)) {
    // A locally encrypted file is ciphertext: no player can open it.
    if (!encryptLocal) url = std::move(path);
    return true;
  }
  // A file with a key needs the request headers that Attempt adds, so its bare address would be of
  // no use to a player.
  if (allowDownload_ && !HasKey(e->encryptionKey)) url = e->url;
  return true;
}

// --- digests

std::string WebResProvider::GetMd5Hex(const Bytes& bytes) { return digest::Md5Hex(bytes); }

Bytes WebResProvider::GetHash(const std::string& inputString) {
  auto md = digest::Md5(digest::AsBytes(inputString));
  return Bytes(md.begin(), md.end());
}

platform::Result<std::string> WebResProvider::PackageCacheDirectory(const std::string& base,
                                                                    const std::string& package) {
  // The name becomes one folder under "data", so it has to be a single path component that cannot
  // lead elsewhere.
  if (!files::IsPlainComponent(package)) {
    return platform::Error{"invalid package name for the content cache: \"" + package + "\""};
  }
  return text::JoinPath(text::JoinPath(base, "data"), package);
}

// --- one file

namespace {

// State of one download across its attempts. The callbacks and timers of the current attempt share
// it and keep it alive, and onLoaded is moved out when it is called, so it runs once.
struct FileDownload {
  std::string url;
  // Goes down with each failure, and the download gives up below zero: 2 allows three attempts.
  int retriesLeft;
  int attempt = 0;
  std::optional<std::string> key;
  ResourceProvider::OnBytes onLoaded;
  std::string expectedMd5;  // the list's hash; checked when the server sends none
  // Zero stands for the general ceiling, maxDownloadBytes.
  std::uint64_t maxBytes = 0;
};

void Attempt(std::shared_ptr<FileDownload> d);

void Failed(const std::shared_ptr<FileDownload>& d, const std::string& reason) {
  --d->retriesLeft;
  if (d->retriesLeft < 0) {
    platform::Log::Error("Download of " + ForLog(d->url) + " failed after " + std::to_string(d->attempt) +
                         " attempts: " + reason);
    auto onLoaded = std::move(d->onLoaded);
    onLoaded(nullptr);
    return;
  }
  // The wait doubles with each attempt up to the maximum: from a base of 1 s, the first three
  // failures wait 1, 2 and 4 s.
  double delay = WebResProvider::retryDelaySeconds;
  for (int i = 1; i < d->attempt; ++i) delay *= 2;
  delay = std::min(delay, WebResProvider::maxRetryDelaySeconds);
  platform::Log::Warning("Download of " + ForLog(d->url) + " failed (" + reason + "), retrying in " +
                         std::to_string(delay).substr(0, 4) + " s");
  Later([d] { Attempt(d); }, delay);
}

// Fails the download on a later frame, with no retry: none could change the outcome.
void FailAtOnce(const std::shared_ptr<FileDownload>& d, const std::string& reason) {
  platform::Log::Error(reason);
  Later([d] {
    auto onLoaded = std::move(d->onLoaded);
    onLoaded(nullptr);
  });
}

void Attempt(std::shared_ptr<FileDownload> d) {
  ++d->attempt;
  RequestLoader::Headers headers;
  auto parsed = platform::HttpUrl::Parse(d->url);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) {
    FailAtOnce(d, "Refusing to download " + ForLog(d->url) + ": not an http or https address");
    return;
  }
  if (HasKey(d->key)) {
    if (parsed->scheme != "https") {
      // The customer key would travel in the clear; no retry can change that.
      platform::Log::Error("Refusing to send a file key over plain http: " + ForLog(d->url));
      Later([d] {
        auto onLoaded = std::move(d->onLoaded);
        onLoaded(nullptr);
      });
      return;
    }
    const std::string& key = *d->key;
    headers.emplace_back("x-amz-server-side-encryption-customer-algorithm", "AES256");
    // The server needs the customer's key to decrypt the object. The MD5 is taken over the raw key
    // bytes, not over their Base64 text, and lets the server tell whether the key arrived whole.
    headers.emplace_back("x-amz-server-side-encryption-customer-key", digest::Base64(digest::AsBytes(key)));
    headers.emplace_back("x-amz-server-side-encryption-customer-key-MD5", digest::Base64(digest::Md5(digest::AsBytes(key))));
  }
  RequestLoader::Get(WebResProvider::maxConnections)
      ->Request(
          d->url, std::move(headers),
          [d](std::vector<std::uint8_t> body, const platform::HttpHeaders& replyHeaders) {
            // A mismatch below goes through Failed like a network error, so a damaged body is
            // fetched again while retries are left.
            const std::string md5 = digest::Md5Hex(body);
            // The list's hash decides where it has one: a header comes with the body it vouches for.
            if (digest::IsMd5Hex(d->expectedMd5)) {
              if (!digest::SameHex(d->expectedMd5, md5)) {
                Failed(d, "md5 mismatch with the list on " + ForLog(d->url));
                return;
              }
            } else if (auto expected = replyHeaders.Get("x-amz-meta-customhash")) {
              if (!digest::SameHex(*expected, md5)) {
                Failed(d, "md5 mismatch on " + ForLog(d->url));
                return;
              }
            }
            auto onLoaded = std::move(d->onLoaded);
            onLoaded(std::make_shared<Bytes>(std::move(body)));
          },
          [d](const std::string& error) { Failed(d, error); },
          RequestLoader::Limits{WebResProvider::downloadTimeoutSeconds,
                                d->maxBytes != 0 ? d->maxBytes : WebResProvider::maxDownloadBytes});
}

}  // namespace

std::uint64_t WebResProvider::MaxBytes(const Entry& entry) {
  // Without a listed size the ceiling applies; otherwise 10 KB allows 11 * 1024 = 11264 bytes. The
  // cast comes before the addition, so the largest int does not overflow.
  if (entry.sizeKb <= 0) return maxDownloadBytes;
  // A kilobyte over the listed size for its rounding; never past the ceiling.
  return std::min((static_cast<std::uint64_t>(entry.sizeKb) + 1) * 1024, maxDownloadBytes);
}

// A retryCount of 0 means a single attempt. The first one starts inside this call.
void WebResProvider::Download(const std::string& url, int retryCount, const std::optional<std::string>& encryptionKey,
                              OnBytes onLoaded, std::string expectedMd5, std::uint64_t maxBytes) {
  auto d = std::make_shared<FileDownload>();
  d->expectedMd5 = std::move(expectedMd5);
  d->maxBytes = maxBytes;
  d->url = url;
  d->retriesLeft = retryCount;
  d->key = encryptionKey;
  d->onLoaded = std::move(onLoaded);
  Attempt(std::move(d));
}

// --- the walk

struct WebResProvider::Walk {
  // Holds the provider until the walk ends, even if its other owners let go.
  std::shared_ptr<WebResProvider> self;
  std::vector<Entry> list;
  int totalKb = 0;
  int preserveExtraSpaceMb = 0;
  std::optional<std::map<std::string, std::string>> localCache;
  DownloadProgress onProgress;
  // Entries before this index are done, so an index equal to the list's size means the walk has
  // succeeded.
  std::size_t idx = 0;
  int downloadedKb = 0;
  bool waiting = false;  // a load of this walk is in flight
  bool failed = false;
  // True while the loop in Step is running. A load answered inside its own call then leaves the
  // next file to that loop, so a run of quick answers does not deepen the stack; a later answer
  // finds it false and calls Step itself.
  bool stepping = false;

  static void Step(const std::shared_ptr<Walk>& w) {
    w->stepping = true;
    for (;;) {
      if (w->failed) {
        // Space is measured again after the failure, so that the report can tell a disk that
        // filled up from other causes.
        const bool out = IsOutOfSpace(w->self->GetFreeSpaceMb(), w->totalKb, w->preserveExtraSpaceMb);
        w->stepping = false;
        w->onProgress(w->downloadedKb, w->totalKb, out, true, false);
        return;
      }
      const bool last = w->idx == w->list.size();
      // The last two arguments say finished and succeeded. Three files give reports at 0, 1 and 2
      // done, then a final one with both true.
      w->onProgress(w->downloadedKb, w->totalKb, false, last, last);
      if (last) {
        w->stepping = false;
        return;
      }
      const Entry& d = w->list[w->idx];
      if (w->TakeLocalCopy(d)) {
        ++w->idx;
        AddKb(w->downloadedKb, d.sizeKb);
        continue;
      }
      w->waiting = true;
      // Weak, so that the callback does not hold the walk by itself; `pending` does that until the
      // answer comes.
      std::weak_ptr<Walk> weak = w;
      // Passes true, so a bulk download fetches even where the provider's ordinary loads may not.
      w->self->LoadDataImplementation(d.name, true, OnLoaded([weak](const BytesPtr& data, int, const Dispose&) {
        auto walk = weak.lock();
        if (!walk) return;
        walk->waiting = false;
        if (data) {
          AddKb(walk->downloadedKb, walk->list[walk->idx].sizeKb);
          ++walk->idx;
        } else {
          // One failed file ends the whole walk; its retries were already used up inside the
          // download.
          walk->failed = true;
        }
        walk->pending.reset();  // `walk` holds it while it goes on
        if (!walk->stepping) Step(walk);
      }));
      if (w->waiting) {
        // Goes on from the load's callback on a later frame.
        w->stepping = false;
        w->pending = w;
        return;
      }
    }
  }

  // A copy under the root folder whose content matches the hash.
  bool TakeLocalCopy(const Entry& d) {
    // There is no map when the provider lacks a root or a cache folder, and each file then goes
    // through an ordinary load.
    if (!localCache) return false;
    auto it = localCache->find(d.hash);
    if (it == localCache->end()) return false;
    auto bytes = platform::Files::ReadAllBytes(it->second);
    // The file name only suggests a match; the content has to prove it, or the file is fetched
    // instead.
    if (!bytes || !digest::SameHex(digest::Md5Hex(*bytes), d.hash)) return false;
    if (auto path = self->GetCachePath(d)) (void)self->WriteFile(*path, *bytes);
    return true;
  }

  std::shared_ptr<Walk> pending;  // keeps the walk alive while a load is in flight
};

bool WebResProvider::IsOutOfSpace(int freeMb, int totalKb, int preserveExtraSpaceMb) {
  if (freeMb < 0) return false;
  // Kilobytes round up, so 1025 KB need 2 MB, and with 50 MB to preserve the need is 52. Exactly
  // 52 MB free still counts as out of space, and a negative reserve counts as 0.
  const long long needMb = std::max(0, preserveExtraSpaceMb) + (static_cast<long long>(totalKb) + 1023) / 1024;
  return needMb >= freeMb;
}

int WebResProvider::GetFreeSpaceMb() const {
  // IsOutOfSpace reads 0 as full whatever the sizes, so without a cache folder a bulk download
  // with files to fetch stops there.
  if (!cacheDirectory_) return 0;
  return freeSpaceQuery ? freeSpaceQuery(*cacheDirectory_) : -1;
}

// Names not in the list are skipped. An entry without a usable hash has no cache path and so
// counts as missing each time, and a name given twice is listed and counted twice.
std::vector<WebResProvider::Entry> WebResProvider::GetMissingEntries(const std::vector<std::string>& names) const {
  std::vector<Entry> out;
  for (const std::string& name : names) {
    const Entry* e = Find(name);
    if (!e) continue;
    if (auto path = GetCachePath(*e); path && IsFile(*path)) continue;
    out.push_back(*e);
  }
  return out;
}

int WebResProvider::GetDownloadSizeKb(const std::vector<std::string>& names) const {
  int total = 0;
  for (const Entry& e : GetMissingEntries(names)) AddKb(total, e.sizeKb);
  return total;
}

void WebResProvider::Download(const std::vector<std::string>& names, DownloadProgress onProgress,
                              int preserveExtraSpaceMb) {
  CheckCacheFolder();
  auto w = std::make_shared<Walk>();
  // Needs a provider owned by a shared_ptr; otherwise this throws.
  w->self = shared_from_this();
  w->list = GetMissingEntries(names);
  for (const Entry& e : w->list) AddKb(w->totalKb, e.sizeKb);
  w->preserveExtraSpaceMb = preserveExtraSpaceMb;
  w->onProgress = std::move(onProgress);
  // Files could not be stored, so the walk ends before any request. Out of space stays false to
  // tell this apart from a full disk.
  if (!w->list.empty() && !cacheProblem_.empty()) {
    w->onProgress(0, w->totalKb, false, true, false);
    return;
  }
  // Nothing to fetch needs no space: that walk succeeds at once.
  if (!w->list.empty() && IsOutOfSpace(GetFreeSpaceMb(), w->totalKb, preserveExtraSpaceMb)) {
    w->onProgress(0, w->totalKb, true, true, false);
    return;
  }
  // Searches the whole root tree, so it is done once per walk and after the checks that may end it
  // early.
  w->localCache = EnumerateRoot();
  Walk::Step(w);
}

void WebResProvider::DownloadAll(DownloadProgress onProgress, int preserveExtraSpaceMb) {
  // The keys are already normalised, and Find maps them to themselves.
  Download(keys_, std::move(onProgress), preserveExtraSpaceMb);
}

}  // namespace kestrova::player
