// The curve handed to the chart is reduced to what its width can show, without changing the
// picture.
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLineSeries>
#include <QtTest>
#include <cmath>

#include "model/scenario.h"
#include "output/chart.h"
#include "output/decimation.h"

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

}  // namespace

class TestDecimation : public QObject {
  Q_OBJECT

 private slots:
  void short_series_are_kept_whole() {
    const Series v{1, 2, 3, 4, 5, 6, 7, 8};
    QCOMPARE(decimation_indices(v, 2), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  }

  void each_column_keeps_first_lowest_highest_last_in_order() {
    // Two columns of five points each.
    const Series v{5, 9, 1, 7, 6, /**/ 3, 3, 8, 0, 4};
    QCOMPARE(decimation_indices(v, 2), (std::vector<std::size_t>{0, 1, 2, 4, 5, 7, 8, 9}));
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
    const auto kept = decimation_indices(v, static_cast<std::size_t>(columns));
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
    const auto kept = decimation_indices(v, 380);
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
    const auto kept = decimation_indices(v, 100);
    QVERIFY(!kept.empty());
    for (std::size_t i : kept) QVERIFY(std::isfinite(v[i]));
    QCOMPARE(kept.front(), std::size_t(1));
    QCOMPARE(kept.back(), std::size_t(99'998));
    QVERIFY(decimation_indices(Series(10, nan), 100).empty());
    QVERIFY(decimation_indices(Series(100'000, nan), 100).empty());
  }

  // The reduced curve and the full curve give the same picture, but for antialiasing.
  void the_picture_does_not_change() {
    QWidget frame;
    new QGridLayout(&frame);
    Chart chart = create_chart(&frame);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    Series co2 = settling_run(200'000);
    co2[150'000] = 1500;  // a one-minute dip a plain stride through the points would miss
    draw_chart(chart, co2, 400, QString::fromUtf8("Acúmulo"));
    QVERIFY(chart.curve->count() < 4 * 460);
    const QImage reduced = chart.canvas->grab().toImage();

    QList<QPointF> full;
    full.reserve(static_cast<qsizetype>(co2.size()));
    for (std::size_t i = 0; i < co2.size(); ++i) full.append(QPointF(double(i), co2[i]));
    chart.curve->replace(full);
    const QImage whole = chart.canvas->grab().toImage();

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
