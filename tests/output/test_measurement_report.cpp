// The measurement report's document, built from values alone and read back: its texts in their
// order, its two charts pixel for pixel, and its pages.
#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QtTest>

#include "output/measurement_report.h"
#include "output/pdf_chart.h"
#include "output/png_file.h"
#include "output/report.h"
#include "tests/support/report_reader.h"
#include "tests/support/report_values.h"

using namespace orvasta;

namespace {

MeasurementReportValues default_values() { return testing::default_measurement_values(); }

// The rows of the first pixels of `colour` on a page: where a chart's line is drawn.
int first_row_of(const QImage& page, bool (*is_colour)(QColor)) {
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      if (is_colour(page.pixelColor(x, y))) return y;
    }
  }
  return -1;
}
bool is_red(QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
bool is_blue(QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; }

// A chart's picture with shades that a JPEG would alter and text in it.
QImage detailed(QImage chart) {
  QPainter painter(&chart);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::darkGreen, 5));
  painter.drawEllipse(300, 100, 900, chart.height() - 200);
  painter.setFont(QFont(QStringLiteral("Helvetica"), 60));
  painter.drawText(1300, 200, QStringLiteral("1623 ppm"));
  return chart;
}

}  // namespace

class TestMeasurementReport : public QObject {
  Q_OBJECT

 private slots:
  void init() { out_.emplace(); }

  // Title, record line, the record's chart over the residuals', the results with their λ, ₂ and
  // ² as the window shows them, and the printing time, in that order on an A4 page; the record's
  // line and the results are plain text.
  void writes_every_element() {
    MeasurementReportValues values = default_values();
    values.record_line.replace(QStringLiteral("sala 12.csv"),
                               QStringLiteral("<b>sala\x01</b>.csv"));
    const QByteArray built = build_measurement_report(values, testing::record_chart_image(),
                                                      testing::residual_chart_image());
    // The results' face has λ, ₂ and ² itself, not through another face's glyphs.
    const QRawFont results_face = QRawFont::fromFont(QFont(measurement_results_family()));
    QVERIFY(results_face.supportsCharacter(U'λ') && results_face.supportsCharacter(U'₂') &&
            results_face.supportsCharacter(U'²'));
    ORVASTA_KEEP_REPORT(kept, saved(built));
    ORVASTA_OPEN_REPORT(pdf, kept);
    QCOMPARE(pdf.page_count(), 1);
    QCOMPARE(pdf.page_size(0).toSize(), QSize(595, 842));
    QCOMPARE(pdf.title(), QString::fromUtf8("Relatório de Medição de CO₂"));
    const QString text = pdf.text(0);
    const QStringList in_order{
        QString::fromUtf8("Relatório de Medição de CO2"),
        QString::fromUtf8("Registro: <b>sala</b>.csv — 181 leituras"),
        QString::fromUtf8("Ajuste da ventilação: decaimento"),
        QString::fromUtf8("CO₂ externo: 421.3 ppm (IC 95 %: 418.9 a 423.6; ajustado com λ)"),
        QString::fromUtf8("λ: 10.874 trocas/h (IC 95 %: 10.851 a 10.897)"),
        QString::fromUtf8("R²: 0.9991"),
        QString::fromUtf8("Referência ABNT NBR 17037:2023: 1121.3 ppm (CO₂ externo 421.3 ppm + "
                          "700 ppm)"),
        QString::fromUtf8("Pico: 1623 ppm às 09:12"),
        QString::fromUtf8("Data da impressão: 07/03/2026 11:02:03"),
    };
    double top = -1;
    for (const QString& line : in_order) {
      const double at = pdf.text_top(0, line);
      QVERIFY2(at > top, qPrintable(line + QStringLiteral("\n\n") + text));
      top = at;
    }
    // The record's line whole, wherever the page broke it.
    QVERIFY(text.simplified().contains(
        QString::fromUtf8("Registro: <b>sala</b>.csv — 181 leituras, de 2026-03-07 08:00:00 a "
                          "2026-03-07 11:00:00, a cada 1 min")));
    // The title's "2" is the small one, as in the simulation report's title.
    QVERIFY(!text.contains(QString::fromUtf8("Medição de CO₂")));

    // The results' face is the one face besides the title's and the record line's: none was
    // brought in for a missing glyph.
    if (const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
        !pdffonts.isEmpty()) {
      QProcess fonts;
      fonts.start(pdffonts, {kept});
      QVERIFY(fonts.waitForFinished(60000) && fonts.exitCode() == 0);
      const QStringList listed =
          QString::fromUtf8(fonts.readAllStandardOutput()).trimmed().split(u'\n').mid(2);
      QCOMPARE(listed.size(), 3);
      // This system's face, unless the report is the Windows run's.
      const QString face = QFontInfo(QFont(measurement_results_family())).family();
      QVERIFY2(!qEnvironmentVariableIsEmpty("ORVASTA_REPORTS_FROM") ||
                   listed.join(u'\n').contains(QString(face).remove(u' ')),
               qPrintable(face + u'\n' + listed.join(u'\n')));
    }

    // Both charts are drawn between the record's line and the results, the record's first.
    const QImage page = pdf.render(0, QSize(595, 842));
    const int red = first_row_of(page, is_red);
    const int blue = first_row_of(page, is_blue);
    QVERIFY2(
        red > pdf.text_top(0, in_order[1]) && red < blue && blue < pdf.text_top(0, in_order[2]),
        qPrintable(QStringLiteral("%1 %2").arg(red).arg(blue)));
  }

