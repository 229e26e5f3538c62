#pragma once
// The PDF report as a pure function of values: what the simulation tab shows, the time of
// printing, the chart image and the optional logo. No file, environment or widget is touched.

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>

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
// scaled to its printed 4 × 2 cm at 300 dpi before it is embedded.
QByteArray build_report(const ReportValues& values, const QImage& chart, const QImage& logo);

// The same with a chart that may still be being drawn elsewhere: `chart` is called once, just
// before the page the chart stands on is painted, and may wait for it; what it throws goes
// through. The pages before are laid out and painted meanwhile.
QByteArray build_report(const ReportValues& values, const std::function<QImage()>& chart,
                        const QImage& logo);

}  // namespace orvasta
