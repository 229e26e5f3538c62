// The report's file work under a hostile file system: every failure names its step and leaves
// the earlier report byte for byte, links and special files are never written through, reads
// never block, a full disk is never taken for success, and two programs never mix reports.
#include <QtGlobal>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>
#include <future>
#include <thread>

#include "output/chart_image.h"
#include "output/home_folder.h"
#include "output/png_file.h"
#include "output/report_job.h"
#include "output/report_writer.h"
#include "platform/files.h"
#include "tests/support/home.h"
#include "tests/support/report_reader.h"
#include "tests/support/report_values.h"

using namespace orvasta;

namespace {

using Step = ReportError::Step;
using platform::Cause;

ReportValues default_values() {
  return testing::default_report_values(
      QStringLiteral("Os resultados aparecerão aqui após a simulação."));
}

QImage chart_image() { return testing::red_line_chart_image(); }

QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool put(const QString& path, const QByteArray& content) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// A complete report with its one picture, the chart (no logo is used in these tests).
bool is_complete_report(const QByteArray& pdf) {
  return pdf.startsWith("%PDF") && pdf.trimmed().endsWith("%%EOF") &&
         pdf.count("/Subtype /Image") == 1;
}

// A watchdog for the cases that used to block for ever: the test process ends instead. Windows
// has no FIFOs to block on.
struct Watchdog {
#ifdef Q_OS_WIN
  explicit Watchdog(unsigned) {}
#else
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
#endif
};

// Prints `count` reports into `folder`, checking after each that the report there is complete.
int print_child(const QString& folder, int count) {
  const QImage chart = chart_image();
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const auto written = write_report(default_values(), chart, {folder, folder, 20000});
    if (!std::holds_alternative<QString>(written) ||
        !is_complete_report(read_all(folder + QStringLiteral("/OrvASTA.pdf")))) {
      ++failures;
    }
  }
  return failures;
}

}  // namespace

