// The chart: empty until drawn, one curve and one reference line per run.
#include <QtGlobal>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGridLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <QtTest>
#include <cmath>
#include <limits>

#include "model/series.h"
#include "output/chart_image.h"
#include "tests/support/chart_frame.h"
#include "tests/support/home.h"

using namespace orvasta;

namespace {

using Fixture = testing::ChartFrame;

Series ramp(std::size_t points, double from, double step) {
  Series v(points);
  for (std::size_t i = 0; i < points; ++i) v[i] = from + step * static_cast<double>(i);
  return v;
}

// A run that starts at `initial` and settles towards `level`, in ppm.
Series settling(std::size_t minutes, double initial, double level) {
  Series v(minutes + 1);
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i] = level + (initial - level) * std::exp(-static_cast<double>(i) / 40);
  }
  return v;
}

// What a run leaves on the axes: ranges, tick counts and label formats, on screen or in the image.
struct AxesState {
  double x_min, x_max, y_min, y_max;
  int x_ticks, y_ticks;
  QString x_format, y_format;
  bool operator==(const AxesState&) const = default;
};

AxesState axes_of(const ChartView& chart) {
  return {chart.x_axis()->min(),         chart.x_axis()->max(),        chart.y_axis()->min(),
          chart.y_axis()->max(),         chart.x_axis()->tickCount(),  chart.y_axis()->tickCount(),
          chart.x_axis()->labelFormat(), chart.y_axis()->labelFormat()};
}

char* describe(const AxesState& a) {
  return qstrdup(qPrintable(QStringLiteral("x %1..%2 (%3 ticks, %4) y %5..%6 (%7 ticks, %8)")
                                .arg(a.x_min)
                                .arg(a.x_max)
                                .arg(a.x_ticks)
                                .arg(a.x_format)
                                .arg(a.y_min)
                                .arg(a.y_max)
                                .arg(a.y_ticks)
                                .arg(a.y_format)));
}

// The texts of the ticks as the axis labels them.
QStringList tick_labels(const QValueAxis* axis) {
  QStringList labels;
  const int count = axis->tickCount();
  for (int i = 0; i < count; ++i) {
    const double value = axis->min() + i * (axis->max() / (count - 1) - axis->min() / (count - 1));
    labels << QString::asprintf(axis->labelFormat().toLatin1().constData(), value);
  }
  return labels;
}

// The visible texts the chart's scene shows (titles, legend, tick labels), in scene coordinates.
QList<std::pair<QString, QRectF>> shown_texts(const ChartView& chart) {
  QList<std::pair<QString, QRectF>> texts;
  for (const QGraphicsItem* item : chart.chart()->scene()->items()) {
    if (!item->isVisible()) continue;
    if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item)) {
      if (!text->toPlainText().isEmpty()) {
        texts.append({text->toPlainText(), text->sceneBoundingRect()});
      }
    } else if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) {
      if (!simple->text().isEmpty()) texts.append({simple->text(), simple->sceneBoundingRect()});
    }
  }
  return texts;
}

int count_pixels_of(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) <
          40) {
        ++count;
      }
    }
  }
  return count;
}

int count_red_pixels(const QImage& image) {
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
    }
  }
  return red;
}

}  // namespace

namespace QTest {
template <>
char* toString(const AxesState& state) {
  return describe(state);
}
}  // namespace QTest

class TestChart : public QObject {
  Q_OBJECT

 private slots:
  // Every test starts with a home folder of its own, without "Documents".
  void init() {
    home_.emplace();
    QVERIFY(home_->isValid());
    testing::set_home(home_->path());
  }

  void empty_until_the_first_run() {
    Fixture f;
    QCOMPARE(f.chart->chart()->series().size(), 0);
    QCOMPARE(f.chart->chart()->title(), QString());
    QVERIFY(!f.chart->chart()->legend()->isVisible());
    QCOMPARE(f.chart->x_axis()->min(), 0.0);
    QCOMPARE(f.chart->x_axis()->max(), 1.0);
    QCOMPARE(f.chart->y_axis()->min(), 0.0);
    QCOMPARE(f.chart->y_axis()->max(), 1.0);
    QCOMPARE(f.chart->x_axis()->titleText(), QString());
    QCOMPARE(f.chart->size(), QSize(460, 345));
  }

