#pragma once
// The chart's axis arithmetic: round ticks for a range of values and the printf format that
// labels them, from the two ends alone. Plain C++: both the screen and the image take it.

#include <string>

namespace orvasta {

// At most this many intervals between ticks: seven labels of "1000000" still fit side by side
// under the plot on screen.
inline constexpr int max_tick_intervals = 6;

struct AxisTicks {
  double min = 0, max = 1;
  int count = 2;             // ticks, both ends included
  std::string label_format;  // printf format of one double, e.g. "%.0f" or "%.2e"
  bool operator==(const AxisTicks&) const = default;
};

// The printf format that tells ticks `step` apart on an axis reaching `magnitude`: fixed decimals
// in the ordinary range, otherwise scientific notation with as many digits as the step needs.
std::string label_format(double magnitude, double step);

// Round ticks at 1, 2, 2.5 or 5 times a power of ten covering [low, high] (finite, low <= high).
// Ranges without distinct ticks are widened, ranges wider than a double can span are cut, so
// every tick and the span between the ends are finite.
AxisTicks axis_ticks(double low, double high);

}  // namespace orvasta
