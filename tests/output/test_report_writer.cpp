// The reports' file work under a hostile file system: every failure names its step and leaves
// the earlier report byte for byte, links and special files are never written through, reads
// never block, a full disk is never taken for success, and two programs never mix reports. The
// simulation report and the measurement report keep the same promises, each with its own files,
// and neither touches the other's.
#include <QtGlobal>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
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

// Which report a case writes: the promises are the same, the files are each report's own.
enum class Kind { simulation, measurement };

QString pdf_name(Kind kind) {
  return kind == Kind::simulation ? QStringLiteral("OrvASTA.pdf")
                                  : QStringLiteral("OrvASTA-medicao.pdf");
}

QStringList chart_names(Kind kind) {
  if (kind == Kind::simulation) return {QStringLiteral("orvasta_chart.png")};
  return {QStringLiteral("orvasta_medicao_grafico.png"),
          QStringLiteral("orvasta_medicao_residuo.png")};
}

// The report of `kind` with its default values, or with `results` as its results text.
std::variant<QString, ReportError> write(Kind kind, const ReportPlace& place,
                                         const QString& results = {}) {
  if (kind == Kind::simulation) {
    ReportValues values = default_values();
    if (!results.isEmpty()) values.results_text = results;
    return write_report(values, chart_image(), place);
  }
  MeasurementReportValues values = testing::default_measurement_values();
  if (!results.isEmpty()) values.results_text = results;
  return write_measurement_report(values, testing::record_chart_image(),
                                  testing::residual_chart_image(), place);
}

QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool put(const QString& path, const QByteArray& content) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// A complete report with its pictures, the charts (no logo is used in these tests).
bool is_complete_report(const QByteArray& pdf, Kind kind = Kind::simulation) {
  return pdf.startsWith("%PDF") && pdf.trimmed().endsWith("%%EOF") &&
         pdf.count("/Subtype /Image") == chart_names(kind).size();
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

// Prints `count` reports of `kind` into `folder`, checking after each that the report there is
// complete.
int print_child(Kind kind, const QString& folder, int count) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const auto written = write(kind, {folder, folder, 20000});
    if (!std::holds_alternative<QString>(written) ||
        !is_complete_report(read_all(folder + '/' + pdf_name(kind)), kind)) {
      ++failures;
    }
  }
  return failures;
}

#ifdef Q_OS_WIN
// Whether this system replaces a file held open with its deletion shared by a rename with POSIX
// semantics, asked of the system itself on two scratch files in `folder`.
bool renames_with_posix_semantics(const QString& folder) {
  const std::wstring target = QDir::toNativeSeparators(folder + "/probe-target").toStdWString();
  const std::wstring source = QDir::toNativeSeparators(folder + "/probe-source").toStdWString();
  const auto create = [](const std::wstring& name, DWORD access, DWORD sharing) {
    return ::CreateFileW(name.c_str(), access, sharing, nullptr, OPEN_ALWAYS, 0, nullptr);
  };
  HANDLE held = create(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
  HANDLE moved = create(source, GENERIC_WRITE | DELETE, 0);
  struct {
    DWORD flags;
    HANDLE root;
    DWORD name_bytes;
    WCHAR name[MAX_PATH];
  } info{0x1 | 0x2, nullptr, static_cast<DWORD>(target.size() * sizeof(WCHAR)), {}};
  target.copy(info.name, target.size());
  const bool renamed = ::SetFileInformationByHandle(
      moved, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22), &info, sizeof info);
  ::CloseHandle(moved);
  ::CloseHandle(held);
  ::DeleteFileW(source.c_str());
  ::DeleteFileW(target.c_str());
  return renamed;
}
#endif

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

  // The strips follow the CPUs the process may use, not the machine's: on a PC that holds the
  // program to one or two CPUs, eight strips would only take turns with the window's thread.
  // The file of each count is byte for byte the file of that many strips asked for.
  void png_strips_follow_the_cpus_the_process_may_use_data() {
    QTest::addColumn<int>("cpus");
    QTest::newRow("one CPU") << 1;
    QTest::newRow("two CPUs") << 2;
  }
  void png_strips_follow_the_cpus_the_process_may_use() {
#ifdef Q_OS_WIN
    QSKIP("the mask is set here on Linux; test_cpus checks Windows' own");
#else
    QFETCH(int, cpus);
    cpu_set_t kept;
    CPU_ZERO(&kept);
    QCOMPARE(sched_getaffinity(0, sizeof kept, &kept), 0);
    if (CPU_COUNT(&kept) < cpus) QSKIP("the process has fewer CPUs than that");
    cpu_set_t held;
    CPU_ZERO(&held);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
      if (CPU_ISSET(cpu, &kept)) {
        CPU_SET(cpu, &held);
        ++taken;
      }
    }
    const QImage image = chart_image();
    QCOMPARE(sched_setaffinity(0, sizeof held, &held), 0);
    const QByteArray png = encode_png(image, 300);
    QCOMPARE(sched_setaffinity(0, sizeof kept, &kept), 0);
    QCOMPARE(png, encode_png(image, 300, cpus));
    QVERIFY(png != encode_png(image, 300, cpus + 1));
