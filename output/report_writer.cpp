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
// The chart image's encoding keeps its state on the heap; its file work needs little stack.
constexpr std::size_t saving_stack_bytes = 1024 * 1024;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

ReportError error_at(Step step, const QString& path, const platform::Error& error) {
  return {step, native(path), error.cause, QString::fromStdString(error.detail)};
}

// The failure of writing the file `name` into `folder`: the folder's own when it took no new
// file, so that the user reads of the folder they chose rather than of a file of ours.
ReportError writing_error(Step step, const platform::Folder& folder, const std::string& name,
                          const platform::Error& error) {
  if (error.in_folder) {
    return error_at(Step::write_in_folder, QString::fromStdString(folder.path()), error);
  }
  return error_at(step, QString::fromStdString(folder.file_path(name)), error);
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
    return writing_error(Step::write_chart_image, folder, filename.toStdString(), *error);
  }
  written.id = std::get<platform::FileId>(saved);
  return written;
}

std::variant<QString, ReportError> write_report_files(const ReportRecipe& recipe,
                                                      const std::vector<PendingImage>& charts,
                                                      const ReportPlace& place) {
  Q_ASSERT(charts.size() == static_cast<std::size_t>(recipe.chart_names.size()));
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
  const std::string report_name = recipe.file_name.toStdString();
  std::vector<std::string> chart_names;
  for (const QString& name : recipe.chart_names) chart_names.push_back(name.toStdString());
  const QString pdf_path = QString::fromStdString(folder.file_path(report_name));

  // Two programs' reports into one folder never interleave.
  auto lock = folder.lock(std::chrono::milliseconds(place.lock_wait_ms));
  if (const platform::Error* error = platform::error_of(lock)) {
    return error_at(Step::write_report, pdf_path, *error);
  }
  if (std::get<platform::FolderLock>(lock).holds()) {
    folder.remove_leftovers({report_name});
    for (const std::string& name : chart_names) folder.remove_leftovers({name});
  }

  // The logo is read first, so that the document can be built while the chart images are
  // drawn, then encoded and written beside it; the charts' PNGs then go into the document as
  // they are. The failures are still reported in the order of the steps: the chart images',
  // then the logo's, then the check of the images.
  std::variant<QImage, platform::Error> logo;
  const QString logo_path = QDir(place.working_dir).filePath(QStringLiteral("orvasta.png"));
  if (recipe.takes_logo && QFileInfo::exists(logo_path)) {
    logo = read_image_file(logo_path, largest_logo_side_px);
  }

  // Deleted by name, as they are after a report.
  const auto remove_charts = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) folder.remove(chart_names[i]);
  };
  std::vector<WrittenImage> written;
  std::optional<ReportError> saving_error;
  bool saving_ran_out_of_memory = false;
  const auto save = [&] {
    try {
      for (std::size_t i = 0; i < charts.size(); ++i) {
        auto saved = save_figure_in(folder, charts[i].get(), recipe.chart_names[i]);
        if (auto* error = std::get_if<ReportError>(&saved)) {
          // The ones written before it are this report's own.
          remove_charts(i);
          saving_error = std::move(*error);
          return;
        }
        written.push_back(std::get<WrittenImage>(std::move(saved)));
      }
    } catch (const std::bad_alloc&) {
      remove_charts(written.size());
      saving_ran_out_of_memory = true;
    }
  };
  QByteArray draft;
  {
    std::optional<platform::Thread> saving = platform::Thread::start(save, saving_stack_bytes);
    if (!saving) save();
    if (const auto* image = std::get_if<QImage>(&logo)) draft = recipe.draft(*image);
  }  // joined
  if (saving_ran_out_of_memory) throw std::bad_alloc();
  if (saving_error) return *saving_error;
  const auto fail = [&](ReportError error) {
    remove_charts(chart_names.size());
    return error;
  };
  if (const auto* error = std::get_if<platform::Error>(&logo)) {
    return fail(error_at(Step::read_image, logo_path, *error));
  }
  // The charts' pixels are the ones just encoded: once the files check out as those bytes they
  // are taken from memory rather than decoded again.
  std::vector<QByteArray> pngs;
  std::vector<QImage> images;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (!folder.holds(chart_names[i], written[i].id, bytes_of(written[i].png))) {
      return fail(error_at(Step::read_image, written[i].path, Cause::changed,
                           "the chart image was removed or changed"));
    }
    pngs.push_back(std::move(written[i].png));
    images.push_back(charts[i].get());
  }
  written.clear();

  QByteArray pdf = recipe.complete(draft, pngs, images, std::get<QImage>(logo));
  draft = QByteArray();
  pngs.clear();
  images.clear();
  auto replaced = folder.replace_regular(report_name, bytes_of(pdf));
  if (const platform::Error* error = platform::error_of(replaced)) {
    return fail(writing_error(Step::write_report, folder, report_name, *error));
  }
  // A chart image that cannot be deleted does not undo the report.
  remove_charts(chart_names.size());
  return native(pdf_path);
}

