// Global operator new that counts calls while counting is on, for the content
// benchmark's allocation figure (kept apart so no call site inlines it).

#include <atomic>
#include <cstdlib>
#include <new>

std::atomic<bool> g_contentCounting{false};
std::atomic<long> g_contentAllocations{0};

void* operator new(std::size_t n) {
  if (g_contentCounting.load(std::memory_order_relaxed)) g_contentAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
