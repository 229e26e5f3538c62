#include "output/decimation.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "output/min_max.h"

namespace orvasta {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double largest = std::numeric_limits<double>::max();

// What one column keeps: its lowest and highest finite values with their earliest indices, and
// its first and last finite index. first = inf when the column has no finite value.
struct ColumnExtremes {
  double low = inf, high = -inf;
  double low_at = inf, high_at = inf;
  double first = inf, last = -1;
};

// A block's extremes by packed comparisons, or none: the careful pass for every column.
using reduction::MinMax;

bool is_finite(double v) { return std::fabs(v) <= largest; }  // false for NaN and ±inf

ColumnExtremes scan_column(const double* values, std::size_t begin, std::size_t end) {
  // Eight independent accumulators, one per lane, so no comparison waits for the one before.
  // The lanes hold the start of the block where they last improved (a double, exact up to
  // 2^53): one type throughout, so the loop compiles to packed compares and blends, and the
  // conditions are combined with & so that it has no branches.
  constexpr std::size_t lanes = 8;
  double low[lanes], high[lanes], low_at[lanes], high_at[lanes];
  for (std::size_t j = 0; j < lanes; ++j) {
    low[j] = inf;
    high[j] = -inf;
    low_at[j] = high_at[j] = inf;
  }
  std::size_t i = begin;
  double block = static_cast<double>(begin);
  for (; i + lanes <= end; i += lanes, block += lanes) {
    for (std::size_t j = 0; j < lanes; ++j) {
      const double v = values[i + j];
      const bool finite = is_finite(v);
      // Strict comparisons: within a lane the earliest of equal values stays.
      const bool lower = finite & (v < low[j]);
      const bool higher = finite & (v > high[j]);
      low_at[j] = lower ? block : low_at[j];
      low[j] = lower ? v : low[j];
      high_at[j] = higher ? block : high_at[j];
      high[j] = higher ? v : high[j];
    }
  }
  ColumnExtremes column;
  for (std::size_t j = 0; j < lanes; ++j) {
    const double lowest_at = low_at[j] + static_cast<double>(j);
    const double highest_at = high_at[j] + static_cast<double>(j);
    // Across lanes equal values go to the smaller index.
    if (low[j] < column.low || (low[j] == column.low && lowest_at < column.low_at)) {
      column.low = low[j];
      column.low_at = lowest_at;
    }
    if (high[j] > column.high || (high[j] == column.high && highest_at < column.high_at)) {
      column.high = high[j];
      column.high_at = highest_at;
    }
  }
  // The tail comes after every lane's points, so it only wins on a strict comparison.
  for (; i < end; ++i) {
    const double v = values[i];
    if (!is_finite(v)) continue;
    if (v < column.low) column.low = v, column.low_at = static_cast<double>(i);
    if (v > column.high) column.high = v, column.high_at = static_cast<double>(i);
  }
  if (column.low_at == inf) return column;
  // The first and last finite points lie at the column's ends unless values are missing there.
  std::size_t first = begin, last = end - 1;
  while (!is_finite(values[first])) ++first;
  while (!is_finite(values[last])) --last;
  column.first = static_cast<double>(first);
  column.last = static_cast<double>(last);
  return column;
}

#if defined(__SSE2__)
// The first index in [begin, end) whose value equals `x`, which one of them does.
std::size_t first_equal(const double* values, std::size_t begin, std::size_t end, double x) {
  const __m128d wanted = _mm_set1_pd(x);
  std::size_t i = begin;
  for (; i + 8 <= end; i += 8) {
    const __m128d a = _mm_cmpeq_pd(_mm_loadu_pd(values + i), wanted);
    const __m128d b = _mm_cmpeq_pd(_mm_loadu_pd(values + i + 2), wanted);
    const __m128d c = _mm_cmpeq_pd(_mm_loadu_pd(values + i + 4), wanted);
    const __m128d d = _mm_cmpeq_pd(_mm_loadu_pd(values + i + 6), wanted);
    if (_mm_movemask_pd(_mm_or_pd(_mm_or_pd(a, b), _mm_or_pd(c, d))) != 0) break;
  }
  while (values[i] != x) ++i;
  return i;
}

// A column is scanned in blocks of this many points, whose extremes are kept, so that finding
// where the column's extremes stand takes one block's search rather than the column's.
constexpr std::size_t block_points = 128;
constexpr std::size_t most_blocks = 64;  // columns longer than 64 × 128 points take bigger blocks

// The same as scan_column for a column without infinities, in two quick steps: the extremes of
// each block, then where the column's extremes first stand (the earliest of equal values, as in
// scan_column), searched in the first block that holds each.
bool scan_column_quickly(MinMax min_max, const double* values, std::size_t begin, std::size_t end,
                         ColumnExtremes& column) {
  const std::size_t points = end - begin;
  const std::size_t block = std::max(block_points, (points + most_blocks - 1) / most_blocks);
  double block_low[most_blocks], block_high[most_blocks];
  std::size_t blocks = 0;
  double low = inf, high = -inf;
  for (std::size_t at = begin; at < end; at += block, ++blocks) {
    min_max(values, at, std::min(at + block, end), block_low[blocks], block_high[blocks]);
    low = std::min(low, block_low[blocks]);
    high = std::max(high, block_high[blocks]);
  }
  if (low == -inf || high == inf) return false;
  if (low == inf) return true;  // nothing finite: every value is NaN
  // The first block that holds the extreme holds its earliest point.
  const auto earliest = [&](const double* extremes, double x) {
    std::size_t b = 0;
    while (extremes[b] != x) ++b;
    const std::size_t from = begin + b * block;
    return first_equal(values, from, std::min(from + block, end), x);
  };
  const std::size_t low_at = earliest(block_low, low);
  const std::size_t high_at = earliest(block_high, high);
  // Of 0 and -0 the one that comes first counts, as it does for the careful pass.
  column.low = values[low_at];
  column.high = values[high_at];
  column.low_at = static_cast<double>(low_at);
  column.high_at = static_cast<double>(high_at);
  std::size_t first = begin, last = end - 1;
  while (std::isnan(values[first])) ++first;
  while (std::isnan(values[last])) --last;
  column.first = static_cast<double>(first);
  column.last = static_cast<double>(last);
  return true;
}
#endif

MinMax packed_min_max(ReductionKernel kernel) {
  if (kernel == ReductionKernel::careful) return nullptr;
#if defined(__SSE2__)
#if ORVASTA_MIN_MAX_AVX2
  if (kernel == ReductionKernel::best && __builtin_cpu_supports("avx2")) {
    return reduction::min_max_avx2;
  }
#endif
  return reduction::min_max_sse2;
#else
  return nullptr;
#endif
}

// The column's extremes and ends, by the quickest pass that gives them exactly.
ColumnExtremes extremes_of(MinMax min_max, const double* values, std::size_t begin,
                           std::size_t end) {
#if defined(__SSE2__)
  ColumnExtremes column;
  if (min_max && scan_column_quickly(min_max, values, begin, end, column)) return column;
#endif
  return scan_column(values, begin, end);
}

}  // namespace

