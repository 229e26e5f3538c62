// The report, written from a snapshot and read back: its content, its layout and its failures.
#include <QGridLayout>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

#include "model/series.h"
#include "output/chart.h"
#include "output/report.h"
#include "tests/support/report_reader.h"

using namespace orvasta;

namespace {

const QDateTime fixed_now(QDate(2026, 3, 7), QTime(9, 5, 4));

ReportSnapshot default_snapshot() {
  ReportSnapshot s;
  s.field_texts = {"220", "0.3", "1.9", "0", "6.5", "0", "400", "600", "30", "7", "60"};
  s.mode = QString::fromUtf8("Acúmulo");
  s.results_text = QString::fromUtf8(
      "\n    - Concentração inicial de CO₂: 600.00 ppm\n"
      "    - Concentração final de CO₂: 1374.49 ppm\n"
      "    - Total de CO₂ gerado pela respiração: 954.55 ppm\n"
      "    - Taxa de aumento de CO₂: 15.91 ppm/min\n    ");
  return s;
}

QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool has_red(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
    }
  }
  return false;
}

// Top of the first occurrence of `text` on `page`, in points from the page's top.
double text_top(QPdfDocument& pdf, int page, const QString& text) {
  const QString all = pdf.getAllText(page).text();
  const qsizetype at = all.indexOf(text);
  if (at < 0) return -1;
  return pdf.getSelectionAtIndex(page, static_cast<int>(at), static_cast<int>(text.size()))
      .boundingRectangle()
      .top();
}

}  // namespace

