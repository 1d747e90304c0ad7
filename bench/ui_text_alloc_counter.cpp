// Counts heap allocations for bench_ui_text_reveal (kept apart from the
// benchmark so the compiler sees matching new and delete).
#include <atomic>
#include <cstdlib>
#include <new>

std::atomic<long> g_uiTextAllocations{0};

void* operator new(std::size_t size) {
  g_uiTextAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
