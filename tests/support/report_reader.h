#pragma once
// Reads a written report back: its pages' texts, or the document itself.
//
// Where Qt PDF is built (ORVASTA_TESTS_READ_PDF=1) the reports are read in the test. The
// Windows build has none: there the ORVASTA_READ_* and ORVASTA_OPEN_REPORT macros hand the
// report over and skip the rest of the test function, so a test makes every check that needs
// no PDF before its first read. scripts/windows-test.sh has the Linux build read what the
// Windows run handed over.
//
// Handing over: a report is kept under a stable name, <program>.<function>[.<data tag>].<n>.pdf
// (the n-th report of that function and row), in ORVASTA_REPORT_DIR when that is set. A Linux
// run with ORVASTA_REPORTS_FROM set reads the report of the same name from that folder instead
// of its own, so that every check of the Linux test is made on the Windows report.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#ifndef ORVASTA_TESTS_READ_PDF
#error "a test that reads reports is registered with READS_REPORTS (tests/CMakeLists.txt)"
#endif

#if ORVASTA_TESTS_READ_PDF
#include <QPdfDocument>
#include <QPdfSelection>
#endif

namespace orvasta::testing {

// How many images a PDF file embeds, counted in its object dictionaries, which Qt's writer
// leaves uncompressed.
inline int pdf_image_count(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  static const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image\\b"));
  return static_cast<int>(QString::fromLatin1(file.readAll()).count(image));
}

#if ORVASTA_TESTS_READ_PDF

// The text a reader sees, page by page: only what stands inside the 2 cm margins. Qt's text
// layout also emits, clipped away in the top margin, the line before a page's first line.
inline QStringList visible_report_pages(const QString& path) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {"-enc", "UTF-8", "-r", "72", "-x", "0", "-y", "57",
                                                "-W", "595", "-H", "729", path, "-"});
  if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) return {};
  QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QChar('\f'));
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

inline QStringList report_pages(const QString& path) {
  QPdfDocument pdf;
  if (pdf.load(path) != QPdfDocument::Error::None) return {};
  QStringList pages;
  for (int page = 0; page < pdf.pageCount(); ++page) pages << pdf.getAllText(page).text();
  return pages;
}

// A report opened for its layout: sizes and positions in points from the page's top left.
class ReportDocument {
 public:
  bool load(const QString& path) { return pdf_.load(path) == QPdfDocument::Error::None; }
  int page_count() const { return pdf_.pageCount(); }
  QSizeF page_size(int page) const { return pdf_.pagePointSize(page); }
  QString text(int page) const { return pdf_.getAllText(page).text(); }
  QImage render(int page, QSize size) { return pdf_.render(page, size); }
  QString title() const { return pdf_.metaData(QPdfDocument::MetaDataField::Title).toString(); }
  QString creator() const { return pdf_.metaData(QPdfDocument::MetaDataField::Creator).toString(); }
  // Top of the first occurrence of `text` on `page`, or -1.
  double text_top(int page, const QString& text) const {
    const qsizetype at = this->text(page).indexOf(text);
    if (at < 0) return -1;
    return pdf_.getSelectionAtIndex(page, static_cast<int>(at), static_cast<int>(text.size()))
        .boundingRectangle()
        .top();
  }

 private:
  mutable QPdfDocument pdf_;
};

#else

// Named only so that the test compiles: ORVASTA_OPEN_REPORT skips the test function before one
// is used.
class ReportDocument {
 public:
  bool load(const QString&) { return false; }
  int page_count() const { return 0; }
  QSizeF page_size(int) const { return {}; }
  QString text(int) const { return {}; }
  QString title() const { return {}; }
  QString creator() const { return {}; }
  QImage render(int, QSize) { return {}; }
  double text_top(int, const QString&) const { return -1; }
};

#endif

namespace report_detail {

// The reports kept so far in this process, by the path they are read from.
inline QSet<QString>& kept_paths() {
  static QSet<QString> paths;
  return paths;
}

// Letters, digits, '-' and '_' only: data tags hold spaces, accents and worse.
inline QString file_name_part(const QString& text) {
  QString part;
  for (const QChar c : text) {
    part += (c.unicode() < 128 && (c.isLetterOrNumber() || c == '-' || c == '_')) ? c : QChar('_');
  }
  return part;
}

inline QString next_name() {
  QString stem = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + '.' +
                 QString::fromLatin1(QTest::currentTestFunction());
  if (const char* tag = QTest::currentDataTag(); tag && *tag) {
    stem += '.' + file_name_part(QString::fromUtf8(tag));
  }
  static QHash<QString, int> counts;
  return stem + QStringLiteral(".%1.pdf").arg(++counts[stem]);
}

inline bool copy_over(const QString& from, const QString& to) {
  QFile::remove(to);
  if (QFile::copy(from, to)) return true;
  qWarning("could not copy the report %s to %s", qPrintable(from), qPrintable(to));
  return false;
}

// Where this process keeps its copies of the reports it reads later.
inline QString copies_folder() {
  static QTemporaryDir folder;
  return folder.isValid() ? folder.path() : QString();
}

}  // namespace report_detail

