#pragma once
// A report written on a thread of its own, so that the thread that asks for it goes on with its
// events meanwhile: the window keeps redrawing and taking input while the PNGs are encoded, the
// PDF built and the files written.

#include <QImage>
#include <QObject>
#include <functional>
#include <future>
#include <optional>
#include <variant>
#include <vector>

#include "output/report_writer.h"
#include "platform/threads.h"

namespace orvasta {

// The report could not be made: the memory ran out on the way.
struct OutOfMemory {};

// The written report's path, or why there is none.
using ReportOutcome = std::variant<QString, ReportError, OutOfMemory>;

class ReportJob {
 public:
  ReportJob() = default;
  ReportJob(const ReportJob&) = delete;
  ReportJob& operator=(const ReportJob&) = delete;
  ~ReportJob();  // waits for a report in progress

  // Writes the report of `recipe` (write_report) on a new thread, which takes its first steps
  // (its folder, its lock, its logo, its draft) while the chart images are still being drawn on
  // this one: hand each over with chart_drawn, in the recipe's order, or call chart_not_drawn
  // when the memory ran out for one (the outcome is then OutOfMemory). `done` is then called
  // with the outcome on `context`'s thread, from its event loop. When the system gives no
  // thread, the report is written on this one once the last chart is handed over.
  // `context` must outlive the job or have it waited for before it goes (its destructor does).
  // One report at a time: the previous one is waited for first.
  void start(ReportRecipe recipe, ReportPlace place, QObject* context,
             std::function<void(ReportOutcome)> done);
  // The simulation report ("OrvASTA.pdf"), with its one chart.
  void start(ReportValues values, ReportPlace place, QObject* context,
             std::function<void(ReportOutcome)> done);
  // The measurement report ("OrvASTA-medicao.pdf"): the record's chart, then the residuals'.
  void start(MeasurementReportValues values, ReportPlace place, QObject* context,
             std::function<void(ReportOutcome)> done);
  // The next of the report's charts.
  void chart_drawn(QImage chart_image);
  // The charts not handed over yet.
  void chart_not_drawn();

  // Returns once the report in progress, if any, is written; its `done` is still to come through
  // the event loop. Charts not handed over by then count as not drawn.
  void wait();

 private:
  void run_pending_work();

  std::vector<std::promise<QImage>> charts_;  // those still to be handed over, the next last
  std::function<void()> pending_work_;        // the report, when no thread could be started
  std::optional<platform::Thread> thread_;
};

}  // namespace orvasta
