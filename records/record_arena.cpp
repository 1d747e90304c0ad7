/*
 * Refills the arena's blocks and holds, and deletes the arena with its last hold.
 */
#include "records/record_arena.h"

#include <algorithm>
#include <cstdint>

namespace kestrova::records {

// The extra one is the maker's own hold.
void RecordArena::Release() { Drop(spare_ + 1); }

void RecordArena::Drop(size_t n) {
  if (holds_.fetch_sub(n, std::memory_order_acq_rel) == n) delete this;
}

std::byte* RecordArena::Grow(size_t n) {
  // Blocks match the total reserved so far, up to the cap: 16, 16, 32, 64 KiB.
  size_t size = blocks_.empty() ? kFirstBlock : std::min(kLargestBlock, reserved_);
  size = std::max(size, n);
  blocks_.emplace_back(new std::byte[size]);  // aligned for any fundamental type
  reserved_ += size;
  next_ = blocks_.back().get() + n;
  left_ = size - n;
  return blocks_.back().get();
}

void RecordArena::TakeHolds() {
  holds_.fetch_add(kHoldBatch, std::memory_order_relaxed);
  spare_ = kHoldBatch;
}

}  // namespace kestrova::records
