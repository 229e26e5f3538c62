#pragma once
// A report written on a thread of its own, so that the thread that asks for it goes on with its
// events meanwhile: the window keeps redrawing and taking input while the PNG is encoded, the
// PDF built and the files written.

#include <QImage>
#include <QObject>
#include <functional>
#include <optional>
#include <variant>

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

  // Writes the report (write_report) on a new thread, or on this one when the system gives no
  // thread, then calls `done` with the outcome on `context`'s thread, from its event loop. The
  // chart image is drawn by `draw_chart`, called here while the report's thread takes its first
  // steps; when it throws std::bad_alloc the outcome is OutOfMemory.
  // `context` must outlive the job or have it waited for before it goes (its destructor does).
  // One report at a time: the previous one is waited for first.
  void start(ReportValues values, const std::function<QImage()>& draw_chart, ReportPlace place,
             QObject* context, std::function<void(ReportOutcome)> done);

  // Returns once the report in progress, if any, is written; its `done` is still to come through
  // the event loop.
  void wait();

 private:
  std::optional<platform::Thread> thread_;
};

}  // namespace orvasta