class TestReportWriter : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    root_.emplace();
    folder_ = root_->filePath(QStringLiteral("Documents/Orvasta"));
    work_ = root_->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work_));
  }
  void cleanup() {
    if (!mount_.isEmpty()) QProcess::execute(QStringLiteral("umount"), {mount_});
    mount_.clear();
  }

  // The encoder's file reads back pixel for pixel, with its 300 dpi, however many strips its rows
  // were compressed in: one zlib stream whose checksum holds, the filtered rows' size exactly.
  void encoded_png_reads_back_identical_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("strips");  // 0: as many as the machine gives
    QImage noise(301, 7, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
      for (int x = 0; x < noise.width(); ++x) {
        noise.setPixel(x, y, 0xff000000u | QRandomGenerator::global()->generate());
      }
    }
    QImage tall_noise(97, 1000, QImage::Format_RGB32);
    for (int y = 0; y < tall_noise.height(); ++y) {
      for (int x = 0; x < tall_noise.width(); ++x) {
        tall_noise.setPixel(x, y, 0xff000000u | QRandomGenerator::global()->generate());
      }
    }
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(QColor(1, 2, 3));
    QTest::newRow("one pixel") << one << 0;
    QTest::newRow("one pixel, more strips than rows") << one << 4;
    QTest::newRow("noise, odd width") << noise << 0;
    QTest::newRow("noise, a strip per row") << noise << 7;
    QTest::newRow("24-bit input") << noise.convertToFormat(QImage::Format_RGB888) << 0;
    QTest::newRow("chart size") << chart_image() << 0;
    QTest::newRow("chart size, one stream") << chart_image() << 1;
    QTest::newRow("chart size, 3 strips") << chart_image() << 3;
    QTest::newRow("noise, 1000 rows in 8 strips") << tall_noise << 8;
  }
  void encoded_png_reads_back_identical() {
    QFETCH(QImage, image);
    QFETCH(int, strips);
    QByteArray png = encode_png(image, 300, strips);
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "png");
    const QImage back = reader.read();
    QCOMPARE(back.size(), image.size());
    QCOMPARE(qRound(back.dotsPerMeterX() * 0.0254), 300);
    QCOMPARE(qRound(back.dotsPerMeterY() * 0.0254), 300);
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32),
             image.convertToFormat(QImage::Format_RGB32));
    // The chunks in order; the image data's stream inflates whole, its Adler-32 checked.
    QStringList chunks;
    QByteArray stream;
    for (qsizetype at = 8; at + 12 <= png.size();) {
      const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
      chunks << QString::fromLatin1(png.mid(at + 4, 4));
      if (chunks.last() == QLatin1String("IDAT")) stream += png.mid(at + 8, length);
      at += 12 + length;
    }
    QCOMPARE(chunks, (QStringList{"IHDR", "pHYs", "IDAT", "IEND"}));
    const qsizetype filtered = static_cast<qsizetype>(image.height()) * (1 + 3 * image.width());
    QByteArray sized(4, '\0');
    qToBigEndian(static_cast<quint32>(filtered), sized.data());
    QCOMPARE(qUncompress(sized + stream).size(), filtered);
  }

  // The chart as it is saved: 2400 × 1800 at 300 dpi, replacing an earlier file.
  void save_figure_writes_the_chart_as_a_300_dpi_png() {
    Series co2(61);
    for (std::size_t i = 0; i < co2.size(); ++i) co2[i] = 600 + 13.0 * static_cast<double>(i);
    const ChartFigure figure = reduce_run(co2, 400, QString::fromUtf8("Acúmulo")).figure;
    QVERIFY(QDir().mkpath(folder_));
    QVERIFY(put(folder_ + QStringLiteral("/orvasta_chart.png"), "not an image"));

    const QImage image = render_chart_image(figure, 3);
    const auto saved = save_figure(folder_, image);
    QVERIFY(std::holds_alternative<WrittenImage>(saved));
    QCOMPARE(std::get<WrittenImage>(saved).path,
             QDir::toNativeSeparators(folder_ + QStringLiteral("/orvasta_chart.png")));
    QImageReader reader(folder_ + QStringLiteral("/orvasta_chart.png"));
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage back = reader.read();
    QCOMPARE(back.size(), QSize(2400, 1800));
    QCOMPARE(qRound(back.dotsPerMeterX() * 0.0254), 300);
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), image);
    // The dashed outdoor line is in it.
    int red = 0;
    for (int y = 0; y < back.height(); ++y) {
      for (int x = 0; x < back.width(); ++x) {
        const QColor c = back.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      }
    }
    QVERIFY(red > 500);
  }

  void writes_the_report_and_removes_the_chart_image() {
    const QString home = root_->filePath(QString::fromUtf8("usuário teste/Documents/Orvasta"));
    const auto written = write_report(default_values(), chart_image(), {home, work_});
    QVERIFY(std::holds_alternative<QString>(written));
    QCOMPARE(std::get<QString>(written),
             QDir::toNativeSeparators(home + QStringLiteral("/OrvASTA.pdf")));
    QCOMPARE(QDir(home).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{QStringLiteral("OrvASTA.pdf")});
    QVERIFY(is_complete_report(read_all(home + QStringLiteral("/OrvASTA.pdf"))));
    ORVASTA_READ_REPORT(pages, home + QStringLiteral("/OrvASTA.pdf"));
    QVERIFY(pages.join(QString()).contains("Parâmetro"));
  }

  // A press's report: its folder is made and its document built while the chart is still being
  // drawn, the outcome comes through the event loop, and a chart that cannot be drawn for want
  // of memory, or is never handed over, ends it with nothing written and the earlier report
  // kept.
  void a_report_job_begins_before_its_chart_is_drawn() {
    QObject context;
    std::optional<ReportOutcome> outcome;
    const auto done = [&](ReportOutcome written) { outcome = std::move(written); };
    ReportJob job;
    job.start(default_values(), {folder_, work_}, &context, done);
    QVERIFY(QTest::qWaitFor([&] { return QDir(folder_).exists(); }, 20000));
    QTest::qWait(50);
    QVERIFY(!outcome);
    job.chart_drawn(chart_image());
    QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
    QCOMPARE(std::get<QString>(*outcome),
             QDir::toNativeSeparators(folder_ + QStringLiteral("/OrvASTA.pdf")));
    const QByteArray first = read_all(folder_ + QStringLiteral("/OrvASTA.pdf"));
    QVERIFY(is_complete_report(first));

    for (const bool abandoned : {false, true}) {
      outcome.reset();
      job.start(default_values(), {folder_, work_}, &context, done);
      if (abandoned) {
        job.wait();
      } else {
        job.chart_not_drawn();
      }
      QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
      QVERIFY(std::holds_alternative<OutOfMemory>(*outcome));
      QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
               QStringList{QStringLiteral("OrvASTA.pdf")});
      QCOMPARE(read_all(folder_ + QStringLiteral("/OrvASTA.pdf")), first);
    }
  }

  void failures_keep_what_was_there_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Cause>("cause");
    const QString chart = QStringLiteral("%f/orvasta_chart.png");
    const QString pdf = QStringLiteral("%f/OrvASTA.pdf");
    const QString logo = QStringLiteral("%w/orvasta.png");
    QTest::newRow("file where Documents should be")
        << "documents-file" << Step::create_folder << "%f" << Cause::not_a_folder;
    QTest::newRow("file where Orvasta should be")
        << "orvasta-file" << Step::create_folder << "%f" << Cause::not_a_folder;
    QTest::newRow("folder at the chart image")
        << "chart-folder" << Step::write_chart_image << chart << Cause::is_folder;
    QTest::newRow("unreadable logo")
        << "bad-logo" << Step::read_image << logo << Cause::not_an_image;
    QTest::newRow("logo too large") << "huge-logo" << Step::read_image << logo << Cause::too_large;
    QTest::newRow("report is a folder")
        << "pdf-folder" << Step::write_report << pdf << Cause::is_folder;
