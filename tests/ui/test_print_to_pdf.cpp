// "Imprimir" through the real window: the results box's line for each outcome of the writer,
// the folders taken at the moment of printing, and logos that must not block or bloat.
#include <QtGlobal>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "tests/support/home.h"
#include "tests/support/window.h"
#include "ui/images.h"
#include "ui/main_window.h"
#include "ui/report_lines.h"

using namespace orvasta;

namespace {

// The prefix is kept out of the rows of each_outcome_has_its_line_data, which hold only what
// follows it. The rows of a_failure_names_what_the_user_knows_data spell the whole sentence out.
const QString failure_start = QString::fromUtf8("Erro ao gerar o PDF: não foi possível ");

// Section -1 is the text after the last line break, so the simulation's own lines above the
// report's line play no part. A text without a break comes back whole.
QString last_line(const MainWindow& window) {
  return testing::find_in<QLabel>(&window, QStringLiteral("results_label"))
      ->text()
      .section(QLatin1Char('\n'), -1);
}

}  // namespace

// Lets a ReportError travel through QVariant, which addColumn and QFETCH need. The macro has to
// stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(orvasta::ReportError)

class TestPrintToPdf : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each data row, so every row starts with an empty home. The working
  // directory moves there too, which is why the tests can plant "orvasta.png" and "logo2.png" by
  // bare name.
  void init() {
    root_.emplace();
    testing::set_home(root_->path());
    cwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root_->path()));
  }
  // Runs after a failed row too. Leaving the folder here matters because the next init deletes it,
  // and Windows does not delete a folder that is a process's current one.
  void cleanup() { QDir::setCurrent(cwd_); }

  // "fault" tells the test what to plant before printing and "%h" stands for the home folder. An
  // empty fault is the success row, whose line is complete; the others continue failure_start.
  void each_outcome_has_its_line_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("line");
    QTest::newRow("success") << ""
                             << "PDF gerado com sucesso em: %h/Documents/Orvasta/OrvASTA.pdf";
    QTest::newRow("folder") << "documents-file"
                            << QString::fromUtf8(
                                   "criar a pasta %h/Documents/Orvasta: não é uma pasta.");
    QTest::newRow("chart image") << "chart-folder"
                                 << "gravar a imagem do gráfico %h/Documents/Orvasta/"
                                    "orvasta_chart.png: é uma pasta.";
    QTest::newRow("logo") << "logo-text"
                          << QString::fromUtf8(
                                 "ler a imagem %h/orvasta.png: não é uma imagem legível.");
#ifndef Q_OS_WIN
    // A plain open of a FIFO for reading waits until somebody writes to it, so this row also
    // requires that printing comes to an end.
    QTest::newRow("logo FIFO") << "logo-fifo"
                               << QString::fromUtf8(
                                      "ler a imagem %h/orvasta.png: não é um arquivo comum.");
