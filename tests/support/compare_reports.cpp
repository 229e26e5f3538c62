// Compares the reports a Windows run of the tests handed over with those of the Linux run of
// the same names: each opens, has pages, holds the same text page by page and the same number
// of images. The moment of printing and the file paths differ between two runs by nature: they
// are set aside before comparing.
//   compare_reports WINDOWS_DIR LINUX_DIR
// Prints one line per report and a summary; the status is 1 when any report differs.
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <variant>

#include "tests/support/report_reader.h"

namespace {

using orvasta::testing::ReportDocument;

void say(const QString& line) {
  std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
  std::fflush(stdout);
}

QString normalised(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  static const QRegularExpression moment(
      QStringLiteral("\\b\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\b"));
  text.replace(moment, QStringLiteral("dd/mm/aaaa hh:mm:ss"));
  // The success line ends with the report's path, which may hold spaces and, when long, wraps
  // onto the next line.
  static const QRegularExpression written(QStringLiteral("PDF gerado com sucesso em:\\s.*?\\.pdf"),
                                          QRegularExpression::DotMatchesEverythingOption);
  text.replace(written, QStringLiteral("PDF gerado com sucesso em: <caminho>"));
  // Any other absolute path: "C:\...", "\\server\..." or "/...", after a space.
  static const QRegularExpression path(
      QStringLiteral("(?<=\\s)(?:[A-Za-z]:[\\\\/]|\\\\\\\\|/)\\S*"));
  text.replace(path, QStringLiteral("<caminho>"));
  return text;
}

struct Report {
  QStringList pages;  // normalised
  QList<QSizeF> sizes;
  int images = 0;
};

// The report at `path`, or the reason it cannot be read.
std::variant<Report, QString> read(const QString& path) {
  ReportDocument pdf;
  if (!pdf.load(path)) return QStringLiteral("does not open");
  if (pdf.page_count() < 1) return QStringLiteral("has no pages");
  Report report;
  for (int page = 0; page < pdf.page_count(); ++page) {
    report.pages << normalised(pdf.text(page));
    report.sizes << pdf.page_size(page);
  }
  report.images = orvasta::testing::pdf_image_count(path);
  return report;
}

QString quoted(const QString& line) { return QLatin1Char('"') + line + QLatin1Char('"'); }

// The first difference between the two, or empty when there is none.
QString difference(const Report& on_windows, const Report& on_linux) {
  if (on_windows.pages.size() != on_linux.pages.size()) {
    return QStringLiteral("%1 pages on Windows, %2 on Linux")
        .arg(on_windows.pages.size())
        .arg(on_linux.pages.size());
  }
  for (qsizetype page = 0; page < on_windows.pages.size(); ++page) {
    if (on_windows.sizes[page] != on_linux.sizes[page]) {
      return QStringLiteral("page %1 is %2 x %3 pt on Windows, %4 x %5 on Linux")
          .arg(page + 1)
          .arg(on_windows.sizes[page].width())
          .arg(on_windows.sizes[page].height())
          .arg(on_linux.sizes[page].width())
          .arg(on_linux.sizes[page].height());
    }
    if (on_windows.pages[page] == on_linux.pages[page]) continue;
    const QStringList w = on_windows.pages[page].split(QLatin1Char('\n'));
    const QStringList l = on_linux.pages[page].split(QLatin1Char('\n'));
    qsizetype line = 0;
    while (line < w.size() && line < l.size() && w[line] == l[line]) ++line;
    return QStringLiteral("page %1, line %2: Windows %3, Linux %4")
        .arg(page + 1)
        .arg(line + 1)
        .arg(line < w.size() ? quoted(w[line]) : QStringLiteral("(end of page)"),
             line < l.size() ? quoted(l[line]) : QStringLiteral("(end of page)"));
  }
  if (on_windows.images != on_linux.images) {
    return QStringLiteral("%1 images on Windows, %2 on Linux")
        .arg(on_windows.images)
        .arg(on_linux.images);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fputs("usage: compare_reports WINDOWS_DIR LINUX_DIR\n", stderr);
    return 2;
  }
  const QDir windows_dir(args[1]);
  const QDir linux_dir(args[2]);
  const QStringList filter{QStringLiteral("*.pdf")};
  const QStringList names = windows_dir.entryList(filter, QDir::Files, QDir::Name);
  if (!windows_dir.exists() || names.isEmpty()) {
    say(QStringLiteral("compare_reports: the Windows run handed over no report in ") + args[1]);
    return 1;
  }

  int same = 0;
  int different = 0;
  for (const QString& name : names) {
    const auto on_windows = read(windows_dir.filePath(name));
    if (const QString* why = std::get_if<QString>(&on_windows)) {
      say(QStringLiteral("BROKEN  %1: the Windows report %2").arg(name, *why));
      ++different;
      continue;
    }
    if (!linux_dir.exists(name)) {
      say(QStringLiteral("MISSING %1: the Linux run wrote no report of this name").arg(name));
      ++different;
      continue;
    }
    const auto on_linux = read(linux_dir.filePath(name));
    if (const QString* why = std::get_if<QString>(&on_linux)) {
      say(QStringLiteral("BROKEN  %1: the Linux report %2").arg(name, *why));
      ++different;
      continue;
    }
    const Report& w = std::get<Report>(on_windows);
    if (const QString diff = difference(w, std::get<Report>(on_linux)); !diff.isEmpty()) {
      say(QStringLiteral("DIFF    %1: %2").arg(name, diff));
      ++different;
      continue;
    }
    say(QStringLiteral("SAME    %1 (%2 pages, %3 images)")
            .arg(name)
            .arg(w.pages.size())
            .arg(w.images));
    ++same;
  }
  // Reports the Windows run did not hand over: its own output says why (a failure or a skip).
  const QSet<QString> handed_over(names.begin(), names.end());
  for (const QString& name : linux_dir.entryList(filter, QDir::Files, QDir::Name)) {
    if (!handed_over.contains(name)) say(QStringLiteral("LINUX   %1: only on Linux").arg(name));
  }
  say(QStringLiteral("compare_reports: %1 reports the same, %2 different")
          .arg(same)
          .arg(different));
  return different == 0 ? 0 : 1;
}
