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
// holding the arena like a record: copied, or in the read's payload, which
// the arena then keeps whole. Records dropped together give back their holds
// in one step (Destroy).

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
  void Free() {
    if (FreeBatch* batch = batch_; batch && batch->arena == this) [[likely]] {
      ++batch->frees;
      return;
    }
    Drop(1);
  }

  // Destroys a record made in the arena as a T (exactly: no virtual call).
  // The records and texts of the arena it takes with it are given back in
  // one step when it is done (a chapter dropped is thousands of them), not
  // one atomic step each.
  template <typename T>
  void Destroy(T* record) {
    if (batch_ && batch_->arena == this) {
      record->T::~T();
      return;
    }
    FreeBatch batch{this, 0, batch_};
    batch_ = &batch;
    record->T::~T();
    batch_ = batch.outer;
    // The record itself still holds the arena: this never deletes it early.
    if (batch.frees != 0) Drop(batch.frees);
  }

  // A copy of `bytes` kept until the arena goes, taking no hold (the texts
  // that refer to it take theirs). Asked by the maker before Release().
  const char* CopyBytes(const char* bytes, size_t n) {
    if (n == 0) return "";
    std::byte* at = Bump(n, 1);
    std::memcpy(at, bytes, n);
    return reinterpret_cast<const char*>(at);
  }
  // Keeps `block` (`n` bytes the maker filled: a read's payload, that texts
  // refer into instead of being copied) until the arena goes. Asked by the
  // maker before Release().
  void Keep(std::unique_ptr<std::byte[]> block, size_t n) {
    kept_.push_back(std::move(block));
    keptBytes_ += n;
  }
  // One more hold, by the maker before Release(); Free() gives it back.
  void Hold() {
    if (spare_ == 0) TakeHolds();
    --spare_;
  }
  // One more hold, by anything already holding the arena (a copied text), from any thread.
  void AddHold() { holds_.fetch_add(1, std::memory_order_relaxed); }

  size_t BytesReserved() const { return reserved_ + keptBytes_; }

 private:
  // The frees on this thread while Destroy() runs for a record of `arena`.
  struct FreeBatch {
    RecordArena* arena;
    size_t frees;
    FreeBatch* outer;  // a batch of another arena, around this one
  };
  static inline constinit thread_local FreeBatch* batch_ = nullptr;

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
  size_t reserved_ = 0;  // in blocks_
  std::vector<std::unique_ptr<std::byte[]>> kept_;
  size_t keptBytes_ = 0;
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
  // std::allocate_shared destroys the object as the type it made.
  template <typename U>
  void destroy(U* p) {
    arena->Destroy(p);
  }

  template <typename U>
  bool operator==(const ArenaAllocator<U>& other) const {
    return arena == other.arena;
  }
};

}  // namespace kestrova::records