#endif
    QTest::newRow("report")
        << "pdf-folder"
        << QString::fromUtf8("gravar o arquivo %h/Documents/Orvasta/OrvASTA.pdf: é uma pasta.");
  }
  void each_outcome_has_its_line() {
    QFETCH(QString, fault);
    QFETCH(QString, line);
    const QString folder = root_->filePath(QStringLiteral("Documents/Orvasta"));
    // A regular file named Documents makes it impossible to create Documents/Orvasta below it.
    if (fault == "documents-file") {
      QFile f(root_->filePath(QStringLiteral("Documents")));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A folder under the file's own name makes the write fail whatever the user's rights. A fault
    // made with permissions would not show when the tests run as root.
    if (fault == "chart-folder") QVERIFY(QDir().mkpath(folder + "/orvasta_chart.png"));
    if (fault == "pdf-folder") QVERIFY(QDir().mkpath(folder + "/OrvASTA.pdf"));
#ifndef Q_OS_WIN
    if (fault == "logo-fifo") QCOMPARE(::mkfifo("orvasta.png", 0600), 0);
#endif
    // The block closes the file, so its text is on disk before the window is built.
    if (fault == "logo-text") {
      QFile f(QStringLiteral("orvasta.png"));
      QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a picture") > 0);
    }
    const auto window = build_main_window();
    testing::find_in<QPushButton>(window.get(), QStringLiteral("print_button"))->click();
    testing::wait_for_reports(
        *testing::find_in<SimulationTab>(window.get(), QStringLiteral("simulation_tab")));
    line.replace(QStringLiteral("%h"), root_->path());
    // The line is cut at its first slash so that only the path's part gets native separators. "ler
    // a imagem /tmp/a/orvasta.png: ..." splits before "/tmp". With a home of "C:/a" the "C:" stays
    // in the left part and is joined again below. This needs rows with no slash ahead of the path.
    const QString path = line.mid(line.indexOf(QLatin1Char('/')));
    const QString expected =
        line.left(line.indexOf(QLatin1Char('/'))) + QDir::toNativeSeparators(path);
    QCOMPARE(last_line(*window), fault.isEmpty() ? expected : failure_start + expected);
  }

  // The words of the failures the writer names by their folder or by a file of the user's.
  void a_failure_names_what_the_user_knows_data() {
    QTest::addColumn<ReportError>("error");
    QTest::addColumn<QString>("line");
    // These errors are built by hand, so no file has to be locked or protected to provoke them.
    // The paths must come out exactly as given, backslashes included, on every platform.
    QTest::newRow("folder not writable")
        << ReportError{ReportError::Step::write_in_folder,
                       QStringLiteral("C:\\Users\\Zé\\Documents\\Orvasta"),
                       platform::Cause::permission_denied,
                       {}}
        << QString::fromUtf8(
               "Erro ao gerar o PDF: não foi possível gravar na pasta "
               "C:\\Users\\Zé\\Documents\\Orvasta: permissão negada.");
    QTest::newRow("report open elsewhere")
        << ReportError{ReportError::Step::write_report,
                       QStringLiteral("/h/OrvASTA.pdf"),
                       platform::Cause::in_use,
                       {}}
        << QString::fromUtf8(
               "Erro ao gerar o PDF: não foi possível gravar o arquivo "
               "/h/OrvASTA.pdf: o arquivo está aberto em outro programa.");
    QTest::newRow("read-only report")
        << ReportError{ReportError::Step::write_report,
                       QStringLiteral("/h/OrvASTA-medicao.pdf"),
                       platform::Cause::read_only_file,
                       {}}
        << QString::fromUtf8(
               "Erro ao gerar o PDF: não foi possível gravar o arquivo "
               "/h/OrvASTA-medicao.pdf: o arquivo é somente leitura.");
  }
  void a_failure_names_what_the_user_knows() {
    QFETCH(ReportError, error);
    QFETCH(QString, line);
    // Must come before the call that logs. Qt Test also fails the test when an announced message
    // never arrives, so the warning itself is required.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^report not written")));
    QCOMPARE(report_outcome_line(ReportOutcome{error}), line);
  }

  // HOME is read at each press: a report follows a HOME changed since the window was built.
  void the_home_folder_is_taken_when_printing() {
    // The window is built while HOME is still root_, so a folder remembered from that moment would
    // put the report under root_/Documents and the last check would fail.
    const auto window = build_main_window();
    const QString later = root_->filePath(QStringLiteral("later"));
    QVERIFY(QDir().mkpath(later));
    testing::set_home(later);
    testing::find_in<QPushButton>(window.get(), QStringLiteral("print_button"))->click();
    testing::wait_for_reports(
        *testing::find_in<SimulationTab>(window.get(), QStringLiteral("simulation_tab")));
    QVERIFY(QFile::exists(later + QStringLiteral("/Documents/Orvasta/OrvASTA.pdf")));
  }

  // A program started outside the folder of its images finds them where they are installed
  // beside it: the header shows that logo and the report carries the report logo.
  void images_from_the_installed_folder() {
    // The test deletes this folder at its end, so it goes on only when the folder did not exist
    // before.
    const QString installed = installed_images_folder();
    // On Windows that folder is the program's own: here the build folder, which stays alone.
    if (QDir(installed).exists()) QSKIP("the installed images' folder is the build's own here");
    QVERIFY(QDir().mkpath(installed));
    // 40 × 40 differs from the built-in logo's size, so the size check below can tell which of the
    // two the header shows.
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QImage banner(200, 100, QImage::Format_RGB32);
    banner.fill(Qt::darkBlue);
    // The result is kept instead of verified here: QVERIFY returns at once on failure, which would
    // leave the folder behind and make the next run skip.
    const bool saved = logo.save(QDir(installed).filePath(QStringLiteral("logo2.png"))) &&
                       banner.save(QDir(installed).filePath(QStringLiteral("orvasta.png")));
    const auto window = build_main_window();
    testing::find_in<QPushButton>(window.get(), QStringLiteral("print_button"))->click();
    testing::wait_for_reports(
        *testing::find_in<SimulationTab>(window.get(), QStringLiteral("simulation_tab")));
    // Removed only after the reports are done, since the report logo lies in it, and ahead of the
    // checks, since any of them may return early.
    QDir(installed).removeRecursively();
    QVERIFY(saved);
    QCOMPARE(testing::find_in<QLabel>(window.get(), QStringLiteral("logo_label"))->pixmap().size(),
             QSize(40, 40));
    QFile pdf(root_->filePath(QStringLiteral("Documents/Orvasta/OrvASTA.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Each image in a PDF has a dictionary with this entry, readable even when the pixels are
    // compressed. The banner has no alpha channel, so it adds no separate mask image to the count.
    QCOMPARE(pdf.readAll().count("/Subtype /Image"), 2);  // the logo and the chart
  }

  // A FIFO or a huge picture as logo2.png: the window opens at once with the built-in logo.
  void header_logo_that_cannot_be_used_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("5600 × 5600") << "huge";
  }
  void header_logo_that_cannot_be_used() {
    QFETCH(QString, kind);
#ifdef Q_OS_WIN
    if (kind == "fifo") QSKIP("Windows has no FIFOs that a folder could hold");
#else
    if (kind == "fifo") QCOMPARE(::mkfifo("logo2.png", 0600), 0);
    ::alarm(20);  // a read that blocks ends the test instead of hanging it
#endif
    // One bit per pixel keeps the picture cheap to make, 700 bytes × 5600 rows or about 3.9 MB,
    // while decoding it at 32 bits per pixel would take about 125 MB.
    if (kind == "huge") {
      QImage huge(5600, 5600, QImage::Format_Mono);
      huge.fill(0);
      QVERIFY(huge.save(QStringLiteral("logo2.png")));
    }
    const auto window = build_main_window();
#ifndef Q_OS_WIN
    ::alarm(0);
#endif
    // Read from the resources inside the program, so the logo2.png planted in the working
    // directory cannot affect the expected size.
    const QImage builtin(QStringLiteral(":/orvasta/logo2.png"));
    QCOMPARE(testing::find_in<QLabel>(window.get(), QStringLiteral("logo_label"))->pixmap().size(),
             builtin.size());
  }

 private:
  // Held in an optional so that init can replace it; destroying the old QTemporaryDir deletes its
  // folder and contents.
  std::optional<QTemporaryDir> root_;
  QString cwd_;
};

QTEST_MAIN(TestPrintToPdf)
#include "test_print_to_pdf.moc"