#ifndef Q_OS_WIN
    QTest::newRow("logo is a FIFO")
        << "fifo-logo" << Step::read_image << logo << Cause::not_regular_file;
    QTest::newRow("report is a FIFO")
        << "pdf-fifo" << Step::write_report << pdf << Cause::not_regular_file;
    QTest::newRow("report links to a device")
        << "pdf-device" << Step::write_report << pdf << Cause::not_regular_file;
    QTest::newRow("report links to a folder")
        << "pdf-folder-link" << Step::write_report << pdf << Cause::is_folder;
    QTest::newRow("report links nowhere")
        << "pdf-dangling" << Step::write_report << pdf << Cause::not_regular_file;
#endif
  }
  void failures_keep_what_was_there() {
    QFETCH(QString, fault);
    QFETCH(Step, step);
    QFETCH(QString, path);
    QFETCH(Cause, cause);
    const Watchdog watchdog(20);
    const QString pdf = folder_ + QStringLiteral("/OrvASTA.pdf");
    const QString elsewhere = root_->filePath(QStringLiteral("elsewhere"));
    QByteArray earlier;
    if (fault == "documents-file") {
      QVERIFY(put(root_->filePath(QStringLiteral("Documents")), {}));
    } else if (fault == "orvasta-file") {
      QVERIFY(QDir().mkpath(root_->filePath(QStringLiteral("Documents"))));
      QVERIFY(put(folder_, {}));
    } else if (fault.startsWith("pdf-")) {
      QVERIFY(QDir().mkpath(folder_));
      if (fault == "pdf-folder") QVERIFY(QDir().mkpath(pdf));
#ifndef Q_OS_WIN
      if (fault == "pdf-fifo") QCOMPARE(::mkfifo(QFile::encodeName(pdf), 0600), 0);
      if (fault == "pdf-folder-link") {
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, pdf));
      }
      if (fault == "pdf-dangling") QVERIFY(QFile::link(elsewhere + QStringLiteral("/x.pdf"), pdf));
      if (fault == "pdf-device") {
        // A node of the test's own with the null device's numbers.
        const QString node = root_->filePath(QStringLiteral("null"));
        if (::mknod(QFile::encodeName(node), S_IFCHR | 0666, makedev(1, 3)) != 0) {
          QSKIP("creating a device node is not allowed here");
        }
        QVERIFY(QFile::link(node, pdf));
      }
