#pragma once
// Single-precision cos and sin for the eases and the particle pass: a
// reduction by pi/2 in three parts and short minimax polynomials on
// [-pi/4, pi/4], within 2e-7 of the true value for |x| <= kReduceLimit (libm
// beyond that, and for inf and NaN). The scalar forms are lane 0 of the
// four-lane form, and the eight-lane form (for code built for AVX2) does the
// same operations, so an ease and the passes of every width give the same bits.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define KESTROVA_FAST_TRIG_AVX2 1
#endif

namespace kestrova::player::particles {

struct FastTrig {
  static constexpr float kReduceLimit = 8192.0f;

#if defined(__SSE2__)
  // cos of four lanes.
  static __m128 Cos4(__m128 x) { return Eval4(x, 1); }
  // sin of four lanes.
  static __m128 Sin4(__m128 x) { return Eval4(x, 0); }

  static float Cos(float x) { return _mm_cvtss_f32(Eval4(_mm_set_ss(x), 1)); }
  static float Sin(float x) { return _mm_cvtss_f32(Eval4(_mm_set_ss(x), 0)); }

#if defined(KESTROVA_FAST_TRIG_AVX2)
  // cos of eight lanes; only for callers built for AVX2 (without FMA, so the
  // products round as Eval4's do).
  __attribute__((target("avx2"))) static __m256 Cos8(__m256 x) {
    const __m256 magnitude = _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
    const __m256 far = _mm256_cmp_ps(magnitude, _mm256_set1_ps(kReduceLimit), _CMP_NLE_UQ);
    const int outside = _mm256_movemask_ps(far);
    const __m256 inside = outside ? _mm256_andnot_ps(far, x) : x;

    const __m256i k = _mm256_cvtps_epi32(_mm256_mul_ps(inside, _mm256_set1_ps(kTwoOverPi)));
    const __m256 kf = _mm256_cvtepi32_ps(k);
    __m256 r = _mm256_sub_ps(inside, _mm256_mul_ps(kf, _mm256_set1_ps(kPiOver2A)));
    r = _mm256_sub_ps(r, _mm256_mul_ps(kf, _mm256_set1_ps(kPiOver2B)));
    r = _mm256_sub_ps(r, _mm256_mul_ps(kf, _mm256_set1_ps(kPiOver2C)));
    const __m256 z = _mm256_mul_ps(r, r);

    __m256 s = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(kSin2), z), _mm256_set1_ps(kSin1));
    s = _mm256_add_ps(_mm256_mul_ps(s, z), _mm256_set1_ps(kSin0));
    s = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(s, z), r), r);
    __m256 c = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(kCos2), z), _mm256_set1_ps(kCos1));
    c = _mm256_add_ps(_mm256_mul_ps(c, z), _mm256_set1_ps(kCos0));
    c = _mm256_mul_ps(_mm256_mul_ps(c, z), z);
    c = _mm256_sub_ps(c, _mm256_mul_ps(_mm256_set1_ps(0.5f), z));
    c = _mm256_add_ps(c, _mm256_set1_ps(1.0f));

    const __m256i q = _mm256_add_epi32(k, _mm256_set1_epi32(1));
    const __m256 useCos = _mm256_castsi256_ps(
        _mm256_cmpeq_epi32(_mm256_and_si256(q, _mm256_set1_epi32(1)), _mm256_set1_epi32(1)));
    const __m256 sign = _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_and_si256(q, _mm256_set1_epi32(2)), 30));
    __m256 v = _mm256_or_ps(_mm256_and_ps(useCos, c), _mm256_andnot_ps(useCos, s));
    v = _mm256_xor_ps(v, sign);

    if (outside) [[unlikely]] {
      alignas(32) float in[8], out[8];
      _mm256_store_ps(in, x);
      _mm256_store_ps(out, v);
      for (int p = 0; p < 8; ++p)
        if (outside & (1 << p)) out[p] = std::cos(in[p]);
      v = _mm256_load_ps(out);
    }
    return v;
  }