  void a_run_draws_curve_reference_titles_and_legend() {
    Fixture f;
    const Series co2 = ramp(61, 600, 13);
    f.chart->draw(co2, 400, QString::fromUtf8("Acúmulo"));

    QCOMPARE(f.chart->chart()->series().size(), 2);
    QList<QPointF> expected;
    for (int i = 0; i < 61; ++i) expected << QPointF(i, co2[i]);
    QCOMPARE(f.chart->curve()->points(), expected);
    QCOMPARE(f.chart->curve()->name(), QString::fromUtf8("Concentração de CO₂ (ppm)"));

    // The reference line spans the whole horizontal range at the outdoor level.
    const QList<QPointF> reference = f.chart->reference()->points();
    QCOMPARE(reference.size(), 2);
    QCOMPARE(reference[0], QPointF(f.chart->x_axis()->min(), 400));
    QCOMPARE(reference[1], QPointF(f.chart->x_axis()->max(), 400));
    QCOMPARE(f.chart->reference()->name(), QString::fromUtf8("CO₂ externo (ppm)"));
    QCOMPARE(f.chart->reference()->pen().color(), QColor(Qt::red));
    QCOMPARE(f.chart->reference()->pen().style(), Qt::DashLine);

    QCOMPARE(f.chart->x_axis()->titleText(), QStringLiteral("Tempo (minutos)"));
    QCOMPARE(f.chart->y_axis()->titleText(), QString::fromUtf8("Concentração de CO₂ (ppm)"));
    QCOMPARE(f.chart->chart()->title(),
             QString::fromUtf8("Simulação de Concentração de CO₂ - Acúmulo"));
    QVERIFY(f.chart->chart()->legend()->isVisible());
    const auto markers = f.chart->chart()->legend()->markers();
    QCOMPARE(markers.size(), 2);
    QCOMPARE(markers[0]->label(), f.chart->curve()->name());
    QCOMPARE(markers[1]->label(), f.chart->reference()->name());

    // The ranges take in the data and the outdoor level below it.
    QVERIFY(f.chart->x_axis()->min() <= 0 && f.chart->x_axis()->max() >= 60);
    QVERIFY(f.chart->y_axis()->min() <= 400 && f.chart->y_axis()->max() >= 600 + 13 * 60);
  }

  void a_second_run_replaces_the_first() {
    Fixture f;
    f.chart->draw(ramp(61, 600, 13), 400, QString::fromUtf8("Acúmulo"));
    f.chart->draw(ramp(2, 1000, -28), 380, QString::fromUtf8("Dispersão"));
    QCOMPARE(f.chart->chart()->series().size(), 2);
    QCOMPARE(f.chart->chart()->legend()->markers().size(), 2);
    QCOMPARE(f.chart->chart()->title(),
             QString::fromUtf8("Simulação de Concentração de CO₂ - Dispersão"));
    // A one-minute run is a single segment.
    QCOMPARE(f.chart->curve()->points(), (QList<QPointF>{{0, 1000}, {1, 972}}));
    QCOMPARE(f.chart->reference()->points().first().y(), 380.0);
    QVERIFY(f.chart->x_axis()->max() >= 1 && f.chart->x_axis()->max() < 2);
  }

  void a_flat_curve_on_the_reference_line() {
    Fixture f;
    f.chart->draw(Series(11, 400.0), 400, QString::fromUtf8("Acúmulo"));
    QVERIFY(f.chart->y_axis()->min() < 400 && f.chart->y_axis()->max() > 400);
    QCOMPARE(f.chart->chart()->legend()->markers().size(), 2);
  }

