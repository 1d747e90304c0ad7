#include "particles/particle_lanes.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(KESTROVA_FAST_TRIG_AVX2) && defined(__SSE2__)
#include <immintrin.h>
#define KESTROVA_PARTICLE_LANES_8 1
#endif

namespace kestrova::player::particles {
namespace {

std::atomic<int> g_laneLimit{0};

int WidestLanes() {
#if defined(KESTROVA_PARTICLE_LANES_8)
  static const int widest = __builtin_cpu_supports("avx2") ? 8 : 4;
  return widest;
#elif defined(__SSE2__)
  return 4;
#else
  return 1;
#endif
}

}  // namespace

int ParticleLanes() {
  const int widest = WidestLanes();
  const int limit = g_laneLimit.load(std::memory_order_relaxed);
  if (limit <= 0 || limit >= widest) return widest;
  return limit >= 4 ? 4 : 1;
}

void LimitParticleLanes(int lanes) { g_laneLimit.store(lanes, std::memory_order_relaxed); }

#if defined(__SSE2__)
namespace {

// Four lanes of SSE2. Masks are all-ones or all-zeros lanes.
struct Lanes4 {
  using F = __m128;
  static constexpr int N = 4;
  static F Zero() { return _mm_setzero_ps(); }
  static F Set1(float v) { return _mm_set1_ps(v); }
  static F Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, F v) { _mm_storeu_ps(p, v); }
  static F Add(F a, F b) { return _mm_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm_div_ps(a, b); }
  static F And(F a, F b) { return _mm_and_ps(a, b); }
  static F Or(F a, F b) { return _mm_or_ps(a, b); }
  static F AndNot(F a, F b) { return _mm_andnot_ps(a, b); }  // ~a & b
  static F Xor(F a, F b) { return _mm_xor_ps(a, b); }
  static F Abs(F a) { return _mm_and_ps(a, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }
  static F CmpGt(F a, F b) { return _mm_cmpgt_ps(a, b); }
  static F CmpLt(F a, F b) { return _mm_cmplt_ps(a, b); }
  static F CmpLe(F a, F b) { return _mm_cmple_ps(a, b); }
  static F Select(F mask, F yes, F no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }
  static int Bits(F mask) { return _mm_movemask_ps(mask); }
  static F Cos(F x) { return FastTrig::Cos4(x); }
  // Lanes whose dead flag (one byte each) is set.
  static F DeadLanes(const uint8_t* dead) {
    uint32_t bytes;
    std::memcpy(&bytes, dead, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = _mm_cvtsi32_si128(static_cast<int>(bytes));
    lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(lanes, zero), zero);
    return _mm_castsi128_ps(_mm_cmpgt_epi32(lanes, zero));
  }
  // The y lanes of vec2 pairs.
  static F YLanes() { return _mm_castsi128_ps(_mm_set_epi32(-1, 0, -1, 0)); }
  // A vec2 array's N particles lie in two vectors, the first and second half;
  // a per-particle mask widened to each.
  static F WidenFirst(F m) { return _mm_unpacklo_ps(m, m); }
  static F WidenSecond(F m) { return _mm_unpackhi_ps(m, m); }
  // The y lanes of the two halves, one per particle.
  static F PairsY(F first, F second) { return _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)); }
  // Per-particle x and y as the two halves of a vec2 array.
  static void Interleave(F x, F y, F& first, F& second) {
    first = _mm_unpacklo_ps(x, y);
    second = _mm_unpackhi_ps(x, y);
  }
  // Per-channel colours of N particles stored as their vec4s.
  static void StoreColors(glm::vec4* to, F r, F g, F b, F a) {
    _MM_TRANSPOSE4_PS(r, g, b, a);
    _mm_storeu_ps(&to[0].x, r);
    _mm_storeu_ps(&to[1].x, g);
    _mm_storeu_ps(&to[2].x, b);
    _mm_storeu_ps(&to[3].x, a);
  }
};

namespace lanes4 {
using V = Lanes4;
using F = V::F;
#include "particles/particle_lane_pass.inc"
}  // namespace lanes4

}  // namespace
#endif

#if defined(KESTROVA_PARTICLE_LANES_8)
// Everything up to the pop is built for AVX2 (and only run where the
// processor has it); FMA stays off, so products round apart from their sums.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace {

