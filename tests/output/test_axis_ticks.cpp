// The axes' ticks and labels, from the two ends of a range alone.
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <limits>

#include "output/axis_ticks.h"

using namespace orvasta;

namespace {

// The texts of the ticks as a QValueAxis labels them: tick i at min + i × (max − min) / (count −
// 1).
QStringList labels_of(const AxisTicks& ticks) {
  QStringList labels;
  for (int i = 0; i < ticks.count; ++i) {
    // The count must be at least 2, or this divides by zero. The product comes before the
    // division, so i times the span must stay finite: with ends at a quarter of the largest double
    // each way and three ticks, the last product is just the largest double.
    const double value = ticks.min + (i * (ticks.max - ticks.min) / (ticks.count - 1));
    char text[64];
    // The format is used as it comes, so it must hold exactly one conversion for a double. An
    // overlong text is cut to 63 characters, still well over the length the tests allow.
    std::snprintf(text, sizeof text, ticks.label_format.c_str(), value);
    labels << QString::fromLatin1(text);
  }
  return labels;
}

}  // namespace

// Each table row gives a range and the ends, format and labels expected for it. The tick count has
// no column of its own, as it follows from the labels.
class TestAxisTicks : public QObject {
  Q_OBJECT

 private slots:
  void ranges_give_round_ticks_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("labels");
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double normal = std::numeric_limits<double>::min();
    // clang-format off
    const struct {
      // Ends move out to whole steps: 400 to 1374.49 becomes 400 to 1400 in steps of 200. A flat
      // range is first widened by a twentieth of its value each way, so 400 gives 380 to 420. At
      // zero, or where the values are too tiny, the axis becomes -1 to 1.
      const char* name; double low, high, min, max; const char* format; const char* labels;
    } rows[] = {
      {"the empty chart", 0, 1, 0, 1, "%.1f", "0.0 0.2 0.4 0.6 0.8 1.0"},
      {"an hour", 0, 60, 0, 60, "%.0f", "0 10 20 30 40 50 60"},
      {"the default run", 400, 1374.49, 400, 1400, "%.0f", "400 600 800 1000 1200 1400"},
      {"a day: steps of 2.5", 0, 1440, 0, 1500, "%.0f", "0 250 500 750 1000 1250 1500"},
      {"the longest run", 0, 1e6, 0, 1e6, "%.0f",
       "0 200000 400000 600000 800000 1000000"},
      {"past 1e7: scientific", -50, 9e6, -2e6, 1e7, "%.1e",
       "-2.0e+06 0.0e+00 2.0e+06 4.0e+06 6.0e+06 8.0e+06 1.0e+07"},
      {"negative", -30, -10, -30, -10, "%.0f", "-30 -25 -20 -15 -10"},
      {"across zero", -2.5, 7, -4, 8, "%.0f", "-4 -2 0 2 4 6 8"},
      {"thousandths", 1e-3, 2e-3, 1e-3, 2e-3, "%.4f",
       "0.0010 0.0012 0.0014 0.0016 0.0018 0.0020"},
      {"flat", 400, 400, 380, 420, "%.0f", "380 390 400 410 420"},
      {"flat at zero", 0, 0, -1, 1, "%.1f", "-1.0 -0.5 0.0 0.5 1.0"},
      {"a single point at minute 10^6", 1e6, 1e6, 940000, 1060000, "%.0f",
       "940000 960000 980000 1000000 1020000 1040000 1060000"},
      {"flat subnormal", tiny, tiny, -1, 1, "%.1f", "-1.0 -0.5 0.0 0.5 1.0"},
      {"subnormal ramp", 0, 20 * tiny, -1, 1, "%.1f", "-1.0 -0.5 0.0 0.5 1.0"},
      {"smallest normals", normal, 3 * normal, -1, 1, "%.1f", "-1.0 -0.5 0.0 0.5 1.0"},
      {"tiny but normal", 1e-300, 5e-300, 1e-300, 5e-300, "%.1e",
       "1.0e-300 2.0e-300 3.0e-300 4.0e-300 5.0e-300"},
      {"huge outdoor level", 600, 1e308, 0, 1e308, "%.1e", "0.0e+00 1.0e+308"},
      {"flat at the largest", big, big, 1.6179238213760842e+308, big, "%.4e",
       "1.6179e+308 1.6479e+308 1.6778e+308 1.7078e+308 1.7378e+308 1.7677e+308 1.7977e+308"},
      {"flat at the most negative", -big, -big, -big, -1.6179238213760842e+308, "%.4e",
       "-1.7977e+308 -1.7677e+308 -1.7378e+308 -1.7078e+308 -1.6778e+308 -1.6479e+308 "
       "-1.6179e+308"},
      // Wider than a double spans: cut to a quarter of the largest each way.
      {"-1e308 to 1e308", -1e308, 1e308, -big / 4, big / 4, "%.2e",
       "-4.49e+307 0.00e+00 4.49e+307"},
      {"both ends of the doubles", -big, big, -big / 4, big / 4, "%.2e",
       "-4.49e+307 0.00e+00 4.49e+307"},
    };
    // clang-format on
    for (const auto& row : rows) {
      // The C strings become QStrings here, to match the column types declared above.
      QTest::newRow(row.name) << row.low << row.high << row.min << row.max
                              << QString::fromLatin1(row.format) << QString::fromLatin1(row.labels);
    }
  }

  // The expected ticks, and for every range: finite ends and span, the range covered unless it
  // had to be cut, at most seven distinct short labels without "inf" or "nan".
  void ranges_give_round_ticks() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, format);
    QFETCH(QString, labels);
    const AxisTicks ticks = axis_ticks(low, high);
    // QCOMPARE allows doubles a tiny relative difference, so the ends need not match to the last
    // bit.
    QCOMPARE(ticks.min, min);
    QCOMPARE(ticks.max, max);
    QCOMPARE(QString::fromStdString(ticks.label_format), format);
    const QStringList shown = labels_of(ticks);
    // One label is made per tick, so this comparison also pins the number of ticks and their
    // spacing.
    QCOMPARE(shown.join(' '), labels);
    QCOMPARE(ticks.count, static_cast<int>(shown.size()));

    QVERIFY(std::isfinite(ticks.min) && std::isfinite(ticks.max));
    QVERIFY(ticks.min < ticks.max);
    // Finite ends are not enough: from the most negative to the largest double, the difference
    // overflows to infinity.
    QVERIFY(std::isfinite(ticks.max - ticks.min));
    // From -1e308 to 1e308 the difference is infinite, so the axis may leave out part of such a
    // range, and only then.
    if (std::isfinite(high - low)) QVERIFY(ticks.min <= low && high <= ticks.max);
    // Ticks are one more than the intervals between them, hence the + 1.
    QVERIFY(ticks.count >= 2 && ticks.count <= max_tick_intervals + 1);
    for (int i = 0; i < shown.size(); ++i) {
      QVERIFY2(!shown[i].contains(QLatin1String("inf")) &&
                   !shown[i].contains(QLatin1String("nan")) && shown[i].size() <= 12,
               qPrintable(shown[i]));
      // Tick values rise, so equal labels would be neighbours. This catches a format with too few
      // decimals: 0.0010 and 0.0012 would both show as 0.001 with three. The limit of 12
      // characters above just fits "-1.6179e+308".
      if (i > 0) QVERIFY2(shown[i] != shown[i - 1], qPrintable(shown.join(' ')));
    }
  }

  // No label "-0": a tick at zero is +0 whichever side the range comes from.
  void zero_is_never_negative() {
    // The first element names its type so that the bare braces after it can be taken as pairs too.
    for (const auto& [low, high] : {std::pair{-1e-3, 0.0}, {-60.0, -0.0}, {-0.0, -0.0}}) {
      for (const QString& label : labels_of(axis_ticks(low, high))) {
        // "-0.0" reads as a number equal to 0 yet starts with a minus, so it fails, while "-20"
        // passes.
        QVERIFY2(label.toDouble() != 0 || !label.startsWith('-'), qPrintable(label));
      }
    }
  }
};

// No application object is created, as the ticks are worked out from plain numbers.
QTEST_APPLESS_MAIN(TestAxisTicks)
#include "test_axis_ticks.moc"
