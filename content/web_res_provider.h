#pragma once
// The provider of the content server's download list. A load is served from
// a flat cache folder of files named by content hash when the file is there;
// otherwise, when downloading is allowed, it is fetched from the server (with
// the per-file server-side-encryption headers, an MD5 check and retries),
// stored in the cache and delivered. `Download` fetches a list of names in
// advance, one file at a time, with progress reports and a free-space test.
//
// Cache files: "<hash>" or "<hash>.mp4" (entries named *.mp4 keep the
// extension for players), written through "<file>.tmp" and renamed into place.
// Only entries whose hash is 32 hex digits get a cache file.
//
// Providers are made with std::make_shared (a walk keeps its provider alive).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "content/local_cipher.h"
#include "content/request_loader.h"
#include "content/resource_provider.h"
#include "content/shared_read_buffer.h"
#include "platform/core/result.h"

namespace kestrova::player {

class WebResProvider : public ResourceProvider, public std::enable_shared_from_this<WebResProvider> {
 public:
  struct Entry {
    std::string name;                          // content name (matched normalised)
    std::string hash;                          // lower-case hex MD5; the cache file's name
    std::string url;                           // address on the content server
    std::optional<std::string> encryptionKey;  // per-file key; empty or none = no key
    bool encrypted = false;                    // store the cache file encrypted (needs a key)
    int sizeKb = 0;                            // for progress and free-space figures only
  };

  // (size, total, isOutOfSpace, finished, succeeded): kilobytes done, of the
  // whole walk, storage short, last report, and on the last report whether
  // every file was delivered (a failed file of 0 KB cannot pass for success).
  using DownloadProgress =
      std::function<void(int size, int total, bool isOutOfSpace, bool finished, bool succeeded)>;

  using LocalCipher = kestrova::player::LocalCipher;
  using SharedReadBuffer = kestrova::player::SharedReadBuffer;
  using RequestLoader = kestrova::player::RequestLoader;

  // Tunables shared by every provider.
  static inline int maxConnections = 4;       // handed to the request loader
  static inline int downloadRetries = 4;      // retries after the first attempt
  static inline double retryDelaySeconds = 0.5;  // first back-off, doubled per retry (game time)
  static inline double maxRetryDelaySeconds = 8;
  // Every download attempt ends after this long, however slowly bytes trickle in.
  static inline double downloadTimeoutSeconds = 600;
  // The body cap of an entry without a size in the list.
  static inline std::uint64_t maxDownloadBytes = 512ull << 20;
  // Free megabytes where the cache lives; negative = unknown. statvfs by default.
  static std::function<int(const std::string& directory)> freeSpaceQuery;

  WebResProvider(const std::vector<Entry>& entries, bool allowDownload, std::optional<std::string> cacheDirectory,
                 std::optional<std::string> rootDirectory);

  bool allowDownload() const { return allowDownload_; }
  const std::optional<std::string>& cacheDirectory() const { return cacheDirectory_; }
  // Why the cache folder asked for cannot hold files (it is missing and cannot
  // be made, is no folder, or takes no file); empty when it can. Each walk
  // checks again, so a folder put right serves the next try.
  const std::string& cacheFolderProblem() const { return cacheProblem_; }
  const std::optional<std::string>& rootDirectory() const { return rootDirectory_; }
  // Keys are normalised names, in list order of their first appearance.
  const std::vector<std::string>& keys() const { return keys_; }
  const Entry* Find(const std::string& name) const;

  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
  void LoadDataImplementation(const std::string& name, OnLoaded onLoaded) override;
  // A cached file comes before the call returns (in the pooled buffer, taken
  // back when the callback returns); a download calls back on a later frame.
  void LoadDataImplementation(const std::string& name, bool allowDownload, OnLoaded onLoaded);
  bool ListImplementation(const std::string& subPath, OnListed onReady) override;
  // The cache file, else the server address of a keyless entry when downloads
  // are allowed, else nothing; never the file of a locally encrypted entry.
  bool TryGetPathImplementation(const std::string& name, std::optional<std::string>& url) override;

  // Removes cache-shaped files (hash names, their .mp4 and .tmp forms) that are
  // neither a current entry's cache file nor in `keep`. Other files are left.
  void DeleteUnusedFiles(std::set<std::string>* keep);
  void DeleteFilesExcept(const std::set<std::string>* keep);
  // File name without extension -> full path, for files under the root folder.
  std::optional<std::map<std::string, std::string>> EnumerateRoot() const;

  // --- the walk
  void Download(const std::vector<std::string>& names, DownloadProgress onProgress, int preserveExtraSpaceMb);
  void DownloadAll(DownloadProgress onProgress, int preserveExtraSpaceMb);
  std::vector<Entry> GetMissingEntries(const std::vector<std::string>& names) const;
  int GetDownloadSizeKb(const std::vector<std::string>& names) const;
  int GetFreeSpaceMb() const;

  // One file: `onLoaded` gets the body or null, exactly once, on a later frame.
  // A key is never sent over plain http: such a request fails unsent, and so
  // does an address that is not http or https, both without retries. The body
  // must match `expectedMd5` (the list's hash), or the server's hash header
  // when the list has none; a body past `maxBytes` (0: maxDownloadBytes)
  // fails.
  static void Download(const std::string& url, int retryCount, const std::optional<std::string>& encryptionKey,
                       OnBytes onLoaded, std::string expectedMd5 = {}, std::uint64_t maxBytes = 0);
  // The body cap of an entry: its listed size (in whole KB, so up to the next
  // KB), never past maxDownloadBytes.
  static std::uint64_t MaxBytes(const Entry& entry);

  static std::string GetMd5Hex(const Bytes& bytes);
  static Bytes GetHash(const std::string& inputString);
  static std::string NormalizePath(const std::string& name);
  // Empty when the entry's hash is not 32 hex digits: no cache file then.
  static std::string GetCacheFileName(const Entry& entry);
  std::optional<std::string> GetCachePath(const Entry& entry) const;
  std::unique_ptr<SharedReadBuffer> ReadFile(const std::string& path) const;
  platform::Status WriteFile(const std::string& path, const Bytes& bytes) const;
  // The bytes of a cache file match its hash; checked once per file and run.
  bool Intact(const std::string& hash, std::span<const std::uint8_t> bytes) const;
  std::optional<std::vector<std::string>> GetCacheFiles() const;

  // The cache folder of a drama package under `base`; refuses a package name
  // that is not one plain path component.
  static platform::Result<std::string> PackageCacheDirectory(const std::string& base, const std::string& package);

 private:
  struct Walk;
  static bool IsOutOfSpace(int freeMb, int totalKb, int preserveExtraSpaceMb);

  bool allowDownload_;
  void CheckCacheFolder();

  std::optional<std::string> cacheWanted_;  // the cache folder asked for
  std::string cacheProblem_;
  std::optional<std::string> cacheDirectory_;
  mutable std::unordered_set<std::string> checked_;  // cache files whose hash held this run
  std::optional<std::string> rootDirectory_;
  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::string> keys_;
};

}  // namespace kestrova::player