  // Both charts are embedded losslessly, pixel for pixel, and the file passes qpdf's structural
  // check. Without pdfimages (poppler) or qpdf the checks are skipped.
  void both_charts_are_embedded_losslessly_in_a_sound_file() {
    const QImage record = detailed(testing::record_chart_image());
    const QImage residual = detailed(testing::residual_chart_image());
    const QString own = saved(build_measurement_report(default_values(), record, residual));
    QVERIFY(!own.isEmpty());
    ORVASTA_KEEP_REPORT(path, own);

    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (qpdf.isEmpty() || pdfimages.isEmpty())
      QSKIP("qpdf or pdfimages is not installed (sh scripts/setup.sh test installs both)");
    if (!QFile::exists(path)) QSKIP(qPrintable(testing::not_handed_over(path)));
    QProcess check;
    check.start(qpdf, {QStringLiteral("--check"), path});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAll().constData());

    QProcess list;
    list.start(pdfimages, {QStringLiteral("-list"), path});
    QVERIFY(list.waitForFinished(60000) && list.exitCode() == 0);
    // "page num type width height color comp bpc enc ...": the encoding is "image" for Flate.
    QStringList images;
    for (const QString& row : QString::fromLatin1(list.readAllStandardOutput()).split(u'\n')) {
      const QStringList columns = row.simplified().split(u' ');
      if (columns.size() > 8 && columns[0] != "page" && !columns[0].startsWith("---")) {
        images << columns.mid(2, 4).join(' ') + ' ' + columns[8];
      }
    }
    QCOMPARE(images, (QStringList{"image 2400 1350 rgb image", "image 2400 675 rgb image"}));

