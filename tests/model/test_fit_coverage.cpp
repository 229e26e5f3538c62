// The 95 % intervals of the ventilation fit, counted: curves made by the continuous model with a
// known λ, a sensor's Gaussian noise, and readings rounded to whole ppm, fitted 1,000 times per
// cell of a grid of noise, sampling step and λ. In every cell the interval holds the true λ in
// 925 to 975 runs (the binomial spread of 950 is ±14), the headline λ's median signed error is
// within ±0.5 % (or three times the median's own sampling spread, where that is larger), and
// at most 2 % of the runs are refused. Built only without the sanitizers.
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/fit.h"
#include "tests/support/noise.h"

using namespace orvasta;
using orvasta::testing::Noise;

namespace {

constexpr double outdoor = 420;
constexpr int runs = 1000;

enum class Method { decay, balance, balance_fitted_generation, steady_state };

// The outdoor level given, or fitted with λ from the lowest hourly mean, as the command does.
enum class Outdoor { given, fitted };

// 25 people at 12 L/h in 180 m³.
double lesson_generation() { return generation_ppm_per_hour(25, 12, 180); }

struct Cell {
  int held = 0;
  int refused = 0;
  double median_error = 0;       // relative
  double median_half_width = 0;  // of the interval, relative
};

// A decay starts 800 ppm above the outdoor level and lasts 2/λ; a lesson starts from the
// outdoor level and lasts 2/λ (the balance) or 5/λ (the steady state); each at least 20
// readings.
Cell run_cell(Method method, Outdoor outdoor_level, double sd, double step_minutes, double lambda,
              std::uint64_t seed) {
  const double step = step_minutes / 60;
  const double lasting = method == Method::steady_state ? 5 / lambda : 2 / lambda;
  const int steps = std::max(19, static_cast<int>(std::ceil(lasting / step - 1e-9)));
  const bool decay = method == Method::decay;
  const double generation = decay ? 0 : lesson_generation();
  std::vector<Reading> clean;
  for (int k = 0; k <= steps; ++k) {
    const double t = k * step;
    clean.push_back({t, continuous_co2(outdoor, decay ? 800 : 0, lambda, generation, t)});
  }
  VentilationRequest request{.co2_external = outdoor, .co2_rate = 12};
  if (method == Method::decay) {
    request.method = FitMethod::decay;
  } else if (method == Method::steady_state) {
    request = {.method = FitMethod::steady_state,
               .co2_external = outdoor,
               .co2_rate = 12,
               .occupants = 25,
               .volume = 180};
  } else {
    request = {.method = FitMethod::mass_balance,
               .co2_external = outdoor,
               .co2_rate = 12,
               .occupants = 25,
               .volume = 180,
               .fit_generation = method == Method::balance_fitted_generation};
  }
  Noise noise(seed);
  Cell cell;
  std::vector<double> errors;
  std::vector<double> widths;
  std::vector<Reading> readings;
  for (int run = 0; run < runs; ++run) {
    readings = clean;
    for (Reading& r : readings) r.co2 = std::round(r.co2 + noise.gaussian(sd));
    if (outdoor_level == Outdoor::fitted) {
      request.fit_co2_external = true;
      request.co2_external = lowest_hourly_mean(readings);
    }
    const auto fitted = fit_ventilation(readings, readings, request);
    const auto* fit = std::get_if<VentilationFit>(&fitted);
    if (!fit || !fit->lambda) {
      ++cell.refused;
      continue;
    }
    cell.held += fit->lambda->low <= lambda && lambda <= fit->lambda->high;
    errors.push_back(fit->lambda->value / lambda - 1);
    widths.push_back((fit->lambda->high - fit->lambda->low) / 2 / lambda);
  }
  if (!errors.empty()) {
    const auto middle = errors.begin() + static_cast<std::ptrdiff_t>(errors.size() / 2);
    std::nth_element(errors.begin(), middle, errors.end());
    cell.median_error = *middle;
    const auto half = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), half, widths.end());
    cell.median_half_width = *half;
  }
  return cell;
}

void grid() {
  QTest::addColumn<double>("sd");
  QTest::addColumn<double>("step");
  QTest::addColumn<double>("lambda");
  for (const double sd : {2.0, 10.0, 30.0}) {
    for (const double step : {1.0, 5.0, 10.0}) {
      for (const double lambda : {0.2, 0.6, 2.0, 8.0}) {
        if (lambda * step / 60 > 0.5 + 1e-12) continue;
        QTest::addRow("σ %g ppm, every %g min, λ %g", sd, step, lambda) << sd << step << lambda;
      }
    }
  }
}

