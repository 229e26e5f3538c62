#include "model/reference.h"

namespace orvasta {
namespace {

constexpr double milliseconds_per_minute = 60'000;

}  // namespace

ReferenceTally::ReferenceTally(double outdoor_ppm, std::int64_t step_ms)
    : longest_gap_ms_(3 * (step_ms > 0 ? step_ms : 0)) {
  f_.outdoor_ppm = outdoor_ppm;
  f_.reference_ppm = outdoor_ppm + reference_above_outdoor_ppm;
}

void ReferenceTally::close_stretch() {
  if (in_stretch_ && stretch_minutes_ > f_.longest_above_minutes) {
    f_.longest_above_minutes = stretch_minutes_;
    f_.longest_from_clock_ms = stretch_from_clock_;
    f_.longest_to_clock_ms = stretch_to_clock_;
  }
  in_stretch_ = false;
  stretch_minutes_ = 0;
}

void ReferenceTally::add(const ReferenceReading& reading) {
  if (last_) {
    const std::int64_t step = reading.instant_ms - last_->instant_ms;
    if (step > longest_gap_ms_) {
      close_stretch();  // a gap: the last reading stands for nothing
    } else if (step > 0) {
      const double minutes = static_cast<double>(step) / milliseconds_per_minute;
      f_.counted_minutes += minutes;
      weighted_sum_ += last_->co2_ppm * minutes;
      if (in_stretch_) {
        f_.minutes_above += minutes;
        f_.ppm_hours_above += (last_->co2_ppm - f_.reference_ppm) * minutes / 60;
        stretch_minutes_ += minutes;
        stretch_to_clock_ = last_->clock_ms + step;
      }
    }
  }
  if (f_.readings == 0 || reading.co2_ppm > f_.peak_ppm) {
    f_.peak_ppm = reading.co2_ppm;
    f_.peak_clock_ms = reading.clock_ms;
  }
  ++f_.readings;
  plain_sum_ += reading.co2_ppm;
  if (reading.co2_ppm > f_.reference_ppm) {
    if (!in_stretch_) {
      in_stretch_ = true;
      stretch_from_clock_ = reading.clock_ms;
      stretch_to_clock_ = reading.clock_ms;
      stretch_minutes_ = 0;
    }
  } else {
    close_stretch();
  }
  last_ = reading;
}

void ReferenceTally::add_span(const SpanReading& reading) {
  const double co2 = reading.co2_ppm;
  if (f_.readings == 0 || co2 > f_.peak_ppm) {
    f_.peak_ppm = co2;
    f_.peak_clock_ms = reading.clock_ms;
  }
  ++f_.readings;
  plain_sum_ += co2;
  if (reading.span_ms <= 0) return;
  const double minutes = static_cast<double>(reading.span_ms) / milliseconds_per_minute;
  f_.counted_minutes += minutes;
  weighted_sum_ += co2 * minutes;
  if (reading.flagged) {
    f_.flagged_minutes += minutes;
    flagged_sum_ += co2 * minutes;
    flagged_excess_sum_ += (co2 - reading.outdoor_ppm) * minutes;
  }
  if (co2 > reading.limit_ppm) {
    f_.minutes_above += minutes;
    f_.ppm_hours_above += (co2 - reading.limit_ppm) * minutes / 60;
    if (!in_stretch_) {
      in_stretch_ = true;
      stretch_from_clock_ = reading.clock_ms - reading.span_ms;
      stretch_minutes_ = 0;
    }
    stretch_minutes_ += minutes;
    stretch_to_clock_ = reading.clock_ms;
  } else {
    close_stretch();
  }
}

std::optional<ReferenceFigures> ReferenceTally::figures() const {
  if (f_.readings == 0) return std::nullopt;
  ReferenceTally done = *this;
  done.close_stretch();
  ReferenceFigures figures = done.f_;
  figures.fraction_above =
      figures.counted_minutes > 0 ? figures.minutes_above / figures.counted_minutes : 0;
  figures.mean_ppm = figures.counted_minutes > 0
                         ? weighted_sum_ / figures.counted_minutes
                         : plain_sum_ / static_cast<double>(figures.readings);
  if (figures.flagged_minutes > 0) {
    figures.flagged_mean_ppm = flagged_sum_ / figures.flagged_minutes;
    figures.flagged_mean_above_outdoor_ppm = flagged_excess_sum_ / figures.flagged_minutes;
  }
  return figures;
}

}  // namespace orvasta
