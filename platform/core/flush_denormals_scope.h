#pragma once

// Within its scope, the calling thread's floating-point unit treats
// subnormal (denormal) numbers as zero, as inputs and as results, and the
// previous mode comes back when it ends.
//
// Simulations that decay values frame after frame (a resting particle's
// speed times its friction, fades, damping) reach the subnormal range and
// can stay there for good: the smallest subnormal times 0.85 rounds back to
// itself. The vector units handle such values many times slower than
// normal ones, so a long-running effect grows slow. Nothing drawn depends
// on a value below 1e-38.

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define KESTROVA_FLUSH_DENORMALS_SSE 1
#endif

#include <cstdint>

namespace platform {

class FlushDenormalsScope {
 public:
  FlushDenormalsScope() {
#if defined(KESTROVA_FLUSH_DENORMALS_SSE)
    saved_ = _mm_getcsr();
    _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
#elif defined(__aarch64__)
    uint64_t fpcr;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    saved_ = fpcr;
    fpcr |= kAarch64FlushToZero;
    __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
  }
  ~FlushDenormalsScope() {
#if defined(KESTROVA_FLUSH_DENORMALS_SSE)
    _mm_setcsr(static_cast<unsigned>(saved_));
#elif defined(__aarch64__)
    const uint64_t fpcr = saved_;
    __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
  }
  FlushDenormalsScope(const FlushDenormalsScope&) = delete;
  FlushDenormalsScope& operator=(const FlushDenormalsScope&) = delete;

 private:
  static constexpr unsigned kFlushToZero = 0x8000;       // MXCSR.FTZ
  static constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR.DAZ
  static constexpr uint64_t kAarch64FlushToZero = uint64_t{1} << 24;  // FPCR.FZ
  uint64_t saved_ = 0;
};

}  // namespace platform