void check(Method method, Outdoor outdoor_level = Outdoor::given) {
  QFETCH(double, sd);
  QFETCH(double, step);
  QFETCH(double, lambda);
  const auto seed = static_cast<std::uint64_t>(1000 * static_cast<int>(method) +
                                               50000 * static_cast<int>(outdoor_level) + 100 * sd +
                                               10 * step + 1000 * lambda);
  const Cell cell = run_cell(method, outdoor_level, sd, step, lambda, seed);
  qInfo("held %d of %d, median error %+.3f %% (interval ±%.1f %%), refused %d", cell.held, runs,
        100 * cell.median_error, 100 * cell.median_half_width, cell.refused);
  QVERIFY2(cell.held >= 925 && cell.held <= 975, qPrintable(QString::number(cell.held)));
  // The median of 1,000 runs has its own spread, 1.2533·SE/√1000 with SE λ's standard error
  // (the half-width over t ≈ 2): where the noise makes λ uncertain by more than about 10 %, ±0.5 %
  // is within chance, and the bound is three of those spreads instead.
  const double median_spread = 1.2533 * cell.median_half_width / 2 / std::sqrt(double{runs});
  const double bound = std::max(0.005, 3 * median_spread);
  QVERIFY2(std::abs(cell.median_error) <= bound,
           qPrintable(QString("%1 beyond %2").arg(cell.median_error).arg(bound)));
  QVERIFY2(cell.refused <= runs / 50, qPrintable(QString::number(cell.refused)));
}

// Noise that follows itself from one reading to the next, x(k) = ρ·x(k−1) + e(k), its spread sd.
std::vector<double> correlated_noise(Noise& noise, std::size_t count, double rho, double sd) {
  std::vector<double> values(count);
  double x = noise.gaussian(sd);
  for (double& v : values) {
    v = x;
    x = rho * x + noise.gaussian(sd * std::sqrt(1 - rho * rho));
  }
  return values;
}

}  // namespace

class TestFitCoverage : public QObject {
  Q_OBJECT

 private slots:
  void decay_data() { grid(); }
  void decay() { check(Method::decay); }
  void balance_data() { grid(); }
  void balance() { check(Method::balance); }
  void balance_fitted_generation_data() { grid(); }
  void balance_fitted_generation() { check(Method::balance_fitted_generation); }
  void steady_state_data() { grid(); }
  void steady_state() { check(Method::steady_state); }
  void decay_outdoor_fitted_data() { grid(); }
  void decay_outdoor_fitted() { check(Method::decay, Outdoor::fitted); }
  void balance_outdoor_fitted_data() { grid(); }
  void balance_outdoor_fitted() { check(Method::balance, Outdoor::fitted); }
  void steady_state_outdoor_fitted_data() { grid(); }
  void steady_state_outdoor_fitted() { check(Method::steady_state, Outdoor::fitted); }

  // AR(1) noise of ρ 0.7 at the sampling step, 10 ppm, every minute, λ 0.6 over 4 hours (241
  // readings) and λ 2 over 100 minutes: the widened interval holds the true λ in at least 900
  // of 1000 runs.
  void correlated_noise_widens_the_interval_data() {
    QTest::addColumn<bool>("balance");
    QTest::addColumn<double>("lambda");
    QTest::addColumn<double>("hours");
    QTest::newRow("decay, λ 0.6") << false << 0.6 << 4.0;
    QTest::newRow("decay, λ 2, 101 readings") << false << 2.0 << 100 / 60.0;
    QTest::newRow("balance, λ 0.6") << true << 0.6 << 4.0;
  }

  void correlated_noise_widens_the_interval() {
    QFETCH(bool, balance);
    QFETCH(double, lambda);
    QFETCH(double, hours);
    const double generation = balance ? lesson_generation() : 0;
    std::vector<Reading> clean;
    for (int k = 0; k <= static_cast<int>(std::lround(hours * 60)); ++k) {
      clean.push_back(
          {k / 60.0, continuous_co2(outdoor, balance ? 0 : 800, lambda, generation, k / 60.0)});
    }
    const CurveRequest request{.co2_external = outdoor, .generation = generation};
    Noise noise(balance ? 71 : 70);
    int held = 0;
    for (int run = 0; run < runs; ++run) {
      std::vector<Reading> readings = clean;
      const auto added = correlated_noise(noise, readings.size(), 0.7, 10);
      for (std::size_t i = 0; i < readings.size(); ++i) {
        readings[i].co2 = std::round(readings[i].co2 + added[i]);
      }
      const auto fit = fit_curve(readings, request);
      QVERIFY(fit);
      held += fit->lambda.low <= lambda && lambda <= fit->lambda.high;
    }
    qInfo("held %d of %d", held, runs);
    QVERIFY2(held >= 900 && held <= 975, qPrintable(QString::number(held)));
  }

  // A decay whose rate halves half-way (an air-conditioner switched off), 10 ppm of noise:
  // the change is warned about in at least 38 of 40 runs.
  void a_change_of_ventilation_is_still_caught() {
    std::vector<Reading> clean;
    for (int k = 0; k <= 180; ++k) {
      const double t = k / 60.0;
      const double c = t <= 1.5 ? continuous_co2(outdoor, 1600, 1.2, 0, t)
                                : continuous_co2(outdoor, 1600 * std::exp(-1.8), 0.6, 0, t - 1.5);
      clean.push_back({t, c});
    }
    Noise noise(40);
    int caught = 0;
    for (int run = 0; run < 40; ++run) {
      std::vector<Reading> readings = clean;
      for (Reading& r : readings) r.co2 = std::round(r.co2 + noise.gaussian(10));
      const auto fitted = fit_ventilation(readings, readings, {.co2_external = outdoor});
      caught += std::get<VentilationFit>(fitted).warnings.lambda_changes;
    }
    qInfo("caught %d of 40", caught);
    QVERIFY2(caught >= 38, qPrintable(QString::number(caught)));
  }
};

QTEST_GUILESS_MAIN(TestFitCoverage)
#include "test_fit_coverage.moc"
