// Many runs in lanes against run_model followed by derive_figures, bit for bit, with each kernel
// this machine runs.
#include <QtTest>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "model/lanes.h"

using namespace orvasta;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// The form's defaults.
ScenarioInputs defaults(std::int64_t minutes = 60) {
  ScenarioInputs s;
  s.volume = 220;
  s.ach = 0.3;
  s.door_area = 1.9;
  s.window_area = 6.5;
  s.co2_external = 400;
  s.co2_initial = 600;
  s.occupants = 30;
  s.co2_rate = 7;
  s.minutes = minutes;
  return s;
}

// What the figures must be: the whole series, then the figure pass.
RunSummary expected(const ScenarioInputs& scenario, double limit_ppm) {
  // The figure pass reads the whole series, so the series is dropped only after derive_figures has
  // run. What is left has the form summarize_runs must return: results and figures, no series.
  RunSummary summary;
  summary.result = run_model(scenario);
  summary.figures = derive_figures(scenario, summary.result, limit_ppm);
  summary.result.co2 = Series();
  return summary;
}

// Comparing bits sets -0.0 apart from 0.0 and lets a NaN equal a NaN with the same payload. With
// == the first would pass unseen and the second would fail on every NaN case.
bool same_bits(double a, double b) {
  return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// Two empty optionals are the same and an empty one never matches a value, so a figure missing on
// one side alone is a difference. Doubles inside go through same_bits, other types through ==.
template <typename T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if constexpr (std::is_same_v<T, double>) {
    return same_bits(*a, *b);
  } else {
    return *a == *b;
  }
}

// Empty when both are the same bit for bit, else what differs.
QString difference(const RunSummary& got, const RunSummary& want) {
  // 17 significant digits are enough to tell any two finite doubles apart, so numbers that differ
  // in the last bit also look different in the message.
  const auto real = [](double value) { return QString::number(value, 'g', 17); };
  QStringList out;
  const SimulationResult& a = got.result;
  const SimulationResult& b = want.result;
  // Only the tested side is checked for a series, because expected() has already emptied its own.
  if (!a.co2.empty()) out << "a series was kept";
  if (!same_bits(a.ach_adjusted, b.ach_adjusted)) out << "ach_adjusted";
  if (!same_bits(a.co2_generation_rate, b.co2_generation_rate)) out << "co2_generation_rate";
  if (!same_bits(a.co2_generation_total, b.co2_generation_total)) out << "co2_generation_total";
  if (!same_bits(a.co2_final, b.co2_final)) {
    out << "result.co2_final " + real(a.co2_final) + " != " + real(b.co2_final);
  }
  if (!same_bits(a.co2_increment_per_minute, b.co2_increment_per_minute)) {
    out << "co2_increment_per_minute";
  }
  const Figures& f = got.figures;
  const Figures& g = want.figures;
  // The final level is held both in the result and in the figures. Each copy is compared, as one
  // could be right while the other is not.
  if (!same_bits(f.co2_final, g.co2_final)) {
    out << "co2_final " + real(f.co2_final) + " != " + real(g.co2_final);
  }
  if (!same_bits(f.co2_max, g.co2_max))
    out << "co2_max " + real(f.co2_max) + " != " + real(g.co2_max);
  if (!same(f.co2_steady, g.co2_steady)) out << "co2_steady";
  if (!same(f.minutes_to_limit, g.minutes_to_limit)) {
    out << QString("minutes_to_limit %1 != %2")
               .arg(f.minutes_to_limit ? QString::number(*f.minutes_to_limit) : "none")
               .arg(g.minutes_to_limit ? QString::number(*g.minutes_to_limit) : "none");
  }
  if (!same(f.outdoor_air_per_person, g.outdoor_air_per_person)) out << "outdoor_air_per_person";
  return out.join("; ");
}

struct Case {
  const char* name;
  ScenarioInputs scenario;
};

