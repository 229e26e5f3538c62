#pragma once
// The reports' file work: the output folder, the chart images written and checked there, the
// optional logo of the working directory, the PDF written in place of the earlier one, and the
// chart images deleted. Every step either completes or leaves the earlier report as it was.
// The simulation report and the measurement report go through the same steps, each with files
// of its own names.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <variant>
#include <vector>

#include "output/measurement_report.h"
#include "output/report.h"
#include "platform/file_error.h"
#include "platform/files.h"

namespace orvasta {

// Where a report goes and where its logo comes from, resolved by the caller when printing.
struct ReportPlace {
  QString output_dir;   // must be absolute; see home_folder.h
  QString working_dir;  // where "orvasta.png" is looked up
  // How long to wait for another program's report into the same folder, in milliseconds.
  int lock_wait_ms = 10000;
};

struct ReportError {
  // write_in_folder: the folder refused any new file, whichever one was being written.
  enum class Step { create_folder, write_in_folder, write_chart_image, read_image, write_report };
  Step step;
  QString path;  // native separators: the folder or the file of the failed step
  platform::Cause cause;
  QString detail;  // what the system said, for tests and debugging
};

// The chart image as written: what the report later checks the file against.
struct WrittenImage {
  QString path;  // native separators
  QByteArray png;
  platform::FileId id;
};

// Writes `image` as the 300 dpi PNG `filename` in the existing folder `folder`: into a new file
// of its own, then renamed over that name, so a link or special file there is replaced and
// never written through.
std::variant<WrittenImage, ReportError> save_figure(
    const QString& folder, const QImage& image,
    const QString& filename = QStringLiteral("orvasta_chart.png"));

// A chart image that may still be being drawn on another thread: get() waits for it, and throws
// what its drawing threw (std::bad_alloc).
using PendingImage = std::shared_future<QImage>;

// A report as the writer makes it: its file's name, the chart images written beside it and
// checked before they go into the document, whether the logo goes in, and its document, first
// as a draft with stand-ins while the charts are drawn, then completed with their PNGs.
struct ReportRecipe {
  QString file_name;        // in the output folder
  QStringList chart_names;  // one per chart, in the document's order, beside the report
  bool takes_logo = false;  // "orvasta.png" of the working directory
  std::function<QByteArray(const QImage& logo)> draft;  // a null logo: none
  std::function<QByteArray(const QByteArray& draft, const std::vector<QByteArray>& pngs,
                           const std::vector<QImage>& charts, const QImage& logo)>
      complete;
};

// "OrvASTA.pdf" with its chart, "orvasta_chart.png", and the logo.
ReportRecipe simulation_report_recipe(ReportValues values);
// "OrvASTA-medicao.pdf" with its record's chart and its residuals' chart,
// "orvasta_medicao_grafico.png" and "orvasta_medicao_residuo.png", without a logo.
ReportRecipe measurement_report_recipe(MeasurementReportValues values);

// Writes the report of `recipe` with `charts` (one per chart name, in order) into
// place.output_dir and gives its path (native separators), or the step that failed. The
// folder, its lock, the logo and the draft are done while the charts are still being drawn.
// Reports of any recipe into one folder take turns by the folder's lock.
std::variant<QString, ReportError> write_report(const ReportRecipe& recipe,
                                                std::vector<PendingImage> charts,
                                                const ReportPlace& place);

// Writes "OrvASTA.pdf" with `chart_image` into place.output_dir and gives its path (native
// separators), or the step that failed. The folder, its lock, the logo and the document are
// done while the chart image is still being drawn. The image is taken by value so that it is
// freed before the report's memory is given back to the system.
std::variant<QString, ReportError> write_report(const ReportValues& values,
                                                PendingImage chart_image, const ReportPlace& place);

// The same with the chart image at hand.
std::variant<QString, ReportError> write_report(const ReportValues& values, QImage chart_image,
                                                const ReportPlace& place);

// Writes "OrvASTA-medicao.pdf" with its two charts at hand into place.output_dir.
std::variant<QString, ReportError> write_measurement_report(const MeasurementReportValues& values,
                                                            QImage record_chart,
                                                            QImage residual_chart,
                                                            const ReportPlace& place);

}  // namespace orvasta