  // The axes of a run are the same in a fresh chart and after any other runs, on screen and
  // in the image: nothing of an earlier drawing (such as a tick count) may carry over.
  void axes_depend_only_on_the_run_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<double>("initial");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("outdoor");
    QTest::newRow("the defaults") << 60 << 600.0 << 1000.0 << 400.0;
    QTest::newRow("seven minutes") << 7 << 600.0 << 1000.0 << 400.0;
    QTest::newRow("one minute") << 1 << 1000.0 << 972.0 << 380.0;
    QTest::newRow("a day") << 1440 << 600.0 << 3500.0 << 400.0;
    QTest::newRow("falling below outdoors") << 90 << 2000.0 << 300.0 << 420.0;
    QTest::newRow("the longest") << 1'000'000 << 600.0 << 3573.0 << 400.0;
  }

  void axes_depend_only_on_the_run() {
    QFETCH(int, minutes);
    QFETCH(double, initial);
    QFETCH(double, level);
    QFETCH(double, outdoor);
    const Series run = settling(static_cast<std::size_t>(minutes), initial, level);
    const QString mode = QString::fromUtf8("Acúmulo");

    Fixture fresh;
    fresh.chart->draw(run, outdoor, mode);
    const AxesState drawn = axes_of(*fresh.chart);
    const QImage image = render_chart_image(fresh.chart->figure(), 1);
    QCOMPARE(axes_of(*fresh.chart), drawn);

    Fixture used;
    used.chart->draw(settling(7, 600, 1000), 400, mode);
    used.chart->draw(settling(1'000'000, 100, 9e6), -50, QString::fromUtf8("Dispersão"));
    used.chart->draw(run, outdoor, mode);  // the same run twice
    used.chart->draw(settling(3, 1e-3, 2e-3), 0, mode);
    used.chart->draw(settling(60, 600, 1000), 400, mode);
    used.chart->draw(run, outdoor, mode);
    QCOMPARE(axes_of(*used.chart), drawn);
    QCOMPARE(used.chart->reference()->points(), fresh.chart->reference()->points());
    QCOMPARE(used.chart->curve()->points(), fresh.chart->curve()->points());
    QCOMPARE(render_chart_image(used.chart->figure(), 1), image);
  }

  // A round duration ends the time axis: the curve reaches the plot's right edge.
  void round_durations_fill_the_width_data() {
    QTest::addColumn<int>("minutes");
    for (int minutes : {1, 10, 60, 100, 120, 500, 1000, 10'000, 1'000'000}) {
      QTest::addRow("%d", minutes) << minutes;
    }
  }

  void round_durations_fill_the_width() {
    QFETCH(int, minutes);
    Fixture f;
    f.chart->draw(settling(static_cast<std::size_t>(minutes), 600, 1000), 400,
                  QString::fromUtf8("Acúmulo"));
    QCOMPARE(f.chart->x_axis()->min(), 0.0);
    QCOMPARE(f.chart->x_axis()->max(), static_cast<double>(minutes));
    QCOMPARE(f.chart->curve()->points().last().x(), static_cast<double>(minutes));
    // Round labels, at most seven of them; whole minutes from ten minutes on.
    QVERIFY(f.chart->x_axis()->tickCount() >= 3 && f.chart->x_axis()->tickCount() <= 7);
    if (minutes >= 10) {
      for (const QString& label : tick_labels(f.chart->x_axis())) {
        QVERIFY2(!label.contains('.'), qPrintable(label));
      }
    }
  }

  // Extreme series: no "inf" or "nan" anywhere, no stale or overlapping labels, finite ranges,
  // and a curve wherever there is a finite value.
  void extremes_draw_sanely_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("outdoor");
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QList<double> decay;  // from 1e308 towards an outdoor level of -1e308
    for (int i = 0; i <= 60; ++i)
      decay << 1e308 * std::pow(0.995, i) - 1e308 * (1 - std::pow(0.995, i));
    QList<double> subnormal_ramp;
    for (int i = 0; i <= 20; ++i) subnormal_ramp << tiny * i;
    QTest::newRow("no finite value") << QList<double>{inf, nan, -inf, nan} << 400.0;
    QTest::newRow("no finite value at all") << QList<double>{nan, nan} << nan;
    QTest::newRow("inf and nan among finite values")
        << QList<double>{600, inf, 700, nan, -inf, 800} << 400.0;
    QTest::newRow("1e308 inside, -1e308 outdoors") << decay << -1e308;
    QTest::newRow("flat at the largest") << QList<double>(11, big) << big;
    QTest::newRow("flat at the most negative") << QList<double>(11, -big) << -big;
    QTest::newRow("both ends of the doubles") << QList<double>{-big, big, -big} << 0.0;
    QTest::newRow("flat subnormal") << QList<double>(11, tiny) << tiny;
    QTest::newRow("subnormal ramp") << subnormal_ramp << 0.0;
    QTest::newRow("smallest normals")
        << QList<double>{std::numeric_limits<double>::min(), 3 * std::numeric_limits<double>::min()}
        << 0.0;
    QTest::newRow("huge outdoor level only") << QList<double>{600, 700} << 1e308;
  }

  void extremes_draw_sanely() {
    QFETCH(QList<double>, values);
    QFETCH(double, outdoor);
    const Series series(values.begin(), values.end());
    Fixture f;
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    f.chart->draw(settling(60, 600, 1000), 400, QString::fromUtf8("Acúmulo"));
    f.chart->draw(series, outdoor, QString::fromUtf8("Acúmulo"));
    QCoreApplication::processEvents();

    const bool any_finite =
        std::any_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    for (const QValueAxis* axis : {f.chart->x_axis(), f.chart->y_axis()}) {
      QVERIFY(std::isfinite(axis->min()) && std::isfinite(axis->max()));
      QVERIFY(axis->min() < axis->max());
      QVERIFY(std::isfinite(axis->max() - axis->min()));
      const QStringList labels = tick_labels(axis);
      QVERIFY(labels.size() >= 2);
      for (int i = 0; i < labels.size(); ++i) {
        QVERIFY2(!labels[i].contains(QLatin1String("inf")) &&
                     !labels[i].contains(QLatin1String("nan")) && labels[i].size() <= 12,
                 qPrintable(labels.join(' ')));
        if (i > 0) QVERIFY2(labels[i] != labels[i - 1], qPrintable(labels.join(' ')));
      }
    }
    if (!any_finite) {
      QCOMPARE(f.chart->curve()->count(), 0);
      for (const QValueAxis* axis : {f.chart->x_axis(), f.chart->y_axis()}) {
        QCOMPARE(axis->min(), 0.0);
        QCOMPARE(axis->max(), 1.0);
      }
    }
    for (const QPointF& p : f.chart->curve()->points()) {
      QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    }

    // What the scene shows: no such text, and no two texts on top of each other.
    const auto texts = shown_texts(*f.chart);
    QVERIFY(texts.size() > 4);
    for (int i = 0; i < texts.size(); ++i) {
      const QString& text = texts[i].first;
      QVERIFY2(!text.contains(QLatin1String("inf"), Qt::CaseInsensitive) &&
                   !text.contains(QLatin1String("nan"), Qt::CaseInsensitive),
               qPrintable(text));
      for (int j = 0; j < i; ++j) {
        // Text boxes carry a margin of a few pixels around their glyphs.
        const QRectF glyphs_i = texts[i].second.adjusted(2, 2, -2, -2);
        const QRectF glyphs_j = texts[j].second.adjusted(2, 2, -2, -2);
        QVERIFY2(!glyphs_i.intersects(glyphs_j),
                 qPrintable(text + QStringLiteral(" / ") + texts[j].first));
      }
    }

    // In the image too the curve is drawn wherever there is a finite value.
    const QImage image = render_chart_image(f.chart->figure(), 1);
    const int curve_pixels = count_pixels_of(image, f.chart->curve()->pen().color());
    if (any_finite) QVERIFY2(curve_pixels > 20, qPrintable(QString::number(curve_pixels)));
  }

  // The report's image before any run shows the same empty axes as the screen: no red line.
  void the_image_before_any_run_shows_the_empty_axes() {
    Fixture f;
    const QImage image = render_chart_image(f.chart->figure(), 3);
    QCOMPARE(image.size(), QSize(2400, 1800));
    QCOMPARE(count_red_pixels(image), 0);
  }

  // However many bands it is drawn in, the image is the same to the eye: the chart's scene is
  // drawn whole each time, only shifted by whole rows, so at most a few antialiased pixels move
  // by a level or three of 255.
  void the_image_drawn_in_bands_is_the_image_drawn_at_once() {
    const ReducedRun run =
        reduce_run(settling(100'000, 600, 3500), 400, QString::fromUtf8("Acúmulo"));
    const QImage image = render_chart_image(run.figure, 3);
    for (const int bands : {1, 7, 12}) {
      ChartImageDrawing drawing(run.figure, 3, bands);
      int drawn = 1;
      while (drawing.draw_band()) ++drawn;
      QCOMPARE(drawn, bands);
      QVERIFY(!drawing.draw_band());
      const QImage other = drawing.take();
      QCOMPARE(other.size(), image.size());
      qsizetype differing = 0;
      int largest = 0;
      for (int y = 0; y < image.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(other.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
          if (a[x] == b[x]) continue;
          ++differing;
          largest = std::max({largest, std::abs(qRed(a[x]) - qRed(b[x])),
                              std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x]))});
        }
      }
      QVERIFY2(differing < image.width() * image.height() / 1000 && largest <= 3,
               qPrintable(QStringLiteral("%1 bands: %2 pixels, by up to %3")
                              .arg(bands)
                              .arg(differing)
                              .arg(largest)));
    }
  }

  // The bands are drawn into an image made white beforehand on a thread of its own: the thread
  // drawing them maps none of the image's pages, where a fresh image mapped each band's 700 on
  // their first write, two thirds of the band's time.
  void the_bands_map_no_page_of_the_image() {
#ifndef Q_OS_LINUX
    QSKIP("a thread's page faults are counted here on Linux");
#else
    const auto thread_faults = [] {
      rusage usage{};
      getrusage(RUSAGE_THREAD, &usage);
      return usage.ru_minflt;
    };
    const ReducedRun run =
        reduce_run(settling(100'000, 600, 3500), 400, QString::fromUtf8("Acúmulo"));
    const QImage first = render_chart_image(run.figure, 3);  // the fonts' caches filled
    ChartImageDrawing drawing(run.figure, 3);
    drawing.wait_for_image();
    QVERIFY(drawing.image_ready());
    const long before = thread_faults();
    while (drawing.draw_band()) {
    }
    const long faults = thread_faults() - before;
    const QImage image = drawing.take();
    QCOMPARE(image, first);
    const long image_pages = static_cast<long>(image.sizeInBytes() / 4096);
    QVERIFY2(faults < image_pages / 10, qPrintable(QStringLiteral("%1 page faults for an image of "
                                                                  "%2 pages")
                                                       .arg(faults)
                                                       .arg(image_pages)));
#endif
  }

  // The image is drawn on a chart of its own: the one on screen keeps its size, its points and
  // its picture, and the image is that of the same run drawn on a fresh chart.
  void the_image_leaves_the_screen_alone() {
    Fixture f;
    f.chart->draw(settling(100'000, 600, 3500), 400, QString::fromUtf8("Acúmulo"));
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    const QSizeF screen_size = f.chart->chart()->size();
    const QList<QPointF> screen_curve = f.chart->curve()->points();
    const AxesState screen_axes = axes_of(*f.chart);
    const QImage screen = f.chart->grab().toImage();

    const QImage image = render_chart_image(f.chart->figure(), 3);
    QCOMPARE(image.size(), QSize(2400, 1800));
    QVERIFY(count_red_pixels(image) > 500);
    QCOMPARE(f.chart->chart()->size(), screen_size);
    QCOMPARE(f.chart->curve()->points(), screen_curve);
    QCOMPARE(axes_of(*f.chart), screen_axes);
    QCOMPARE(f.chart->grab().toImage(), screen);

    const ReducedRun run =
        reduce_run(settling(100'000, 600, 3500), 400, QString::fromUtf8("Acúmulo"));
    QCOMPARE(render_chart_image(run.figure, 3), image);
    // The image keeps the finer reduction, the screen the coarser.
    QVERIFY(f.chart->figure().curve.size() > screen_curve.size());
  }

 private:
  std::optional<QTemporaryDir> home_;
};

QTEST_MAIN(TestChart)
#include "test_chart.moc"
