/*
 * Boils a CO₂ series down to exposure figures through running sums, keeping no reading but the
 * last. add books each step of time to the earlier of two readings, while add_spans folds in
 * values already summed; both feed the same sums and the same open stretch. close_stretch settles
 * that stretch against the longest so far, and figures turns the sums into means.
 */
#include "model/reference.h"

namespace orvasta {
namespace {

constexpr double milliseconds_per_minute = 60'000;

}  // namespace

// With a 60,000 ms step, 180,000 ms between readings still counts and anything longer is a gap. A
// step of zero or less makes every advance in time a gap.
ReferenceTally::ReferenceTally(double outdoor_ppm, std::int64_t step_ms)
    : longest_gap_ms_(3 * (step_ms > 0 ? step_ms : 0)) {
  f_.outdoor_ppm = outdoor_ppm;
  f_.reference_ppm = outdoor_ppm + reference_above_outdoor_ppm;
}

void ReferenceTally::close_stretch() {
  // Strictly longer, so the first of equal stretches stays, and one that stands for no time is
  // never recorded.
  if (in_stretch_ && stretch_minutes_ > f_.longest_above_minutes) {
    f_.longest_above_minutes = stretch_minutes_;
    f_.longest_from_clock_ms = stretch_from_clock_;
    f_.longest_to_clock_ms = stretch_to_clock_;
  }
  in_stretch_ = false;
  stretch_minutes_ = 0;
}

void ReferenceTally::add(const ReferenceReading& reading) {
  // The elapsed time is booked before the new reading is judged, because in_stretch_ still
  // describes the last reading here.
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
  // The test for no readings lets a first value at or below the initial 0 set the peak.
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

void ReferenceTally::add_spans(const SpanBatch& batch, std::int64_t first_clock_ms,
                               std::int64_t span_ms, double outdoor_ppm, bool flagged) {
  if (batch.count == 0) return;
  if (f_.readings == 0 || batch.peak_ppm > f_.peak_ppm) {
    f_.peak_ppm = batch.peak_ppm;
    f_.peak_clock_ms = first_clock_ms + batch.peak_at * span_ms;
  }
  f_.readings += batch.count;
  plain_sum_ += batch.sum_ppm;
  // Values without time count towards the peak and plain mean, and leave an open stretch as it is.
  if (span_ms <= 0) return;
  const double minutes = static_cast<double>(span_ms) / milliseconds_per_minute;
  const double count = static_cast<double>(batch.count);
  f_.counted_minutes += count * minutes;
  weighted_sum_ += batch.sum_ppm * minutes;
  if (flagged) {
    f_.flagged_minutes += count * minutes;
    flagged_sum_ += batch.sum_ppm * minutes;
    flagged_excess_sum_ += (batch.sum_ppm - count * outdoor_ppm) * minutes;
  }
  f_.minutes_above += static_cast<double>(batch.above) * minutes;
  f_.ppm_hours_above += batch.excess_sum_ppm * minutes / 60;

  // The value at `index` ends its span at this clock time.
  const auto clock_at = [&](std::int64_t index) { return first_clock_ms + index * span_ms; };
  // A run of `length` values above the limit, the last at `last`, joins the stretch in hand.
  const auto extend = [&](std::int64_t length, std::int64_t last) {
    if (length == 0) return;
    if (!in_stretch_) {
      in_stretch_ = true;
      // With first clock and span both 60,000, a run of 2 ending at index 2 goes from 60,000 to
      // 180,000.
      stretch_from_clock_ = clock_at(last - length + 1) - span_ms;
      stretch_minutes_ = 0;
    }
    stretch_minutes_ += static_cast<double>(length) * minutes;
    stretch_to_clock_ = clock_at(last);
  };
  if (!batch.ended_leading) {
    extend(batch.run, batch.count - 1);  // above from the first value to the last
    return;
  }
  // The leading run may continue the previous batch's stretch; when its length is 0, the close
  // below still ends that stretch.
  extend(batch.leading_above, batch.leading_above - 1);
  close_stretch();
  // Shorter middle runs can't be the longest, so one is enough.
  extend(batch.longest, batch.longest_end - 1);
  close_stretch();
  // Left open, so that the next batch can extend it.
  extend(batch.run, batch.count - 1);
}

std::optional<ReferenceFigures> ReferenceTally::figures() const {
  if (f_.readings == 0) return std::nullopt;
  // Closing a copy counts the unfinished stretch without ending it for later readings.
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