class TestReport : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    home_.emplace();
    work_.emplace();
    qputenv("HOME", home_->path().toUtf8());
    QDir::setCurrent(work_->path());
    frame_.emplace();
    new QGridLayout(&*frame_);
    chart_ = create_chart(&*frame_);
  }
  void cleanup() { QDir::setCurrent(QDir::tempPath()); }

  void writes_every_element() {
    draw_chart(chart_, Series{600, 700, 800}, 400, QString::fromUtf8("Acúmulo"));
    ReportSnapshot snapshot = default_snapshot();
    snapshot.field_texts[Field::door_area] = QStringLiteral("1,9");        // refused by the model
    snapshot.field_texts[Field::co2_rate] = QString();                     // empty field
    snapshot.field_texts[Field::volume] = QStringLiteral("<b>x</b> & y");  // markup stays text
    snapshot.field_texts[Field::ach] = QStringLiteral("0.\t3\x01");  // control characters left out
    snapshot.ac_on = true;
    const ReportOutcome outcome = write_report(snapshot, chart_, fixed_now);

    const QString pdf_path = pdf_path_in(*home_);
    QVERIFY(outcome.written);
    QCOMPARE(outcome.pdf_path, pdf_path);
    QCOMPARE(outcome.line, QStringLiteral("PDF gerado com sucesso em: ") + pdf_path);
    QVERIFY(!QFile::exists(home_->filePath(QStringLiteral("Documents/Orvasta/orvasta_chart.png"))));
    QCOMPARE(QDir(home_->filePath(QStringLiteral("Documents/Orvasta")))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("OrvASTA.pdf")});

    QPdfDocument pdf;
    QCOMPARE(pdf.load(pdf_path), QPdfDocument::Error::None);
    QCOMPARE(pdf.pagePointSize(0).toSize(), QSize(595, 842));  // A4 portrait
    const QString text = report_pages(pdf_path).join(QLatin1Char('\n'));
    QVERIFY2(text.contains(QString::fromUtf8("OrvASTA - Simulador de Concentração de CO2")),
             qPrintable(text));
    QVERIFY(text.contains(QString::fromUtf8("Data da Simulação: 07/03/2026 09:05:04")));
    const QStringList rows[] = {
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
    };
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
    for (int page = 0; page < pdf.pageCount(); ++page) {
      red = red || has_red(pdf.render(page, QSize(298, 421)));
    }
    QVERIFY(red);
  }

  // Without orvasta.png the report begins with the title below the top margin; with it, the
  // 2 cm logo and a 12 pt space come first.
  void logo_only_when_the_file_exists() {
    write_report(default_snapshot(), chart_, fixed_now);
    QPdfDocument pdf;
    QCOMPARE(pdf.load(pdf_path_in(*home_)), QPdfDocument::Error::None);
    const double without_logo = text_top(pdf, 0, QStringLiteral("OrvASTA - Simulador"));
    QVERIFY2(without_logo > 56 && without_logo < 64, qPrintable(QString::number(without_logo)));
    pdf.close();

    QImage logo(400, 200, QImage::Format_RGB32);
    logo.fill(Qt::green);
    QVERIFY(logo.save(QStringLiteral("orvasta.png")));
    QVERIFY(write_report(default_snapshot(), chart_, fixed_now).written);
    QCOMPARE(pdf.load(pdf_path_in(*home_)), QPdfDocument::Error::None);
    const double with_logo = text_top(pdf, 0, QStringLiteral("OrvASTA - Simulador"));
    const double logo_and_space_pt = 2 / 2.54 * 72 + 12;
    QVERIFY2(std::abs(with_logo - without_logo - logo_and_space_pt) < 3,
             qPrintable(QString::number(with_logo)));
    // The logo is drawn: green near the top centre.
    const QImage page = pdf.render(0, QSize(595, 842));
    QCOMPARE(page.pixelColor(297, 85).green() > 200 && page.pixelColor(297, 85).red() < 60, true);
  }

  void a_long_results_text_flows_onto_further_pages() {
    ReportSnapshot snapshot = default_snapshot();
    for (int i = 1; i <= 60; ++i) snapshot.results_text += QStringLiteral("\nlinha %1").arg(i);
    snapshot.results_text += QStringLiteral("\n");
    QVERIFY(write_report(snapshot, chart_, fixed_now).written);
    const QStringList pages = visible_report_pages(pdf_path_in(*home_));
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
    QVERIFY(pages.last().contains(QStringLiteral("linha 60")));
  }

  void home_with_spaces_and_accents() {
    const QString home = work_->filePath(QString::fromUtf8("usuário teste"));
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", home.toUtf8());
    const ReportOutcome outcome = write_report(default_snapshot(), chart_, fixed_now);
    QVERIFY(outcome.written);
    QCOMPARE(outcome.pdf_path,
             QDir::toNativeSeparators(home + QStringLiteral("/Documents/Orvasta/OrvASTA.pdf")));
    QVERIFY(report_pages(outcome.pdf_path).join(QString()).contains(QStringLiteral("Parâmetro")));
  }

  // A folder the user may not write into. Permissions do not bite for root, so as root this case
  // runs again in a child process as the unprivileged user "nobody".
  void read_only_output_folder() {
#if defined(Q_OS_UNIX)
    if (::geteuid() == 0) {
      const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
      if (setpriv.isEmpty()) QSKIP("needs setpriv to run as an unprivileged user");
      QProcess child;
      child.setProcessChannelMode(QProcess::MergedChannels);
      child.setWorkingDirectory(QDir::tempPath());
      child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                            QCoreApplication::applicationFilePath(), "read_only_output_folder"});
      QVERIFY(child.waitForFinished(120000));
      const QByteArray output = child.readAll();
      QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
               output.constData());
      QVERIFY2(output.contains("PASS   : TestReport::read_only_output_folder()"),
               output.constData());
      return;
    }
    QVERIFY(write_report(default_snapshot(), chart_, fixed_now).written);
    const QString folder = home_->filePath(QStringLiteral("Documents/Orvasta"));
    const QByteArray earlier = read_all(folder + QStringLiteral("/OrvASTA.pdf"));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const ReportOutcome outcome = write_report(default_snapshot(), chart_, fixed_now.addDays(1));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!outcome.written);
    QCOMPARE(
        outcome.line,
        QString::fromUtf8("Erro ao gerar o PDF: não foi possível gravar a imagem do gráfico ") +
            QDir::toNativeSeparators(folder + QStringLiteral("/orvasta_chart.png.")));
    QCOMPARE(read_all(folder + QStringLiteral("/OrvASTA.pdf")), earlier);
