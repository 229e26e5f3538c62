#pragma once
// Reducing a long series to what a plot can show, in one pass that also finds its range.

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace orvasta {

// The chart's curve is reduced to this many columns once per run, whatever the plot's width on
// screen: the 2400 pixel columns of the 300 dpi image, and more than the screen has.
inline constexpr std::size_t chart_columns = 2400;

// On screen the plot is about 370 pixels wide (the view is 460), so a reduced column spans two
// or three pixel columns: its first, lowest, highest and last point still draw every extreme
// and every step, and the picture stays that of the full curve, while Qt Charts, whose cost
// grows with the points it lays out and strokes, draws at most 640 of them. chart_columns is a
// whole multiple of it, so each screen column is exactly fifteen image columns.
inline constexpr std::size_t screen_columns = 160;
static_assert(chart_columns % screen_columns == 0);

struct SeriesReduction {
  std::vector<std::size_t> indices;  // the points kept, ascending
  // The range of the finite values of the whole series; low > high when there is none.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  bool has_finite() const { return low <= high; }
};

// Min–max decimation over `columns` equal runs of the series: each run keeps its first, lowest,
// highest and last finite point, in time order, so every extreme and every step survives; of
// equal values the earliest counts. Non-finite values are left out, of the points and of the
// range. A series of at most 4 × `columns` points keeps all its finite points.
//
// The columns' extremes are found by packed comparisons where the build targets SSE2 (every
// x86-64 processor has it), four values a register where the processor has AVX2; each kernel
// gives the same reduction, and the tests run them all.
enum class ReductionKernel {
  best,     // AVX2 where the processor has it, otherwise as sse2
  sse2,     // SSE2 where the build has it, otherwise the careful pass
  careful,  // eight branch-free accumulators, one point at a time
};
SeriesReduction reduce_series(std::span<const double> values, std::size_t columns,
                              ReductionKernel kernel = ReductionKernel::best);

// The same reduction to fewer columns, from the points `kept` by a reduction of `values` to a
// whole multiple of `columns`: reduce_series(values, columns).indices, found among those
// points alone.
std::vector<std::size_t> coarsen(std::span<const double> values, std::span<const std::size_t> kept,
                                 std::size_t columns);

}  // namespace orvasta
