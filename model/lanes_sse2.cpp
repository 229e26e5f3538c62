// The SSE2 kernel: two doubles to a vector. Built with SSE2 alone, which every x86-64 has.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace orvasta::lanes {
namespace {

struct Sse2Ops {
  using V = __m128d;
  static constexpr int width = 2;
  static V load(const double* at) { return _mm_loadu_pd(at); }
  static void store(double* at, V value) { _mm_storeu_pd(at, value); }
  static V set1(double value) { return _mm_set1_pd(value); }
  static V add(V a, V b) { return _mm_add_pd(a, b); }
  static V sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V div(V a, V b) { return _mm_div_pd(a, b); }
  // maxpd gives its first operand where it is greater, else the second (NaN included).
  static V keep_higher(V value, V highest) { return _mm_max_pd(value, highest); }
  static V first_at_limit(V first, V value, V limit, V minute) {
    const V at_limit = _mm_cmpge_pd(value, limit);  // false for NaN
    const V candidate = _mm_or_pd(_mm_and_pd(at_limit, minute), _mm_andnot_pd(at_limit, first));
    return _mm_min_pd(candidate, first);
  }
};

}  // namespace
}  // namespace orvasta::lanes

#include "model/lane_engine.h"

namespace orvasta::lanes {

void run_sse2(const LaneJob* jobs, std::size_t count, LaneOutcome* out) {
  run_jobs<Sse2Ops, 8>(jobs, count, out);
}

}  // namespace orvasta::lanes