#endif
    } else {
      // An earlier report that must survive byte for byte.
      QVERIFY(std::holds_alternative<QString>(
          write_report(default_values(), chart_image(), {folder_, work_})));
      earlier = read_all(pdf);
      QVERIFY(is_complete_report(earlier));
      const QString logo = work_ + QStringLiteral("/orvasta.png");
      if (fault == "chart-folder") QVERIFY(QDir().mkpath(folder_ + "/orvasta_chart.png"));
      if (fault == "bad-logo") QVERIFY(put(logo, "not a png"));
#ifndef Q_OS_WIN
      if (fault == "fifo-logo") QCOMPARE(::mkfifo(QFile::encodeName(logo), 0600), 0);
#endif
      if (fault == "huge-logo") QVERIFY(QImage(8193, 1, QImage::Format_RGB32).save(logo));
    }
    const auto before = QFileInfo(pdf);
    const bool was_special = before.exists() && !before.isFile();

    const auto written = write_report(default_values(), chart_image(), {folder_, work_});
    QVERIFY(std::holds_alternative<ReportError>(written));
    const ReportError& error = std::get<ReportError>(written);
    QCOMPARE(error.step, step);
    path.replace(QStringLiteral("%f"), folder_).replace(QStringLiteral("%w"), work_);
    QCOMPARE(error.path, QDir::toNativeSeparators(path));
    QCOMPARE(error.cause, cause);

    if (!earlier.isEmpty()) QCOMPARE(read_all(pdf), earlier);
    if (was_special) QVERIFY(!QFileInfo(pdf).isFile() || QFileInfo(pdf).isSymLink());
#ifndef Q_OS_WIN
    if (fault == "pdf-device") {
      struct stat st {};
      QCOMPARE(::stat(QFile::encodeName(pdf), &st), 0);
      QVERIFY(S_ISCHR(st.st_mode));
    }
#endif
    QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/x.pdf")));
    // No chart image and no half-written file is left behind.
    if (QFileInfo(folder_).isDir()) {
      for (const QFileInfo& entry :
           QDir(folder_).entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        QVERIFY2(entry.fileName() == QStringLiteral("OrvASTA.pdf") ||
                     (entry.fileName() == QStringLiteral("orvasta_chart.png") && entry.isDir()),
                 qPrintable(entry.fileName()));
      }
    }
  }

  // Whatever has the chart image's name is replaced, never written through or left behind.
  void the_chart_image_name_is_replaced_not_followed_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file of the user's") << "link";
    QTest::newRow("link into another folder, dangling") << "dangling";
    QTest::newRow("FIFO") << "fifo";
  }
  void the_chart_image_name_is_replaced_not_followed() {
    QFETCH(QString, kind);
#ifdef Q_OS_WIN
    QSKIP("Wine creates no symbolic links, and Windows has no FIFOs");
#else
    const Watchdog watchdog(20);
    QVERIFY(QDir().mkpath(folder_));
    const QString name = folder_ + QStringLiteral("/orvasta_chart.png");
    const QString users = root_->filePath(QStringLiteral("precious.txt"));
    if (kind == "link") {
      QVERIFY(put(users, "the user's own text"));
      QVERIFY(QFile::link(users, name));
    }
    if (kind == "dangling") QVERIFY(QFile::link(users, name));
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(name), 0600), 0);

    QVERIFY(std::holds_alternative<QString>(
        write_report(default_values(), chart_image(), {folder_, work_})));
    QCOMPARE(read_all(users), kind == "link" ? QByteArray("the user's own text") : QByteArray());
    QCOMPARE(QFileInfo::exists(users), kind == "link");
    QVERIFY(!QFileInfo(name).exists() && !QFileInfo(name).isSymLink());
    QVERIFY(is_complete_report(read_all(folder_ + QStringLiteral("/OrvASTA.pdf"))));
#endif
  }

  // A link to a regular file is written through, as editors do: the link stays.
  void a_report_link_to_a_regular_file_is_written_through() {
#ifdef Q_OS_WIN
    QSKIP("Wine creates no symbolic links; on Windows a link in the report's place is refused");
#endif
    QVERIFY(QDir().mkpath(folder_));
    const QString target = root_->filePath(QStringLiteral("kept.pdf"));
    QVERIFY(put(target, "old"));
    QVERIFY(QFile::link(target, folder_ + QStringLiteral("/OrvASTA.pdf")));
    QVERIFY(std::holds_alternative<QString>(
        write_report(default_values(), chart_image(), {folder_, work_})));
    QVERIFY(QFileInfo(folder_ + QStringLiteral("/OrvASTA.pdf")).isSymLink());
    QVERIFY(is_complete_report(read_all(target)));
  }

  // A folder the user may not write into. Permissions do not bite for root, so as root this case
  // runs again in a child process as the unprivileged user "nobody".
  void read_only_output_folder() {
#ifdef Q_OS_WIN
    QSKIP("Windows' read-only attribute on a folder does not keep files out of it");
#else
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
      QVERIFY2(output.contains("PASS   : TestReportWriter::read_only_output_folder()"),
               output.constData());
      return;
    }
    QVERIFY(std::holds_alternative<QString>(
        write_report(default_values(), chart_image(), {folder_, work_})));
    const QByteArray earlier = read_all(folder_ + QStringLiteral("/OrvASTA.pdf"));
    QVERIFY(QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner));
    const auto written = write_report(default_values(), chart_image(), {folder_, work_});
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).step, Step::write_chart_image);
    QCOMPARE(std::get<ReportError>(written).path,
             QDir::toNativeSeparators(folder_ + QStringLiteral("/orvasta_chart.png")));
    QCOMPARE(std::get<ReportError>(written).cause, Cause::permission_denied);
    QCOMPARE(read_all(folder_ + QStringLiteral("/OrvASTA.pdf")), earlier);