PendingImage at_hand(QImage image) {
  std::promise<QImage> drawing;
  drawing.set_value(std::move(image));
  return drawing.get_future().share();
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

ReportRecipe simulation_report_recipe(ReportValues values) {
  ReportRecipe recipe;
  recipe.file_name = QStringLiteral("OrvASTA.pdf");
  recipe.chart_names = {QStringLiteral("orvasta_chart.png")};
  recipe.takes_logo = true;
  recipe.draft = [values](const QImage& logo) { return build_report_draft(values, logo); };
  recipe.complete = [values](const QByteArray& draft, const std::vector<QByteArray>& pngs,
                             const std::vector<QImage>& charts, const QImage& logo) {
    return complete_report(draft, pngs.at(0), values, charts.at(0), logo);
  };
  return recipe;
}

ReportRecipe measurement_report_recipe(MeasurementReportValues values) {
  ReportRecipe recipe;
  recipe.file_name = QStringLiteral("OrvASTA-medicao.pdf");
  recipe.chart_names = {QStringLiteral("orvasta_medicao_grafico.png"),
                        QStringLiteral("orvasta_medicao_residuo.png")};
  recipe.draft = [values](const QImage&) { return build_measurement_report_draft(values); };
  recipe.complete = [values](const QByteArray& draft, const std::vector<QByteArray>& pngs,
                             const std::vector<QImage>& charts, const QImage&) {
    return complete_measurement_report(draft, pngs, values, charts);
  };
  return recipe;
}

std::variant<QString, ReportError> write_report(const ReportRecipe& recipe,
                                                std::vector<PendingImage> charts,
                                                const ReportPlace& place) {
  auto outcome = write_report_files(recipe, charts, place);
  // The chart images (whose drawer has let go of them by now), their PNGs and the document are
  // freed.
  charts.clear();
  platform::return_freed_memory();
  return outcome;
}

std::variant<QString, ReportError> write_report(const ReportValues& values,
                                                PendingImage chart_image,
                                                const ReportPlace& place) {
  return write_report(simulation_report_recipe(values), {std::move(chart_image)}, place);
}

std::variant<QString, ReportError> write_report(const ReportValues& values, QImage chart_image,
                                                const ReportPlace& place) {
  return write_report(values, at_hand(std::move(chart_image)), place);
}

std::variant<QString, ReportError> write_measurement_report(const MeasurementReportValues& values,
                                                            QImage record_chart,
                                                            QImage residual_chart,
                                                            const ReportPlace& place) {
  std::vector<PendingImage> charts;
  charts.push_back(at_hand(std::move(record_chart)));
  charts.push_back(at_hand(std::move(residual_chart)));
  return write_report(measurement_report_recipe(values), std::move(charts), place);
}

}  // namespace orvasta