// Scenarios chosen for what they make the lanes do; each is run at many durations.
std::vector<Case> cases() {
  std::vector<Case> all;
  // Each case starts from fresh defaults, so a change made for one never leaks into the next.
  const auto add = [&](const char* name, auto change) {
    ScenarioInputs s = defaults();
    change(s);
    all.push_back({name, s});
  };
  add("defaults", [](ScenarioInputs&) {});
  add("dispersion, air-conditioning on", [](ScenarioInputs& s) {
    s.mode = SimulationMode::dispersao;
    s.ac_on = true;
  });
  add("openings wide open", [](ScenarioInputs& s) {
    s.door_open = 1;
    s.window_open = 1;
  });
  add("no occupants: falls to the outdoor level", [](ScenarioInputs& s) { s.occupants = 0; });
  add("at the limit at minute 0", [](ScenarioInputs& s) { s.co2_initial = 1000; });
  // One person adds 7 * 1000 / 220 = 31.8 ppm an hour, which 30 changes an hour hold at about 401
  // ppm. The run therefore starts above a limit of 1000 and ends below it.
  add("above the limit at minute 0, then falling", [](ScenarioInputs& s) {
    s.co2_initial = 5000;
    s.occupants = 1;
    s.ach = 30;
  });
  // Generation is 210,000 / 1e6 = 0.21 ppm an hour, so even the steady level stays within about 1
  // ppm of the outdoor 400.
  add("never reaches the limit", [](ScenarioInputs& s) {
    s.volume = 1e6;
    s.co2_initial = 400;
  });
  // The level needs a little over five hours to climb from 600 to 1000. Runs of up to 61 minutes
  // end without reaching that limit, and those from 4095 on reach it.
  add("reaches the limit after hours", [](ScenarioInputs& s) {
    s.occupants = 3;
    s.ach = 0.05;
  });
  add("no ventilation: a straight line", [](ScenarioInputs& s) { s.ach = 0; });
  // A minute multiplies the distance to the steady level by 1 - ach / 60. Here that is -0.983, so
  // the level jumps from side to side and slowly closes in.
  add("oscillates: 119 changes an hour", [](ScenarioInputs& s) { s.ach = 119; });
  // The factor is now -1.167, so the swings grow. They leave the finite range only somewhere past
  // minute 4,500, which of the durations only 10,000 reaches; after that infinity minus infinity
  // gives NaN.
  add("diverges to infinity and NaN: 130 changes an hour", [](ScenarioInputs& s) { s.ach = 130; });
  // The factor is 1 + 500 / 60 = 9.33 with no change of sign, so the level overflows after some
  // 310 minutes and then stays at plus infinity.
  add("negative ventilation: grows to infinity", [](ScenarioInputs& s) { s.ach = -500; });
  // The two zeros compare equal, so which of them a maximum or a sum ends up with shows only in
  // the bits.
  add("negative zero start, nothing generated", [](ScenarioInputs& s) {
    s.co2_initial = -0.0;
    s.co2_external = 0;
    s.occupants = 0;
  });
  add("negative levels", [](ScenarioInputs& s) {
    s.co2_initial = -1e6;
    s.co2_external = -300;
  });
  // The start is the smallest positive double. A kernel that flushed subnormals to zero would give
  // other bits here.
  add("subnormal levels", [](ScenarioInputs& s) {
    s.co2_initial = 4.9406564584124654e-324;
    s.co2_external = 0;
    s.occupants = 0;
  });
  // The difference of the two levels, 2e307, still fits in a double, so this case has large but
  // finite intermediates.
  add("huge levels", [](ScenarioInputs& s) {
    s.co2_initial = 1e307;
    s.co2_external = -1e307;
  });
  add("generation overflows to infinity", [](ScenarioInputs& s) {
    s.co2_rate = 1e308;
    s.volume = 1e-10;
  });
  // Infinity survives only as the starting point: the first step subtracts an infinite loss from
  // it and gives NaN.
  add("infinite start", [](ScenarioInputs& s) { s.co2_initial = inf; });
  add("NaN start", [](ScenarioInputs& s) { s.co2_initial = nan_value; });
  add("NaN outdoor level", [](ScenarioInputs& s) { s.co2_external = nan_value; });
  add("infinite ventilation", [](ScenarioInputs& s) { s.ach = inf; });
  add("negative volume", [](ScenarioInputs& s) { s.volume = -50; });
  return all;
}