#endif
  }

  // A disk that fills while the image or the report is written: never a success, and the earlier
  // report stays as it was. On a small tmpfs of the test's own.
  void a_full_disk_is_never_success_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<double>("image_share");   // free space, in chart images...
    QTest::addColumn<double>("report_share");  // ...plus reports
    QTest::newRow("half the image fits") << Step::write_chart_image << 0.5 << 0.0;
    QTest::newRow("image, half the report") << Step::write_report << 1.0 << 0.5;
    QTest::newRow("image, all but the report's end") << Step::write_report << 1.0 << 0.97;
  }
  void a_full_disk_is_never_success() {
#ifdef Q_OS_WIN
    QSKIP("needs a small file system of the test's own (a tmpfs)");
#else
    QFETCH(Step, step);
    QFETCH(double, image_share);
    QFETCH(double, report_share);
    const QString disk = root_->filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    if (::geteuid() != 0 ||
        QProcess::execute(QStringLiteral("mount"),
                          {"-t", "tmpfs", "-o", "size=2m", "tmpfs", disk}) != 0) {
      QSKIP("mounting a small tmpfs is not allowed here");
    }
    mount_ = disk;
    const QString folder = disk + QStringLiteral("/Documents/Orvasta");
    const QImage chart = chart_image();
    QVERIFY(
        std::holds_alternative<QString>(write_report(default_values(), chart, {folder, work_})));
    const QByteArray earlier = read_all(folder + QStringLiteral("/OrvASTA.pdf"));
    const qint64 png_size = encode_png(chart, 300).size();

    struct statvfs fs {};
    QCOMPARE(::statvfs(QFile::encodeName(disk), &fs), 0);
    const qint64 free_bytes = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
    const auto wanted = static_cast<qint64>(image_share * png_size + report_share * earlier.size());
    QVERIFY(free_bytes > wanted + 8192);
    QVERIFY(put(disk + QStringLiteral("/filler"), QByteArray(free_bytes - wanted, 'x')));

    ReportValues values = default_values();
    values.results_text = QStringLiteral("a later report");
    const auto written = write_report(values, chart, {folder, work_});
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).step, step);
    QCOMPARE(std::get<ReportError>(written).cause, Cause::disk_full);
    QCOMPARE(read_all(folder + QStringLiteral("/OrvASTA.pdf")), earlier);
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{QStringLiteral("OrvASTA.pdf")});
#endif
  }

  // Two programs printing into one folder: each report is complete, with its chart, every time.
  void two_programs_printing_into_one_folder() {
    QVERIFY(QDir().mkpath(folder_));
    QProcess children[2];
    for (QProcess& child : children) {
      child.setProcessChannelMode(QProcess::ForwardedChannels);
      child.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--print-child"), folder_, QStringLiteral("50")});
    }
    for (QProcess& child : children) {
      QVERIFY(child.waitForFinished(120000));
      QCOMPARE(child.exitStatus(), QProcess::NormalExit);
      QCOMPARE(child.exitCode(), 0);  // the number of reports that failed or were incomplete
    }
    QVERIFY(is_complete_report(read_all(folder_ + QStringLiteral("/OrvASTA.pdf"))));
    QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{QStringLiteral("OrvASTA.pdf")});
    ORVASTA_OPEN_REPORT(pdf, folder_ + QStringLiteral("/OrvASTA.pdf"));
    QVERIFY(pdf.page_count() >= 1);
  }

  // While another program holds the folder, a report waits a bounded time, then gives up. The
  // lock is held from another thread, which excludes as another program does.
  void a_folder_held_too_long_is_refused() {
    QVERIFY(std::holds_alternative<QString>(
        write_report(default_values(), chart_image(), {folder_, work_})));
    const QByteArray earlier = read_all(folder_ + QStringLiteral("/OrvASTA.pdf"));
    std::promise<void> held;
    std::promise<void> done;
    std::thread holder([&] {
      auto folder = platform::Folder::open(folder_.toStdString());
      auto lock = std::get<platform::Folder>(folder).lock(std::chrono::milliseconds(1000));
      held.set_value();
      done.get_future().wait();
    });
    held.get_future().wait();
    QElapsedTimer timer;
    timer.start();
    const auto written = write_report(default_values(), chart_image(), {folder_, work_, 300});
    const qint64 waited_ms = timer.elapsed();
    done.set_value();
    holder.join();
    QVERIFY(waited_ms >= 300 && waited_ms < 5000);
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).step, Step::write_report);
    QCOMPARE(std::get<ReportError>(written).cause, Cause::busy);
    QCOMPARE(read_all(folder_ + QStringLiteral("/OrvASTA.pdf")), earlier);
    // Released, the folder takes the next report at once.
    QVERIFY(std::holds_alternative<QString>(
        write_report(default_values(), chart_image(), {folder_, work_, 300})));
  }

  // A report that another program holds open: on Windows, where PDF viewers keep the file from
  // being replaced, the report is refused with that reason and the earlier one stays; elsewhere
  // the reader keeps the earlier file and the name gets the new report.
  void a_report_held_open_by_another_program() {
    QVERIFY(std::holds_alternative<QString>(
        write_report(default_values(), chart_image(), {folder_, work_})));
    const QString pdf = folder_ + QStringLiteral("/OrvASTA.pdf");
    const QByteArray earlier = read_all(pdf);
    ReportValues later = default_values();
    later.results_text = QStringLiteral("a later report");
#ifdef Q_OS_WIN
    // As viewers open it: reading shared, deleting not.
    HANDLE viewer = ::CreateFileW(reinterpret_cast<const wchar_t*>(pdf.utf16()), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(viewer != INVALID_HANDLE_VALUE);
    const auto written = write_report(later, chart_image(), {folder_, work_});
    ::CloseHandle(viewer);
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).step, Step::write_report);
    QCOMPARE(std::get<ReportError>(written).cause, Cause::in_use);
    QCOMPARE(std::get<ReportError>(written).path, QDir::toNativeSeparators(pdf));
    QCOMPARE(read_all(pdf), earlier);
