#pragma once
// "Imprimir" behind the simulation tab: the report in progress, the presses waiting for it and
// its chart image, drawn in bands between the window's events.

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

#include "output/chart.h"
#include "output/chart_image.h"
#include "output/report_job.h"
#include "ui/busy_cursor.h"

namespace orvasta {

class SimulationSession;

// A report is written on a thread of its own once its chart image is drawn: the window goes on
// answering meanwhile, under the busy pointer. Presses made while a report is written wait, in
// order, until it is done; each then runs as it would have when pressed, so that it reads the
// form and the results text as they are then. Closing the watched window finishes the report in
// progress and drops the presses waiting.
class ReportController : public QObject {
  Q_OBJECT

 public:
  // Each report's line goes to `session`'s results text. `window`: the window whose closing
  // finishes the reports.
  ReportController(SimulationSession& session, QObject* window, QObject* parent = nullptr);
  // The report in progress is written whole before the controller goes, as when the window
  // closes.
  ~ReportController() override;

  // A report is being written (and presses may be waiting behind it).
  bool reporting() const { return reporting_; }

  // True when a press has to wait for the report in progress: `press` then runs after it.
  bool wait_behind(std::function<void()> press);

  // Writes the report of `values` with the image of `figure`; once it is written, its line is
  // added to the session's results text and reportFinished follows.
  void print(ReportValues values, const ChartFigure& figure);

 signals:
  // A report's line is in the results text; the presses that waited for it run right after.
  void reportFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Draws the next band of the report's chart image, hands the image over once it is complete
  // and then lets its scene go; one step a turn of the event loop, so that the window answers
  // in between.
  void draw_chart_band();
  void report_written(ReportOutcome outcome);
  // Finishes the report in progress at once, its line included, and drops the waiting presses.
  void finish_reports();

  SimulationSession& session_;
  QObject* window_;
  ReportJob report_;
  std::optional<ChartImageDrawing> chart_drawing_;  // the report's chart image, until drawn
  bool reporting_ = false;
  std::optional<BusyCursor> busy_cursor_;      // while a report is written
  std::deque<std::function<void()>> waiting_;  // pressed while a report is written, in order
};

}  // namespace orvasta