#endif

 private:
  // quarterShift 1 gives cos (sin shifted by a quarter turn), 0 gives sin.
  static __m128 Eval4(__m128 x, int quarterShift) {
    const __m128 magnitude = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    // NaN compares false, so it takes libm's path with the huge and the infinite.
    const int outside = _mm_movemask_ps(_mm_cmpnle_ps(magnitude, _mm_set1_ps(kReduceLimit)));
    const __m128 inside = outside ? _mm_andnot_ps(_mm_cmpnle_ps(magnitude, _mm_set1_ps(kReduceLimit)), x) : x;

    const __m128i k = _mm_cvtps_epi32(_mm_mul_ps(inside, _mm_set1_ps(kTwoOverPi)));
    const __m128 kf = _mm_cvtepi32_ps(k);
    __m128 r = _mm_sub_ps(inside, _mm_mul_ps(kf, _mm_set1_ps(kPiOver2A)));
    r = _mm_sub_ps(r, _mm_mul_ps(kf, _mm_set1_ps(kPiOver2B)));
    r = _mm_sub_ps(r, _mm_mul_ps(kf, _mm_set1_ps(kPiOver2C)));
    const __m128 z = _mm_mul_ps(r, r);

    // sin(r) = r + r z (s0 + z (s1 + z s2))
    __m128 s = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(kSin2), z), _mm_set1_ps(kSin1));
    s = _mm_add_ps(_mm_mul_ps(s, z), _mm_set1_ps(kSin0));
    s = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(s, z), r), r);
    // cos(r) = 1 - z / 2 + z^2 (c0 + z (c1 + z c2))
    __m128 c = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(kCos2), z), _mm_set1_ps(kCos1));
    c = _mm_add_ps(_mm_mul_ps(c, z), _mm_set1_ps(kCos0));
    c = _mm_mul_ps(_mm_mul_ps(c, z), z);
    c = _mm_sub_ps(c, _mm_mul_ps(_mm_set1_ps(0.5f), z));
    c = _mm_add_ps(c, _mm_set1_ps(1.0f));

    // Quadrant q of sin(x + quarterShift * pi/2): 0 sin r, 1 cos r, 2 -sin r, 3 -cos r.
    const __m128i q = _mm_add_epi32(k, _mm_set1_epi32(quarterShift));
    const __m128 useCos = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(q, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const __m128 sign = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(q, _mm_set1_epi32(2)), 30));
    __m128 v = _mm_or_ps(_mm_and_ps(useCos, c), _mm_andnot_ps(useCos, s));
    v = _mm_xor_ps(v, sign);

    if (outside) [[unlikely]] {
      alignas(16) float in[4], out[4];
      _mm_store_ps(in, x);
      _mm_store_ps(out, v);
      for (int p = 0; p < 4; ++p)
        if (outside & (1 << p)) out[p] = quarterShift ? std::cos(in[p]) : std::sin(in[p]);
      v = _mm_load_ps(out);
    }
    return v;
  }
#else
  static float Cos(float x) { return Eval(x, 1); }
  static float Sin(float x) { return Eval(x, 0); }

 private:
  static float Eval(float x, int quarterShift) {
    if (!(std::fabs(x) <= kReduceLimit)) return quarterShift ? std::cos(x) : std::sin(x);
    const auto k = static_cast<int32_t>(std::nearbyint(x * kTwoOverPi));
    const float kf = static_cast<float>(k);
    float r = x - kf * kPiOver2A;
    r = r - kf * kPiOver2B;
    r = r - kf * kPiOver2C;
    const float z = r * r;
    float s = kSin2 * z + kSin1;
    s = s * z + kSin0;
    s = s * z * r + r;
    float c = kCos2 * z + kCos1;
    c = c * z + kCos0;
    c = c * z * z;
    c = c - 0.5f * z;
    c = c + 1.0f;
    const int32_t q = k + quarterShift;
    const float v = (q & 1) ? c : s;
    return (q & 2) ? -v : v;
  }
#endif

  static constexpr float kTwoOverPi = 0.636619772f;
  // pi/2 in three parts; the first has few enough bits that k times it is exact.
  static constexpr float kPiOver2A = 1.5703125f;
  static constexpr float kPiOver2B = 4.837512969970703125e-4f;
  static constexpr float kPiOver2C = 7.54978995489188216e-8f;
  static constexpr float kSin0 = -1.6666654611e-1f;
  static constexpr float kSin1 = 8.3321608736e-3f;
  static constexpr float kSin2 = -1.9515295891e-4f;
  static constexpr float kCos0 = 4.166664568298827e-2f;
  static constexpr float kCos1 = -1.388731625493765e-3f;
  static constexpr float kCos2 = 2.443315711809948e-5f;
};

}  // namespace kestrova::player::particles
