#pragma once
// The measurement report as a pure function of values: what the Medição tab shows, the time of
// printing and its two chart images. No file, environment or widget is touched.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

namespace orvasta {

// What the report shows, gathered from the tab when "Imprimir medição" is pressed.
struct MeasurementReportValues {
  QString record_line;   // "Registro: …", as the tab shows it
  QString results_text;  // the results box's current text
  QDateTime printed_at;
};

// The charts' images as the report prints them, 16 cm wide: the record's chart 9 cm high and
// the residuals' 4.5 cm, each at that size whatever its own proportions. These sizes are 8 × 4.5
// and 8 × 2.25 inches at 300 dpi, the simulation chart's resolution.
constexpr QSize record_chart_image_size(2400, 1350);
constexpr QSize residual_chart_image_size(2400, 675);

// The family the results are printed in: one that has λ, ₂ and ², as the window shows them
// (Helvetica has no subscript two). Where no face the program asks for has all three, the first
// is taken, and Qt draws a missing glyph from another face.
QString measurement_results_family();

// The report's PDF file content. A null chart image leaves that picture out. The charts are
// embedded losslessly, as their PNGs (see pdf_chart.h).
QByteArray build_measurement_report(const MeasurementReportValues& values,
                                    const QImage& record_chart, const QImage& residual_chart);

// The report with stand-ins in the charts' places (the record's, then the residuals'), so that
// the document can be built while its charts are drawn and encoded.
QByteArray build_measurement_report_draft(const MeasurementReportValues& values);

// `draft` with the charts' `pngs` (encode_png of `charts`, the record's first) in the
// stand-ins' places; when they do not fit together, the report built again with Qt's PDF
// engine embedding `charts` themselves.
QByteArray complete_measurement_report(const QByteArray& draft, const std::vector<QByteArray>& pngs,
                                       const MeasurementReportValues& values,
                                       const std::vector<QImage>& charts);

// The report with its charts embedded by Qt's PDF engine itself.
QByteArray build_measurement_report_embedding_charts(const MeasurementReportValues& values,
                                                     const QImage& record_chart,
                                                     const QImage& residual_chart);

}  // namespace orvasta
