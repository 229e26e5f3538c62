/*
 * Turns the tab's controls into a checked request, runs the measurement on a worker thread and
 * brings its text, curve and residuals back to the tab. The worker touches only its own job; a
 * timer on the window's thread looks for finished jobs, joins them and shows the result, so
 * widgets are read and written on one thread. The last result shown, refused or not, is kept in
 * `last_`, and both the copy into the simulation and the report start from it. Printing reuses
 * that result only while record, controls and results text still match it, and otherwise fits
 * first.
 */
#include "ui/measurement_fit.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <atomic>
#include <charconv>
#include <cmath>
#include <vector>

#include "model/number_text.h"
#include "output/home_folder.h"
#include "output/measurement_report.h"
#include "platform/threads.h"
#include "qt_bridge/qt_text.h"
#include "ui/busy_cursor.h"
#include "ui/images.h"
#include "ui/measurement_chart.h"
#include "ui/report_lines.h"
#include "ui/simulation_tab.h"

namespace orvasta {

using import::LoggerPoint;
using import::LoggerTime;

// One fit, shared between its worker and the window's thread. `thread` is declared last so that it
// is destroyed first: the worker is joined while `done` and `result`, which it writes, still
// exist.
struct MeasurementFit::Job {
  std::atomic<bool> done{false};
  FitShown result;  // written by the thread until `done`, read by the window's after
  std::optional<platform::Thread> thread;
};

namespace {

// A fit keeps little on its stack; the readings are on the heap.
constexpr std::size_t fitting_stack_bytes = std::size_t{4} << 20;
// A finished fit is noticed by polling, so it can appear about this much after its thread ends.
constexpr int look_every_ms = 20;

QString utf8(const char* text) { return QString::fromUtf8(text); }

QString quoted_text(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Fixed point with a decimal point, correctly rounded, as the fit's lines write figures.
QString fixed(double value, int decimals) {
  char text[64];
  const auto done =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return QString::fromLatin1(text, static_cast<int>(done.ptr - text));
}

// Runs on the worker, or on the window's thread when none could be started, so it must touch
// nothing but `shown`. Each way out leaves a text to show; `measurement` is set on success alone,
// and its presence is what later tells a fit from a refusal.
void run_job(FitShown& shown) {
  const auto request = measurement_request(shown.settings);
  if (const auto* problem = std::get_if<QString>(&request)) {
    shown.text = *problem;
    return;
  }
  auto measured = import::measure(*shown.record, std::get<import::MeasurementRequest>(request));
  if (auto* refusal = std::get_if<import::MeasurementRefusal>(&measured)) {
    shown.text = to_qstring(import::refusal_text(*refusal, measurement_tab_words));
    return;
  }
  shown.measurement = std::move(std::get<import::Measurement>(measured));
  std::string text = import::measurement_text(*shown.measurement);
  // One closing line break is dropped, so "a\nb\n" is kept as "a\nb". shows_current_fit() later
  // looks for this exact text in the results box.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  shown.text = to_qstring(text);
}

// The form's texts are compared as typed, so "50" and "50.0" count as different and cause a new
// fit. The outdoor level's text is left out when both are automatic, since measurement_request()
// does not read it then.
bool same_settings(const MeasurementSettings& a, const MeasurementSettings& b) {
  return a.method == b.method && a.fit_generation == b.fit_generation &&
         a.occupants == b.occupants && a.volume_m3 == b.volume_m3 &&
         a.co2_rate_l_per_h == b.co2_rate_l_per_h &&
         a.co2_external_automatic == b.co2_external_automatic &&
         (a.co2_external_automatic || a.co2_external_ppm == b.co2_external_ppm) &&
         a.from == b.from && a.to == b.to && a.request.time_column == b.request.time_column &&
         a.request.co2_column == b.request.co2_column &&
         a.request.date_format == b.request.date_format;
}

// Whether a form's text reads as anything but zero (an opening of the room).
bool not_zero(const QString& text) {
  // Text that does not read as a number counts as not zero, so the note about openings is rather
  // shown than missed.
  const auto value = read_real(text.trimmed().toStdString());
  return !value || *value != 0;
}

}  // namespace

// Blank occupants, volume, rate and window ends stay unset rather than becoming zero; whether the
// chosen method can do without them is left to check_request(). The fields are read in order and
// the first that fails ends the reading with its sentence.
std::variant<import::MeasurementRequest, QString> measurement_request(
    const MeasurementSettings& settings) {
  import::MeasurementRequest request;
  request.method = settings.method;
  // A tick left on from the mass balance is ignored under another method, instead of making the
  // request invalid.
  request.fit_generation = settings.method == FitMethod::mass_balance && settings.fit_generation;
  if (const QString text = settings.occupants.trimmed(); !text.isEmpty()) {
    const auto whole = read_whole(text.toStdString());
    if (!whole || *whole < 0) {
      return utf8("Erro: Ocupantes inválido: %1 (um número inteiro, zero ou mais).")
          .arg(quoted_text(text));
    }
    request.occupants = static_cast<double>(*whole);
  }
  if (const QString text = settings.volume_m3.trimmed(); !text.isEmpty()) {
    const auto real = read_real(text.toStdString());
    // Zero is refused here, though occupants and the CO₂ rate accept it.
    if (!real || !std::isfinite(*real) || !(*real > 0)) {
      return utf8("Erro: Volume (m³) inválido: %1 (maior que zero).").arg(quoted_text(text));
    }
    request.volume = *real;
  }
  if (const QString text = settings.co2_rate_l_per_h.trimmed(); !text.isEmpty()) {
    const auto real = read_real(text.toStdString());
    if (!real || !std::isfinite(*real) || *real < 0) {
      return utf8("Erro: Taxa de CO₂ (L/h/pessoa) inválida: %1 (zero ou mais).")
          .arg(quoted_text(text));
    }
    request.co2_rate = *real;
  }
  // With "automático" off the text has to read as a number; unlike the fields above, a blank one
  // is not skipped.
  if (!settings.co2_external_automatic) {
    const QString text = settings.co2_external_ppm.trimmed();
    const auto real = read_real(text.toStdString());
    if (!real || !std::isfinite(*real) || *real < 0) {
      return utf8(
                 "Erro: CO₂ externo (ppm) inválido: %1 (um número de ppm, ou marque "
                 "\"automático\").")
          .arg(quoted_text(text));
    }
    request.co2_external = *real;
  }
  if (const QString from = settings.from.trimmed(); !from.isEmpty()) {
    request.from = from.toStdString();
  }
  if (const QString to = settings.to.trimmed(); !to.isEmpty()) request.to = to.toStdString();
  const auto bound_problem = [](const char* field, const std::string& text) {
    return utf8("Erro: Horário inválido em %1: %2 (use HH:MM, HH:MM:SS ou AAAA-MM-DD HH:MM:SS).")
        .arg(utf8(field), quoted_text(to_qstring(text)));
  };
  // Rules that span several controls, and the form of the window's ends, are checked once all
  // values are in. The ends are still text here, so the message can quote what was typed.
  if (const auto problem = import::check_request(request)) {
    switch (*problem) {
      case import::RequestProblem::balance_needs_room:
        return utf8("Erro: O método precisa de Ocupantes e Volume (m³).");
      case import::RequestProblem::steady_needs_occupants:
        return utf8("Erro: O método precisa de Ocupantes.");
      case import::RequestProblem::generation_outside_balance:
        return utf8("Erro: \"Ajustar a geração\" vale só para o método Balanço.");
      case import::RequestProblem::generation_needs_outdoor:
        return utf8(
            "Erro: Com \"Ajustar a geração\", o CO₂ externo não pode ser ajustado; "
            "desmarque \"automático\" e digite o CO₂ externo (ppm).");
      case import::RequestProblem::bad_from:
        return bound_problem("De", *request.from);
      case import::RequestProblem::bad_to:
        return bound_problem("Até", *request.to);
    }
  }
  return request;
}

std::vector<ChartPoint> fitted_points(const import::Measurement& m, bool residuals) {
  const auto window = m.window();
  // With a typical step of 60 the gap is 180: readings 180 apart stay joined, 181 apart are
  // broken. A typical step of 0 gives no breaks at all.
  const LoggerTime gap = 3 * m.file->series.typical_step;
  std::vector<ChartPoint> points;
  points.reserve(window.size());
  for (std::size_t i = 0; i < window.size() && i < m.fit.modelled.size(); ++i) {
    // Distance is measured by instant() while the point is placed by time(), so a clock change
    // within the window does not break the line.
    const bool after_gap = i > 0 && gap > 0 && window[i].instant() - window[i - 1].instant() > gap;
    const double modelled = m.fit.modelled[i];
    points.push_back({.time = window[i].time(),
                      .ppm = residuals ? window[i].co2 - modelled : modelled,
                      .break_before = after_gap});
  }
  return points;
}

MeasurementFit::MeasurementFit(MeasurementTab& tab, SimulationTab* simulation,
                               std::function<void()> show_simulation)
    : QObject(&tab),
      tab_(tab),
      simulation_(simulation),
      show_simulation_(std::move(show_simulation)) {
  timer_ = new QTimer(this);
  timer_->setInterval(look_every_ms);
  connect(timer_, &QTimer::timeout, this, &MeasurementFit::look);
  connect(&tab_, &MeasurementTab::fitRequested, this, &MeasurementFit::fit);
  connect(&tab_, &MeasurementTab::useRequested, this, &MeasurementFit::use_in_simulation);
  connect(tab_.print_action(), &QAction::triggered, this, &MeasurementFit::print);
  // A record read can be printed: the report fits it first.
  connect(&tab_, &MeasurementTab::recordRead, this,
          [this] { tab_.set_fit_available(false, !reporting_); });
}

// Nothing cancels a fit, so this blocks until the current and the dropped ones have run to their
// end; their results are not shown.
MeasurementFit::~MeasurementFit() {
  // Each job's thread is joined as the job goes; a report in progress is written whole.
  current_.reset();
  dropped_.clear();
  report_.wait();
}

bool MeasurementFit::fitting() const { return current_ != nullptr; }

void MeasurementFit::fit() {
  const auto& record = tab_.record();
  if (!record) {
    tab_.append_results(utf8("Erro: Abra um registro antes de ajustar."));
    return;
  }
  // A replaced job is parked, not destroyed: destroying it would join its thread and freeze the
  // window until the old fit ended.
  if (current_) dropped_.push_back(std::move(current_));
  auto job = std::make_shared<Job>();
  // The record is held by shared ownership and the settings are copied, so the worker is
  // unaffected by a new record or an edited control.
  job->result.record = record;
  job->result.settings = tab_.settings();
  Job* raw = job.get();
  std::optional<platform::Thread> thread = platform::Thread::start(
      [raw] {
        run_job(raw->result);
        // Pairs with the acquire loads in look(): whoever sees `done` also sees the whole result
        // written before it.
        raw->done.store(true, std::memory_order_release);
      },
      fitting_stack_bytes);
  if (thread) {
    job->thread.emplace(std::move(*thread));
  } else {
    // Without a thread to be had, the window's thread fits.
    run_job(job->result);
    job->done = true;
  }
  current_ = std::move(job);
  if (!busy_) busy_ = std::make_unique<BusyCursor>();
  timer_->start();
  // A job that is already done, as when the window's thread did the fitting, is shown before fit()
  // returns. Callers must therefore set what show() reads, such as `print_after_fit_`, beforehand.
  look();
}

void MeasurementFit::look() {
  // Only finished jobs are let go, so the join in their destruction does not hold up the window.
  std::erase_if(dropped_, [](const std::shared_ptr<Job>& job) {
    return job->done.load(std::memory_order_acquire);
  });
  if (current_ && current_->done.load(std::memory_order_acquire)) {
    // Taken out of `current_` before it is shown, so fitting() is already false for slots of
    // fitShown, and one of them may start another fit.
    const std::shared_ptr<Job> job = std::move(current_);
    if (job->thread) job->thread->join();
    busy_.reset();
    show(job);
  }
  // Checked after show(), which may have led to a new fit; dropped jobs also keep the timer going
  // until they are cleared away.
  if (!current_ && dropped_.empty()) timer_->stop();
}

void MeasurementFit::wait() {
  if (current_ && current_->thread) current_->thread->join();
  if (current_) current_->done = true;
  look();
}

void MeasurementFit::show(const std::shared_ptr<Job>& job) {
  FitShown& shown = job->result;
  // Read before appending, because its length gives the place of the new text: after 120
  // characters the fit starts at 121, past the separating line break, and in an empty box at 0.
  const QString before = tab_.results_text();
  tab_.append_results(shown.text);
  shown_at_ = before.isEmpty() ? 0 : before.size() + 1;
  const bool succeeded = shown.measurement.has_value();
  if (succeeded) {
    const import::Measurement& m = *shown.measurement;
    const std::vector<ChartPoint> curve = fitted_points(m, false);
    const std::vector<ChartPoint> residuals = fitted_points(m, true);
    tab_.show_fit(curve, residuals, m.fit.co2_external);
    const auto window = m.window();
    tab_.show_fitted_window(window.front().time(), window.back().time(), m.automatic_window);
  }
  // `shown` is moved from here on, so what follows reads `last_`. A refusal replaces an earlier
  // success too, which leaves nothing to copy or print.
  last_ = std::move(shown);
  tab_.set_fit_available(succeeded && last_->measurement->fit.ach_base.has_value(), true);
  emit fitShown(succeeded);
  if (print_after_fit_) {
    // Cleared whatever the outcome, so a refused fit also ends the print request instead of
    // leaving it for a later fit.
    print_after_fit_ = false;
    if (succeeded) write_report();
  }
}

void MeasurementFit::print() {
  // A second request is ignored while a report is being written or a fit for one is under way.
  if (reporting_ || print_after_fit_) return;
  // While a fit is running, even a matching shown one is about to be replaced, so the report waits
  // for the newer.
  if (shows_current_fit() && !current_) {
    write_report();
    return;
  }
  if (!tab_.record()) {
    tab_.append_results(utf8("Erro: Abra um registro antes de imprimir."));
    return;
  }
  // Set before fit(), which can show its result, and so write the report, before it returns.
  print_after_fit_ = true;
  fit();
}

namespace {

// A chart as the report prints it: its scene drawn into an image of `size`, white around it.
QImage chart_image(QChartView* view, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  // A new QImage's pixels are uninitialized, and keeping the aspect ratio can leave margins the
  // scene does not cover.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                        view->chart()->sceneBoundingRect(), Qt::KeepAspectRatio);
  return image;
}

}  // namespace

void MeasurementFit::write_report() {
  reporting_ = true;
  report_busy_ = std::make_unique<BusyCursor>();
  tab_.set_fit_available(last_ && last_->measurement && last_->measurement->fit.ach_base, false);
  // Texts and time are gathered here on the window's thread and handed over by value, so later
  // changes to the tab do not reach the report.
  MeasurementReportValues values{.record_line = record_line(tab_.record_name(), *tab_.record()),
                                 .results_text = tab_.results_text(),
                                 .printed_at = QDateTime::currentDateTime()};
  // Both folders as they are at this moment: HOME or the working directory may have changed.
  ReportPlace place{output_dir(), images_folder_for(QStringLiteral("orvasta.png"))};
  report_.start(std::move(values), std::move(place), this,
                [this](ReportOutcome outcome) { report_written(std::move(outcome)); });
  try {
    // The scenes belong to the window's thread, so the images are drawn here after the job has
    // started, and handed over in order: the record, then the residuals.
    report_.chart_drawn(chart_image(tab_.chart()->record_view(), record_chart_image_size));
    report_.chart_drawn(chart_image(tab_.chart()->residual_view(), residual_chart_image_size));
  } catch (const std::bad_alloc&) {
    report_.chart_not_drawn();
  }
}

void MeasurementFit::report_written(ReportOutcome outcome) {
  // The job is waited for before `reporting_` is cleared, since clearing it lets print() start the
  // next one.
  report_.wait();
  reporting_ = false;
  report_busy_.reset();
  tab_.append_results(report_outcome_line(outcome));
  // The report's line does not make the fit another: the results still show it.
  tab_.set_fit_available(last_ && last_->measurement && last_->measurement->fit.ach_base, true);
  emit reportFinished();
}

void MeasurementFit::finish_report() {
  if (!reporting_) return;
  report_.wait();
  // Waiting ends the writing, but the line is added by report_written(), which comes as an event
  // to this object; the queue is emptied here so that it runs before returning.
  QCoreApplication::sendPostedEvents(this);
  QCoreApplication::processEvents();
}

bool MeasurementFit::shows_current_fit() const {
  // Besides record and settings, the fit's text must still stand where it was put. If the box was
  // cleared or edited there, the comparison fails and print() fits again; lines appended after it
  // do no harm.
  return last_ && last_->measurement && last_->record == tab_.record() &&
         same_settings(last_->settings, tab_.settings()) &&
         QStringView(tab_.results_text()).mid(shown_at_, last_->text.size()) == last_->text;
}

void MeasurementFit::use_in_simulation() {
  if (!simulation_ || !last_ || !last_->measurement) return;
  const VentilationFit& fit = last_->measurement->fit;
  if (!fit.ach_base) return;
  QLineEdit* ach = simulation_->entry(Field::ach);
  QLineEdit* outdoor = simulation_->entry(Field::co2_external);
  // The old values are taken before being overwritten, so the results line lets the user put them
  // back.
  const QString before = ach->text() + utf8(" e ") + outdoor->text();
  // An ACH of 0.35 is written as "0.350", and an outdoor level of 612.34 as "612.3".
  ach->setText(fixed(*fit.ach_base, 3));
  outdoor->setText(fixed(fit.co2_external, 1));
  QString line = utf8("ACH base e CO₂ externo copiados para a simulação (antes: %1).").arg(before);
  if (not_zero(simulation_->entry(Field::door_open)->text()) ||
      not_zero(simulation_->entry(Field::window_open)->text()) || simulation_->ac_checked()) {
    line += utf8(
        " A ACH base vale para a sala fechada com o ar-condicionado desligado; as aberturas e o "
        "ar-condicionado do formulário somam-se a ela.");
  }
  tab_.append_results(line);
  if (show_simulation_) show_simulation_();
}

}  // namespace orvasta