#endif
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

  void writes_the_report_and_removes_the_chart_image_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("heading");
    QTest::newRow("simulation") << Kind::simulation << QString::fromUtf8("Parâmetro");
    QTest::newRow("measurement") << Kind::measurement
                                 << QString::fromUtf8("Relatório de Medição de CO2");
  }
  void writes_the_report_and_removes_the_chart_image() {
    QFETCH(Kind, kind);
    QFETCH(QString, heading);
    const QString home = root_->filePath(QString::fromUtf8("usuário teste/Documents/Orvasta"));
    const QString pdf = home + '/' + pdf_name(kind);
    const auto written = write(kind, {home, work_});
    QVERIFY(std::holds_alternative<QString>(written));
    QCOMPARE(std::get<QString>(written), QDir::toNativeSeparators(pdf));
    QCOMPARE(QDir(home).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{pdf_name(kind)});
    QVERIFY(is_complete_report(read_all(pdf), kind));
    ORVASTA_READ_REPORT(pages, pdf);
    QVERIFY(pages.join(QString()).contains(heading));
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

  // The measurement report's job takes its two charts in order, the record's first: the report
  // waits for both, and a residuals' chart that cannot be drawn ends it with nothing written,
  // the record's chart image deleted and the earlier report kept.
  void a_measurement_job_takes_its_charts_in_order() {
    QObject context;
    std::optional<ReportOutcome> outcome;
    const auto done = [&](ReportOutcome written) { outcome = std::move(written); };
    const QString pdf = folder_ + QStringLiteral("/OrvASTA-medicao.pdf");
    ReportJob job;
    job.start(testing::default_measurement_values(), {folder_, work_}, &context, done);
    job.chart_drawn(testing::record_chart_image());
    QVERIFY(QTest::qWaitFor([&] { return QDir(folder_).exists(); }, 20000));
    QTest::qWait(50);
    QVERIFY(!outcome);
    job.chart_drawn(testing::residual_chart_image());
    QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
    QCOMPARE(std::get<QString>(*outcome), QDir::toNativeSeparators(pdf));
    const QByteArray first = read_all(pdf);
    QVERIFY(is_complete_report(first, Kind::measurement));
    const qsizetype record = first.indexOf("/Width 2400\n/Height 1350\n");
    QVERIFY(record >= 0 && record < first.indexOf("/Width 2400\n/Height 675\n"));

    outcome.reset();
    job.start(testing::default_measurement_values(), {folder_, work_}, &context, done);
    job.chart_drawn(testing::record_chart_image());
    job.chart_not_drawn();
    QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
    QVERIFY(std::holds_alternative<OutOfMemory>(*outcome));
    QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{QStringLiteral("OrvASTA-medicao.pdf")});
    QCOMPARE(read_all(pdf), first);
  }

  void failures_keep_what_was_there_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Cause>("cause");
    const QString logo = QStringLiteral("%w/orvasta.png");
    for (const Kind kind : {Kind::simulation, Kind::measurement}) {
      const bool simulation = kind == Kind::simulation;
      const auto row = [&](const char* name) {
        return &QTest::newRow(qPrintable(
            (simulation ? QStringLiteral("simulation: ") : QStringLiteral("measurement: ")) +
            QLatin1String(name)));
      };
      const QString pdf = QStringLiteral("%f/") + pdf_name(kind);
      const QString chart = QStringLiteral("%f/") + chart_names(kind).last();
      *row("file where Documents should be")
          << kind << "documents-file" << Step::create_folder << "%f" << Cause::not_a_folder;
      *row("file where Orvasta should be")
          << kind << "orvasta-file" << Step::create_folder << "%f" << Cause::not_a_folder;
      // The measurement report's second image: its first is written and deleted again.
      *row("folder at the last chart image")
          << kind << "chart-folder" << Step::write_chart_image << chart << Cause::is_folder;
      if (simulation) {
        *row("unreadable logo") << kind << "bad-logo" << Step::read_image << logo
                                << Cause::not_an_image;
        *row("logo too large") << kind << "huge-logo" << Step::read_image << logo
                               << Cause::too_large;
      }
      *row("report is a folder") << kind << "pdf-folder" << Step::write_report << pdf
                                 << Cause::is_folder;
#ifndef Q_OS_WIN
      if (simulation) {
        *row("logo is a FIFO") << kind << "fifo-logo" << Step::read_image << logo
                               << Cause::not_regular_file;
      }
      *row("report is a FIFO") << kind << "pdf-fifo" << Step::write_report << pdf
                               << Cause::not_regular_file;
      *row("report links to a device")
          << kind << "pdf-device" << Step::write_report << pdf << Cause::not_regular_file;
      *row("report links to a folder")
          << kind << "pdf-folder-link" << Step::write_report << pdf << Cause::is_folder;
      *row("report links nowhere")
          << kind << "pdf-dangling" << Step::write_report << pdf << Cause::not_regular_file;
#endif
    }
  }
  void failures_keep_what_was_there() {
    QFETCH(Kind, kind);
    QFETCH(QString, fault);
    QFETCH(Step, step);
    QFETCH(QString, path);
    QFETCH(Cause, cause);
    const Watchdog watchdog(20);
    path.replace(QStringLiteral("%f"), folder_).replace(QStringLiteral("%w"), work_);
    const QString pdf = folder_ + '/' + pdf_name(kind);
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
      QVERIFY(std::holds_alternative<QString>(write(kind, {folder_, work_})));
      earlier = read_all(pdf);
      QVERIFY(is_complete_report(earlier, kind));
      const QString logo = work_ + QStringLiteral("/orvasta.png");
      if (fault == "chart-folder") QVERIFY(QDir().mkpath(path));
      if (fault == "bad-logo") QVERIFY(put(logo, "not a png"));
#ifndef Q_OS_WIN
      if (fault == "fifo-logo") QCOMPARE(::mkfifo(QFile::encodeName(logo), 0600), 0);
#endif
      if (fault == "huge-logo") QVERIFY(QImage(8193, 1, QImage::Format_RGB32).save(logo));
    }
    const auto before = QFileInfo(pdf);
    const bool was_special = before.exists() && !before.isFile();

    const auto written = write(kind, {folder_, work_});
    QVERIFY(std::holds_alternative<ReportError>(written));
    const ReportError& error = std::get<ReportError>(written);
    QCOMPARE(error.step, step);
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
        QVERIFY2(entry.fileName() == pdf_name(kind) ||
                     (entry.filePath() == path && fault == "chart-folder" && entry.isDir()),
                 qPrintable(entry.fileName()));
      }
    }
  }

  // Whatever has the chart image's name is replaced, never written through or left behind.
  void the_chart_image_name_is_replaced_not_followed_data() {
    QTest::addColumn<Kind>("report");
    QTest::addColumn<int>("chart");  // which of the report's chart images
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file of the user's") << Kind::simulation << 0 << "link";
    QTest::newRow("link into another folder, dangling") << Kind::simulation << 0 << "dangling";
    QTest::newRow("FIFO") << Kind::simulation << 0 << "fifo";
    QTest::newRow("measurement: residuals' image links to a file of the user's")
        << Kind::measurement << 1 << "link";
    QTest::newRow("measurement: record's image is a FIFO") << Kind::measurement << 0 << "fifo";
  }
  void the_chart_image_name_is_replaced_not_followed() {
#ifdef Q_OS_WIN
    QSKIP("Wine creates no symbolic links, and Windows has no FIFOs");
#else
    QFETCH(Kind, report);
    QFETCH(int, chart);
    QFETCH(QString, kind);
    const Watchdog watchdog(20);
    QVERIFY(QDir().mkpath(folder_));
    const QString name = folder_ + '/' + chart_names(report)[chart];
    const QString users = root_->filePath(QStringLiteral("precious.txt"));
    if (kind == "link") {
      QVERIFY(put(users, "the user's own text"));
      QVERIFY(QFile::link(users, name));
    }
    if (kind == "dangling") QVERIFY(QFile::link(users, name));
    if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(name), 0600), 0);

    QVERIFY(std::holds_alternative<QString>(write(report, {folder_, work_})));
    QCOMPARE(read_all(users), kind == "link" ? QByteArray("the user's own text") : QByteArray());
    QCOMPARE(QFileInfo::exists(users), kind == "link");
    QVERIFY(!QFileInfo(name).exists() && !QFileInfo(name).isSymLink());
    QVERIFY(is_complete_report(read_all(folder_ + '/' + pdf_name(report)), report));
