// A record against the reference (outdoor + 700 ppm): each reading stands for the time until the
// next, a gap stands for nothing and breaks a stretch, times shown on the record's clock.
#include <QtTest>
#include <vector>

#include "model/reference.h"

using namespace orvasta;

namespace {

// Feeds made-up CO₂ records to ReferenceTally and compares the resulting figures with values
// worked out by hand. Two routes are covered: single readings through add(), where elapsed time
// comes from the instants and displayed times from the clock, and batches of equal-length values
// through add_spans(). The batch test first checks an uncut series against its expected run, then
// uses that result as the yardstick for every way of cutting it. Each tally is built afresh, so no
// state passes between rows or cuts.
constexpr std::int64_t minute = 60'000;

// Readings one `step` apart from 10:00, each a CO₂ level; a negative level is a gap of that many
// steps before the next reading instead.
std::vector<ReferenceReading> readings(std::initializer_list<double> levels,
                                       std::int64_t step = minute) {
  std::vector<ReferenceReading> out;
  std::int64_t at = 10 * 60 * minute;
  for (const double level : levels) {
    if (level < 0) {
      // The previous reading has already moved `at` on by one step, hence the -1: after a reading
      // at 10:01, -10 puts the next one at 10:11.
      at += static_cast<std::int64_t>(-level - 1) * step;
      continue;
    }
    // Instant and clock are equal here; only clock_set_back() lets them differ.
    out.push_back({at, at, level});
    at += step;
  }
  return out;
}

std::int64_t clock(int hour, int minutes) { return (hour * 60 + minutes) * minute; }

}  // namespace

Q_DECLARE_METATYPE(std::vector<ReferenceReading>)
Q_DECLARE_METATYPE(std::optional<std::int64_t>)

