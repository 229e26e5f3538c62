#pragma once
// What the report tests print: the form's default texts at a fixed moment, and a chart image of
// the size the writer is given, whose red line shows whether the chart made it into a report.
#include <QDateTime>
#include <QImage>
#include <QPainter>

#include "output/report.h"
#include "tests/support/form_texts.h"

namespace orvasta::testing {

inline ReportValues default_report_values(const QString& results_text) {
  ReportValues values;
  for (const Field field : all_fields) {
    values.field_texts[field] = QString::fromLatin1(default_text(field));
  }
  values.results_text = results_text;
  values.printed_at = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4));
  return values;
}

// 2400 × 1800 with a red line across.
inline QImage red_line_chart_image() {
  QImage image(2400, 1800, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::red, 12));
  painter.drawLine(100, 900, 2300, 900);
  return image;
}

}  // namespace orvasta::testing
