#include "output/report_job.h"

#include <new>
#include <utility>

namespace orvasta {
namespace {

// Qt's text layout and PDF engine recurse on long texts: the stack of the thread a window's
// events run on, not the smaller default of a thread on some systems.
constexpr std::size_t report_stack_bytes = 8 * 1024 * 1024;

ReportOutcome write(const ReportValues& values, QImage chart_image, const ReportPlace& place) {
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

void ReportJob::start(ReportValues values, QImage chart_image, ReportPlace place, QObject* context,
                      std::function<void(ReportOutcome)> done) {
  wait();
  auto work = [values = std::move(values), chart_image = std::move(chart_image),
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
  if (auto started = platform::Thread::start(work, report_stack_bytes)) {
    thread_.emplace(std::move(*started));
  } else {
    work();
  }
}

}  // namespace orvasta