// Hands the report at `path` over as it stands now. Returns the file to read it from, which
// keeps that content while the test writes further reports over `path`; empty on failure.
inline QString keep_report(const QString& path) {
  const QString name = report_detail::next_name();
  const QString handed_over = qEnvironmentVariable("ORVASTA_REPORT_DIR");
  if (!handed_over.isEmpty() &&
      (!QDir().mkpath(handed_over) || !report_detail::copy_over(path, handed_over + '/' + name))) {
    return {};
  }
  QString kept;
  if (const QString windows = qEnvironmentVariable("ORVASTA_REPORTS_FROM");
      ORVASTA_TESTS_READ_PDF && !windows.isEmpty()) {
    kept = windows + '/' + name;
  } else {
    const QString folder = report_detail::copies_folder();
    if (folder.isEmpty()) return {};
    kept = folder + '/' + name;
    if (!report_detail::copy_over(path, kept)) return {};
  }
  report_detail::kept_paths().insert(kept);
  return kept;
}

// The file to read the report at `path` from: itself once kept, else a copy kept now.
inline QString report_to_read(const QString& path) {
  return report_detail::kept_paths().contains(path) ? path : keep_report(path);
}

inline QString not_handed_over(const QString& kept) {
  return QStringLiteral("the Windows run handed over no report %1").arg(QFileInfo(kept).fileName());
}

}  // namespace orvasta::testing

#if ORVASTA_TESTS_READ_PDF
using orvasta::testing::report_pages;
using orvasta::testing::visible_report_pages;
#endif

// KEPT: the file that holds the report now at PATH, for reading it after further reports.
#define ORVASTA_KEEP_REPORT(kept, path)                       \
  const QString kept = ::orvasta::testing::keep_report(path); \
  QVERIFY2(!kept.isEmpty(), "the report could not be kept for reading")

#if ORVASTA_TESTS_READ_PDF

#define ORVASTA_REPORT_FILE_(file, path)                                 \
  const QString file = ::orvasta::testing::report_to_read(path);         \
  QVERIFY2(!file.isEmpty(), "the report could not be kept for reading"); \
  if (!QFile::exists(file)) QSKIP(qPrintable(::orvasta::testing::not_handed_over(file)))

// PAGES: the texts of the report at PATH, page by page (QStringList).
#define ORVASTA_READ_REPORT(pages, path)     \
  ORVASTA_REPORT_FILE_(pages##_file_, path); \
  const QStringList pages = ::orvasta::testing::report_pages(pages##_file_)

// PAGES: what a reader sees of each page, inside the margins (pdftotext).
#define ORVASTA_READ_VISIBLE_REPORT(pages, path) \
  ORVASTA_REPORT_FILE_(pages##_file_, path);     \
  const QStringList pages = ::orvasta::testing::visible_report_pages(pages##_file_)

// DOCUMENT: the report at PATH opened as a ReportDocument.
#define ORVASTA_OPEN_REPORT(document, path)     \
  ORVASTA_REPORT_FILE_(document##_file_, path); \
  ::orvasta::testing::ReportDocument document;  \
  QVERIFY2(document.load(document##_file_), qPrintable(document##_file_))

#else

#define ORVASTA_REPORT_ELSEWHERE_(path)                                                          \
  QVERIFY2(!::orvasta::testing::report_to_read(path).isEmpty(),                                  \
           "the report could not be kept for reading");                                          \
  QSKIP(qEnvironmentVariableIsEmpty("ORVASTA_REPORT_DIR")                                        \
            ? "Qt PDF is not built for Windows: set ORVASTA_REPORT_DIR to hand the report over " \
              "to the Linux build"                                                               \
            : "Qt PDF is not built for Windows: the Linux build reads this report back")

#define ORVASTA_READ_REPORT(pages, path) \
  ORVASTA_REPORT_ELSEWHERE_(path);       \
  const QStringList pages {}
#define ORVASTA_READ_VISIBLE_REPORT(pages, path) ORVASTA_READ_REPORT(pages, path)
#define ORVASTA_OPEN_REPORT(document, path) \
  ORVASTA_REPORT_ELSEWHERE_(path);          \
  ::orvasta::testing::ReportDocument document

#endif