// Short, odd, around a stretch of the scalar path (4096) and long.
constexpr std::int64_t durations[] = {1, 2, 3, 7, 60, 61, 4095, 4096, 4097, 10'000};

// Every kernel is listed, whether or not this machine has it. The tests skip the rows that cannot
// run, so the skipped kernels stay visible in the output.
const LaneKernel kernels[] = {LaneKernel::reference, LaneKernel::sse2, LaneKernel::avx2,
                              LaneKernel::avx512};

std::vector<ScenarioInputs> mixed_batch() {
  std::vector<ScenarioInputs> batch;
  // Durations interleaved so that lanes finish at different times and take the next one.
  for (const std::int64_t minutes : durations) {
    for (const Case& c : cases()) {
      ScenarioInputs s = c.scenario;
      s.minutes = minutes;
      batch.push_back(s);
    }
  }
  // The rotation puts the end of the list, with its 10,000-minute runs, before the 1-minute ones.
  // With 22 cases at 10 durations it moves 220 / 3 = 73 places, so the batch starts in the middle
  // of the 7-minute group instead of with the shortest runs.
  std::rotate(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(batch.size() / 3),
              batch.end());
  return batch;
}

// Each scenario with its own limit.
void compare_all(const std::vector<ScenarioInputs>& batch, const std::vector<double>& limits,
                 LaneKernel kernel) {
  // Results are matched by position: got[i] must belong to batch[i] and limits[i], whatever order
  // the lanes finish in. All three must have the same length.
  std::vector<RunSummary> got(batch.size());
  summarize_runs(batch, limits, got, kernel);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const QString problem = difference(got[i], expected(batch[i], limits[i]));
    // On a mismatch QVERIFY2 returns from this helper, so a call reports its first differing
    // scenario and leaves the later ones unchecked.
    QVERIFY2(problem.isEmpty(), qPrintable(QString("scenario %1 (%2 min, limit %3): %4")
                                               .arg(i)
                                               .arg(batch[i].minutes)
                                               .arg(limits[i])
                                               .arg(problem)));
  }
}

void compare_all(const std::vector<ScenarioInputs>& batch, double limit_ppm, LaneKernel kernel) {
  compare_all(batch, std::vector<double>(batch.size(), limit_ppm), kernel);
}

}  // namespace

// QtTest carries the kernel through QVariant in addColumn and QFETCH, which needs the type
// declared here, at global scope and before its first use.
Q_DECLARE_METATYPE(LaneKernel)

class TestLanes : public QObject {
  Q_OBJECT

 private slots:
  // QtTest treats a slot whose name ends in _data as a source of rows, not as a test. The data
  // slots of the tests below call this one, so each test runs once per kernel.
  void kernels_data() {
    QTest::addColumn<LaneKernel>("kernel");
    for (const LaneKernel kernel : kernels) {
      QTest::newRow(lane_kernel_name(kernel).data()) << kernel;
    }
  }

  // Every case at every duration in one call, so lanes of different durations share vectors
  // and refill, and at limits that every minute meets, that none meets, and in between.
  void the_same_bits_as_run_model_and_the_figure_pass_data() { kernels_data(); }
  void the_same_bits_as_run_model_and_the_figure_pass() {
    QFETCH(LaneKernel, kernel);
    // QSKIP ends only the current row, and the other kernels still run.
    if (!lane_kernel_available(kernel)) QSKIP("this machine cannot run the kernel");
    const std::vector<ScenarioInputs> batch = mixed_batch();
    // No comparison with NaN is true, so no minute may count as reaching that limit. 600 is the
    // starting level of the defaults, which meets it at minute 0.
    for (const double limit : {1000.0, 0.0, -inf, inf, nan_value, 600.0}) {
      compare_all(batch, limit, kernel);
    }
  }