#else
    QSKIP("permissions are tested on Unix systems");
#endif
  }

  void failures_keep_what_was_there_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("line");
    QTest::newRow("file where Documents should be") << "documents-file"
                                                    << "criar a pasta %home/Documents/Orvasta";
    QTest::newRow("file where Orvasta should be") << "orvasta-file"
                                                  << "criar a pasta %home/Documents/Orvasta";
    QTest::newRow("folder where the chart image goes")
        << "chart-folder"
        << "gravar a imagem do gráfico %home/Documents/Orvasta/orvasta_chart.png";
    QTest::newRow("unreadable logo") << "bad-logo"
                                     << "ler a imagem %work/orvasta.png";
    QTest::newRow("report is a folder") << "pdf-folder"
                                        << "gravar o arquivo %home/Documents/Orvasta/OrvASTA.pdf";
  }

  void failures_keep_what_was_there() {
    QFETCH(QString, fault);
    QFETCH(QString, line);
    const QString folder = home_->filePath(QStringLiteral("Documents/Orvasta"));
    QByteArray earlier;
    if (fault == "documents-file") {
      QVERIFY(touch(home_->filePath(QStringLiteral("Documents"))));
    } else if (fault == "orvasta-file") {
      QVERIFY(QDir().mkpath(home_->filePath(QStringLiteral("Documents"))));
      QVERIFY(touch(folder));
    } else if (fault == "pdf-folder") {
      QVERIFY(QDir().mkpath(folder + QStringLiteral("/OrvASTA.pdf")));
    } else {
      // An earlier report that must survive byte for byte.
      QVERIFY(write_report(default_snapshot(), chart_, fixed_now).written);
      earlier = read_all(folder + QStringLiteral("/OrvASTA.pdf"));
      QVERIFY(earlier.startsWith("%PDF"));
      if (fault == "chart-folder")
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/orvasta_chart.png")));
      if (fault == "bad-logo") QVERIFY(touch(QStringLiteral("orvasta.png"), "not a png"));
    }

    const ReportOutcome outcome = write_report(default_snapshot(), chart_, fixed_now.addDays(1));
    QVERIFY(!outcome.written);
    line.replace(QStringLiteral("%home"), home_->path())
        .replace(QStringLiteral("%work"), work_->path());
    const QString path = line.mid(line.indexOf(QLatin1Char('/')));
    QCOMPARE(outcome.line, QString::fromUtf8("Erro ao gerar o PDF: não foi possível ") +
                               line.left(line.indexOf(QLatin1Char('/'))) +
                               QDir::toNativeSeparators(path) + QLatin1Char('.'));
    if (!earlier.isEmpty()) QCOMPARE(read_all(folder + QStringLiteral("/OrvASTA.pdf")), earlier);
    // No chart image and no half-written file is left behind.
    if (QFileInfo(folder).isDir()) {
      for (const QFileInfo& entry :
           QDir(folder).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        QVERIFY2(entry.fileName() == QStringLiteral("OrvASTA.pdf") ||
                     (entry.fileName() == QStringLiteral("orvasta_chart.png") && entry.isDir()),
                 qPrintable(entry.fileName()));
      }
    }
  }

 private:
  static QString pdf_path_in(const QTemporaryDir& home) {
    return QDir::toNativeSeparators(home.filePath(QStringLiteral("Documents/Orvasta/OrvASTA.pdf")));
  }
  static bool touch(const QString& path, const QByteArray& content = QByteArray()) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
  }

  std::optional<QTemporaryDir> home_;
  std::optional<QTemporaryDir> work_;
  std::optional<QWidget> frame_;
  Chart chart_;
};

QTEST_MAIN(TestReport)
#include "test_report.moc"
