// A long session in one process: 1,000 runs of mixed durations with a few refused texts, then
// 200 reports in a row. Memory stays flat, nothing is left behind, and the last report carries
// the success lines of the 199 before it.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "tests/support/home.h"
#include "tests/support/report_reader.h"
#include "tests/support/window.h"
#include "ui/main_window.h"

using namespace orvasta;

namespace {

// Resident set size in bytes (Linux), or 0 where it cannot be read.
qint64 resident_bytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

}  // namespace

class TestLongSession : public QObject {
  Q_OBJECT

 private slots:
  void thousand_runs_then_two_hundred_reports() {
    QTemporaryDir home;
    testing::set_home(home.path());
    auto window = build_main_window();
    SimulationTab& tab =
        *testing::find_in<SimulationTab>(window.get(), QStringLiteral("simulation_tab"));
    auto* duration = testing::find_in<QLineEdit>(&tab, QStringLiteral("duration_entry"));
    auto* door_area = testing::find_in<QLineEdit>(&tab, QStringLiteral("door_area_entry"));
    auto* simulate = testing::find_in<QPushButton>(&tab, QStringLiteral("simulate_button"));
    auto* print = testing::find_in<QPushButton>(&tab, QStringLiteral("print_button"));
    auto* label = testing::find_in<QLabel>(&tab, QStringLiteral("results_label"));
    const char* const durations[] = {"1", "60", "1440", "10080", "7", "43200", "600", "100000"};

    [[maybe_unused]] qint64 after_first_hundred = 0;  // read in the ordinary build only
    int refused = 0;
    for (int run = 0; run < 1000; ++run) {
      duration->setText(QString::fromLatin1(durations[run % 8]));
      door_area->setText(run % 97 == 13 ? QStringLiteral("1,9") : QStringLiteral("1.9"));
      QTest::mouseClick(simulate, Qt::LeftButton);
      if (label->text().startsWith(QLatin1String("Erro"))) ++refused;
      if (run == 99) after_first_hundred = resident_bytes();
    }
    QVERIFY(refused >= 10);
    door_area->setText(QStringLiteral("1.9"));
    duration->setText(QStringLiteral("60"));
    QTest::mouseClick(simulate, Qt::LeftButton);
    const QString results = label->text();

    for (int report = 0; report < 200; ++report) {
      QTest::mouseClick(print, Qt::LeftButton);
    }
    // The presses made while the first report was written ran one after the other.
    testing::wait_for_reports(tab);
    [[maybe_unused]] const qint64 at_end = resident_bytes();

    const QString folder = home.filePath(QStringLiteral("Documents/Orvasta"));
    const QString pdf = QDir::toNativeSeparators(folder + QStringLiteral("/OrvASTA.pdf"));
    const QString success = QStringLiteral("PDF gerado com sucesso em: ") + pdf;
    QStringList lines(200, success);
    QCOMPARE(label->text(), results + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    // No chart image and no temporary file stay behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("OrvASTA.pdf")});
#ifdef ORVASTA_SANITIZED_BUILD
    const char* const memory_unmeasured =
        "memory is measured in the ordinary build: the sanitizers hold freed memory back";
#else
    const char* const memory_unmeasured =
        after_first_hundred == 0 ? "the resident size cannot be read on this system" : nullptr;
    if (!memory_unmeasured) {
      qInfo("resident size after 100 runs %.1f MB, at the end %.1f MB", after_first_hundred / 1e6,
            at_end / 1e6);
      QVERIFY2(at_end <= after_first_hundred * 11 / 10,
               qPrintable(QStringLiteral("%1 -> %2 bytes").arg(after_first_hundred).arg(at_end)));
    }
#endif

    // The last report holds the 199 lines of the reports before it, and never its own.
    ORVASTA_READ_VISIBLE_REPORT(pages, pdf);
    const QString text = pages.join(QLatin1Char('\n'));
    QCOMPARE(text.count(QStringLiteral("PDF gerado com sucesso em: ")), 199);
    QVERIFY(text.contains(QString::fromUtf8("Concentração final de CO2: 1374.49 ppm")));
    if (memory_unmeasured) QSKIP(memory_unmeasured);
  }
};

ORVASTA_GUI_TEST_MAIN(TestLongSession)
#include "test_long_session.moc"
