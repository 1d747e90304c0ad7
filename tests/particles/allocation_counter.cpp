/*
 * Replaces the global new and delete so that a test can measure how many allocations a stretch of
 * code makes. The new forms funnel into one helper, which raises a shared tally only while at
 * least one counting scope is alive. A scope opens that gate when built, closes it when destroyed,
 * and reports the tally minus the figure it read at its start, so the tally itself is never reset.
 */
#include "tests/particles/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Every form of the global operators is replaced, so whatever a library
// allocates is released by the same pair (malloc and free).
namespace {
// A depth rather than a flag: with nested or overlapping scopes, counting goes on until the last
// one ends.
std::atomic<int> counting{0};
std::atomic<long> allocations{0};

// A request is counted before it is tried, so one that fails still adds to the tally, whichever
// thread makes it.
void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
  if (counting.load(std::memory_order_relaxed) > 0) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the check below would take for exhausted memory and turn into
  // an exception.
  if (size == 0) size = 1;
  void* p = nullptr;
  // posix_memalign refuses alignments smaller than a pointer, so small ones go to malloc, which
  // already meets them. Where max_align_t is 16, a request for 8 takes this branch and one for 32
  // takes the next.
  if (alignment <= alignof(std::max_align_t)) {
    p = std::malloc(size);
  } else if (posix_memalign(&p, alignment, size) != 0) {
    p = nullptr;
  }
  if (!p && !nothrow) throw std::bad_alloc();
  return p;
}
constexpr std::size_t kPlain = alignof(std::max_align_t);
std::size_t A(std::align_val_t a) { return static_cast<std::size_t>(a); }
}  // namespace

void* operator new(std::size_t n) { return Allocate(n, kPlain, false); }
void* operator new[](std::size_t n) { return Allocate(n, kPlain, false); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, kPlain, true); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n, kPlain, true); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, A(a), false); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, A(a), false); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return Allocate(n, A(a), true); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return Allocate(n, A(a), true); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace kestrova::player::particles::testing {

AllocationCount::AllocationCount() : start_(allocations.load()) { counting.fetch_add(1); }
AllocationCount::~AllocationCount() { counting.fetch_sub(1); }
long AllocationCount::value() const { return allocations.load() - start_; }

}  // namespace kestrova::player::particles::testing
