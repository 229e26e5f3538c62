// A day of stretches: one stretch is the single scenario bit for bit, many are the single runs
// chained, and the day's figures are what the series says, counted here without the tally.
#include <QtTest>
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "model/day.h"
#include "model/scenario.h"
#include "tests/support/noise.h"

using namespace orvasta;
using orvasta::testing::Noise;

namespace {

// A scenario drawn over the ranges a classroom's form sees, some values outside them.
ScenarioInputs random_inputs(Noise& noise, std::int64_t minutes) {
  ScenarioInputs in;
  in.volume = 20 + 600 * noise.uniform();
  in.ach = 4 * noise.uniform();
  in.door_area = 3 * noise.uniform();
  in.window_area = 12 * noise.uniform();
  in.door_open = noise.uniform() < 0.3 ? noise.uniform() : 0;
  in.window_open = noise.uniform() < 0.5 ? noise.uniform() : 0;
  in.co2_external = 380 + 100 * noise.uniform();
  in.co2_initial = 400 + 2000 * noise.uniform();
  in.occupants = noise.uniform() < 0.25 ? 0 : static_cast<std::int64_t>(45 * noise.uniform());
  in.co2_rate = 4 + 16 * noise.uniform();
  in.ac_on = noise.uniform() < 0.3;
  in.minutes = minutes;
  return in;
}

std::int64_t random_minutes(Noise& noise, std::int64_t most) {
  return 1 + static_cast<std::int64_t>(static_cast<double>(most) * noise.uniform());
}

bool same_bits(double a, double b) {
  return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// The first row where two series differ, or -1.
qsizetype first_difference(const Series& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_bits(a[i], b[i])) return static_cast<qsizetype>(i);
  }
  return -1;
}

// A day's stretches as the tests write them: minutes, occupants and the window's opening (a
// fraction); the room and the limit are the same throughout.
struct StretchPlan {
  std::int64_t minutes = 0;
  std::int64_t occupants = 0;
  double window_open = 0;
  double co2_external = 400;
};

std::vector<DayStretch> day_of(const std::vector<StretchPlan>& plans, double above_outdoor_ppm) {
  std::vector<DayStretch> day;
  for (const StretchPlan& plan : plans) {
    ScenarioInputs in;
    in.volume = 180;
    in.ach = 0.3;
    in.door_area = 1.9;
    in.window_area = 6.5;
    in.window_open = plan.window_open;
    in.co2_external = plan.co2_external;
    in.occupants = plan.occupants;
    in.co2_rate = 18;
    in.minutes = plan.minutes;
    day.push_back({in, plan.co2_external + above_outdoor_ppm});
  }
  return day;
}

// The day's figures counted from its series alone, minute by minute.
struct Counted {
  double peak = 0;
  std::int64_t peak_row = 0;
  double occupied_sum = 0;
  std::int64_t occupied = 0;
  double day_sum = 0;
  std::int64_t above = 0;
  std::int64_t longest = 0;
  std::int64_t longest_from = -1;  // minutes from the start; -1: never above
  std::int64_t longest_to = -1;
  double ppm_hours = 0;
  double rebreathed_sum = 0;  // percent, over the occupied minutes
  std::vector<StretchFigures> stretches;
};

Counted count(const std::vector<DayStretch>& day, const Series& co2) {
  Counted c;
  c.peak = co2[0];
  for (std::size_t row = 1; row < co2.size(); ++row) {
    if (co2[row] > c.peak) c.peak = co2[row], c.peak_row = static_cast<std::int64_t>(row);
  }
  std::int64_t minute = 0;
  std::int64_t run = 0;
  for (const DayStretch& stretch : day) {
    StretchFigures s;
    s.co2_start_ppm = co2[static_cast<std::size_t>(minute)];
    s.co2_max_ppm = s.co2_start_ppm;
    for (std::int64_t k = 0; k < stretch.inputs.minutes; ++k, ++minute) {
      const double value = co2[static_cast<std::size_t>(minute + 1)];
      s.co2_max_ppm = std::max(s.co2_max_ppm, value);
      c.day_sum += value;
      if (stretch.inputs.occupants > 0) {
        c.occupied_sum += value;
        ++c.occupied;
        c.rebreathed_sum += (value - stretch.inputs.co2_external) / 38'000 * 100;
      }
      if (value > stretch.limit_ppm) {
        ++s.minutes_above;
        ++c.above;
        c.ppm_hours += (value - stretch.limit_ppm) / 60;
        if (++run > c.longest) {
          c.longest = run;
          c.longest_from = minute + 1 - run;
          c.longest_to = minute + 1;
        }
      } else {
        run = 0;
      }
    }
    s.co2_end_ppm = co2[static_cast<std::size_t>(minute)];
    c.stretches.push_back(s);
  }
  return c;
}

constexpr std::int64_t minute_ms = 60'000;

// Relative agreement for sums the tally adds in another order than the count here.
bool close(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

}  // namespace

Q_DECLARE_METATYPE(std::vector<StretchPlan>)

class TestDay : public QObject {
  Q_OBJECT

 private slots:
  // A fault in the day's step (another order of operations, a rate from the wrong stretch)
  // changes a last bit somewhere in a few hundred random scenarios.
  void one_stretch_is_the_single_scenario() {
    Noise noise(20260104);
    for (int k = 0; k < 300; ++k) {
      const ScenarioInputs inputs = random_inputs(noise, random_minutes(noise, 2000));
      const SimulationResult single = run_model(inputs);
      const DayRun day = run_day(std::vector<DayStretch>{{inputs, 1000}}, inputs.co2_initial);
      const std::vector<double> expected(single.co2.begin(), single.co2.end());
      QVERIFY2(first_difference(day.co2, expected) == -1, qPrintable(QString::number(k)));
      QVERIFY(same_bits(day.stretches.at(0).ach_adjusted, single.ach_adjusted));
    }
  }

