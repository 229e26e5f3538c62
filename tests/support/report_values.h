#pragma once
// What the report tests print: the form's default texts at a fixed moment, and a chart image of
// the size the writer is given, whose red line shows whether the chart made it into a report;
// for the measurement report, a record's line and a fit's results, and its two charts.
#include <QDateTime>
#include <QImage>
#include <QPainter>

#include "output/measurement_report.h"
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

// A decay's results as the Medição tab shows them, with λ, ₂ and ².
inline MeasurementReportValues default_measurement_values() {
  MeasurementReportValues values;
  values.record_line = QString::fromUtf8(
      "Registro: sala 12.csv — 181 leituras, de 2026-03-07 08:00:00 a 2026-03-07 11:00:00, a "
      "cada 1 min");
  values.results_text = QString::fromUtf8(
      "Ajuste da ventilação: decaimento\n"
      "Leituras: 181\n"
      "Janela: 2026-03-07 09:10:00 a 2026-03-07 10:40:00 (1 h 30 min)\n"
      "CO₂ externo: 421.3 ppm (IC 95 %: 418.9 a 423.6; ajustado com λ)\n"
      "λ: 10.874 trocas/h (IC 95 %: 10.851 a 10.897); ACH base (sala fechada, ar-condicionado "
      "desligado): 10.874 trocas/h\n"
      "R²: 0.9991\n"
      "Referência ABNT NBR 17037:2023: 1121.3 ppm (CO₂ externo 421.3 ppm + 700 ppm)\n"
      "Pico: 1623 ppm às 09:12");
  values.printed_at = QDateTime(QDate(2026, 3, 7), QTime(11, 2, 3));
  return values;
}

// The record's chart at the size the report prints it, with a red line across; the residuals'
// with a blue one.
inline QImage chart_with_line(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(colour, 12));
  painter.drawLine(100, size.height() / 2, size.width() - 100, size.height() / 2);
  return image;
}
inline QImage record_chart_image() { return chart_with_line(record_chart_image_size, Qt::red); }
inline QImage residual_chart_image() {
  return chart_with_line(residual_chart_image_size, Qt::blue);
}

}  // namespace orvasta::testing
