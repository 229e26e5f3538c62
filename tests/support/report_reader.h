#pragma once
// Reads a written report back: its pages' texts.
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QStringList>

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
