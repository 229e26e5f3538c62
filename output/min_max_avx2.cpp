// The AVX2 pass: four doubles to a register. Built with -mavx2: only called on a machine that
// has it.
#include <immintrin.h>

#include "output/min_max.h"
#include "output/min_max_kernel.h"

namespace orvasta::reduction {
namespace {

struct Avx2Ops {
  using V = __m256d;
  static constexpr int width = 4;
  static V load(const double* at) { return _mm256_loadu_pd(at); }
  static void store(double* at, V value) { _mm256_storeu_pd(at, value); }
  static V set1(double value) { return _mm256_set1_pd(value); }
  static V min(V value, V acc) { return _mm256_min_pd(value, acc); }
  static V max(V value, V acc) { return _mm256_max_pd(value, acc); }
};

}  // namespace

void min_max_avx2(const double* values, std::size_t begin, std::size_t end, double& low,
                  double& high) {
  min_max_by<Avx2Ops>(values, begin, end, low, high);
}

}  // namespace orvasta::reduction