#endif
  }

  // A link to a regular file is written through, as editors do: the link stays.
  void a_report_link_to_a_regular_file_is_written_through_data() { both_kinds(); }
  void a_report_link_to_a_regular_file_is_written_through() {
    QFETCH(Kind, kind);
#ifdef Q_OS_WIN
    QSKIP("Wine creates no symbolic links; on Windows a link in the report's place is refused");
#endif
    QVERIFY(QDir().mkpath(folder_));
    const QString target = root_->filePath(QStringLiteral("kept.pdf"));
    QVERIFY(put(target, "old"));
    QVERIFY(QFile::link(target, folder_ + '/' + pdf_name(kind)));
    QVERIFY(std::holds_alternative<QString>(write(kind, {folder_, work_})));
    QVERIFY(QFileInfo(folder_ + '/' + pdf_name(kind)).isSymLink());
    QVERIFY(is_complete_report(read_all(target), kind));
  }

  // A folder the user may not write into. Permissions do not bite for root, so as root this case
  // runs again in a child process as the unprivileged user "nobody".
  void read_only_output_folder_data() { both_kinds(); }
  void read_only_output_folder() {
#ifdef Q_OS_WIN
    QSKIP("Windows' read-only attribute on a folder does not keep files out of it");
#else
    QFETCH(Kind, kind);
    if (::geteuid() == 0) {
      const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
      if (setpriv.isEmpty()) QSKIP("needs setpriv to run as an unprivileged user");
      const QString tag = QString::fromUtf8(QTest::currentDataTag());
      QProcess child;
      child.setProcessChannelMode(QProcess::MergedChannels);
      child.setProcessEnvironment(unprivileged_environment());
      child.setWorkingDirectory(QDir::tempPath());
      child.start(setpriv,
                  {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                   QCoreApplication::applicationFilePath(), "read_only_output_folder:" + tag});
      QVERIFY(child.waitForFinished(120000));
      const QByteArray output = child.readAll();
      QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
               output.constData());
      QVERIFY2(output.contains("PASS   : TestReportWriter::read_only_output_folder(" +
                               tag.toUtf8() + ")"),
               output.constData());
      return;
    }
    const QString pdf = folder_ + '/' + pdf_name(kind);
    QVERIFY(std::holds_alternative<QString>(write(kind, {folder_, work_})));
    const QByteArray earlier = read_all(pdf);
    QVERIFY(QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner));
    const auto written = write(kind, {folder_, work_});
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder is named, not the chart image the user never sees.
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).step, Step::write_in_folder);
    QCOMPARE(std::get<ReportError>(written).path, QDir::toNativeSeparators(folder_));
    QCOMPARE(std::get<ReportError>(written).cause, Cause::permission_denied);
    QCOMPARE(read_all(pdf), earlier);
    QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{pdf_name(kind)});
