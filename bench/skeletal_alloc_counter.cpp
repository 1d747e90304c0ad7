// Counts global operator new calls while counting is on.

#include <atomic>
#include <cstdlib>
#include <new>

// Replaces the global new and delete with malloc and free, tallying calls only while the benchmark
// loop holds the flag on.
std::atomic<bool> g_skeletalCounting{false};
std::atomic<long> g_skeletalAllocations{0};

void* operator new(std::size_t size) {
  if (g_skeletalCounting.load(std::memory_order_relaxed)) g_skeletalAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would throw here without memory having run out.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
