#include "ui/report_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <new>

#include "output/home_folder.h"
#include "platform/heap.h"
#include "ui/images.h"
#include "ui/report_lines.h"
#include "ui/simulation_session.h"

namespace orvasta {

ReportController::ReportController(SimulationSession& session, QObject* window, QObject* parent)
    : QObject(parent), session_(session), window_(window) {
  window_->installEventFilter(this);
}

ReportController::~ReportController() { report_.wait(); }

bool ReportController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == window_) finish_reports();
  return QObject::eventFilter(watched, event);
}

bool ReportController::wait_behind(std::function<void()> press) {
  if (!reporting_) return false;
  waiting_.push_back(std::move(press));
  return true;
}

void ReportController::print(ReportValues values, const ChartFigure& figure) {
  busy_cursor_.emplace();
  // Both folders are taken as they are at this moment: HOME or the working directory may have
  // changed since the last report.
  ReportPlace place{output_dir(), images_folder_for(QStringLiteral("orvasta.png"))};
  reporting_ = true;
  report_.start(std::move(values), std::move(place), this,
                [this](ReportOutcome outcome) { report_written(std::move(outcome)); });
  // The chart image is drawn here, on the window's thread, as every drawing of a chart must be,
  // a band at a time, while the report's thread takes its first steps.
  try {
    chart_drawing_.emplace(figure, 3);
  } catch (const std::bad_alloc&) {
    report_.chart_not_drawn();
    return;
  }
  QTimer::singleShot(0, this, &ReportController::draw_chart_band);
}

void ReportController::draw_chart_band() {
  if (!chart_drawing_) return;
  if (chart_drawing_->done()) {
    // The image went to the report last time round; its scene goes now, in a turn of its own.
    chart_drawing_.reset();
    return;
  }
  if (!chart_drawing_->image_ready()) {
    // Its image is still being made on a thread of its own: a turn later, without spinning the
    // loop meanwhile, which on one CPU would only slow that thread down.
    QTimer::singleShot(1, this, &ReportController::draw_chart_band);
    return;
  }
  try {
    if (!chart_drawing_->draw_band()) report_.chart_drawn(chart_drawing_->take());
    QTimer::singleShot(0, this, &ReportController::draw_chart_band);
  } catch (const std::bad_alloc&) {
    chart_drawing_.reset();
    report_.chart_not_drawn();
  }
}

// The results text has not changed since the report took it: every press since is waiting.
void ReportController::report_written(ReportOutcome outcome) {
  // A report that failed before its chart was wanted leaves the chart's drawing unfinished.
  chart_drawing_.reset();
  report_.wait();
  reporting_ = false;
  const QString line = report_outcome_line(outcome);
  platform::return_freed_memory();
  session_.add_report_line(line);
  busy_cursor_.reset();
  emit reportFinished();
  // The presses made meanwhile, up to the next report.
  while (!reporting_ && !waiting_.empty()) {
    const std::function<void()> press = std::move(waiting_.front());
    waiting_.pop_front();
    press();
  }
}

void ReportController::finish_reports() {
  waiting_.clear();
  if (!reporting_) return;
  while (chart_drawing_) {
    chart_drawing_->wait_for_image();
    draw_chart_band();
  }
  report_.wait();
  // The report's outcome is waiting in the event queue by now: its line is shown before the end.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace orvasta