#endif
  }

  // A disk that fills while the images or the report are written: never a success, and the
  // earlier report stays as it was. On a small tmpfs of the test's own.
  void a_full_disk_is_never_success_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Step>("step");
    QTest::addColumn<double>("image_share");   // free space, in chart images...
    QTest::addColumn<double>("report_share");  // ...plus reports
    QTest::newRow("half the image fits")
        << Kind::simulation << Step::write_chart_image << 0.5 << 0.0;
    QTest::newRow("image, half the report") << Kind::simulation << Step::write_report << 1.0 << 0.5;
    QTest::newRow("image, all but the report's end")
        << Kind::simulation << Step::write_report << 1.0 << 0.97;
    // The record's chart image fits, the residuals' does not.
    QTest::newRow("measurement: the first image and part of the second")
        << Kind::measurement << Step::write_chart_image << 0.95 << 0.0;
    QTest::newRow("measurement: images, half the report")
        << Kind::measurement << Step::write_report << 1.0 << 0.5;
  }
  void a_full_disk_is_never_success() {
#ifdef Q_OS_WIN
    QSKIP("needs a small file system of the test's own (a tmpfs)");
#else
    QFETCH(Kind, kind);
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
    const QString pdf = folder + '/' + pdf_name(kind);
    QVERIFY(std::holds_alternative<QString>(write(kind, {folder, work_})));
    const QByteArray earlier = read_all(pdf);
    const qint64 png_size = kind == Kind::simulation
                                ? encode_png(chart_image(), 300).size()
                                : encode_png(testing::record_chart_image(), 300).size() +
                                      encode_png(testing::residual_chart_image(), 300).size();

    struct statvfs fs {};
    QCOMPARE(::statvfs(QFile::encodeName(disk), &fs), 0);
    const qint64 free_bytes = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
    const auto wanted = static_cast<qint64>(image_share * png_size + report_share * earlier.size());
    QVERIFY(free_bytes > wanted + 8192);
    QVERIFY(put(disk + QStringLiteral("/filler"), QByteArray(free_bytes - wanted, 'x')));

    const auto written = write(kind, {folder, work_}, QStringLiteral("a later report"));
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).step, step);
    QCOMPARE(std::get<ReportError>(written).cause, Cause::disk_full);
    QCOMPARE(read_all(pdf), earlier);
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{pdf_name(kind)});
#endif
  }

  // Two programs printing into one folder: each report is complete, with its charts, every time,
  // whether both print the same report or one each.
  void two_programs_printing_into_one_folder_data() {
    QTest::addColumn<Kind>("first");
    QTest::addColumn<Kind>("second");
    QTest::newRow("simulation reports") << Kind::simulation << Kind::simulation;
    QTest::newRow("measurement reports") << Kind::measurement << Kind::measurement;
    QTest::newRow("one of each") << Kind::simulation << Kind::measurement;
  }
  void two_programs_printing_into_one_folder() {
    QFETCH(Kind, first);
    QFETCH(Kind, second);
    QVERIFY(QDir().mkpath(folder_));
    QProcess children[2];
    for (const int i : {0, 1}) {
      children[i].setProcessChannelMode(QProcess::ForwardedChannels);
      children[i].start(
          QCoreApplication::applicationFilePath(),
          {QStringLiteral("--print-child"),
           (i == 0 ? first : second) == Kind::simulation ? "simulation" : "measurement", folder_,
           QStringLiteral("50")});
    }
    for (QProcess& child : children) {
      QVERIFY(child.waitForFinished(120000));
      QCOMPARE(child.exitStatus(), QProcess::NormalExit);
      QCOMPARE(child.exitCode(), 0);  // the number of reports that failed or were incomplete
    }
    QStringList written{pdf_name(first), pdf_name(second)};
    written.removeDuplicates();
    written.sort();
    QCOMPARE(
        QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System, QDir::Name),
        written);
    for (const Kind kind : {first, second}) {
      QVERIFY(is_complete_report(read_all(folder_ + '/' + pdf_name(kind)), kind));
    }
    ORVASTA_OPEN_REPORT(pdf, folder_ + '/' + pdf_name(second));
    QVERIFY(pdf.page_count() >= 1);
  }

  // The two reports side by side in one folder: each is written, replaced and refused without
  // touching the other's report, and each takes the working directory's logo or not as it
  // should.
  void the_two_reports_never_touch_each_other() {
    QVERIFY(std::holds_alternative<QString>(write(Kind::simulation, {folder_, work_})));
    QVERIFY(std::holds_alternative<QString>(write(Kind::measurement, {folder_, work_})));
    const QString simulation_pdf = folder_ + QStringLiteral("/OrvASTA.pdf");
    const QString measurement_pdf = folder_ + QStringLiteral("/OrvASTA-medicao.pdf");
    const QByteArray simulation = read_all(simulation_pdf);
    const QByteArray measurement = read_all(measurement_pdf);
    QVERIFY(is_complete_report(simulation, Kind::simulation));
    QVERIFY(is_complete_report(measurement, Kind::measurement));
    const auto entries = [&] {
      return QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System,
                                     QDir::Name);
    };
    QCOMPARE(entries(), (QStringList{"OrvASTA-medicao.pdf", "OrvASTA.pdf"}));

    // Replaced, each leaves the other alone.
    QVERIFY(std::holds_alternative<QString>(
        write(Kind::measurement, {folder_, work_}, QStringLiteral("a later measurement"))));
    QCOMPARE(read_all(simulation_pdf), simulation);
    const QByteArray later_measurement = read_all(measurement_pdf);
    QVERIFY(later_measurement != measurement);
    QVERIFY(std::holds_alternative<QString>(
        write(Kind::simulation, {folder_, work_}, QStringLiteral("a later simulation"))));
    QCOMPARE(read_all(measurement_pdf), later_measurement);

    // A logo that cannot be read refuses the simulation report only: the measurement report
    // takes none.
    const QByteArray later_simulation = read_all(simulation_pdf);
    QVERIFY(put(work_ + QStringLiteral("/orvasta.png"), "not a png"));
    QVERIFY(std::holds_alternative<ReportError>(write(Kind::simulation, {folder_, work_})));
    QVERIFY(std::holds_alternative<QString>(write(Kind::measurement, {folder_, work_})));
    QCOMPARE(read_all(simulation_pdf), later_simulation);
    QVERIFY(is_complete_report(read_all(measurement_pdf), Kind::measurement));

    // A folder in the place of the measurement report's image refuses it alone.
    QVERIFY(QDir().mkpath(folder_ + QStringLiteral("/orvasta_medicao_grafico.png")));
    QVERIFY(QFile::remove(work_ + QStringLiteral("/orvasta.png")));
    const QByteArray last_measurement = read_all(measurement_pdf);
    QVERIFY(std::holds_alternative<ReportError>(write(Kind::measurement, {folder_, work_})));
    QVERIFY(std::holds_alternative<QString>(write(Kind::simulation, {folder_, work_})));
    QCOMPARE(read_all(measurement_pdf), last_measurement);
    QCOMPARE(entries(),
             (QStringList{"OrvASTA-medicao.pdf", "OrvASTA.pdf", "orvasta_medicao_grafico.png"}));
  }

  // While another program holds the folder, a report waits a bounded time, then gives up. The
  // lock is held from another thread, which excludes as another program does.
  void a_folder_held_too_long_is_refused_data() { both_kinds(); }
  void a_folder_held_too_long_is_refused() {
    QFETCH(Kind, kind);
    const QString pdf = folder_ + '/' + pdf_name(kind);
    QVERIFY(std::holds_alternative<QString>(write(kind, {folder_, work_})));
    const QByteArray earlier = read_all(pdf);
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
    const auto written = write(kind, {folder_, work_, 300});
    const qint64 waited_ms = timer.elapsed();
    done.set_value();
    holder.join();
    QVERIFY(waited_ms >= 300 && waited_ms < 5000);
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).step, Step::write_report);
    QCOMPARE(std::get<ReportError>(written).path, QDir::toNativeSeparators(pdf));
    QCOMPARE(std::get<ReportError>(written).cause, Cause::busy);
    QCOMPARE(read_all(pdf), earlier);
    // Released, the folder takes the next report at once.
    QVERIFY(std::holds_alternative<QString>(write(kind, {folder_, work_, 300})));
  }

  // A report that another program holds open. On Windows a viewer that keeps its deletion
  // unshared keeps the report from being replaced: refused with that reason, the earlier one
  // stays. One that shares its deletion has the report replaced under it where Windows renames
  // with POSIX semantics (10 1809 and later), and refuses it with the same reason where it does
  // not. Elsewhere the reader keeps the earlier file and the name gets the new report.
  void a_report_held_open_by_another_program_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("shares_deletion");
    for (const Kind kind : {Kind::simulation, Kind::measurement}) {
      const char* name = kind == Kind::simulation ? "simulation" : "measurement";
      QTest::addRow("%s, deletion not shared", name) << kind << false;
      QTest::addRow("%s, deletion shared", name) << kind << true;
    }
  }
  void a_report_held_open_by_another_program() {
    QFETCH(Kind, kind);
    QFETCH(bool, shares_deletion);
    QVERIFY(std::holds_alternative<QString>(write(kind, {folder_, work_})));
    const QString pdf = folder_ + '/' + pdf_name(kind);
    const QByteArray earlier = read_all(pdf);
    const QString later = QStringLiteral("a later report");
#ifdef Q_OS_WIN
    const bool replaced = shares_deletion && renames_with_posix_semantics(root_->path());
    HANDLE viewer = ::CreateFileW(reinterpret_cast<const wchar_t*>(pdf.utf16()), GENERIC_READ,
                                  FILE_SHARE_READ | (shares_deletion ? FILE_SHARE_DELETE : 0),
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(viewer != INVALID_HANDLE_VALUE);
    const auto written = write(kind, {folder_, work_}, later);
    QByteArray seen(static_cast<int>(earlier.size()), '\0');
    DWORD read = 0;
    const bool viewer_read =
        ::ReadFile(viewer, seen.data(), static_cast<DWORD>(seen.size()), &read, nullptr) != 0;
    ::CloseHandle(viewer);
    QVERIFY(viewer_read);
    QCOMPARE(seen.left(static_cast<int>(read)), earlier);
    if (replaced) {
      QVERIFY(std::holds_alternative<QString>(written));
      QVERIFY(read_all(pdf) != earlier && is_complete_report(read_all(pdf), kind));
    } else {
      QVERIFY(std::holds_alternative<ReportError>(written));
      QCOMPARE(std::get<ReportError>(written).step, Step::write_report);
      QCOMPARE(std::get<ReportError>(written).cause, Cause::in_use);
      QCOMPARE(std::get<ReportError>(written).path, QDir::toNativeSeparators(pdf));
      QCOMPARE(read_all(pdf), earlier);
    }
#else
    Q_UNUSED(shares_deletion);  // a POSIX reader never keeps a name from being replaced
    QFile viewer(pdf);
    QVERIFY(viewer.open(QIODevice::ReadOnly));
    QVERIFY(std::holds_alternative<QString>(write(kind, {folder_, work_}, later)));
    QCOMPARE(viewer.readAll(), earlier);
    QVERIFY(read_all(pdf) != earlier && is_complete_report(read_all(pdf), kind));
#endif
    QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{pdf_name(kind)});
  }

  // A report the user marked read-only: on Windows it is kept, as Windows' own programs keep
  // such a file, and refused with that reason; on POSIX the mode of a file does not keep a
  // name in a writable folder from being replaced, and it is replaced as any other.
  void a_read_only_report_data() { both_kinds(); }
  void a_read_only_report() {
    QFETCH(Kind, kind);
    QVERIFY(std::holds_alternative<QString>(write(kind, {folder_, work_})));
    const QString pdf = folder_ + '/' + pdf_name(kind);
    const QByteArray earlier = read_all(pdf);
    QVERIFY(QFile::setPermissions(pdf, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const auto written = write(kind, {folder_, work_}, QStringLiteral("a later report"));
#ifdef Q_OS_WIN
    QVERIFY(!QFileInfo(pdf).isWritable());
    QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(std::holds_alternative<ReportError>(written));
    QCOMPARE(std::get<ReportError>(written).step, Step::write_report);
    QCOMPARE(std::get<ReportError>(written).path, QDir::toNativeSeparators(pdf));
    QCOMPARE(std::get<ReportError>(written).cause, Cause::read_only_file);
    QCOMPARE(read_all(pdf), earlier);
#else
    QVERIFY(std::holds_alternative<QString>(written));
    QVERIFY(read_all(pdf) != earlier && is_complete_report(read_all(pdf), kind));
#endif
    QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             QStringList{pdf_name(kind)});
  }

  // A killed report leaves its temporary files; the next report of that kind removes them, and
  // only them.
  void leftovers_of_a_killed_report_are_removed_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("kept");
    const QStringList others{"OrvASTA.pdf.bak", "notas.txt"};
    QTest::newRow("simulation") << Kind::simulation
                                << others + QStringList{"OrvASTA-medicao.pdf.QwE456"};
    QTest::newRow("measurement") << Kind::measurement
                                 << others + QStringList{"OrvASTA.pdf.AbC123",
                                                         "orvasta_chart.png.x9Y8z7"};
  }
  void leftovers_of_a_killed_report_are_removed() {
    QFETCH(Kind, kind);
    QFETCH(QStringList, kept);
    QVERIFY(QDir().mkpath(folder_));
    for (const char* name :
         {"OrvASTA.pdf.AbC123", "orvasta_chart.png.x9Y8z7", "OrvASTA-medicao.pdf.QwE456",
          "orvasta_medicao_grafico.png.rT5yU6", "orvasta_medicao_residuo.png.iO7pA8",
          "OrvASTA.pdf.bak", "notas.txt"}) {
      const QString file = QLatin1String(name);
      if (kind == Kind::simulation && file.startsWith(QStringLiteral("orvasta_medicao"))) continue;
      QVERIFY(put(folder_ + QLatin1Char('/') + file, "x"));
    }
    QVERIFY(std::holds_alternative<QString>(write(kind, {folder_, work_})));
    kept << pdf_name(kind);
    kept.sort();
    QCOMPARE(QDir(folder_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name), kept);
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
    QProcessEnvironment environment = unprivileged_environment();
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
#ifndef Q_OS_WIN
  // The environment of this test run again as another user, who may not be able to read the
  // screen description the test's own platform names: the plain offscreen screen does for it.
  static QProcessEnvironment unprivileged_environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
  }
#endif

  // The data of a case that runs for each report alike.
  static void both_kinds() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("simulation") << Kind::simulation;
    QTest::newRow("measurement") << Kind::measurement;
  }

  std::optional<QTemporaryDir> root_;
  QString folder_;
  QString work_;
  QString mount_;
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 5 && arguments[1] == QStringLiteral("--print-child")) {
    const Kind kind =
        arguments[2] == QStringLiteral("measurement") ? Kind::measurement : Kind::simulation;
    return print_child(kind, arguments[3], arguments[4].toInt());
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