#else
    QFile viewer(pdf);
    QVERIFY(viewer.open(QIODevice::ReadOnly));
    QVERIFY(std::holds_alternative<QString>(write_report(later, chart_image(), {folder_, work_})));
    QCOMPARE(viewer.readAll(), earlier);
    QVERIFY(read_all(pdf) != earlier && is_complete_report(read_all(pdf)));
#endif
    QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{QStringLiteral("OrvASTA.pdf")});
  }

  // A killed report leaves its temporary files; the next report removes them, and only them.
  void leftovers_of_a_killed_report_are_removed() {
    QVERIFY(QDir().mkpath(folder_));
    for (const char* name :
         {"OrvASTA.pdf.AbC123", "orvasta_chart.png.x9Y8z7", "OrvASTA.pdf.bak", "notas.txt"}) {
      QVERIFY(put(folder_ + QLatin1Char('/') + QLatin1String(name), "x"));
    }
    QVERIFY(std::holds_alternative<QString>(
        write_report(default_values(), chart_image(), {folder_, work_})));
    QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name),
             QStringList({"OrvASTA.pdf", "OrvASTA.pdf.bak", "notas.txt"}));
  }

  // Without a usable HOME the user database's home folder is taken; nothing is written into the
  // file system's root or under the working directory.
  void home_folder_from_the_user_database_data() {
    QTest::addColumn<QByteArray>("home");
    QTest::newRow("unset") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
#ifdef Q_OS_WIN
    QTest::newRow("drive root") << QByteArray("C:\\");
    QTest::newRow("relative") << QByteArray("casa");
#else
    QTest::newRow("root") << QByteArray("/");
    QTest::newRow("relative") << QByteArray("casa");
#endif
  }
  void home_folder_from_the_user_database() {
    QFETCH(QByteArray, home);
#ifdef Q_OS_WIN
    const char* variable = "USERPROFILE";
#else
    const char* variable = "HOME";
#endif
    const QByteArray kept = qgetenv(variable);
    if (home.isNull()) {
      qunsetenv(variable);
    } else {
      qputenv(variable, home);
    }
    const std::optional<QString> found = home_folder();
    const QString dir = output_dir();
    qputenv(variable, kept);
#ifdef Q_OS_WIN
    // The profile folder the system knows for this user: absolute, no drive's root, there.
    QVERIFY(found.has_value());
    QVERIFY(QDir::isAbsolutePath(*found) && !QDir(*found).isRoot());
    QVERIFY(QFileInfo(*found).isDir());
#else
    const passwd* entry = ::getpwuid(::getuid());
    if (!entry || QByteArray(entry->pw_dir) == "/")
      QSKIP("this user has no home folder of its own");
    QVERIFY(found.has_value());
    QCOMPARE(*found, QFile::decodeName(entry->pw_dir));
#endif
    QCOMPARE(dir, QDir::toNativeSeparators(*found + QStringLiteral("/Documents/Orvasta")));
  }

  // On Windows the Documents folder is followed through a link (a Documents moved to another
  // drive is one), while a link in the report's own place is refused and its target left alone.
  void links_on_windows() {
#ifndef Q_OS_WIN
    QSKIP("Windows links; the POSIX cases are the failure and written-through tests");
#else
    const QString elsewhere = root_->filePath(QStringLiteral("D/Meus documentos"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QString documents = root_->filePath(QStringLiteral("Documents"));
    const auto wide = [](const QString& path) {
      return reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16());
    };
    ::CreateSymbolicLinkW(
        wide(documents), wide(elsewhere),
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (::GetFileAttributesW(wide(documents)) == INVALID_FILE_ATTRIBUTES) {
      QSKIP("this system created no symbolic link (Wine reports success and makes none)");
    }
    QVERIFY(std::holds_alternative<QString>(
        write_report(default_values(), chart_image(), {folder_, work_})));
    QVERIFY(is_complete_report(read_all(elsewhere + QStringLiteral("/Orvasta/OrvASTA.pdf"))));

    const QString target = root_->filePath(QStringLiteral("kept.pdf"));
    QVERIFY(put(target, "old"));
    const QString pdf = folder_ + QStringLiteral("/OrvASTA.pdf");
    QVERIFY(QFile::remove(pdf));
    QVERIFY(::CreateSymbolicLinkW(wide(pdf), wide(target),
                                  SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    const auto written = write_report(default_values(), chart_image(), {folder_, work_});
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).cause, Cause::not_regular_file);
    QCOMPARE(read_all(target), QByteArray("old"));
#endif
  }

  // A user without an entry in the user database and without HOME: the report is refused.
  void no_home_folder_refuses_the_report() {
    const QString tilde = QDir::toNativeSeparators(QStringLiteral("~/Documents/Orvasta"));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(work_);
    const auto written = write_report(default_values(), chart_image(), {tilde, work_});
    QDir::setCurrent(cwd);
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).step, Step::create_folder);
    QCOMPARE(std::get<ReportError>(written).path, tilde);
    QCOMPARE(std::get<ReportError>(written).cause, Cause::no_home);
    QVERIFY(QDir(work_).isEmpty());

#ifdef Q_OS_WIN
    QSKIP("Windows always knows a profile folder for the user");
#else
    // Run as a user id that has no entry, with no HOME, output_dir() says "~/Documents/Orvasta".
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty()) QSKIP("needs root and setpriv to change user");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("HOME"));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(QDir::tempPath());
    child.start(setpriv, {"--reuid=54321", "--regid=54321", "--clear-groups", "--",
                          QCoreApplication::applicationFilePath(), "--output-dir"});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), tilde);
#endif
  }

 private:
  std::optional<QTemporaryDir> root_;
  QString folder_;
  QString work_;
  QString mount_;
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 4 && arguments[1] == QStringLiteral("--print-child")) {
    return print_child(arguments[2], arguments[3].toInt());
  }
  if (arguments.size() == 2 && arguments[1] == QStringLiteral("--output-dir")) {
    std::printf("%s\n", qPrintable(output_dir()));
    return 0;
  }
  TestReportWriter test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_report_writer.moc"
