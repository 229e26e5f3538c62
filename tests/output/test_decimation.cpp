// The curve handed to the chart is reduced to what its width can show, without changing the
// picture.
#include <QLineSeries>
#include <QtTest>
#include <cmath>
#include <random>
#include <span>

#include "model/scenario.h"
#include "output/decimation.h"
#include "tests/support/chart_frame.h"

using namespace orvasta;

namespace {

Series settling_run(std::int64_t minutes) {
  // Starts at 600 ppm and settles far above, at outdoor + generation / ACH: a steep start and
  // a long flat tail.
  ScenarioInputs in;
  in.volume = 220;
  in.ach = 0.3;
  in.co2_external = 400;
  in.co2_initial = 600;
  in.occupants = 30;
  in.minutes = minutes;
  in.co2_rate = 7;
  return run_model(in).co2;
}

std::vector<std::size_t> kept_indices(std::span<const double> values, std::size_t columns) {
  return reduce_series(values, columns).indices;
}

// The plain loop the reduction must agree with: one column at a time, one point at a time.
SeriesReduction reference_reduction(std::span<const double> values, std::size_t columns) {
  SeriesReduction r;
  const std::size_t n = values.size();
  const auto take_range = [&](std::size_t i) {
    r.low = std::min(r.low, values[i]);
    r.high = std::max(r.high, values[i]);
  };
  if (n <= 4 * columns) {
    for (std::size_t i = 0; i < n; ++i) {
      if (std::isfinite(values[i])) r.indices.push_back(i), take_range(i);
    }
    return r;
  }
  std::size_t begin = 0;
  for (std::size_t column = 0; column < columns; ++column) {
    const std::size_t end = (column + 1) * n / columns;
    std::size_t first = end, last = end, lowest = end, highest = end;
    for (std::size_t i = begin; i < end; ++i) {
      const double v = values[i];
      if (!std::isfinite(v)) continue;
      if (first == end) first = lowest = highest = i;
      if (v < values[lowest]) lowest = i;
      if (v > values[highest]) highest = i;
      last = i;
      take_range(i);
    }
    begin = end;
    if (first == end) continue;
    for (std::size_t pick : {first, std::min(lowest, highest), std::max(lowest, highest), last}) {
      if (r.indices.empty() || r.indices.back() < pick) r.indices.push_back(pick);
    }
  }
  return r;
}

enum class Shape { random, rising, falling, flat, oscillating, extreme, settling };

Series make_series(Shape shape, std::size_t points) {
  Series v(points);
  std::mt19937_64 random(points);
  // Few distinct values, so ties within and across the lanes of a column are common.
  std::uniform_int_distribution<int> small(-3, 3);
  const double extremes[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             -0.0,
                             0.0,
                             400.0};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(extremes) - 1);
  for (std::size_t i = 0; i < points; ++i) {
    const double x = static_cast<double>(i);
    switch (shape) {
      case Shape::random:
        v[i] = small(random);
        break;
      case Shape::rising:
        v[i] = 600 + x;
        break;
      case Shape::falling:
        v[i] = 1e6 - 3 * x;
        break;
      case Shape::flat:
        v[i] = 400;
        break;
      case Shape::oscillating:
        v[i] = std::sin(x * 2.1) * 100;
        break;
      case Shape::extreme:
        v[i] = extremes[pick(random)];
        break;
      case Shape::settling:
        v[i] = 1000 - 400 * std::exp(-x / 50);
        break;
    }
  }
  return v;
}

}  // namespace

Q_DECLARE_METATYPE(Shape)

class TestDecimation : public QObject {
  Q_OBJECT

