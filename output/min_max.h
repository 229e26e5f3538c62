#pragma once
// The packed passes behind the chart reduction's quick column scan, one per instruction set,
// each built in a file of its own with that set's flags (as the model's lanes are), so no
// function compiled for AVX2 can be picked by the linker for a machine without it.

#include <cstddef>

namespace orvasta::reduction {

// The lowest and highest value of values[begin, end), ignoring NaN. An infinity enters them;
// the caller then takes the column's careful pass.
using MinMax = void (*)(const double* values, std::size_t begin, std::size_t end, double& low,
                        double& high);

#if defined(__SSE2__)
void min_max_sse2(const double* values, std::size_t begin, std::size_t end, double& low,
                  double& high);
#endif
#if ORVASTA_MIN_MAX_AVX2
void min_max_avx2(const double* values, std::size_t begin, std::size_t end, double& low,
                  double& high);
#endif

}  // namespace orvasta::reduction
