#include "output/report_writer.h"

#include <QDir>
#include <QFileInfo>
#include <new>
#include <optional>

#include "output/image_file.h"
#include "output/png_file.h"
#include "platform/heap.h"
#include "platform/threads.h"

namespace orvasta {
namespace {

using Step = ReportError::Step;
using platform::Cause;

constexpr int chart_dots_per_inch = 300;
// The report logo is scaled down to 472 × 236 px; a picture beyond this is no logo.
constexpr int largest_logo_side_px = 8192;
constexpr std::string_view chart_name = "orvasta_chart.png";
constexpr std::string_view report_name = "OrvASTA.pdf";
// The chart image's encoding keeps its state on the heap; its file work needs little stack.
constexpr std::size_t saving_stack_bytes = 1024 * 1024;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

ReportError error_at(Step step, const QString& path, const platform::Error& error) {
  return {step, native(path), error.cause, QString::fromStdString(error.detail)};
}

ReportError error_at(Step step, const QString& path, Cause cause, const char* detail) {
  return {step, native(path), cause, QString::fromLatin1(detail)};
}

std::string_view bytes_of(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

std::variant<WrittenImage, ReportError> save_figure_in(const platform::Folder& folder,
                                                       const QImage& image,
                                                       const QString& filename) {
  const QString path = QString::fromStdString(folder.file_path(filename.toStdString()));
  WrittenImage written{native(path), encode_png(image, chart_dots_per_inch), {}};
  if (written.png.isEmpty()) {
    return error_at(Step::write_chart_image, path, Cause::system, "the image could not be encoded");
  }
  // A new file of its own, renamed over the name: a link or special file there is replaced,
  // never written through.
  auto saved = folder.replace_any(filename.toStdString(), bytes_of(written.png));
  if (const platform::Error* error = platform::error_of(saved)) {
    return error_at(Step::write_chart_image, path, *error);
  }
  written.id = std::get<platform::FileId>(saved);
  return written;
}

std::variant<QString, ReportError> write_report_files(const ReportValues& values,
                                                      const PendingImage& chart_image,
                                                      const ReportPlace& place) {
  const QString folder_path = place.output_dir;
  // Without a home folder the output folder is not absolute, and nothing is written anywhere.
  if (!QDir::isAbsolutePath(folder_path) || QDir(folder_path).isRoot()) {
    return error_at(Step::create_folder, folder_path, Cause::no_home, "no home folder");
  }
  if (auto made = platform::make_folders(folder_path.toStdString()); platform::error_of(made)) {
    return error_at(Step::create_folder, folder_path, *platform::error_of(made));
  }
  auto opened = platform::Folder::open(folder_path.toStdString());
  if (const platform::Error* error = platform::error_of(opened)) {
    return error_at(Step::create_folder, folder_path, *error);
  }
  const platform::Folder& folder = std::get<platform::Folder>(opened);
  const QString pdf_path = QString::fromStdString(folder.file_path(report_name));

  // Two programs' reports into one folder never interleave.
  auto lock = folder.lock(std::chrono::milliseconds(place.lock_wait_ms));
  if (const platform::Error* error = platform::error_of(lock)) {
    return error_at(Step::write_report, pdf_path, *error);
  }
  if (std::get<platform::FolderLock>(lock).holds())
    folder.remove_leftovers({report_name, chart_name});

  // The logo is read first, so that the document can be built while the chart image is drawn,
  // then encoded and written beside it; the chart's PNG then goes into the document as it is.
  // The failures are still reported in the order of the steps: the chart image's, then the
  // logo's, then the check of the image.
  std::variant<QImage, platform::Error> logo;
  const QString logo_path = QDir(place.working_dir).filePath(QStringLiteral("orvasta.png"));
  if (QFileInfo::exists(logo_path)) logo = read_image_file(logo_path, largest_logo_side_px);

  const QString chart_filename = QString::fromUtf8(chart_name.data(), chart_name.size());
  std::optional<std::variant<WrittenImage, ReportError>> saved;
  bool saving_ran_out_of_memory = false;
  const auto save = [&] {
    try {
      saved = save_figure_in(folder, chart_image.get(), chart_filename);
    } catch (const std::bad_alloc&) {
      saving_ran_out_of_memory = true;
    }
  };
  QByteArray draft;
  {
    std::optional<platform::Thread> saving = platform::Thread::start(save, saving_stack_bytes);
    if (!saving) save();
    if (const auto* image = std::get_if<QImage>(&logo)) draft = build_report_draft(values, *image);
  }  // joined
  if (saving_ran_out_of_memory) throw std::bad_alloc();
  if (auto* error = std::get_if<ReportError>(&*saved)) return *error;
  const WrittenImage& chart = std::get<WrittenImage>(*saved);
  const auto fail = [&](ReportError error) {
    // Deleted by name, as it is after a report.
    folder.remove(chart_name);
    return error;
  };
  if (const auto* error = std::get_if<platform::Error>(&logo)) {
    return fail(error_at(Step::read_image, logo_path, *error));
  }
  // The chart's pixels are the ones just encoded: once the file checks out as those bytes they
  // are taken from memory rather than decoded again.
  if (!folder.holds(chart_name, chart.id, bytes_of(chart.png))) {
    return fail(error_at(Step::read_image, chart.path, Cause::changed,
                         "the chart image was removed or changed"));
  }

  QByteArray pdf =
      complete_report(draft, chart.png, values, chart_image.get(), std::get<QImage>(logo));
  draft = QByteArray();
  auto replaced = folder.replace_regular(report_name, bytes_of(pdf));
  if (const platform::Error* error = platform::error_of(replaced)) {
    return fail(error_at(Step::write_report, pdf_path, *error));
  }
  // A chart image that cannot be deleted does not undo the report.
  folder.remove(chart_name);
  return native(pdf_path);
}

}  // namespace

std::variant<WrittenImage, ReportError> save_figure(const QString& folder, const QImage& image,
                                                    const QString& filename) {
  auto opened = platform::Folder::open(folder.toStdString());
  if (const platform::Error* error = platform::error_of(opened)) {
    return error_at(Step::write_chart_image, QDir(folder).filePath(filename), *error);
  }
  return save_figure_in(std::get<platform::Folder>(opened), image, filename);
}

std::variant<QString, ReportError> write_report(const ReportValues& values,
                                                PendingImage chart_image,
                                                const ReportPlace& place) {
  auto outcome = write_report_files(values, chart_image, place);
  // The chart image (whose drawer has let go of it by now), its PNG and the document are freed.
  chart_image = PendingImage();
  platform::return_freed_memory();
  return outcome;
}

std::variant<QString, ReportError> write_report(const ReportValues& values, QImage chart_image,
                                                const ReportPlace& place) {
  PendingImage drawn;
  {
    std::promise<QImage> drawing;
    drawing.set_value(std::move(chart_image));
    drawn = drawing.get_future().share();
  }
  return write_report(values, std::move(drawn), place);
}

}  // namespace orvasta