// Eight lanes of AVX2, with the same operations as Lanes4 lane by lane.
struct Lanes8 {
  using F = __m256;
  static constexpr int N = 8;
  static F Zero() { return _mm256_setzero_ps(); }
  static F Set1(float v) { return _mm256_set1_ps(v); }
  static F Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, F v) { _mm256_storeu_ps(p, v); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  static F And(F a, F b) { return _mm256_and_ps(a, b); }
  static F Or(F a, F b) { return _mm256_or_ps(a, b); }
  static F AndNot(F a, F b) { return _mm256_andnot_ps(a, b); }  // ~a & b
  static F Xor(F a, F b) { return _mm256_xor_ps(a, b); }
  static F Abs(F a) { return _mm256_and_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF))); }
  static F CmpGt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
  static F CmpLt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
  static F CmpLe(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
  static F Select(F mask, F yes, F no) { return _mm256_blendv_ps(no, yes, mask); }
  static int Bits(F mask) { return _mm256_movemask_ps(mask); }
  static F Cos(F x) { return FastTrig::Cos8(x); }
  static F DeadLanes(const uint8_t* dead) {
    uint64_t bytes;
    std::memcpy(&bytes, dead, sizeof bytes);
    const __m256i lanes = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(bytes)));
    return _mm256_castsi256_ps(_mm256_cmpgt_epi32(lanes, _mm256_setzero_si256()));
  }
  static F YLanes() { return _mm256_castsi256_ps(_mm256_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0)); }
  // Within each 128-bit half the unpacks pair lanes 0-1 with 4-5 and 2-3
  // with 6-7; the cross-half permutes put the particles back in order.
  static F WidenFirst(F m) { return _mm256_permute2f128_ps(_mm256_unpacklo_ps(m, m), _mm256_unpackhi_ps(m, m), 0x20); }
  static F WidenSecond(F m) {
    return _mm256_permute2f128_ps(_mm256_unpacklo_ps(m, m), _mm256_unpackhi_ps(m, m), 0x31);
  }
  static F PairsY(F first, F second) {
    // (y0 y1 y4 y5 | y2 y3 y6 y7), then its 64-bit quarters in order.
    const F mixed = _mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(mixed), _MM_SHUFFLE(3, 1, 2, 0)));
  }
  static void Interleave(F x, F y, F& first, F& second) {
    const F low = _mm256_unpacklo_ps(x, y), high = _mm256_unpackhi_ps(x, y);
    first = _mm256_permute2f128_ps(low, high, 0x20);
    second = _mm256_permute2f128_ps(low, high, 0x31);
  }
  static void StoreColors(glm::vec4* to, F r, F g, F b, F a) {
    const F rg0 = _mm256_unpacklo_ps(r, g), rg1 = _mm256_unpackhi_ps(r, g);
    const F ba0 = _mm256_unpacklo_ps(b, a), ba1 = _mm256_unpackhi_ps(b, a);
    // Colours (0 | 4), (1 | 5), (2 | 6), (3 | 7).
    const F c04 = _mm256_shuffle_ps(rg0, ba0, _MM_SHUFFLE(1, 0, 1, 0));
    const F c15 = _mm256_shuffle_ps(rg0, ba0, _MM_SHUFFLE(3, 2, 3, 2));
    const F c26 = _mm256_shuffle_ps(rg1, ba1, _MM_SHUFFLE(1, 0, 1, 0));
    const F c37 = _mm256_shuffle_ps(rg1, ba1, _MM_SHUFFLE(3, 2, 3, 2));
    _mm256_storeu_ps(&to[0].x, _mm256_permute2f128_ps(c04, c15, 0x20));
    _mm256_storeu_ps(&to[2].x, _mm256_permute2f128_ps(c26, c37, 0x20));
    _mm256_storeu_ps(&to[4].x, _mm256_permute2f128_ps(c04, c15, 0x31));
    _mm256_storeu_ps(&to[6].x, _mm256_permute2f128_ps(c26, c37, 0x31));
  }
};

namespace lanes8 {
using V = Lanes8;
using F = V::F;
#include "particles/particle_lane_pass.inc"
}  // namespace lanes8

}  // namespace
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

size_t AdvanceParticleLanes(const ParticleLaneArrays& a, size_t from, size_t to, float dt,
                            const ParticleKindConstants& k, uint32_t* slow, size_t& slowCount) {
  switch (ParticleLanes()) {
#if defined(KESTROVA_PARTICLE_LANES_8)
    case 8: return lanes8::Advance(a, from, to, dt, k, slow, slowCount);
#endif
#if defined(__SSE2__)
    case 4: return lanes4::Advance(a, from, to, dt, k, slow, slowCount);
#endif
    default: return from;
  }
}

}  // namespace kestrova::player::particles
