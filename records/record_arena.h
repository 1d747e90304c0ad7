#pragma once
// RecordArena: one block of memory for the records a single read makes (a
// chapter's commands), so thousands of small records cost a pointer bump each
// instead of a heap allocation, and freeing them touches a few large blocks.
//
// Records are still ordinary std::shared_ptr objects with their own counts
// (made by std::allocate_shared through ArenaAllocator). The arena counts the
// records living in it and frees its blocks when its maker has let it go and
// the last of them dies; memory of a record that dies early is not reused.
// The texts of those records (RecordText) keep their bytes here too, each
// holding the arena like a record.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kestrova::records {

class RecordArena {
 public:
  // An arena held by the reader that fills it; Release() when done filling.
  static RecordArena* Open() { return new RecordArena(); }
  // The maker lets go: the arena goes with its last record (now, if it holds none).
  void Release();

  // n bytes aligned to `align` (at most alignof(std::max_align_t)) for one
  // record's control block, asked by the maker before Release(); Free() it
  // when that block goes.
  void* Allocate(size_t n, size_t align) {
    void* at = Bump(n, align);
    Hold();
    return at;
  }
  void Free();

  // A copy of `bytes` kept until the arena goes, taking no hold (the texts
  // that refer to it take theirs). Asked by the maker before Release().
  const char* CopyBytes(const char* bytes, size_t n) {
    if (n == 0) return "";
    std::byte* at = Bump(n, 1);
    std::memcpy(at, bytes, n);
    return reinterpret_cast<const char*>(at);
  }
  // One more hold, by the maker before Release(); Free() gives it back.
  void Hold() {
    if (spare_ == 0) TakeHolds();
    --spare_;
  }
  // One more hold, by anything already holding the arena (a copied text), from any thread.
  void AddHold() { holds_.fetch_add(1, std::memory_order_relaxed); }

  size_t BytesReserved() const { return reserved_; }

 private:
  RecordArena() = default;
  ~RecordArena() = default;
  RecordArena(const RecordArena&) = delete;
  RecordArena& operator=(const RecordArena&) = delete;
  void Drop(size_t n);
  std::byte* Bump(size_t n, size_t align) {
    const size_t pad = next_ ? (align - reinterpret_cast<uintptr_t>(next_) % align) % align : 0;
    if (!next_ || pad + n > left_) return Grow(n);
    std::byte* at = next_ + pad;
    next_ += pad + n;
    left_ -= pad + n;
    return at;
  }
  // n bytes at the start of a new block.
  std::byte* Grow(size_t n);
  void TakeHolds();

  static constexpr size_t kFirstBlock = size_t{16} << 10;
  static constexpr size_t kLargestBlock = size_t{1} << 20;
  // Holds are taken this many at a time while filling: one atomic step per
  // batch of records instead of one per record.
  static constexpr size_t kHoldBatch = 256;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
  size_t reserved_ = 0;
  // Holds taken for records not made yet; given back by Release().
  size_t spare_ = 0;
  // Live records, the spare holds, plus one while the maker holds the arena.
  std::atomic<size_t> holds_{1};
};

template <typename T>
struct ArenaAllocator {
  using value_type = T;
  RecordArena* arena;

  explicit ArenaAllocator(RecordArena* a) : arena(a) {}
  template <typename U>
  ArenaAllocator(const ArenaAllocator<U>& other) : arena(other.arena) {}

  T* allocate(size_t n) { return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T*, size_t) { arena->Free(); }

  template <typename U>
  bool operator==(const ArenaAllocator<U>& other) const {
    return arena == other.arena;
  }
};

}  // namespace kestrova::records
