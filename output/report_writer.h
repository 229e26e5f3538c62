#pragma once
// The report's file work: the output folder, the chart image written and checked there, the
// optional logo of the working directory, the PDF written in place of the earlier one, and the
// chart image deleted. Every step either completes or leaves the earlier report as it was.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <future>
#include <variant>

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
  enum class Step { create_folder, write_chart_image, read_image, write_report };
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

// Writes "OrvASTA.pdf" with `chart_image` into place.output_dir and gives its path (native
// separators), or the step that failed. The folder, its lock, the logo and the document are
// done while the chart image is still being drawn. The image is taken by value so that it is
// freed before the report's memory is given back to the system.
std::variant<QString, ReportError> write_report(const ReportValues& values,
                                                PendingImage chart_image, const ReportPlace& place);

// The same with the chart image at hand.
std::variant<QString, ReportError> write_report(const ReportValues& values, QImage chart_image,
                                                const ReportPlace& place);

}  // namespace orvasta