SeriesReduction reduce_series(std::span<const double> values, std::size_t columns,
                              ReductionKernel kernel) {
  SeriesReduction reduction;
  const std::size_t n = values.size();
  if (columns == 0) columns = 1;
  if (n <= 4 * columns) {
    reduction.indices.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double v = values[i];
      if (!std::isfinite(v)) continue;
      reduction.indices.push_back(i);
      reduction.low = std::min(reduction.low, v);
      reduction.high = std::max(reduction.high, v);
    }
    return reduction;
  }
  reduction.indices.reserve(4 * columns);
  const MinMax min_max = packed_min_max(kernel);
  std::size_t begin = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    // Runs differ in length by one point at most; together they cover the series exactly.
    const std::size_t end = (c + 1) * n / columns;
    const ColumnExtremes column = extremes_of(min_max, values.data(), begin, end);
    begin = end;
    if (column.first == inf) continue;
    reduction.low = std::min(reduction.low, column.low);
    reduction.high = std::max(reduction.high, column.high);
    // The four in time order, each once.
    const double picks[4] = {column.first, std::min(column.low_at, column.high_at),
                             std::max(column.low_at, column.high_at), column.last};
    for (const double pick : picks) {
      const auto at = static_cast<std::size_t>(pick);
      if (reduction.indices.empty() || reduction.indices.back() < at) {
        reduction.indices.push_back(at);
      }
    }
  }
  return reduction;
}

std::vector<std::size_t> coarsen(std::span<const double> values, std::span<const std::size_t> kept,
                                 std::size_t columns) {
  const std::size_t n = values.size();
  if (columns == 0) columns = 1;
  if (n <= 4 * columns) return {kept.begin(), kept.end()};
  std::vector<std::size_t> coarse;
  coarse.reserve(4 * columns);
  std::size_t k = 0;
  for (std::size_t c = 0; c < columns && k < kept.size(); ++c) {
    const std::size_t end = (c + 1) * n / columns;
    if (kept[k] >= end) continue;
    // Every finer column kept its first, lowest, highest and last point, so this column's four
    // are among the points kept in it; the earliest of equal values is the earliest kept.
    const std::size_t first = kept[k];
    std::size_t lowest = first, highest = first, last = first;
    for (; k < kept.size() && kept[k] < end; ++k) {
      const std::size_t i = kept[k];
      if (values[i] < values[lowest]) lowest = i;
      if (values[i] > values[highest]) highest = i;
      last = i;
    }
    for (const std::size_t pick :
         {first, std::min(lowest, highest), std::max(lowest, highest), last}) {
      if (coarse.empty() || coarse.back() < pick) coarse.push_back(pick);
    }
  }
  return coarse;
}

}  // namespace orvasta
