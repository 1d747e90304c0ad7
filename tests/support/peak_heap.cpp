/*
 * Keeps a process-wide count of live heap bytes and its highest point. Sanitizer hooks or the
 * replaced operator new and delete feed it, and PeakHeap reads the peak relative to its own start.
 * Constructing a PeakHeap resets the shared peak, so measurements must not overlap.
 */
#include "tests/support/peak_heap.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KESTROVA_PEAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVA_PEAK_ASAN 1
#endif
#endif

#ifdef KESTROVA_PEAK_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace kestrova::testing {
namespace {

std::atomic<std::int64_t> g_current{0};
std::atomic<std::int64_t> g_peak{0};

void Grew(std::int64_t bytes) {
  const std::int64_t now = g_current.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak: with now 120, if another thread has just stored 150, the loop
  // ends.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void Shrank(std::int64_t bytes) { g_current.fetch_sub(bytes, std::memory_order_relaxed); }

#ifdef KESTROVA_PEAK_ASAN
extern "C" void OnMalloc(const volatile void*, size_t size) { Grew(static_cast<std::int64_t>(size)); }
extern "C" void OnFree(const volatile void* p) {
  if (p) Shrank(static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p))));
}
const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#endif

}  // namespace

PeakHeap::PeakHeap() {
#ifdef KESTROVA_PEAK_ASAN
  (void)g_hooked;
#endif
  start_ = g_current.load();
  g_peak.store(start_);
}

std::uint64_t PeakHeap::peakBytes() const {
  // A peak of 1500 over a start of 1000 gives 500; a negative difference becomes 0 instead of
  // wrapping.
  const std::int64_t peak = g_peak.load() - start_;
  return peak > 0 ? static_cast<std::uint64_t>(peak) : 0;
}

}  // namespace kestrova::testing

#ifndef KESTROVA_PEAK_ASAN
// Counting replacements of the global allocation functions.
void* operator new(std::size_t size) {
  // malloc(0) may return null, which operator new must not.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  // The usable size can exceed the request; delete subtracts the same measure, so the two cancel.
  kestrova::testing::Grew(static_cast<std::int64_t>(malloc_usable_size(p)));
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
  if (!p) return;
  // Must be read before the block is freed.
  kestrova::testing::Shrank(static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
#endif
