// The report document, built from values alone and read back: its content and its layout.
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <array>

#include "model/series.h"
#include "output/chart.h"
#include "output/pdf_chart.h"
#include "output/png_file.h"
#include "output/report.h"
#include "tests/support/report_reader.h"
#include "tests/support/report_values.h"

using namespace orvasta;

namespace {

const QDateTime fixed_now(QDate(2026, 3, 7), QTime(9, 5, 4));

ReportValues default_values() {
  ReportValues values = testing::default_report_values(
      QString::fromUtf8("\n    - Concentração inicial de CO₂: 600.00 ppm\n"
                        "    - Concentração final de CO₂: 1374.49 ppm\n"
                        "    - Total de CO₂ gerado pela respiração: 954.55 ppm\n"
                        "    - Taxa de aumento de CO₂: 15.91 ppm/min\n    "));
  values.printed_at = fixed_now;
  return values;
}

// A chart image as the writer passes it.
QImage chart_image() { return testing::red_line_chart_image(); }

bool has_red(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
    }
  }
  return false;
}

}  // namespace

class TestReport : public QObject {
  Q_OBJECT

 private slots:
  void init() { out_.emplace(); }

  void writes_every_element() {
    ReportValues snapshot = default_values();
    snapshot.field_texts[Field::door_area] = QStringLiteral("1,9");        // refused by the model
    snapshot.field_texts[Field::co2_rate] = QString();                     // empty field
    snapshot.field_texts[Field::volume] = QStringLiteral("<b>x</b> & y");  // markup stays text
    snapshot.field_texts[Field::ach] = QStringLiteral("0.\t3\x01");  // control characters left out
    snapshot.ac_on = true;
    ORVASTA_OPEN_REPORT(pdf, saved(build_report(snapshot, chart_image(), QImage())));
    QCOMPARE(pdf.page_size(0).toSize(), QSize(595, 842));  // A4 portrait
    // The document's properties name the program, for viewers' titles and file lists.
    QCOMPARE(pdf.title(), QString::fromUtf8("OrvASTA - Simulador de Concentração de CO₂"));
    QCOMPARE(pdf.creator(), QStringLiteral("OrvASTA " ORVASTA_PROJECT_VERSION));
    QStringList pages;
    for (int page = 0; page < pdf.page_count(); ++page) pages << pdf.text(page);
    const QString text = pages.join(QLatin1Char('\n'));
    QVERIFY2(text.contains(QString::fromUtf8("OrvASTA - Simulador de Concentração de CO2")),
             qPrintable(text));
    QVERIFY(text.contains(QString::fromUtf8("Data da Simulação: 07/03/2026 09:05:04")));
    // The heading, a row per field in form order, the mode and the air-conditioning.
    const auto rows = std::to_array<QStringList>({
        {QString::fromUtf8("Parâmetro"), QStringLiteral("Valor")},
        {QString::fromUtf8("Volume (m³)"), QStringLiteral("<b>x</b> & y")},
        {QStringLiteral("ACH base (trocas/h)"), QStringLiteral("0.3")},
        {QString::fromUtf8("Área da porta (m²)"), QStringLiteral("1,9")},
        {QStringLiteral("% abertura da porta"), QStringLiteral("0")},
        {QString::fromUtf8("Área da janela (m²)"), QStringLiteral("6.5")},
        {QStringLiteral("% abertura da janela"), QStringLiteral("0")},
        {QStringLiteral("CO2 externo (ppm)"), QStringLiteral("400")},
        {QStringLiteral("CO2 inicial (ppm)"), QStringLiteral("600")},
        {QString::fromUtf8("Número de ocupantes"), QStringLiteral("30")},
        {QStringLiteral("Taxa de CO2 (L/h/pessoa)"), QString()},
        {QString::fromUtf8("Duração (min)"), QStringLiteral("60")},
        {QStringLiteral("Modo"), QString::fromUtf8("Acúmulo")},
        {QStringLiteral("Ar-condicionado"), QStringLiteral("Ligado")},
    });
    static_assert(rows.size() == field_count + 3);
    qsizetype from = 0;
    for (const QStringList& row : rows) {
      // Rows in order, each label followed by its value.
      const qsizetype at = text.indexOf(row[0], from);
      QVERIFY2(at >= 0, qPrintable(row[0]));
      const qsizetype value = text.indexOf(row[1], at + row[0].size());
      QVERIFY2(value >= 0 && (row[1].isEmpty() || value - (at + row[0].size()) < 4),
               qPrintable(row[0]));
      from = at + row[0].size();
    }
    QVERIFY(text.contains(QString::fromUtf8("Resultados da Simulação:")));
    QVERIFY(text.contains(QString::fromUtf8("- Concentração final de CO2: 1374.49 ppm")));
    QVERIFY(text.contains(QString::fromUtf8("- Taxa de aumento de CO2: 15.91 ppm/min")));
    QVERIFY(!text.contains(QString::fromUtf8("CO₂")));

    // The chart's red outdoor line is drawn in the report.
    bool red = false;
    for (int page = 0; page < pdf.page_count(); ++page) {
      red = red || has_red(pdf.render(page, QSize(298, 421)));
    }
    QVERIFY(red);
  }

