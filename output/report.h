#pragma once
// The PDF report: a pure function of what the simulation tab shows, the chart and the clock.

#include <QDateTime>
#include <QString>

#include "model/fields.h"

namespace orvasta {

struct Chart;

// What the report shows, gathered from the tab when "Imprimir" is pressed.
struct ReportSnapshot {
  // The eleven entry texts as typed.
  PerField<QString> field_texts;
  QString mode;  // "Acúmulo" or "Dispersão"
  bool ac_on = false;
  QString results_text;  // the results box's current text
};

struct ReportOutcome {
  bool written = false;
  QString pdf_path;  // native separators
  QString line;      // what the results box gets after a line break: success or the failure
};

// Writes "OrvASTA.pdf" into output_dir(), with the chart image "orvasta_chart.png" written
// there first and deleted afterwards, and the optional logo "orvasta.png" of the working
// directory. An earlier report is replaced only by a complete new one.
ReportOutcome write_report(const ReportSnapshot& snapshot, Chart& chart, const QDateTime& now);

}  // namespace orvasta
