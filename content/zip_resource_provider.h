#pragma once
// Content stored in one zip archive. Entry names match without regard to
// letter case (the first of several names that differ only in case wins);
// directory entries are neither listed nor readable. Every request completes
// before the call returns. The archive stays open for the provider's life.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/resource_provider.h"

struct zip;

namespace kestrova::player {

class ZipResourceProvider : public ResourceProvider {
 public:
  // Entries whose recorded size is above this are refused rather than allocated.
  static constexpr std::uint64_t kMaxEntryBytes = 512ull << 20;

  explicit ZipResourceProvider(const std::string& path);
  // Reads from the stream (seekable); the stream is not closed and must outlive
  // the provider.
  explicit ZipResourceProvider(std::istream& stream);
  ~ZipResourceProvider() override;

  bool IsValid() const { return archive_ != nullptr; }

  using ResourceProvider::LoadDataImplementation;
  void LoadDataImplementation(const std::string& name, OnBytes onLoaded) override;
  // Keys (lower-cased names) starting with the lower-cased subPath, the prefix
  // cut off, in archive order. An archive that failed to open has no listing.
  bool ListImplementation(const std::string& subPath, OnListed onReady) override;

 private:
  struct Entry {
    std::uint64_t index;
    std::uint64_t size;            // as the archive declares it
    std::uint64_t compressedSize;  // the archive's size when it declares none
    std::int32_t method;
  };
  bool Open(struct zip* archive, std::uint64_t archiveSize, const std::string& failurePrefix);
  // Whether a declared size can come out of the bytes the archive holds for it.
  bool SizeFitsArchive(const Entry& e) const;

  std::uint64_t archiveSize_ = 0;
  struct zip* archive_ = nullptr;
  std::unique_ptr<std::istream*> streamHolder_;
  std::vector<std::string> keys_;  // table order
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace kestrova::player
