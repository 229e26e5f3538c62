#pragma once
// Reads a written report back: its pages' texts.
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStringList>

inline QStringList report_pages(const QString& path) {
  QPdfDocument pdf;
  if (pdf.load(path) != QPdfDocument::Error::None) return {};
  QStringList pages;
  for (int page = 0; page < pdf.pageCount(); ++page) pages << pdf.getAllText(page).text();
  return pages;
}
