#include "records/record_arena.h"

#include <algorithm>
#include <cstdint>

namespace kestrova::records {

void RecordArena::Release() { Drop(spare_ + 1); }

void RecordArena::Free() { Drop(1); }

void RecordArena::Drop(size_t n) {
  if (holds_.fetch_sub(n, std::memory_order_acq_rel) == n) delete this;
}

void* RecordArena::Allocate(size_t n, size_t align) {
  size_t pad = next_ ? (align - reinterpret_cast<uintptr_t>(next_) % align) % align : 0;
  if (!next_ || pad + n > left_) {
    size_t size = blocks_.empty() ? kFirstBlock : std::min(kLargestBlock, reserved_);
    size = std::max(size, n);
    blocks_.emplace_back(new std::byte[size]);
    next_ = blocks_.back().get();
    left_ = size;
    reserved_ += size;
    pad = 0;  // new[] returns memory aligned for any fundamental type
  }
  if (spare_ == 0) {
    holds_.fetch_add(kHoldBatch, std::memory_order_relaxed);
    spare_ = kHoldBatch;
  }
  --spare_;
  void* at = next_ + pad;
  next_ += pad + n;
  left_ -= pad + n;
  return at;
}

}  // namespace kestrova::records