class TestReference : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs this with figures() by the _data suffix. Each row must stream its values in the
  // order the columns are added, with exactly matching types.
  void figures_data() {
    QTest::addColumn<std::vector<ReferenceReading>>("record");
    QTest::addColumn<double>("counted");
    QTest::addColumn<double>("above");
    QTest::addColumn<double>("longest");
    QTest::addColumn<std::optional<std::int64_t>>("from");
    QTest::addColumn<std::optional<std::int64_t>>("to");
    QTest::addColumn<double>("peak");
    QTest::addColumn<std::int64_t>("peak_at");
    QTest::addColumn<double>("mean");
    const std::optional<std::int64_t> none;
    // Outdoor 420: the reference is 1120 ppm.
    QTest::newRow("a lesson above, then below")
        << readings({800, 800, 800, 800, 800, 1200, 1200, 1200, 900, 900}) << 9.0 << 3.0 << 3.0
        << std::optional(clock(10, 5)) << std::optional(clock(10, 8)) << 1200.0 << clock(10, 5)
        << (5 * 800.0 + 3 * 1200.0 + 900.0) / 9;
    QTest::newRow("the last reading stands for no time")
        << readings({900, 1300, 1300}) << 2.0 << 1.0 << 1.0 << std::optional(clock(10, 1))
        << std::optional(clock(10, 2)) << 1300.0 << clock(10, 1) << (900.0 + 1300.0) / 2;
    // The reading at 10:01 is followed by ten missing steps, so it stands for no time. Counted are
    // 10:00–10:01 and 10:11–10:13, three minutes, of which the last two form the longest stretch.
    QTest::newRow("a gap breaks the stretch and counts for nothing")
        << readings({1200, 1200, -10, 1200, 1200, 1200}) << 3.0 << 3.0 << 2.0
        << std::optional(clock(10, 11)) << std::optional(clock(10, 13)) << 1200.0 << clock(10, 0)
        << 1200.0;
    // The next reading comes at 10:03, so the first stands for three minutes and the second for
    // one, up to 10:04.
    QTest::newRow("three steps are no gap")
        << readings({1200, -3, 1200, 1000}) << 4.0 << 4.0 << 4.0 << std::optional(clock(10, 0))
        << std::optional(clock(10, 4)) << 1200.0 << clock(10, 0) << (4 * 1200.0) / 4;
    QTest::newRow("at the reference is not above")
        << readings({1120, 1120, 1120}) << 2.0 << 0.0 << 0.0 << none << none << 1120.0
        << clock(10, 0) << 1120.0;
    QTest::newRow("the first of equal peaks")
        << readings({1500, 700, 1500}) << 2.0 << 1.0 << 1.0 << std::optional(clock(10, 0))
        << std::optional(clock(10, 1)) << 1500.0 << clock(10, 0) << 1100.0;
    QTest::newRow("one reading: no time, its level")
        << readings({1500}) << 0.0 << 0.0 << 0.0 << none << none << 1500.0 << clock(10, 0)
        << 1500.0;
    // Nine steps apart is a gap, so neither reading has a duration to weight it: the mean falls
    // back to (1000 + 1300) / 2, and the peak still counts.
    QTest::newRow("readings only across gaps: their plain mean")
        << readings({1000, -9, 1300}) << 0.0 << 0.0 << 0.0 << none << none << 1300.0 << clock(10, 9)
        << 1150.0;
    // Six half-minutes count, five of them above. The second stretch runs from 10:01:30 to 10:03,
    // 1.5 minutes against 1 for the first.
    QTest::newRow("the longer of two stretches, at 30 s")
        << readings({1200, 1200, 800, 1200, 1200, 1200, 800}, minute / 2) << 3.0 << 2.5 << 1.5
        << std::optional(clock(10, 0) + 3 * minute / 2) << std::optional(clock(10, 3)) << 1200.0
        << clock(10, 0) << (5 * 1200.0 + 800) / 6;
  }
  void figures() {
    QFETCH(std::vector<ReferenceReading>, record);
    QFETCH(double, counted);
    QFETCH(double, above);
    QFETCH(double, longest);
    QFETCH(std::optional<std::int64_t>, from);
    QFETCH(std::optional<std::int64_t>, to);
    QFETCH(double, peak);
    QFETCH(std::int64_t, peak_at);
    QFETCH(double, mean);
    // The step is inferred from the first two readings: half a minute if they are that far apart,
    // otherwise a minute. The size check keeps the one-reading row from touching record[1].
    ReferenceTally tally(
        420, record.size() > 1 && record[1].instant_ms - record[0].instant_ms == minute / 2
                 ? minute / 2
                 : minute);
    for (const ReferenceReading& r : record) tally.add(r);
    const auto f = tally.figures();
    QVERIFY(f.has_value());
    QCOMPARE(f->reference_ppm, 1120.0);
    QCOMPARE(f->counted_minutes, counted);
    QCOMPARE(f->minutes_above, above);
    // With nothing counted the fraction is expected to be 0, not the result of 0 / 0.
    QCOMPARE(f->fraction_above, counted > 0 ? above / counted : 0.0);
    QCOMPARE(f->longest_above_minutes, longest);
    QCOMPARE(f->longest_from_clock_ms, from);
    QCOMPARE(f->longest_to_clock_ms, to);
    QCOMPARE(f->peak_ppm, peak);
    QCOMPARE(f->peak_clock_ms, peak_at);
    QVERIFY(qAbs(f->mean_ppm - mean) < 1e-9);
    // Every reading is included, even the last one and those before a gap, which add no time.
    QCOMPARE(f->readings, static_cast<std::int64_t>(record.size()));
  }

  // Durations follow the instants; the times shown follow the clock, set back an hour here.
  void clock_set_back() {
    // Outdoor 400 puts the reference at 1100, so the three readings of 1200 are above and 900 ends
    // the stretch. It lasts three minutes although its shown end, 01:01, is earlier than its
    // start, 01:58.
    ReferenceTally tally(400, minute);
    const std::int64_t at = clock(1, 58);
    tally.add({at, at, 1200});
    tally.add({at + minute, at + minute, 1200});
    // The next minute's reading shows 01:00 again.
    tally.add({at + 2 * minute, at + 2 * minute - 60 * minute, 1200});
    tally.add({at + 3 * minute, at + 3 * minute - 60 * minute, 900});
    const auto f = tally.figures();
    QCOMPARE(f->longest_above_minutes, 3.0);
    QCOMPARE(f->longest_from_clock_ms, std::optional(clock(1, 58)));
    QCOMPARE(f->longest_to_clock_ms, std::optional(clock(1, 1)));
  }

  void no_reading_no_figures() { QVERIFY(!ReferenceTally(420, minute).figures()); }

  // A series in batches (a day's stretches) against a limit of 1000: each value one minute, the
  // first at 00:01. Whatever the cuts, the figures are those of the same values read one by
  // one; a run above that crosses a cut is one run.
  void batches_data() {
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<double>("longest");
    QTest::addColumn<std::int64_t>("from");  // minutes, the start of the run's first minute
    const std::vector<double> none;
    QTest::newRow("one run across every cut")
        << std::vector<double>{900, 1100, 1200, 1300, 1400, 1500, 900} << 5.0 << std::int64_t{1};
    QTest::newRow("above from the first value to the last")
        << std::vector<double>{1100, 1100, 1100, 1100} << 4.0 << std::int64_t{0};
    QTest::newRow("the first of two equal runs")
        << std::vector<double>{1100, 1100, 900, 900, 1100, 1100, 900} << 2.0 << std::int64_t{0};
    // 1000 equals the limit and is not above. The run of 1001 starts at minute 3 and is still open
    // when the series ends, so it must be closed at minute 7. It also shows that the batch's limit
    // decides, since 1001 is below 400 + 700.
    QTest::newRow("a short run, then the longest ending last")
        << std::vector<double>{1100, 900, 1000, 1001, 1001, 1001, 1001} << 4.0 << std::int64_t{3};
    QTest::newRow("runs inside a batch")
        << std::vector<double>{900, 1100, 900, 1100, 1100, 1100, 900, 1100, 900} << 3.0
        << std::int64_t{3};
    // -1 marks a series without any run, for which no start time is expected.
    QTest::newRow("never above") << std::vector<double>{900, 1000, 950} << 0.0 << std::int64_t{-1};
  }

  void batches() {
    QFETCH(std::vector<double>, values);
    QFETCH(double, longest);
    QFETCH(std::int64_t, from);
    // Bit i of `cuts` ends a batch after value i, and the last value always ends one. With four
    // values, binary 101 gives the batches {0}, {1, 2} and {3}.
    const auto figures_with_cuts = [&](std::uint32_t cuts) {
      ReferenceTally tally(400, minute);
      SpanBatch batch{.limit_ppm = 1000};
      std::int64_t first = 0;
      for (std::size_t i = 0; i < values.size(); ++i) {
        batch.add(values[i]);
        if (i + 1 == values.size() || (cuts >> i & 1) != 0) {
          // The time passed is the end of the batch's first minute: value 0 covers 00:00 to 00:01
          // and is stamped 00:01.
          tally.add_spans(batch, (first + 1) * minute, minute, 400, true);
          first = static_cast<std::int64_t>(i) + 1;
          // A fresh batch is needed, or values already handed over would be counted again.
          batch = SpanBatch{.limit_ppm = 1000};
        }
      }
      return *tally.figures();
    };
    const ReferenceFigures whole = figures_with_cuts(0);
    QCOMPARE(whole.longest_above_minutes, longest);
    if (from < 0) {
      QVERIFY(!whole.longest_from_clock_ms);
    } else {
      QCOMPARE(whole.longest_from_clock_ms, std::optional(from * minute));
      QCOMPARE(whole.longest_to_clock_ms, std::optional((from + std::int64_t(longest)) * minute));
    }
    // Every way of cutting the series, up to its length.
    for (std::uint32_t cuts = 1; cuts < (1u << (values.size() - 1)); ++cuts) {
      const ReferenceFigures cut = figures_with_cuts(cuts);
      QCOMPARE(cut.longest_above_minutes, whole.longest_above_minutes);
      QCOMPARE(cut.longest_from_clock_ms, whole.longest_from_clock_ms);
      QCOMPARE(cut.longest_to_clock_ms, whole.longest_to_clock_ms);
      QCOMPARE(cut.minutes_above, whole.minutes_above);
      QCOMPARE(cut.peak_ppm, whole.peak_ppm);
      QCOMPARE(cut.peak_clock_ms, whole.peak_clock_ms);
      // QCOMPARE tolerates a tiny relative difference between doubles, which leaves room for sums
      // rounded differently when added batch by batch.
      QCOMPARE(cut.mean_ppm, whole.mean_ppm);
      QCOMPARE(cut.ppm_hours_above, whole.ppm_hours_above);
    }
  }
};

QTEST_APPLESS_MAIN(TestReference)
#include "test_reference.moc"
