// The chart: empty until drawn, one curve and one reference line per run, and its image file.
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QImageReader>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <QtTest>

#include "model/series.h"
#include "output/chart.h"

using namespace orvasta;

namespace {

struct Fixture {
  QWidget frame;
  Chart chart;
  Fixture() {
    auto* grid = new QGridLayout(&frame);
    chart = create_chart(&frame);
    grid->addWidget(chart.chart_view, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  }
};

Series ramp(std::size_t points, double from, double step) {
  Series v(points);
  for (std::size_t i = 0; i < points; ++i) v[i] = from + step * static_cast<double>(i);
  return v;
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

class TestChart : public QObject {
  Q_OBJECT

 private slots:
  // Every test starts with a home folder of its own, without "Documents".
  void init() {
    home_.emplace();
    QVERIFY(home_->isValid());
    qputenv("HOME", home_->path().toUtf8());
  }

  void empty_until_the_first_run() {
    Fixture f;
    QCOMPARE(f.chart.fig->series().size(), 0);
    QCOMPARE(f.chart.fig->title(), QString());
    QVERIFY(!f.chart.fig->legend()->isVisible());
    QCOMPARE(f.chart.x_axis->min(), 0.0);
    QCOMPARE(f.chart.x_axis->max(), 1.0);
    QCOMPARE(f.chart.y_axis->min(), 0.0);
    QCOMPARE(f.chart.y_axis->max(), 1.0);
    QCOMPARE(f.chart.x_axis->titleText(), QString());
    QCOMPARE(f.chart.chart_view->size(), QSize(460, 345));
  }

  void a_run_draws_curve_reference_titles_and_legend() {
    Fixture f;
    const Series co2 = ramp(61, 600, 13);
    draw_chart(f.chart, co2, 400, QString::fromUtf8("Acúmulo"));

    QCOMPARE(f.chart.fig->series().size(), 2);
    QList<QPointF> expected;
    for (int i = 0; i < 61; ++i) expected << QPointF(i, co2[i]);
    QCOMPARE(f.chart.curve->points(), expected);
    QCOMPARE(f.chart.curve->name(), QString::fromUtf8("Concentração de CO₂ (ppm)"));

    // The reference line spans the whole horizontal range at the outdoor level.
    const QList<QPointF> reference = f.chart.reference->points();
    QCOMPARE(reference.size(), 2);
    QCOMPARE(reference[0], QPointF(f.chart.x_axis->min(), 400));
    QCOMPARE(reference[1], QPointF(f.chart.x_axis->max(), 400));
    QCOMPARE(f.chart.reference->name(), QString::fromUtf8("CO₂ externo (ppm)"));
    QCOMPARE(f.chart.reference->pen().color(), QColor(Qt::red));
    QCOMPARE(f.chart.reference->pen().style(), Qt::DashLine);

    QCOMPARE(f.chart.x_axis->titleText(), QStringLiteral("Tempo (minutos)"));
    QCOMPARE(f.chart.y_axis->titleText(), QString::fromUtf8("Concentração de CO₂ (ppm)"));
    QCOMPARE(f.chart.fig->title(), QString::fromUtf8("Simulação de Concentração de CO₂ - Acúmulo"));
    QVERIFY(f.chart.fig->legend()->isVisible());
    const auto markers = f.chart.fig->legend()->markers();
    QCOMPARE(markers.size(), 2);
    QCOMPARE(markers[0]->label(), f.chart.curve->name());
    QCOMPARE(markers[1]->label(), f.chart.reference->name());

    // The ranges take in the data and the outdoor level below it.
    QVERIFY(f.chart.x_axis->min() <= 0 && f.chart.x_axis->max() >= 60);
    QVERIFY(f.chart.y_axis->min() <= 400 && f.chart.y_axis->max() >= 600 + 13 * 60);
  }

  void a_second_run_replaces_the_first() {
    Fixture f;
    draw_chart(f.chart, ramp(61, 600, 13), 400, QString::fromUtf8("Acúmulo"));
    draw_chart(f.chart, ramp(2, 1000, -28), 380, QString::fromUtf8("Dispersão"));
    QCOMPARE(f.chart.fig->series().size(), 2);
    QCOMPARE(f.chart.fig->legend()->markers().size(), 2);
    QCOMPARE(f.chart.fig->title(),
             QString::fromUtf8("Simulação de Concentração de CO₂ - Dispersão"));
    // A one-minute run is a single segment.
    QCOMPARE(f.chart.curve->points(), (QList<QPointF>{{0, 1000}, {1, 972}}));
    QCOMPARE(f.chart.reference->points().first().y(), 380.0);
    QVERIFY(f.chart.x_axis->max() >= 1 && f.chart.x_axis->max() < 2);
  }

  void a_flat_curve_on_the_reference_line() {
    Fixture f;
    draw_chart(f.chart, Series(11, 400.0), 400, QString::fromUtf8("Acúmulo"));
    QVERIFY(f.chart.y_axis->min() < 400 && f.chart.y_axis->max() > 400);
    QCOMPARE(f.chart.fig->legend()->markers().size(), 2);
  }

  void save_figure_writes_a_300_dpi_png() {
    Fixture f;
    QVERIFY(!QDir(home_->filePath(QStringLiteral("Documents"))).exists());
    draw_chart(f.chart, ramp(61, 600, 13), 400, QString::fromUtf8("Acúmulo"));
    f.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
    const QSizeF screen_size = f.chart.fig->size();
    QCOMPARE(screen_size.toSize(), f.chart.chart_view->viewport()->size());
    const SaveFigureResult saved = save_figure(f.chart);
    QCOMPARE(saved.status, SaveFigureResult::saved);
    const QString expected = home_->filePath(QStringLiteral("Documents/Orvasta/orvasta_chart.png"));
    QCOMPARE(saved.path, QDir::toNativeSeparators(expected));
    QImageReader reader(expected);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(2400, 1800));
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 300);
    QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), 300);
    QVERIFY(count_red_pixels(image) > 500);  // the dashed outdoor line
    // The on-screen chart is back at its own size afterwards.
    QCOMPARE(f.chart.fig->size(), screen_size);
  }

  void save_figure_replaces_an_earlier_image() {
    Fixture f;
    const QString folder = home_->filePath(QStringLiteral("Documents/Orvasta"));
    QVERIFY(QDir().mkpath(folder));
    QFile old(folder + QStringLiteral("/orvasta_chart.png"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("not an image");
    old.close();
    // Before any run the image shows the empty axes: no red line.
    const SaveFigureResult saved = save_figure(f.chart);
    QCOMPARE(saved.status, SaveFigureResult::saved);
    const QImage image(folder + QStringLiteral("/orvasta_chart.png"));
    QCOMPARE(image.size(), QSize(2400, 1800));
    QCOMPARE(count_red_pixels(image), 0);
  }

  void save_figure_reports_what_it_could_not_do() {
    Fixture f;
    QFile blocker(home_->filePath(QStringLiteral("Documents")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SaveFigureResult saved = save_figure(f.chart);
    QCOMPARE(saved.status, SaveFigureResult::folder_not_created);
    QCOMPARE(saved.path,
             QDir::toNativeSeparators(home_->filePath(QStringLiteral("Documents/Orvasta"))));
    QVERIFY(QFile::remove(blocker.fileName()));

    QVERIFY(QDir().mkpath(home_->filePath(QStringLiteral("Documents/Orvasta/orvasta_chart.png"))));
    saved = save_figure(f.chart);
    QCOMPARE(saved.status, SaveFigureResult::image_not_written);
  }

 private:
  std::optional<QTemporaryDir> home_;
};

QTEST_MAIN(TestChart)
#include "test_chart.moc"