 private slots:
  void short_series_are_kept_whole() {
    const Series v{1, 2, 3, 4, 5, 6, 7, 8};
    QCOMPARE(kept_indices(v, 2), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  }

  void each_column_keeps_first_lowest_highest_last_in_order() {
    // Two columns of five points each.
    const Series v{5, 9, 1, 7, 6, /**/ 3, 3, 8, 0, 4};
    QCOMPARE(kept_indices(v, 2), (std::vector<std::size_t>{0, 1, 2, 4, 5, 7, 8, 9}));
  }

  // Every kept index, and the range, as the plain loop finds them; lengths that leave a tail
  // after the eight lanes, columns of one or two points, and series kept whole.
  void the_pass_matches_the_plain_loop_data() {
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("columns");
    const std::pair<const char*, Shape> shapes[] = {
        {"random", Shape::random},           {"rising", Shape::rising},
        {"falling", Shape::falling},         {"flat", Shape::flat},
        {"oscillating", Shape::oscillating}, {"extreme", Shape::extreme},
        {"settling", Shape::settling}};
    const std::pair<int, int> sizes[] = {{1'000'001, 2400}, {100'003, 2400}, {9'601, 2400},
                                         {9'600, 2400},     {4'801, 2400},   {2'401, 7},
                                         {30, 3},           {17, 1}};
    for (const auto& [name, shape] : shapes) {
      for (const auto& [points, columns] : sizes) {
        QTest::addRow("%s %d into %d", name, points, columns) << shape << points << columns;
      }
    }
  }

  void the_pass_matches_the_plain_loop() {
    QFETCH(Shape, shape);
    QFETCH(int, points);
    QFETCH(int, columns);
    const Series v = make_series(shape, static_cast<std::size_t>(points));
    const SeriesReduction want = reference_reduction(v, static_cast<std::size_t>(columns));
    for (const ReductionKernel kernel :
         {ReductionKernel::careful, ReductionKernel::sse2, ReductionKernel::best}) {
      const SeriesReduction other = reduce_series(v, static_cast<std::size_t>(columns), kernel);
      QCOMPARE(other.indices, want.indices);
      QVERIFY(other.low == want.low && other.high == want.high);
    }
    const SeriesReduction got = reduce_series(v, static_cast<std::size_t>(columns));
    QCOMPARE(got.has_finite(), want.has_finite());
    // The screen's columns merged from these points are those of a pass of their own.
    const auto coarse = static_cast<std::size_t>(std::max(columns / 5, 1));
    if (static_cast<std::size_t>(columns) == 5 * coarse) {
      QCOMPARE(coarsen(v, got.indices, coarse), reference_reduction(v, coarse).indices);
    }
  }

  void long_series_shape_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("columns");
    QTest::newRow("1000001 into 380") << 1'000'001 << 380;
    QTest::newRow("10001 into 2400") << 10'001 << 2400;
    QTest::newRow("uneven split") << 9'999 << 7;
  }

  void long_series_shape() {
    QFETCH(int, points);
    QFETCH(int, columns);
    Series v(static_cast<std::size_t>(points));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::sin(static_cast<double>(i) * 0.001);
    const auto kept = kept_indices(v, static_cast<std::size_t>(columns));
    QVERIFY(kept.size() <= 4 * static_cast<std::size_t>(columns));
    QVERIFY(std::is_sorted(kept.begin(), kept.end()));
    QVERIFY(std::adjacent_find(kept.begin(), kept.end()) == kept.end());
    QCOMPARE(kept.front(), std::size_t(0));
    QCOMPARE(kept.back(), v.size() - 1);
    // The extremes of the whole series survive.
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    QVERIFY(std::find(kept.begin(), kept.end(), std::size_t(lo - v.begin())) != kept.end());
    QVERIFY(std::find(kept.begin(), kept.end(), std::size_t(hi - v.begin())) != kept.end());
  }

  void a_one_minute_spike_survives() {
    Series v(1'000'001, 400.0);
    v[654'321] = 5000;
    v[123'456] = -30;
    const auto kept = kept_indices(v, 380);
    QVERIFY(std::find(kept.begin(), kept.end(), 654'321u) != kept.end());
    QVERIFY(std::find(kept.begin(), kept.end(), 123'456u) != kept.end());
  }

  void non_finite_values_are_skipped() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Series v(100'000, 1.0);
    v[0] = nan;
    v[5] = inf;
    v[99'999] = -inf;
    for (std::size_t i = 40'000; i < 60'000; ++i) v[i] = nan;  // whole columns of NaN
    const auto kept = kept_indices(v, 100);
    QVERIFY(!kept.empty());
    for (std::size_t i : kept) QVERIFY(std::isfinite(v[i]));
    QCOMPARE(kept.front(), std::size_t(1));
    QCOMPARE(kept.back(), std::size_t(99'998));
    QVERIFY(kept_indices(Series(10, nan), 100).empty());
    QVERIFY(kept_indices(Series(100'000, nan), 100).empty());
  }

  // The reduced curve and the full curve give the same picture, but for antialiasing.
  void the_picture_does_not_change() {
    testing::ChartFrame f;
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    Series co2 = settling_run(200'000);
    co2[150'000] = 1500;  // a one-minute dip a plain stride through the points would miss
    f.chart->draw(co2, 400, QString::fromUtf8("Acúmulo"));
    QVERIFY(f.chart->curve()->count() <= static_cast<int>(4 * screen_columns));
    const QImage reduced = f.chart->grab().toImage();

    QList<QPointF> full;
    full.reserve(static_cast<qsizetype>(co2.size()));
    for (std::size_t i = 0; i < co2.size(); ++i) full.append(QPointF(double(i), co2[i]));
    f.chart->curve()->replace(full);
    const QImage whole = f.chart->grab().toImage();

    QCOMPARE(reduced.size(), whole.size());
    // Antialiasing may move an edge by a pixel: a pixel differs only when nothing within one
    // pixel of it in the other picture is close in colour.
    const auto close = [](QColor a, QColor b) {
      return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                       std::abs(a.blue() - b.blue())}) <= 96;
    };
    const auto unmatched = [&](const QImage& a, const QImage& b) {
      int count = 0;
      for (int y = 1; y + 1 < a.height(); ++y) {
        for (int x = 1; x + 1 < a.width(); ++x) {
          bool found = false;
          for (int dy = -1; dy <= 1 && !found; ++dy) {
            for (int dx = -1; dx <= 1 && !found; ++dx) {
              found = close(a.pixelColor(x, y), b.pixelColor(x + dx, y + dy));
            }
          }
          if (!found) ++count;
        }
      }
      return count;
    };
    const int lost = unmatched(whole, reduced);
    const int added = unmatched(reduced, whole);
    // The full curve's thousands of overlapping segments draw its line a little darker than one
    // pass does: a few edge pixels at most, where a lost feature would be hundreds.
    QVERIFY2(lost < 20 && added < 20, qPrintable(QStringLiteral("%1 %2").arg(lost).arg(added)));
  }
};

QTEST_MAIN(TestDecimation)
#include "test_decimation.moc"
