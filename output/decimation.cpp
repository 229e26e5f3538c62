#include "output/decimation.h"

#include <cmath>

namespace orvasta {

std::vector<std::size_t> decimation_indices(std::span<const double> values, std::size_t columns) {
  std::vector<std::size_t> kept;
  const std::size_t n = values.size();
  if (columns == 0) columns = 1;
  if (n <= 4 * columns) {
    kept.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (std::isfinite(values[i])) kept.push_back(i);
    }
    return kept;
  }
  kept.reserve(4 * columns);
  std::size_t begin = 0;
  for (std::size_t column = 0; column < columns; ++column) {
    // Runs differ in length by one point at most; together they cover the series exactly.
    const std::size_t end = (column + 1) * n / columns;
    std::size_t first = end, last = end, lowest = end, highest = end;
    for (std::size_t i = begin; i < end; ++i) {
      const double v = values[i];
      if (!std::isfinite(v)) continue;
      if (first == end) first = lowest = highest = i;
      if (v < values[lowest]) lowest = i;
      if (v > values[highest]) highest = i;
      last = i;
    }
    begin = end;
    if (first == end) continue;
    // The four in time order, each once.
    std::size_t picks[4] = {first, lowest < highest ? lowest : highest,
                            lowest < highest ? highest : lowest, last};
    for (std::size_t pick : picks) {
      if (kept.empty() || kept.back() < pick) kept.push_back(pick);
    }
  }
  return kept;
}

}  // namespace orvasta