  // Without a logo the report begins with the title below the top margin; with it, the
  // 2 cm logo and a 12 pt space come first.
  void logo_only_when_the_file_exists() {
    ORVASTA_KEEP_REPORT(plain, saved(build_report(default_values(), chart_image(), QImage())));
    QImage logo(400, 200, QImage::Format_RGB32);
    logo.fill(Qt::green);
    ORVASTA_KEEP_REPORT(with_logo_file, saved(build_report(default_values(), chart_image(), logo)));

    ORVASTA_OPEN_REPORT(plain_pdf, plain);
    const double without_logo = plain_pdf.text_top(0, QStringLiteral("OrvASTA - Simulador"));
    QVERIFY2(without_logo > 56 && without_logo < 64, qPrintable(QString::number(without_logo)));

    ORVASTA_OPEN_REPORT(pdf, with_logo_file);
    const double with_logo = pdf.text_top(0, QStringLiteral("OrvASTA - Simulador"));
    const double logo_and_space_pt = 2 / 2.54 * 72 + 12;
    QVERIFY2(std::abs(with_logo - without_logo - logo_and_space_pt) < 3,
             qPrintable(QString::number(with_logo)));
    // The logo is drawn: green near the top centre.
    const QImage page = pdf.render(0, QSize(595, 842));
    QCOMPARE(page.pixelColor(297, 85).green() > 200 && page.pixelColor(297, 85).red() < 60, true);
  }

  void a_long_results_text_flows_onto_further_pages() {
    ReportValues snapshot = default_values();
    for (int i = 1; i <= 60; ++i) snapshot.results_text += QStringLiteral("\nlinha %1").arg(i);
    snapshot.results_text += QStringLiteral("\n");
    ORVASTA_READ_VISIBLE_REPORT(pages, saved(build_report(snapshot, chart_image(), QImage())));
    QVERIFY(pages.size() >= 2);
    // Every line is on exactly one page, in order: none is lost at a page's edge.
    const QString all = pages.join(QStringLiteral("\n"));
    qsizetype from = 0;
    for (int i = 1; i <= 60; ++i) {
      const QString line = QStringLiteral("linha %1\n").arg(i);
      QVERIFY2(all.count(line) == 1, qPrintable(line));
      const qsizetype at = all.indexOf(line, from);
      QVERIFY2(at >= from, qPrintable(line));
      from = at;
    }
    QVERIFY(pages.first().contains(QStringLiteral("linha 1\n")));
    // The text ends on its last page. Whether the chart joins it there or takes a page of its
    // own depends on the face's line height (Nimbus Sans or Liberation Sans for Helvetica).
    qsizetype last_text = pages.size() - 1;
    while (last_text > 0 && pages[last_text].trimmed().isEmpty()) --last_text;
    QVERIFY2(last_text >= pages.size() - 2, qPrintable(pages.join(QLatin1Char('\f'))));
    QVERIFY(pages[last_text].contains(QStringLiteral("linha 60")));
  }

  // The mode is named by its own text, whichever was chosen.
  void names_the_mode_data() {
    QTest::addColumn<SimulationMode>("mode");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Acúmulo") << SimulationMode::acumulo << QString::fromUtf8("Modo Acúmulo");
    QTest::newRow("Dispersão") << SimulationMode::dispersao << QString::fromUtf8("Modo Dispersão");
  }
  void names_the_mode() {
    QFETCH(SimulationMode, mode);
    QFETCH(QString, shown);
    ReportValues values = default_values();
    values.mode = mode;
    ORVASTA_READ_REPORT(pages, saved(build_report(values, chart_image(), QImage())));
    const QString text = pages.join("\n");
    QVERIFY2(text.contains(shown), qPrintable(text));
  }

