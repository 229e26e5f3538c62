// The ventilation fit on curves made here: the closed form, the window's own minute steps, and
// the same with a sensor's noise and drift.
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/fit.h"
#include "model/scenario.h"
#include "tests/support/noise.h"

using namespace orvasta;
using orvasta::testing::Noise;

namespace {

constexpr double outdoor = 420;

#define COMPARE_RELATIVE(actual, expected, tolerance)                         \
  QVERIFY2(std::abs((actual) - (expected)) <= (tolerance)*std::abs(expected), \
           qPrintable(QString("%1 against %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)))

// Readings every `step_minutes` over `hours` from the closed form.
std::vector<Reading> closed_form(double initial_excess, double lambda, double generation,
                                 double step_minutes, double hours) {
  std::vector<Reading> readings;
  for (int k = 0; k * step_minutes <= hours * 60 + 1e-9; ++k) {
    const double t = k * step_minutes / 60;
    readings.push_back({t, continuous_co2(outdoor, initial_excess, lambda, generation, t)});
  }
  return readings;
}

ScenarioInputs closed_room(double ach, double co2_initial, std::int64_t occupants,
                           std::int64_t minutes) {
  ScenarioInputs inputs;
  inputs.volume = 220;
  inputs.ach = ach;
  inputs.co2_external = outdoor;
  inputs.co2_initial = co2_initial;
  inputs.occupants = occupants;
  inputs.minutes = minutes;
  inputs.co2_rate = 7;
  return inputs;
}

std::vector<Reading> minutes_of(const SimulationResult& result) {
  std::vector<Reading> readings;
  for (std::size_t i = 0; i < result.co2.size(); ++i) {
    readings.push_back({static_cast<double>(i) / 60, result.co2[i]});
  }
  return readings;
}

VentilationFit fit_ok(const std::vector<Reading>& readings, const VentilationRequest& request) {
  auto fitted = fit_ventilation(readings, readings, request);
  if (!std::holds_alternative<VentilationFit>(fitted)) qFatal("the fit failed");
  return std::get<VentilationFit>(fitted);
}

bool holds(const Estimate& e, double value) { return e.low <= value && value <= e.high; }

}  // namespace

class TestFit : public QObject {
  Q_OBJECT

 private slots:
  // Hand-written: a wrong quantile makes every interval wrong by the same factor.
  void t_quantiles_data() {
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("quantile");
    QTest::newRow("1") << 1.0 << 12.706204736174707;
    QTest::newRow("2") << 2.0 << 4.302652729749464;
    QTest::newRow("5") << 5.0 << 2.570581835636314;
    QTest::newRow("10") << 10.0 << 2.2281388519862744;
    QTest::newRow("30") << 30.0 << 2.0422724563012373;
    QTest::newRow("100") << 100.0 << 1.983971518523552;
    QTest::newRow("1e6") << 1e6 << 1.9599663568141068;
  }

  void t_quantiles() {
    QFETCH(double, degrees);
    QFETCH(double, quantile);
    COMPARE_RELATIVE(t_quantile_975(degrees), quantile, 1e-12);
    QVERIFY(std::isnan(t_quantile_975(0.5)));
  }

  // A table of rooms, each curve made by the closed form, fitted back to what made it.
  void closed_form_fits_back_data() {
    QTest::addColumn<double>("lambda");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("build_up");
    for (const double lambda : {0.1, 0.3, 1.0, 3.0, 10.0}) {
      for (const double step : {1.0, 5.0, 10.0}) {
        for (const bool build_up : {false, true}) {
          QTest::addRow("%s, λ %g, every %g min", build_up ? "build-up" : "decay", lambda, step)
              << lambda << step << build_up;
        }
      }
    }
  }

  void closed_form_fits_back() {
    QFETCH(double, lambda);
    QFETCH(double, step);
    QFETCH(bool, build_up);
    // 30 people in 220 m³ at 7 L/h, from the outdoor level; or an empty room from 2000 ppm.
    const double generation = build_up ? generation_ppm_per_hour(30, 7, 220) : 0;
    const double excess = build_up ? 0 : 1580;
    const auto readings = closed_form(excess, lambda, generation, step, 4);

    const auto fixed = fit_curve(readings, {.co2_external = outdoor, .generation = generation});
    QVERIFY(fixed);
    COMPARE_RELATIVE(fixed->lambda.value, lambda, 1e-9);
    QVERIFY(holds(fixed->lambda, lambda));

    const auto both =
        fit_curve(readings, {.co2_external = outdoor, .terms = CurveTerms::fitted_generation});
    QVERIFY(both && both->generation);
    COMPARE_RELATIVE(both->lambda.value, lambda, 1e-9);
    if (build_up) {
      COMPARE_RELATIVE(both->generation->value, generation, 1e-9);
    } else {
      QVERIFY(std::abs(both->generation->value) <= 1e-9 * excess * lambda);
    }

    // The outdoor level fitted with λ, from a guess 20 ppm off; with G fitted too it is not
    // told apart from G/λ.
    const auto outdoor_fitted = fit_curve(
        readings, {.co2_external = 400, .generation = generation, .fit_co2_external = true});
    QVERIFY(outdoor_fitted && outdoor_fitted->co2_external);
    COMPARE_RELATIVE(outdoor_fitted->co2_external->value, outdoor, 1e-9);
    COMPARE_RELATIVE(outdoor_fitted->lambda.value, lambda, 1e-7);
    QVERIFY(!fit_curve(
        readings,
        {.co2_external = 400, .terms = CurveTerms::fitted_generation, .fit_co2_external = true}));

    // The same through the methods.
    VentilationRequest request{.co2_external = outdoor, .occupants = 30, .volume = 220};
    request.method = build_up ? FitMethod::mass_balance : FitMethod::decay;
    const VentilationFit fit = fit_ok(readings, request);
    COMPARE_RELATIVE(fit.lambda->value, lambda, 1e-9);
    COMPARE_RELATIVE(*fit.ach_base, ach_base(lambda), 1e-9);
    COMPARE_RELATIVE(*fit.outdoor_air_per_person, 220 * lambda * 1000 / 3600 / 30, 1e-9);
    QVERIFY(*fit.r_squared > 1 - 1e-12);
    QVERIFY(!fit.warnings.lambda_changes && !fit.warnings.drift && !fit.warnings.few_points);
  }

  // The window steps minute by minute: an empty room's decay made by run_model gives back as
  // its ACH base the rate that made it.
  void stepped_decay_gives_back_its_rate_data() {
    QTest::addColumn<double>("ach");
    for (const double ach : {0.1, 0.3, 1.0, 2.5, 6.0, 12.0}) QTest::addRow("ACH %g", ach) << ach;
  }

  void stepped_decay_gives_back_its_rate() {
    QFETCH(double, ach);
    const auto readings = minutes_of(run_model(closed_room(ach, 2000, 0, 180)));
    const VentilationFit fit =
        fit_ok(readings, {.method = FitMethod::decay, .co2_external = outdoor});
    COMPARE_RELATIVE(*fit.ach_base, ach, 1e-9);
    COMPARE_RELATIVE(fit.lambda->value, -60 * std::log1p(-ach / 60), 1e-9);
  }

  // The window's step is the continuous model with λ_d = −60·ln(1 − a/60) and the generation
  // scaled by λ_d/a; with G fixed from the occupants, a room stepped at ACH a therefore stays
  // within G·(1/a − 1/λ_d) ppm of the continuous curve of λ_d (≈ G/120: half a minute's
  // generation), and the least-squares fit does at least as well in its root-mean-square
  // residual. Typed back into the window, the ACH base of a fitted λ gives a curve within
  // G·(1/ACH base − 1/λ) ppm of the fitted one, at every minute.
  void stepped_and_continuous_within_the_bound_data() {
    QTest::addColumn<double>("ach");
    QTest::addColumn<double>("initial");
    QTest::addColumn<qint64>("minutes");
    for (const double ach : {0.1, 1.0, 3.0, 10.0, 30.0}) {
      for (const double initial : {420.0, 3000.0}) {
        for (const qint64 minutes : {30, 480}) {
          QTest::addRow("ACH %g from %g ppm, %lld min", ach, initial, minutes)
              << ach << initial << minutes;
        }
      }
    }
  }

  void stepped_and_continuous_within_the_bound() {
    QFETCH(double, ach);
    QFETCH(double, initial);
    QFETCH(qint64, minutes);
    const SimulationResult stepped = run_model(closed_room(ach, initial, 30, minutes));
    const double generation = stepped.co2_generation_rate;
    const double lambda_d = -60 * std::log1p(-ach / 60);
    const double bound = generation * (1 / ach - 1 / lambda_d);
    QVERIFY(bound >= generation / 120 && bound <= generation / 120 * (1 + lambda_d / 360));

    const auto readings = minutes_of(stepped);
    double worst = 0;
    for (const Reading& r : readings) {
      const double c = continuous_co2(outdoor, initial - outdoor, lambda_d, generation, r.hours);
      worst = std::max(worst, std::abs(r.co2 - c));
    }
    QVERIFY2(worst <= bound * (1 + 1e-9), qPrintable(QString("%1 > %2").arg(worst).arg(bound)));

    const auto fit = fit_curve(readings, {.co2_external = outdoor, .generation = generation});
    QVERIFY(fit);
    QVERIFY(fit->residual_sd * std::sqrt(static_cast<double>(fit->degrees_of_freedom) /
                                         static_cast<double>(fit->points)) <=
            bound * (1 + 1e-9));

    // The other way: the fitted λ's ACH base, run minute by minute.
    const double lambda = fit->lambda.value;
    const double typed = ach_base(lambda);
    const SimulationResult back = run_model(closed_room(typed, initial, 30, minutes));
    const double back_bound = generation * (1 / typed - 1 / lambda);
    const double start = initial - outdoor;
    for (std::size_t i = 0; i < back.co2.size(); ++i) {
      const double t = static_cast<double>(i) / 60;
      const double c = continuous_co2(outdoor, start, lambda, generation, t);
      QVERIFY(std::abs(back.co2[i] - c) <= back_bound * (1 + 1e-9) + 1e-9 * initial);
    }
  }

  // With a sensor's noise of 30 ppm the 95 % interval is a 95 % interval: it holds the true λ
  // in 920 to 980 of 1,000 seeded trials (the binomial spread is ±14). The decay runs down to
  // 70 ppm above the outdoor level, where the unweighted line of the logarithm holds it in
  // only about two of three.
  void noisy_intervals_hold_the_true_rate_data() {
    QTest::addColumn<bool>("build_up");
    QTest::newRow("decay") << false;
    QTest::newRow("build-up, G fixed") << true;
  }

  void noisy_intervals_hold_the_true_rate() {
    QFETCH(bool, build_up);
    const double lambda = 1;
    const double generation = build_up ? generation_ppm_per_hour(30, 7, 220) : 0;
    const auto clean = closed_form(build_up ? 0 : 1380, lambda, generation, 1, 3);
    Noise noise(build_up ? 2 : 1);
    int held = 0;
    int line_held = 0;
    for (int trial = 0; trial < 1000; ++trial) {
      std::vector<Reading> readings = clean;
      for (Reading& r : readings) r.co2 += noise.gaussian(30);
      const auto fit = fit_curve(readings, {.co2_external = outdoor, .generation = generation});
      QVERIFY(fit);
      held += holds(fit->lambda, lambda);
      if (!build_up) line_held += holds(*fit_log_line(readings, outdoor), lambda);
    }
    qInfo("the 95 %% interval held the true rate in %d of 1000 trials", held);
    if (!build_up) qInfo("the plain line of the logarithm's, in %d", line_held);
    QVERIFY2(held >= 920 && held <= 980, qPrintable(QString::number(held)));
    if (!build_up) QVERIFY2(line_held < 800, qPrintable(QString::number(line_held)));
  }

  // The textbook line itself, on a clean decay.
  void log_line_on_a_clean_decay() {
    const auto line = fit_log_line(closed_form(1580, 0.7, 0, 5, 3), outdoor);
    QVERIFY(line);
    COMPARE_RELATIVE(line->value, 0.7, 1e-12);
    QVERIFY(!fit_log_line(closed_form(0, 0.7, 0, 5, 3), outdoor));  // nothing above outdoor
  }

  // A zero drift of 2 % of the mean level across the window, as an NDIR sensor's baseline
  // wanders: warned about on a clean curve, and on nearly every decay with 10 ppm of noise;
  // a curve without it hardly ever, with 30 ppm. (In a build-up with G fixed a drift looks
  // much like another rate: under noise it is seldom told apart, which docs/cli.md says.)
  void drift_is_warned_about_data() {
    QTest::addColumn<bool>("build_up");
    QTest::newRow("decay") << false;
    QTest::newRow("build-up, G fixed") << true;
  }

  void drift_is_warned_about() {
    QFETCH(bool, build_up);
    const double generation = build_up ? generation_ppm_per_hour(30, 7, 220) : 0;
    const auto clean = closed_form(build_up ? 0 : 1380, 1, generation, 1, 3);
    VentilationRequest request{.co2_external = outdoor, .occupants = 30, .volume = 220};
    request.method = build_up ? FitMethod::mass_balance : FitMethod::decay;
    const auto drifted = [&](std::vector<Reading> readings) {
      double mean = 0;
      for (const Reading& r : readings) mean += r.co2;
      const double total = 0.02 * mean / static_cast<double>(readings.size());
      for (Reading& r : readings) r.co2 += total * r.hours / readings.back().hours;
      return readings;
    };
    QVERIFY(!fit_ok(clean, request).warnings.drift);
    const auto warned = fit_ok(drifted(clean), request).warnings.drift;
    QVERIFY(warned);
    QVERIFY(*warned > 0);
    if (build_up) return;

    Noise noise(7);
    int with_drift = 0;
    int without = 0;
    for (int trial = 0; trial < 200; ++trial) {
      std::vector<Reading> small = clean;
      std::vector<Reading> large = clean;
      for (Reading& r : small) r.co2 += noise.gaussian(10);
      for (Reading& r : large) r.co2 += noise.gaussian(30);
      with_drift += fit_ok(drifted(small), request).warnings.drift.has_value();
      without += fit_ok(large, request).warnings.drift.has_value();
    }
    qInfo("a 2 %% drift found in %d of 200 trials; without one, %d false warnings", with_drift,
          without);
    QVERIFY2(with_drift >= 190, qPrintable(QString::number(with_drift)));
    QVERIFY2(without <= 10, qPrintable(QString::number(without)));
  }

  // An air-conditioner switched off half-way: the halves disagree.
  void rate_changing_half_way_is_warned_about() {
    std::vector<Reading> readings = closed_form(1580, 2, 0, 1, 1.5);
    const double excess = readings.back().co2 - outdoor;
    for (const Reading& r : closed_form(excess, 0.5, 0, 1, 1.5)) {
      if (r.hours > 0) readings.push_back({1.5 + r.hours, r.co2});
    }
    const VentilationFit fit =
        fit_ok(readings, {.method = FitMethod::decay, .co2_external = outdoor});
    QVERIFY(fit.warnings.lambda_changes);
    QVERIFY(fit.warnings.first_half->value > fit.warnings.second_half->value);

    Noise noise(3);
    for (Reading& r : readings) r.co2 += noise.gaussian(30);
    QVERIFY(fit_ok(readings, {.method = FitMethod::decay, .co2_external = outdoor})
                .warnings.lambda_changes);
  }

  // The steady state: 30 people, 7 L/h, 220 m³ at λ 2; the plateau from 3/λ on.
  void steady_state() {
    const double generation = generation_ppm_per_hour(30, 7, 220);
    const auto readings = closed_form(0, 2, generation, 1, 4);
    const VentilationRequest request{
        .method = FitMethod::steady_state, .co2_external = outdoor, .occupants = 30, .volume = 220};
    const VentilationFit fit = fit_ok(readings, request);
    COMPARE_RELATIVE(*fit.approach_lambda, 2.0, 1e-9);
    COMPARE_RELATIVE(*fit.plateau_start_hours, 1.5, 1e-9);
    // The level is the rise's asymptote, not a plateau's mean, which still holds the rise's
    // last few percent.
    const double level = outdoor + generation / 2;
    COMPARE_RELATIVE(*fit.steady_level, level, 1e-9);
    COMPARE_RELATIVE(*fit.outdoor_air_per_person, 7.0 / 3600 * 1e6 / (level - outdoor), 1e-9);
    COMPARE_RELATIVE(fit.lambda->value, 2.0, 1e-9);
    QVERIFY(holds(*fit.lambda, 2.0));
    // The model's own figure for the same room: V·λ·1000/3600/N.
    COMPARE_RELATIVE(*fit.outdoor_air_per_person, 220 * 2 * 1000.0 / 3600 / 30, 1e-9);
    QVERIFY(!fit.warnings.plateau_not_reached && !fit.warnings.drift);

    const std::vector<Reading> early(readings.begin(), readings.begin() + 60);  // one hour
    QVERIFY(fit_ok(early, request).warnings.plateau_not_reached);

    // A plateau that keeps climbing.
    std::vector<Reading> climbing = readings;
    for (Reading& r : climbing) r.co2 += 20 * r.hours;
    QVERIFY(fit_ok(climbing, request).warnings.drift);
  }

  void assumptions_that_fail_are_flagged() {
    const auto decay = closed_form(1580, 1, 0, 10, 1.5);  // 10 readings
    QVERIFY(!fit_ok(decay, {}).warnings.few_points);
    const std::vector<Reading> nine(decay.begin(), decay.begin() + 9);
    QVERIFY(fit_ok(nine, {}).warnings.few_points);

    // Shorter than 20 readings or than 2/λ, the conditions the intervals were proven under.
    const VentilationRequest at_outdoor{.co2_external = outdoor};
    COMPARE_RELATIVE(*fit_ok(decay, at_outdoor).warnings.short_window, 2.0, 1e-9);
    QVERIFY(!fit_ok(closed_form(1580, 1, 0, 6, 2), at_outdoor).warnings.short_window);  // 21
    QVERIFY(fit_ok(closed_form(1580, 1, 0, 6, 1.9), at_outdoor).warnings.short_window);
    QVERIFY(fit_ok(closed_form(1580, 1, 0, 1, 0.6), at_outdoor).warnings.short_window);

    // The whole file's lowest hourly mean, not the window's.
    std::vector<Reading> file = closed_form(1580, 1, 0, 5, 6);
    QVERIFY(!std::get<VentilationFit>(fit_ventilation(file, file, {})).warnings.low_baseline);
    for (Reading& r : file) r.co2 -= 100;
    const VentilationRequest low{.co2_external = 320};
    QVERIFY(std::get<VentilationFit>(fit_ventilation(file, file, low)).warnings.low_baseline);
  }

  void refusals_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("readings");
    QTest::addColumn<bool>("occupants");
    QTest::addColumn<bool>("volume");
    QTest::addColumn<bool>("fit_generation");
    QTest::addColumn<int>("failure");
    const auto decay = static_cast<int>(FitMethod::decay);
    const auto balance = static_cast<int>(FitMethod::mass_balance);
    const auto steady = static_cast<int>(FitMethod::steady_state);
    QTest::newRow("two readings") << decay << 2 << false << false << false
                                  << static_cast<int>(FitFailure::too_few_points);
    QTest::newRow("balance, no occupants")
        << balance << 20 << false << true << false << static_cast<int>(FitFailure::needs_occupants);
    QTest::newRow("balance, no volume")
        << balance << 20 << true << false << false << static_cast<int>(FitFailure::needs_volume);
    QTest::newRow("balance fitting G needs neither")
        << balance << 20 << false << false << true << -1;
    QTest::newRow("steady, no occupants")
        << steady << 20 << false << true << false << static_cast<int>(FitFailure::needs_occupants);
    QTest::newRow("steady without volume") << steady << 20 << true << false << false << -1;
  }

  void refusals() {
    QFETCH(int, method);
    QFETCH(int, readings);
    QFETCH(bool, occupants);
    QFETCH(bool, volume);
    QFETCH(bool, fit_generation);
    QFETCH(int, failure);
    const auto curve = closed_form(0, 2, generation_ppm_per_hour(30, 7, 220), 10, 10);
    const std::vector<Reading> window(curve.begin(), curve.begin() + readings);
    VentilationRequest request{.method = static_cast<FitMethod>(method),
                               .co2_external = outdoor,
                               .fit_generation = fit_generation};
    if (occupants) request.occupants = 30;
    if (volume) request.volume = 220;
    const auto fitted = fit_ventilation(window, window, request);
    if (failure < 0) {
      QVERIFY(std::holds_alternative<VentilationFit>(fitted));
    } else {
      QCOMPARE(static_cast<int>(std::get<FitFailure>(fitted)), failure);
    }
  }

  void a_decay_needs_readings_above_outdoor() {
    const auto below = closed_form(-100, 1, 0, 5, 2);  // up from 320 ppm towards outdoor
    QCOMPARE(std::get<FitFailure>(fit_ventilation(below, below, {.co2_external = outdoor})),
             FitFailure::no_excess);
  }

  // Windows whose fit could mean nothing: refused, and whatever does come back from a
  // sensor that barely moves holds finite figures and a rate that is not negative.
  void meaningless_windows_are_refused_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("fit_generation");
    QTest::addColumn<QString>("curve");
    QTest::addColumn<int>("failure");  // -1: a fit or no_fit, either with finite figures
    const auto decay = static_cast<int>(FitMethod::decay);
    const auto balance = static_cast<int>(FitMethod::mass_balance);
    const auto steady = static_cast<int>(FitMethod::steady_state);
    const auto flat = static_cast<int>(FitFailure::flat);
    QTest::newRow("decay, rising")
        << decay << false << "rising" << static_cast<int>(FitFailure::rising);
    QTest::newRow("decay, rising with noise")
        << decay << false << "rising, noisy" << static_cast<int>(FitFailure::rising);
    QTest::newRow("decay, frozen") << decay << false << "frozen" << flat;
    QTest::newRow("balance, frozen") << balance << false << "frozen" << flat;
    QTest::newRow("balance fitting G, frozen") << balance << true << "frozen" << flat;
    QTest::newRow("steady, frozen") << steady << false << "frozen" << flat;
    QTest::newRow("steady, 30 ppm above outdoor")
        << steady << false << "low plateau" << static_cast<int>(FitFailure::no_excess);
    QTest::newRow("decay, one ppm off") << decay << false << "one ppm off" << -1;
    QTest::newRow("balance fitting G, one ppm off") << balance << true << "one ppm off" << -1;
    QTest::newRow("balance, one ppm off") << balance << false << "one ppm off" << -1;
    QTest::newRow("steady, one ppm off") << steady << false << "one ppm off" << -1;
  }

  void meaningless_windows_are_refused() {
    QFETCH(int, method);
    QFETCH(bool, fit_generation);
    QFETCH(QString, curve);
    QFETCH(int, failure);
    std::vector<Reading> readings;
    if (curve.startsWith("rising")) {
      readings = closed_form(0, 2, generation_ppm_per_hour(30, 7, 220), 1, 2);
      Noise noise(4);
      if (curve.endsWith("noisy")) {
        for (Reading& r : readings) r.co2 = std::round(r.co2 + noise.gaussian(30));
      }
    } else if (curve == "low plateau") {
      readings = closed_form(0, 2, 60, 1, 4);  // 30 ppm above the outdoor level
    } else {
      readings = closed_form(380, 1, 0, 1, 2);
      for (Reading& r : readings) r.co2 = 800;
      if (curve == "one ppm off") readings[40].co2 = 801;
    }
    const VentilationRequest request{.method = static_cast<FitMethod>(method),
                                     .co2_external = outdoor,
                                     .occupants = 30,
                                     .volume = 220,
                                     .fit_generation = fit_generation};
    const auto fitted = fit_ventilation(readings, readings, request);
    if (failure >= 0) {
      QVERIFY(std::holds_alternative<FitFailure>(fitted));
      QCOMPARE(static_cast<int>(std::get<FitFailure>(fitted)), failure);
      return;
    }
    if (const auto* fit = std::get_if<VentilationFit>(&fitted)) {
      if (fit->lambda) {
        QVERIFY(std::isfinite(fit->lambda->value) && fit->lambda->value > 0);
        QVERIFY(std::isfinite(fit->lambda->high) && fit->lambda->low >= 0);
      }
      if (fit->r_squared) QVERIFY(std::isfinite(*fit->r_squared));
      for (const auto& half : {fit->warnings.first_half, fit->warnings.second_half}) {
        if (half) QVERIFY(std::isfinite(half->low) && std::isfinite(half->high));
      }
    } else {
      QVERIFY(std::get<FitFailure>(fitted) != FitFailure::flat);
    }
  }

  // Irregular times and the edges, where the reach holds fewer readings; an even count takes
  // the middle two's mean.
  void moving_median() {
    const std::vector<Reading> readings = {{0, 500},         {1.0 / 60, 900},  {2.0 / 60, 100},
                                           {2.5 / 60, 700},  {10.0 / 60, 300}, {12.5 / 60, 200},
                                           {13.0 / 60, 1000}};
    const std::vector<double> expected = {600, 600, 600, 600, 250, 300, 600};
    QCOMPARE(moving_median_5_minutes(readings), expected);
  }

  // A classroom: outdoor air, a lesson's build-up to its plateau, then the empty room's decay,
  // the readings rounded to whole ppm with a sensor's noise. The window must leave the
  // plateau out and follow the decay down to about outdoor + 50 ppm, however the noise makes
  // the median waver.
  void automatic_decay_window_data() {
    QTest::addColumn<double>("noise");
    QTest::addColumn<int>("step");
    QTest::newRow("clean, every minute") << 0.0 << 1;
    QTest::newRow("3 ppm, every minute") << 3.0 << 1;
    QTest::newRow("8 ppm, every 2 minutes") << 8.0 << 2;
    QTest::newRow("15 ppm, every 5 minutes") << 15.0 << 5;
  }

  void automatic_decay_window() {
    QFETCH(double, noise);
    QFETCH(int, step);
    std::vector<Reading> readings;
    const double generation = generation_ppm_per_hour(30, 7, 220);
    Noise source(11);
    const double lesson = 3;
    const double peak = continuous_co2(outdoor, 0, 2, generation, lesson);
    for (int minute = 0; minute <= 9 * 60; minute += step) {
      const double t = minute / 60.0 - 0.5;
      double c = outdoor;
      if (t > 0 && t <= lesson) c = continuous_co2(outdoor, 0, 2, generation, t);
      if (t > lesson) c = continuous_co2(outdoor, peak - outdoor, 0.8, 0, t - lesson);
      readings.push_back({minute / 60.0, std::round(c + source.gaussian(noise))});
    }
    const auto window = orvasta::automatic_decay_window(readings, outdoor);
    QVERIFY(window);
    const double end_of_lesson = 0.5 + lesson;
    const double crossing = end_of_lesson + std::log((peak - outdoor) / 50) / 0.8;
    const double first = readings[window->first].hours;
    const double last = readings[window->last].hours;
    QVERIFY2(first >= end_of_lesson - 5.0 / 60 && first <= end_of_lesson + 10.0 / 60,
             qPrintable(QString::number(first)));
    QVERIFY2(last > crossing - 0.5 && last <= crossing + 10.0 / 60,
             qPrintable(QString::number(last)));

    const std::vector<Reading> flat = {{0, 800}, {0.1, 800.5}, {0.2, 801}};
    QVERIFY(!orvasta::automatic_decay_window(flat, outdoor));
    const std::vector<Reading> near_outdoor = {{0, 460}, {0.1, 455}, {0.2, 450}};
    QVERIFY(!orvasta::automatic_decay_window(near_outdoor, outdoor));
  }

  void reading_noise() {
    Noise source(5);
    std::vector<Reading> readings = closed_form(1580, 1, 0, 1, 4);
    QCOMPARE(orvasta::reading_noise(readings) < 1.0, true);  // the curve's own steps
    for (Reading& r : readings) r.co2 += source.gaussian(10);
    const double found = orvasta::reading_noise(readings);
    QVERIFY2(found > 8.5 && found < 11.5, qPrintable(QString::number(found)));
  }

  // The noise is the spread of the second differences' median, found without a copy of them:
  // exactly what sorting them gives, for odd and even counts, negative steps, ties and decimals.
  void reading_noise_is_the_sorted_median_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("sigma");
    QTest::addColumn<double>("scale");  // 1 for whole ppm, else decimals
    QTest::newRow("three readings") << 3 << 10.0 << 1.0;
    QTest::newRow("even, whole ppm, many ties") << 200 << 2.0 << 1.0;
    QTest::newRow("odd, decimals") << 201 << 30.0 << 0.01;
    QTest::newRow("a day of minutes") << 1440 << 10.0 << 0.5;
    // Past the 65,536 values a median copies: chosen digit by digit.
    QTest::newRow("seven weeks of minutes, whole ppm") << 70'000 << 10.0 << 1.0;
    QTest::newRow("seven weeks of minutes, decimals") << 70'001 << 3.0 << 0.001;
  }

