#include "output/axis_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace orvasta {
namespace {

constexpr double largest = std::numeric_limits<double>::max();

// 10^exponent correctly rounded, read from its decimal text: pow is not correctly rounded in
// every C library, and a tick a rounding away from its power of ten leaves the data's end
// outside the axis.
double power_of_ten(int exponent) {
  const std::string text = "1e" + std::to_string(exponent);
  double power = 0;
  std::from_chars(text.data(), text.data() + text.size(), power);
  return power;
}

// The exponent of the largest power of ten at or below `value` (> 0), checked against the
// powers themselves: log10 is not correctly rounded in every C library.
int decade_of(double value) {
  int exponent = static_cast<int>(std::floor(std::log10(value)));
  // Powers of ten from 10^-323 to 10^308 are finite and non-zero.
  while (exponent < 308 && power_of_ten(exponent + 1) <= value) ++exponent;
  while (exponent > -323 && power_of_ten(exponent) > value) --exponent;
  return exponent;
}

}  // namespace

std::string label_format(double magnitude, double step) {
  const int step_exponent = decade_of(step);
  // A step of 2.5 × 10^e needs one digit more than its power of ten.
  const double mantissa = step / power_of_ten(step_exponent);
  const int extra = std::abs(mantissa - std::round(mantissa)) > 1e-6 ? 1 : 0;
  if (magnitude < 1e7 && step >= 1e-4) {
    return "%." + std::to_string(std::max(0, extra - step_exponent)) + "f";
  }
  const int exponent = magnitude > 0 ? decade_of(magnitude) : 0;
  return "%." + std::to_string(std::clamp(exponent - step_exponent + extra, 1, 15)) + "e";
}

AxisTicks axis_ticks(double low, double high) {
  const double magnitude = std::max(std::abs(low), std::abs(high));
  // Flat, or so narrow that its ticks would round together or be subnormal: some room around.
  if (!(high - low >= std::max(magnitude * 1e-9, 1e-300))) {
    const double centre = low / 2 + high / 2;
    const double pad = std::max(std::abs(centre) * 0.05, 1.0);
    low = centre - pad;
    high = centre + pad;
    // Near the ends of the double range the room goes where there is space for it.
    if (!std::isfinite(high)) high = centre, low = centre - 2 * pad;
    if (!std::isfinite(low)) low = centre, high = centre + 2 * pad;
  }
  if (!std::isfinite(high - low)) {
    low = std::max(low, -largest / 4);
    high = std::min(high, largest / 4);
  }
  // Divided before subtracting, so that the raw step is finite for any finite ends.
  const double raw_step = high / max_tick_intervals - low / max_tick_intervals;
  const double power = power_of_ten(decade_of(raw_step));
  for (const double scale : {1.0, 10.0, 100.0}) {
    for (const double mantissa : {1.0, 2.0, 2.5, 5.0}) {
      const double step = mantissa * power * scale;
      if (!std::isfinite(step)) break;
      if (step < raw_step * (1 - 1e-9)) continue;
      // A data end within rounding of a tick counts as on it.
      const double first = std::floor(low / step + 1e-9);
      const double last = std::ceil(high / step - 1e-9);
      const double intervals = last - first;
      if (intervals > max_tick_intervals) continue;
      AxisTicks ticks;
      ticks.min = first * step + 0.0;  // + 0.0: never a label "-0"
      ticks.max = last * step + 0.0;
      // The axis labels tick i as min + i × (max − min) / intervals, so that product must be
      // finite too; a larger step has fewer intervals.
      if (!std::isfinite(ticks.min) || !std::isfinite(ticks.max) ||
          !std::isfinite(intervals * (ticks.max - ticks.min))) {
        continue;
      }
      ticks.count = static_cast<int>(intervals) + 1;
      ticks.label_format = label_format(std::max(std::abs(ticks.min), std::abs(ticks.max)), step);
      return ticks;
    }
  }
  // No round ticks fit below the largest double: the ends themselves, as many ticks between
  // them as the labels' arithmetic allows.
  int intervals = max_tick_intervals;
  while (intervals > 1 && !std::isfinite(intervals * (high - low))) --intervals;
  AxisTicks ticks{low, high, intervals + 1, {}};
  ticks.label_format = label_format(std::max(std::abs(low), std::abs(high)),
                                    (high / intervals - low / intervals) / 10);
  return ticks;
}

}  // namespace orvasta