    QProcess extract;
    const QString prefix = out_->filePath(QStringLiteral("embedded"));
    extract.start(pdfimages, {QStringLiteral("-png"), own, prefix});
    QVERIFY(extract.waitForFinished(60000) && extract.exitCode() == 0);
    const QStringList names = QDir(out_->path()).entryList({QStringLiteral("embedded-*.png")});
    QCOMPARE(names.size(), 2);
    QCOMPARE(QImage(out_->filePath(names[0])).convertToFormat(QImage::Format_RGB32), record);
    QCOMPARE(QImage(out_->filePath(names[1])).convertToFormat(QImage::Format_RGB32), residual);
  }

  // The charts carried over as their PNGs show exactly as the PDF engine's own embedding of
  // their pixels does, on one page or with the results flowing onto the next; every line of
  // the results is shown once, in order, and the printing time follows the last.
  void the_charts_as_their_pngs_show_as_the_engine_embeds_them_data() {
    QTest::addColumn<int>("extra_lines");
    QTest::newRow("one page") << 0;
    QTest::newRow("results onto the next page") << 60;
  }
  void the_charts_as_their_pngs_show_as_the_engine_embeds_them() {
    QFETCH(int, extra_lines);
    MeasurementReportValues values = default_values();
    for (int line = 1; line <= extra_lines; ++line) {
      values.results_text += QStringLiteral("\nAviso: linha %1").arg(line);
    }
    const QImage record = testing::record_chart_image();
    const QImage residual = testing::residual_chart_image();
    const QByteArray carried = build_measurement_report(values, record, residual);
    QCOMPARE(carried.count("/DecodeParms << /Predictor 15"), 2);
    ORVASTA_KEEP_REPORT(as_png, saved(carried));
    ORVASTA_KEEP_REPORT(embedded,
                        saved(build_measurement_report_embedding_charts(values, record, residual)));
    ORVASTA_OPEN_REPORT(as_png_pdf, as_png);
    ORVASTA_OPEN_REPORT(embedded_pdf, embedded);
    QVERIFY(extra_lines == 0 ? as_png_pdf.page_count() == 1 : as_png_pdf.page_count() >= 2);
    QCOMPARE(as_png_pdf.page_count(), embedded_pdf.page_count());
    for (int page = 0; page < embedded_pdf.page_count(); ++page) {
      QCOMPARE(as_png_pdf.render(page, QSize(298, 421)),
               embedded_pdf.render(page, QSize(298, 421)));
    }

    ORVASTA_READ_VISIBLE_REPORT(pages, as_png);
    const QString all = pages.join(QStringLiteral("\n"));
    qsizetype from = 0;
    for (int line = 1; line <= extra_lines; ++line) {
      const QString text = QStringLiteral("Aviso: linha %1\n").arg(line);
      QVERIFY2(all.count(text) == 1, qPrintable(text));
      from = all.indexOf(text, from);
    }
    QVERIFY(all.indexOf(QString::fromUtf8("Data da impressão: 07/03/2026 11:02:03")) > from);
  }

  // A draft is completed only with a PNG for each of its charts; otherwise the report is built
  // again with the engine embedding the charts, complete all the same.
  void a_draft_is_completed_only_with_both_charts() {
    const MeasurementReportValues values = default_values();
    const QByteArray draft = build_measurement_report_draft(values);
    const std::vector<QImage> charts{testing::record_chart_image(),
                                     testing::residual_chart_image()};
    const std::vector<QByteArray> pngs{encode_png(charts[0], 300), encode_png(charts[1], 300)};
    QCOMPARE(replace_chart_stand_ins(draft, pngs).count("/Predictor 15"), 2);
    // The simulation report's draft has one stand-in only.
    QVERIFY(
        replace_chart_stand_ins(build_report_draft(testing::default_report_values({}), {}), pngs)
            .isEmpty());
    for (const std::vector<QByteArray>& given :
         {std::vector<QByteArray>{pngs[0]}, std::vector<QByteArray>{pngs[0], pngs[1].first(100)}}) {
      const QByteArray rebuilt = complete_measurement_report(draft, given, values, charts);
      QCOMPARE(rebuilt.count("/Subtype /Image"), 2);
      QCOMPARE(rebuilt.count("/Predictor 15"), 0);
    }
  }

 private:
  // The document written to a file of the test's own, for reading back.
  QString saved(const QByteArray& pdf) {
    const QString path = out_->filePath(QStringLiteral("report-%1.pdf").arg(++count_));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) return {};
    return path;
  }

  std::optional<QTemporaryDir> out_;
  int count_ = 0;
};

QTEST_MAIN(TestMeasurementReport)
#include "test_measurement_report.moc"
