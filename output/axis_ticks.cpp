#include "output/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvasta {
namespace {

constexpr double largest = std::numeric_limits<double>::max();

}  // namespace

std::string label_format(double magnitude, double step) {
  const int step_exponent = static_cast<int>(std::floor(std::log10(step)));
  // A step of 2.5 × 10^e needs one digit more than its power of ten.
  const double mantissa = step / std::pow(10.0, step_exponent);
  const int extra = std::abs(mantissa - std::round(mantissa)) > 1e-6 ? 1 : 0;
  if (magnitude < 1e7 && step >= 1e-4) {
    return "%." + std::to_string(std::max(0, extra - step_exponent)) + "f";
  }
  const int exponent = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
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
  const double power = std::pow(10.0, std::floor(std::log10(raw_step)));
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
