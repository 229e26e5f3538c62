#include "output/report_job.h"

#include <algorithm>
#include <new>
#include <utility>

namespace orvasta {
namespace {

// Qt's text layout and PDF engine recurse on long texts: the stack of the thread a window's
// events run on, not the smaller default of a thread on some systems.
constexpr std::size_t report_stack_bytes = 8 * 1024 * 1024;

ReportOutcome write(const ReportRecipe& recipe, std::vector<PendingImage> charts,
                    const ReportPlace& place) {
  try {
    auto written = write_report(recipe, std::move(charts), place);
    if (auto* path = std::get_if<QString>(&written)) return std::move(*path);
    return std::get<ReportError>(std::move(written));
  } catch (const std::bad_alloc&) {
    return OutOfMemory{};
  }
}

}  // namespace

ReportJob::~ReportJob() { wait(); }

void ReportJob::wait() {
  chart_not_drawn();
  if (thread_) thread_->join();
  thread_.reset();
}

void ReportJob::start(ReportValues values, ReportPlace place, QObject* context,
                      std::function<void(ReportOutcome)> done) {
  start(simulation_report_recipe(std::move(values)), std::move(place), context, std::move(done));
}

void ReportJob::start(MeasurementReportValues values, ReportPlace place, QObject* context,
                      std::function<void(ReportOutcome)> done) {
  start(measurement_report_recipe(std::move(values)), std::move(place), context, std::move(done));
}

void ReportJob::start(ReportRecipe recipe, ReportPlace place, QObject* context,
                      std::function<void(ReportOutcome)> done) {
  wait();
  charts_.resize(static_cast<std::size_t>(recipe.chart_names.size()));
  std::vector<PendingImage> charts;
  for (std::promise<QImage>& chart : charts_) charts.push_back(chart.get_future().share());
  // Handed over from the back.
  std::reverse(charts_.begin(), charts_.end());
  auto work = [recipe = std::move(recipe), charts = std::move(charts), place = std::move(place),
               context, done = std::move(done)]() mutable {
    ReportOutcome outcome = write(recipe, std::move(charts), place);
    // The call is posted to `context`, which outlives this thread (see the header); should it be
    // destroyed before the event loop comes to the call, the call goes with it.
    QMetaObject::invokeMethod(
        context,
        [done = std::move(done), outcome = std::move(outcome)]() mutable {
          done(std::move(outcome));
        },
        Qt::QueuedConnection);
  };
  if (auto thread = platform::Thread::start(work, report_stack_bytes)) {
    thread_.emplace(std::move(*thread));
  } else {
    pending_work_ = std::move(work);
    if (charts_.empty()) run_pending_work();
  }
}

void ReportJob::chart_drawn(QImage chart_image) {
  if (charts_.empty()) return;
  charts_.back().set_value(std::move(chart_image));
  // The report's thread holds the image from here: it is freed with the report.
  charts_.pop_back();
  if (charts_.empty()) run_pending_work();
}

void ReportJob::chart_not_drawn() {
  if (charts_.empty()) return;
  for (std::promise<QImage>& chart : charts_) {
    chart.set_exception(std::make_exception_ptr(std::bad_alloc()));
  }
  charts_.clear();
  run_pending_work();
}

void ReportJob::run_pending_work() {
  if (!pending_work_) return;
  const std::function<void()> work = std::move(pending_work_);
  pending_work_ = nullptr;
  work();
}

}  // namespace orvasta
