// The SSE2 pass: two doubles to a register. Every x86-64 processor has it.
#include <emmintrin.h>

#include "output/min_max.h"
#include "output/min_max_kernel.h"

namespace orvasta::reduction {
namespace {

struct Sse2Ops {
  using V = __m128d;
  static constexpr int width = 2;
  static V load(const double* at) { return _mm_loadu_pd(at); }
  static void store(double* at, V value) { _mm_storeu_pd(at, value); }
  static V set1(double value) { return _mm_set1_pd(value); }
  static V min(V value, V acc) { return _mm_min_pd(value, acc); }
  static V max(V value, V acc) { return _mm_max_pd(value, acc); }
};

}  // namespace

void min_max_sse2(const double* values, std::size_t begin, std::size_t end, double& low,
                  double& high) {
  min_max_by<Sse2Ops>(values, begin, end, low, high);
}

}  // namespace orvasta::reduction