  // Random scenarios, durations from 1 to 3,000, in calls of every size from one scenario to
  // more than all lanes hold.
  void random_batches_data() { kernels_data(); }
  void random_batches() {
    QFETCH(LaneKernel, kernel);
    if (!lane_kernel_available(kernel)) QSKIP("this machine cannot run the kernel");
    // The fixed seed gives each kernel the same scenarios and makes a failure repeatable. Adding,
    // removing or reordering a draw below changes all the scenarios that follow it.
    std::mt19937_64 random(20);
    const auto uniform = [&](double low, double high) {
      return std::uniform_real_distribution<double>(low, high)(random);
    };
    std::vector<ScenarioInputs> batch;
    for (int i = 0; i < 600; ++i) {
      ScenarioInputs s = defaults();
      s.volume = uniform(1, 2000);
      // The range covers growth below zero, smooth decay, swings above 60 and growing swings above
      // 120. Over at most 3,000 minutes even the fastest growth stays within the finite doubles.
      s.ach = uniform(-2, 125);
      s.door_open = uniform(0, 1);
      s.window_open = uniform(0, 1);
      s.co2_external = uniform(0, 1000);
      s.co2_initial = uniform(0, 3000);
      s.occupants = static_cast<std::int64_t>(random() % 200);
      s.co2_rate = uniform(0, 40);
      s.ac_on = random() % 2 == 0;
      s.minutes = 1 + static_cast<std::int64_t>(random() % 3000);
      batch.push_back(s);
    }
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{65}, std::size_t{600}}) {
      for (std::size_t first = 0; first < batch.size(); first += size) {
        // The last call takes what is left: with size 64, nine full calls cover 576 scenarios and
        // the tenth gets 24.
        const std::size_t count = std::min(size, batch.size() - first);
        compare_all({batch.begin() + static_cast<std::ptrdiff_t>(first),
                     batch.begin() + static_cast<std::ptrdiff_t>(first + count)},
                    1000, kernel);
      }
    }
  }

  // The longest duration, beside short ones that refill its vector many times over.
  void longest_run_beside_short_ones_data() { kernels_data(); }
  void longest_run_beside_short_ones() {
    QFETCH(LaneKernel, kernel);
    if (!lane_kernel_available(kernel)) QSKIP("this machine cannot run the kernel");
    std::vector<ScenarioInputs> batch(200, defaults(997));
    batch[3] = defaults(longest_duration_minutes);
    // Two people settle near 612 ppm, so this run never reaches 1000 and has to be followed to its
    // last minute. Its neighbours, with 30 people, cross the limit after about half an hour.
    batch[3].occupants = 2;
    compare_all(batch, 1000, kernel);
  }

  // The summary by stretches is the scalar path for runs that leave the finite numbers.
  void summary_by_stretches() {
    // No kernel is chosen here, so there are no data rows and the test runs on any machine.
    for (const Case& c : cases()) {
      for (const std::int64_t minutes : durations) {
        ScenarioInputs s = c.scenario;
        s.minutes = minutes;
        const QString problem = difference(summarize_by_stretches(s, 1000), expected(s, 1000));
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QString("%1, %2 min: %3").arg(c.name).arg(minutes).arg(problem)));
      }
    }
  }

  void the_fastest_kernel_runs_here() {
    QVERIFY(lane_kernel_available(fastest_lane_kernel()));
    QVERIFY(lane_kernel_available(LaneKernel::reference));
#if defined(__x86_64__)
    // SSE2 belongs to the x86-64 baseline, so it must be available on each such machine, and the
    // fastest choice can then never fall back to the reference kernel.
    QVERIFY(lane_kernel_available(LaneKernel::sse2));
    QVERIFY(fastest_lane_kernel() != LaneKernel::reference);
#endif
  }
};

QTEST_GUILESS_MAIN(TestLanes)
#include "test_lanes.moc"
