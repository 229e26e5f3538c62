#pragma once
// A room's ventilation read back from a measured CO₂ curve. The readings are fitted with the
// model's continuous form, the physics a real room follows:
//   C(t) = C_ext + (C(0) − C_ext)·e^(−λt) + (G/λ)·(1 − e^(−λt)),
// λ the air-change rate (per hour) and G the generation (ppm per hour). The window's
// minute-by-minute step is the discrete form of the same equation; ach_base() converts.

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace orvasta {

struct Reading {
  double hours = 0;  // time, in hours from any fixed origin
  double co2 = 0;    // ppm
};

// A figure with its 95 % interval.
struct Estimate {
  double value = 0;
  double low = 0;
  double high = 0;
};

// The two-sided 95 % quantile of Student's t distribution with `degrees` degrees of freedom
// (12.706... for 1, 1.95996... in the limit); NaN below 1.
[[nodiscard]] double t_quantile_975(double degrees);

// The rate to type as the window's "ACH base" so that its one-minute step, which multiplies
// the excess over the outdoor level by (1 − ACH/60), decays as e^(−λ/60): 60·(1 − e^(−λ/60)).
[[nodiscard]] double ach_base(double lambda_per_hour);

// The generation the model computes from occupants, their rate (L/h per person) and the volume
// (m³), in ppm per hour, rounded as run_model rounds it.
[[nodiscard]] double generation_ppm_per_hour(double occupants, double co2_rate, double volume);

// The continuous curve from an initial excess over the outdoor level, at `hours` after its
// start.
[[nodiscard]] double continuous_co2(double co2_external, double initial_excess, double lambda,
                                    double generation, double hours);

// One least-squares fit of the curve above to readings, in ppm.
struct CurveFit {
  Estimate lambda;                       // per hour
  Estimate initial_excess;               // C(0) − C_ext at the first reading, ppm
  std::optional<Estimate> generation;    // ppm per hour, when fitted
  std::optional<Estimate> asymptote;     // G/λ, ppm above the outdoor level, when G is fitted
  std::optional<Estimate> co2_external;  // ppm, when fitted
  double generation_used = 0;            // the fitted G or the fixed one
  // The residuals' lag-1 autocorrelation the intervals allow for (0: none found), and the
  // degrees of freedom of their t.
  double correlation = 0;
  double interval_degrees = 0;
  double r_squared = 0;    // 1 − residual / total sum of squares, in ppm
  double residual_sd = 0;  // ppm
  std::size_t points = 0;
  std::size_t degrees_of_freedom = 0;  // readings less parameters
  // ppm per hour, only in a fit asked to take a linear drift of the readings along.
  std::optional<Estimate> drift;
  double drift_standard_error = 0;
  std::vector<double> modelled;  // ppm at each reading
};

enum class CurveTerms {
  fixed_generation,   // λ and C(0); G given (0 for a decay)
  fitted_generation,  // λ, C(0) and G
};

struct CurveRequest {
  double co2_external = 400;
  CurveTerms terms = CurveTerms::fixed_generation;
  double generation = 0;  // ppm per hour, for fixed_generation
  bool with_drift = false;
  // The outdoor level fitted with λ, from co2_external; not with a fitted G, which it cannot
  // be told apart from.
  bool fit_co2_external = false;
};

// Time runs from the first reading. Gives none when the readings are too few for the terms
// (one more than the parameters) or the fit finds no finite minimum with λ > 0.
[[nodiscard]] std::optional<CurveFit> fit_curve(std::span<const Reading> readings,
                                                const CurveRequest& request);

// The decay's textbook fit: the straight line of ln(C − C_ext) against time, λ minus its slope,
// the interval from the line's standard error. Readings at or below the outdoor level are left
// out. Gives none for fewer than three usable readings.
[[nodiscard]] std::optional<Estimate> fit_log_line(std::span<const Reading> readings,
                                                   double co2_external);

// The median of the readings within 2.5 minutes either side of each reading.
[[nodiscard]] std::vector<double> moving_median_5_minutes(std::span<const Reading> readings);

// The readings' own noise (ppm), from the spread (median absolute deviation) of their second
// differences, which a smooth curve barely has and a jump hardly moves.
[[nodiscard]] double reading_noise(std::span<const Reading> readings);

// The decay's own window: the longest stretch (in time) where the moving median falls and
// stays above co2_external + 50 ppm; the first of equal ones. The median may waver back up by
// three times reading_noise() above the lowest level reached (with clean readings: not at
// all); the stretch runs from the last reading near its starting level to its lowest one.
// [first, last] indices; none when no stretch has two readings.
struct IndexRange {
  std::size_t first = 0;
  std::size_t last = 0;
};
[[nodiscard]] std::optional<IndexRange> automatic_decay_window(std::span<const Reading> readings,
                                                               double co2_external);

// The lowest mean over 60 minutes that start at a reading and lie within the readings; the
// mean of all of them when they span less. NaN for none.
[[nodiscard]] double lowest_hourly_mean(std::span<const Reading> readings);

enum class FitMethod { decay, mass_balance, steady_state };

struct VentilationRequest {
  FitMethod method = FitMethod::decay;
  double co2_external = 400;  // ppm
  double co2_rate = 7;        // L/h per person
  std::optional<double> occupants = std::nullopt;
  std::optional<double> volume = std::nullopt;  // m³
  bool fit_generation = false;                  // the mass balance fits G too
  // The outdoor level fitted with λ, from co2_external: the decay, the balance with G known,
  // the steady state with the volume (whose G is then known). Ignored elsewhere.
  bool fit_co2_external = false;
};

// What the fit's assumptions say about the readings.
struct FitWarnings {
  // The two halves of the window (by readings) give λ whose intervals do not overlap.
  std::optional<Estimate> first_half;
  std::optional<Estimate> second_half;
  bool lambda_changes = false;
  bool plateau_not_reached = false;  // steady state: the window ends before 3/λ
  bool few_points = false;           // fewer than 10 readings
  // Fewer than 20 readings, or a window shorter than 2/λ (the hours given): the interval
  // may not hold 95 %.
  std::optional<double> short_window;
  bool low_baseline = false;  // the file's lowest hourly mean is below 350 ppm
  // A linear drift of the readings that the curve does not explain (with G fixed; on the
  // plateau for the steady state): significant at 99 % and at least 1 % of the window's mean
  // level across the window. ppm per hour.
  std::optional<double> drift;
};

struct VentilationFit {
  FitMethod method = FitMethod::decay;
  std::size_t points = 0;
  double co2_external = 0;                      // ppm: the one given, or the fitted one
  std::optional<Estimate> co2_external_fitted;  // when fitted with λ
  // Per hour. For the steady state it is G over the steady excess and needs the volume.
  std::optional<Estimate> lambda;
  std::optional<double> ach_base;
  std::optional<Estimate> generation;  // ppm per hour, when fitted
  double generation_used = 0;          // ppm per hour
  std::optional<double> r_squared;
  std::optional<double> outdoor_air_per_person;  // L/s per person
  std::optional<double> steady_level;            // ppm, steady state: the rise's asymptote
  std::optional<double> plateau_start_hours;     // from the first reading of the window
  std::optional<std::size_t> plateau_first;      // the plateau's first reading in the window
  std::optional<double> approach_lambda;         // steady state: λ of the rise to the plateau
  std::vector<double> modelled;                  // ppm at each reading of the window
  FitWarnings warnings;
};

enum class FitFailure {
  too_few_points,   // fewer than 3 readings in the window
  needs_occupants,  // the method needs --ocupantes (and --volume for a fixed G)
  needs_volume,
  no_excess,  // a decay whose readings never rise above the outdoor level, or a steady
              // level less than 50 ppm above it
  no_fit,     // no finite minimum, or a figure that is not finite
  flat,       // every reading of the window the same
  rising,     // a decay whose readings climb
};

// `window` is what is fitted; `file` the whole file, for the baseline check. A fit that comes
// back holds only finite figures, and a λ whose interval starts at zero or above.
[[nodiscard]] std::variant<VentilationFit, FitFailure> fit_ventilation(
    std::span<const Reading> window, std::span<const Reading> file,
    const VentilationRequest& request);

}  // namespace orvasta
