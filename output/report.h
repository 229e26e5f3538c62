#pragma once
// The PDF report as a pure function of values: what the simulation tab shows, the time of
// printing, the chart image and the optional logo. No file, environment or widget is touched.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include "model/fields.h"
#include "model/scenario.h"

namespace orvasta {

// What the report shows, gathered from the tab when "Imprimir" is pressed.
struct ReportValues {
  PerField<QString> field_texts;  // the eleven entry texts as typed
  SimulationMode mode = SimulationMode::acumulo;
  bool ac_on = false;
  QString results_text;  // the results box's current text
  QDateTime printed_at;
};

// The report's PDF file content. A null `chart` or `logo` leaves that picture out; the logo is
// scaled to its printed 4 × 2 cm at 300 dpi before it is embedded. The chart is embedded
// losslessly, as its PNG (see pdf_chart.h).
QByteArray build_report(const ReportValues& values, const QImage& chart, const QImage& logo);

// The report with a stand-in in the chart's place, so that the document can be built while its
// chart is drawn and encoded: replace_chart_stand_in (pdf_chart.h) then puts the chart's PNG in.
QByteArray build_report_draft(const ReportValues& values, const QImage& logo);

// `draft` with the chart's `png` (encode_png of `chart`) in the stand-in's place; when the two do
// not fit together, the report built again with Qt's PDF engine embedding `chart` itself.
QByteArray complete_report(const QByteArray& draft, const QByteArray& png,
                           const ReportValues& values, const QImage& chart, const QImage& logo);

// The report with its chart embedded by Qt's PDF engine itself, which compresses the pixels
// again: what a draft that cannot be completed gives way to.
QByteArray build_report_embedding_chart(const ReportValues& values, const QImage& chart,
                                        const QImage& logo);

}  // namespace orvasta
