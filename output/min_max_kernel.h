#pragma once
// The one body of every packed min-max pass, over an instruction set's Ops: the vector type V,
// width, load (unaligned), store (unaligned), set1, min and max. min(value, acc) and
// max(value, acc) must give their second operand when either is NaN (minpd and maxpd do), so a
// NaN never enters an accumulator. Included only by the files built for one set.

#include <cstddef>
#include <limits>

namespace orvasta::reduction {

// The lanes' values folded in pairs, as a tree: the same order for every width.
template <int Width, class Pick>
double fold_lanes(const double* lanes, Pick pick) {
  if constexpr (Width == 1) {
    return lanes[0];
  } else {
    return pick(fold_lanes<Width / 2>(lanes, pick), fold_lanes<Width / 2>(lanes + Width / 2, pick));
  }
}

// Four pairs of independent accumulators, 4 × width values an iteration, and no branch.
template <class Ops>
void min_max_by(const double* values, std::size_t begin, std::size_t end, double& low,
                double& high) {
  using V = typename Ops::V;
  constexpr std::size_t step = 4 * Ops::width;
  constexpr double inf = std::numeric_limits<double>::infinity();
  V low0 = Ops::set1(inf), low1 = low0, low2 = low0, low3 = low0;
  V high0 = Ops::set1(-inf), high1 = high0, high2 = high0, high3 = high0;
  std::size_t i = begin;
  for (; i + step <= end; i += step) {
    const V a = Ops::load(values + i), b = Ops::load(values + i + Ops::width);
    const V c = Ops::load(values + i + 2 * Ops::width);
    const V d = Ops::load(values + i + 3 * Ops::width);
    low0 = Ops::min(a, low0), low1 = Ops::min(b, low1);
    low2 = Ops::min(c, low2), low3 = Ops::min(d, low3);
    high0 = Ops::max(a, high0), high1 = Ops::max(b, high1);
    high2 = Ops::max(c, high2), high3 = Ops::max(d, high3);
  }
  double lows[Ops::width], highs[Ops::width];
  Ops::store(lows, Ops::min(Ops::min(low0, low1), Ops::min(low2, low3)));
  Ops::store(highs, Ops::max(Ops::max(high0, high1), Ops::max(high2, high3)));
  // As std::min and std::max pick, spelled out: an inline function of the library compiled
  // here would carry this file's instruction set to every caller the linker gives it.
  low = fold_lanes<Ops::width>(lows, [](double x, double y) { return y < x ? y : x; });
  high = fold_lanes<Ops::width>(highs, [](double x, double y) { return x < y ? y : x; });
  for (; i < end; ++i) {
    const double v = values[i];
    low = v < low ? v : low;
    high = v > high ? v : high;
  }
}

}  // namespace orvasta::reduction