  // Each stretch from the one before's last value, as single runs chained by hand; a stretch of
  // no minutes steps nothing.
  void stretches_are_chained_single_runs() {
    Noise noise(7);
    for (int k = 0; k < 100; ++k) {
      std::vector<DayStretch> day;
      const int count = 1 + static_cast<int>(12 * noise.uniform());
      for (int i = 0; i < count; ++i) {
        const std::int64_t minutes = noise.uniform() < 0.1 ? 0 : random_minutes(noise, 120);
        day.push_back({random_inputs(noise, minutes), 1000});
      }
      const double start = 400 + 1000 * noise.uniform();
      std::vector<double> chained{start};
      for (const DayStretch& stretch : day) {
        ScenarioInputs inputs = stretch.inputs;
        inputs.co2_initial = chained.back();
        const SimulationResult single = run_model(inputs);
        chained.insert(chained.end(), single.co2.begin() + 1, single.co2.end());
      }
      const DayRun run = run_day(day, start);
      QVERIFY2(first_difference(run.co2, chained) == -1, qPrintable(QString::number(k)));
      QCOMPARE(run.stretches.size(), day.size());
    }
  }

  void figures_data() {
    QTest::addColumn<std::vector<StretchPlan>>("plans");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("margin");  // the limit above each stretch's outdoor level
    const std::vector<StretchPlan> school = {{50, 30, 0}, {50, 30, 0}, {50, 30, 0}, {20, 0, 1},
                                             {50, 30, 0}, {50, 30, 0}, {50, 30, 0}};
    QTest::newRow("a school morning") << school << 600.0 << 700.0;
    QTest::newRow("a lower limit, above from the first minute") << school << 600.0 << 100.0;
    QTest::newRow("never above") << school << 420.0 << 100000.0;
    // With nobody in the room, no minute is occupied: no occupied mean, no rebreathed share.
    QTest::newRow("an empty room")
        << std::vector<StretchPlan>{{90, 0, 0.5}, {30, 0, 0}} << 1500.0 << 700.0;
    // The outdoor level changes with the stretch, and the limit with it.
    QTest::newRow("outdoor levels of their own") << std::vector<StretchPlan>{{40, 25, 0, 400},
                                                                             {0, 25, 0, 900},
                                                                             {40, 25, 0.2, 600},
                                                                             {30, 0, 1, 450},
                                                                             {60, 30, 0, 500}}
                                                 << 800.0 << 700.0;
    // Above the limit in two runs: the longest is the later one, ending with the day.
    QTest::newRow("two runs above, the longest at the end")
        << std::vector<StretchPlan>{{30, 30, 0}, {60, 0, 1}, {120, 30, 0}} << 600.0 << 600.0;
  }

  // A fault in the tally (a minute counted at its start, a run closed one minute late, an
  // occupied mean over the whole day) moves a figure away from what the series says.
  void figures() {
    QFETCH(std::vector<StretchPlan>, plans);
    QFETCH(double, start);
    QFETCH(double, margin);
    const std::vector<DayStretch> day = day_of(plans, margin);
    const DayRun run = run_day(day, start);
    const Counted c = count(day, run.co2);
    const ReferenceFigures& f = run.figures;
    const std::int64_t minutes = static_cast<std::int64_t>(run.co2.size()) - 1;

    QCOMPARE(f.peak_ppm, c.peak);
    QCOMPARE(f.peak_clock_ms, c.peak_row * minute_ms);
    QVERIFY(close(f.mean_ppm, c.day_sum / static_cast<double>(minutes)));
    QCOMPARE(f.minutes_above, static_cast<double>(c.above));
    QCOMPARE(f.longest_above_minutes, static_cast<double>(c.longest));
    if (c.longest_from < 0) {
      QVERIFY(!f.longest_from_clock_ms && !f.longest_to_clock_ms);
    } else {
      QCOMPARE(f.longest_from_clock_ms.value_or(-1), c.longest_from * minute_ms);
      QCOMPARE(f.longest_to_clock_ms.value_or(-1), c.longest_to * minute_ms);
    }
    QVERIFY(close(f.ppm_hours_above, c.ppm_hours));
    if (c.occupied == 0) {
      QVERIFY(!f.flagged_mean_ppm);
      QVERIFY(!run.rebreathed_percent);
    } else {
      QVERIFY(close(f.flagged_mean_ppm.value_or(0), c.occupied_sum / double(c.occupied)));
      QVERIFY(close(run.rebreathed_percent.value_or(0), c.rebreathed_sum / double(c.occupied)));
    }
    QCOMPARE(run.stretches.size(), c.stretches.size());
    for (std::size_t i = 0; i < c.stretches.size(); ++i) {
      QCOMPARE(run.stretches[i].co2_start_ppm, c.stretches[i].co2_start_ppm);
      QCOMPARE(run.stretches[i].co2_end_ppm, c.stretches[i].co2_end_ppm);
      QCOMPARE(run.stretches[i].co2_max_ppm, c.stretches[i].co2_max_ppm);
      QCOMPARE(run.stretches[i].minutes_above, c.stretches[i].minutes_above);
    }
  }

  // The highest value may be the day's start, before any step.
  void the_peak_may_be_the_start() {
    const DayRun run = run_day(day_of({{60, 0, 1}}, 700), 2500);
    QCOMPARE(run.figures.peak_ppm, 2500.0);
    QCOMPARE(run.figures.peak_clock_ms, std::int64_t{0});
    QCOMPARE(run.co2.size(), std::size_t{61});
  }
};

QTEST_GUILESS_MAIN(TestDay)
#include "test_day.moc"
