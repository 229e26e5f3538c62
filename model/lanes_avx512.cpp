// The AVX-512 kernel: eight doubles to a vector. Built with -mavx512f (never with FMA): only
// called on a machine that has it.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace orvasta::lanes {
namespace {

struct Avx512Ops {
  using V = __m512d;
  static constexpr int width = 8;
  static V load(const double* at) { return _mm512_loadu_pd(at); }
  static void store(double* at, V value) { _mm512_storeu_pd(at, value); }
  static V set1(double value) { return _mm512_set1_pd(value); }
  static V add(V a, V b) { return _mm512_add_pd(a, b); }
  static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V div(V a, V b) { return _mm512_div_pd(a, b); }
  // vmaxpd gives its first operand where it is greater, else the second (NaN included). The
  // masked forms, with every lane selected: the unmasked ones start from an undefined vector
  // that GCC 12 takes for an uninitialised one.
  static V keep_higher(V value, V highest) {
    return _mm512_mask_max_pd(highest, 0xFF, value, highest);
  }
  static V first_at_limit(V first, V value, V limit, V minute) {
    const __mmask8 at_limit = _mm512_cmp_pd_mask(value, limit, _CMP_GE_OQ);  // false for NaN
    return _mm512_mask_min_pd(first, at_limit, minute, first);
  }
};

}  // namespace
}  // namespace orvasta::lanes

#include "model/lane_engine.h"
#include "model/lanes.h"

namespace orvasta::lanes {

void run_avx512(const LaneJob* jobs, std::size_t count, LaneOutcome* out) {
  // Eight vectors, 64 lanes: a step's five operations take longer than the divider needs for
  // four vectors, so with four the chain, not the divider, set the pace on a processor whose
  // 512-bit divider is as fast as its 256-bit one (0.17 against 0.24 ns a scenario-minute on an
  // EPYC with full-width AVX-512). Eight use 24 of the 32 registers for the lanes' levels.
  constexpr int vectors = 8;
  static_assert(Avx512Ops::width * vectors == widest_lane_count);
  run_jobs<Avx512Ops, vectors>(jobs, count, out);
}

}  // namespace orvasta::lanes
