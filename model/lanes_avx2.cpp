// The AVX2 kernel: four doubles to a vector. Built with -mavx2 (never with FMA): only called
// on a machine that has it.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace orvasta::lanes {
namespace {

struct Avx2Ops {
  using V = __m256d;
  static constexpr int width = 4;
  static V load(const double* at) { return _mm256_loadu_pd(at); }
  static void store(double* at, V value) { _mm256_storeu_pd(at, value); }
  static V set1(double value) { return _mm256_set1_pd(value); }
  static V add(V a, V b) { return _mm256_add_pd(a, b); }
  static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V div(V a, V b) { return _mm256_div_pd(a, b); }
  // vmaxpd gives its first operand where it is greater, else the second (NaN included).
  static V keep_higher(V value, V highest) { return _mm256_max_pd(value, highest); }
  static V first_at_limit(V first, V value, V limit, V minute) {
    const V at_limit = _mm256_cmp_pd(value, limit, _CMP_GE_OQ);  // false for NaN
    return _mm256_min_pd(_mm256_blendv_pd(first, minute, at_limit), first);
  }
};

}  // namespace
}  // namespace orvasta::lanes

#include "model/lane_engine.h"

namespace orvasta::lanes {

void run_avx2(const LaneJob* jobs, std::size_t count, LaneOutcome* out) {
  run_jobs<Avx2Ops, 8>(jobs, count, out);
}

}  // namespace orvasta::lanes