  void reading_noise_is_the_sorted_median() {
    QFETCH(int, count);
    QFETCH(double, sigma);
    QFETCH(double, scale);
    Noise source(static_cast<unsigned>(count));
    std::vector<Reading> readings = closed_form(1580, 0.6, 0, 1, (count - 1) / 60.0);
    QCOMPARE(static_cast<int>(readings.size()), count);
    for (Reading& r : readings)
      r.co2 = std::round((r.co2 + source.gaussian(sigma)) / scale) * scale;
    std::vector<double> steps;
    for (std::size_t i = 1; i + 1 < readings.size(); ++i) {
      steps.push_back(readings[i + 1].co2 - 2 * readings[i].co2 + readings[i - 1].co2);
    }
    const auto sorted_median = [](std::vector<double> values) {
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    };
    const double centre = sorted_median(steps);
    for (double& step : steps) step = std::abs(step - centre);
    const double found = orvasta::reading_noise(readings);
    const double expected = 1.482602218505602 * sorted_median(steps) / std::sqrt(6.0);
    QVERIFY2(found == expected,
             qPrintable(QString("%1 != %2").arg(found, 0, 'g', 17).arg(expected, 0, 'g', 17)));
  }

  void lowest_hourly_mean() {
    // A day at 900 ppm, a night at 430: the night's hour.
    std::vector<Reading> readings;
    for (int minute = 0; minute < 6 * 60; minute += 5) {
      readings.push_back({minute / 60.0, minute < 3 * 60 ? 900.0 : 430.0});
    }
    QCOMPARE(orvasta::lowest_hourly_mean(readings), 430.0);
    // The lowest hour straddles a dip of 15 minutes: mean over 12 readings of which 3 at 400.
    readings.assign(readings.begin(), readings.begin() + 36);  // 3 hours at 900
    readings[12].co2 = readings[13].co2 = readings[14].co2 = 400;
    QCOMPARE(orvasta::lowest_hourly_mean(readings), (9 * 900.0 + 3 * 400) / 12);
    // Shorter than an hour: the mean of everything.
    const std::vector<Reading> short_file = {{0, 500}, {0.25, 600}};
    QCOMPARE(orvasta::lowest_hourly_mean(short_file), 550.0);
    QVERIFY(std::isnan(orvasta::lowest_hourly_mean({})));
  }
};

QTEST_GUILESS_MAIN(TestFit)
#include "test_fit.moc"
