#include "output/report_job.h"

#include <future>
#include <new>
#include <utility>

namespace orvasta {
namespace {

// Qt's text layout and PDF engine recurse on long texts: the stack of the thread a window's
// events run on, not the smaller default of a thread on some systems.
constexpr std::size_t report_stack_bytes = 8 * 1024 * 1024;

ReportOutcome write(const ReportValues& values, PendingImage chart_image,
                    const ReportPlace& place) {
  try {
    auto written = write_report(values, std::move(chart_image), place);
    if (auto* path = std::get_if<QString>(&written)) return std::move(*path);
    return std::get<ReportError>(std::move(written));
  } catch (const std::bad_alloc&) {
    return OutOfMemory{};
  }
}

}  // namespace

ReportJob::~ReportJob() { wait(); }

void ReportJob::wait() {
  if (thread_) thread_->join();
  thread_.reset();
}

void ReportJob::start(ReportValues values, const std::function<QImage()>& draw_chart,
                      ReportPlace place, QObject* context,
                      std::function<void(ReportOutcome)> done) {
  wait();
  // Declared first so that it is joined last: should the drawing throw anything but
  // std::bad_alloc, the promise goes first and the report's thread is not left waiting for it.
  std::optional<platform::Thread> started;
  std::promise<QImage> drawing;
  auto work = [values = std::move(values), chart_image = drawing.get_future().share(),
               place = std::move(place), context, done = std::move(done)]() mutable {
    ReportOutcome outcome = write(values, std::move(chart_image), place);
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
    started.emplace(std::move(*thread));
  }
  try {
    drawing.set_value(draw_chart());
  } catch (const std::bad_alloc&) {
    drawing.set_exception(std::current_exception());
  }
  if (started) {
    thread_.emplace(std::move(*started));
  } else {
    work();
  }
}

}  // namespace orvasta