  // The chart is embedded losslessly, pixel for pixel, and the file passes qpdf's structural
  // check. Without pdfimages (poppler) or qpdf the checks are skipped; the Windows run hands its
  // report over, and the Linux build checks it with them.
  void the_chart_is_embedded_losslessly_in_a_sound_file() {
    QImage chart = chart_image();
    {
      QPainter painter(&chart);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(Qt::blue, 5));
      painter.drawEllipse(300, 300, 900, 700);  // shades of blue that a JPEG would alter
      painter.setFont(QFont(QStringLiteral("Helvetica"), 60));
      painter.drawText(1300, 400, QStringLiteral("1374.49 ppm"));
    }
    QImage logo(400, 200, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    const QString own = saved(build_report(default_values(), chart, logo));
    QVERIFY(!own.isEmpty());
    // Handed over from Windows, the report is checked here by the Linux build's tools.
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
    const QStringList rows = QString::fromLatin1(list.readAllStandardOutput()).split(u'\n');
    QStringList charts;
    for (const QString& row : rows) {
      const QStringList columns = row.simplified().split(u' ');
      if (columns.size() > 8 && columns[3] == "2400" && columns[4] == "1800") {
        charts << columns[2] + ' ' + columns[5] + ' ' + columns[8];
      }
    }
    QCOMPARE(charts, QStringList{QStringLiteral("image rgb image")});

    QProcess extract;
    const QString prefix = out_->filePath(QStringLiteral("embedded"));
    // The pixels of this build's own report: another system draws the test's text otherwise.
    extract.start(pdfimages, {QStringLiteral("-png"), own, prefix});
    QVERIFY(extract.waitForFinished(60000) && extract.exitCode() == 0);
    QImage embedded;
    for (const QString& name : QDir(out_->path()).entryList({QStringLiteral("embedded-*.png")})) {
      const QImage image(out_->filePath(name));
      if (image.size() == chart.size()) embedded = image;
    }
    QVERIFY(!embedded.isNull());
    QCOMPARE(embedded.convertToFormat(QImage::Format_RGB32), chart);
  }

  // The chart carried over as its PNG shows exactly as the PDF engine's own embedding of its
  // pixels does, wherever the text puts it; a draft or a picture not as expected is refused.
  void the_chart_as_its_png_shows_as_the_engine_embeds_it_data() {
    QTest::addColumn<int>("extra_lines");
    QTest::newRow("chart on the first page") << 0;
    QTest::newRow("chart pushed onto the next page") << 30;
    QTest::newRow("chart on a third page") << 90;
  }
  void the_chart_as_its_png_shows_as_the_engine_embeds_it() {
    QFETCH(int, extra_lines);
    ReportValues values = default_values();
    for (int line = 1; line <= extra_lines; ++line) {
      values.results_text += QStringLiteral("\nlinha %1").arg(line);
    }
    const QImage chart = chart_image();
    const QByteArray carried = build_report(values, chart, QImage());
    QVERIFY(carried.contains("/DecodeParms << /Predictor 15"));
    ORVASTA_KEEP_REPORT(as_png, saved(carried));
    ORVASTA_KEEP_REPORT(embedded, saved(build_report_embedding_chart(values, chart, QImage())));
    ORVASTA_OPEN_REPORT(as_png_pdf, as_png);
    ORVASTA_OPEN_REPORT(embedded_pdf, embedded);
    QCOMPARE(as_png_pdf.page_count(), embedded_pdf.page_count());
    bool red = false;
    for (int page = 0; page < embedded_pdf.page_count(); ++page) {
      const QImage shown = as_png_pdf.render(page, QSize(298, 421));
      QCOMPARE(shown, embedded_pdf.render(page, QSize(298, 421)));
      red = red || has_red(shown);
    }
    QVERIFY(red);
  }

  void a_draft_is_completed_only_as_expected() {
    const QByteArray draft = build_report_draft(default_values(), QImage());
    const QImage chart = chart_image();
    const QByteArray png = encode_png(chart, 300);
    QVERIFY(!replace_chart_stand_in(draft, png).isEmpty());
    // No stand-in, a picture other than 8-bit RGB, a cut PNG, a cut document.
    QVERIFY(
        replace_chart_stand_in(build_report(default_values(), QImage(), QImage()), png).isEmpty());
    QBuffer gray_png;
    gray_png.open(QIODevice::WriteOnly);
    QVERIFY(chart.convertToFormat(QImage::Format_Grayscale8).save(&gray_png, "PNG"));
    QVERIFY(replace_chart_stand_in(draft, gray_png.data()).isEmpty());
    QVERIFY(replace_chart_stand_in(draft, png.first(png.size() / 2)).isEmpty());
    QVERIFY(replace_chart_stand_in(draft.first(draft.size() - 40), png).isEmpty());
  }

  // A huge logo is embedded at its printed size, not at its own: the report is no larger than
  // with the same picture given at 4 × 2 cm at 300 dpi (a 5600 px logo made a 720 KB report).
  void a_large_logo_is_scaled_before_it_is_embedded() {
    QImage logo(5600, 5600, QImage::Format_RGB32);
    QPainter painter(&logo);
    painter.fillRect(logo.rect(), QLinearGradient(0, 0, 5600, 5600));
    painter.fillRect(0, 0, 2800, 5600, Qt::darkGreen);
    painter.end();
    const QByteArray large = build_report(default_values(), QImage(), logo);
    const QByteArray printed =
        build_report(default_values(), QImage(),
                     logo.scaled(472, 236, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QVERIFY2(std::abs(large.size() - printed.size()) < 1024,
             qPrintable(QStringLiteral("%1 vs %2").arg(large.size()).arg(printed.size())));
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

QTEST_MAIN(TestReport)
#include "test_report.moc"
