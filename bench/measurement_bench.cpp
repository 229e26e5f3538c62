// The "Medição" tab on a logger's year at one reading a minute (525,600 readings): opening the
// record until its chart is drawn, then "Ajustar" until the fitted curve and the residuals are
// drawn, against orvasta-cli ajuste on the same file in this process (both read the file from
// disk; the tab's defaults are ajuste's: the decay, the outdoor level "auto"). As the counter
// gui_busy_ms, the longest the window's thread was kept from its events meanwhile, against the
// same read, fit and drawing done on the window's thread. Each figure is the median of five.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

#include "bench/year_record.h"
#include "cli/command_line.h"
#include "import/logger_file.h"
#include "import/measurement.h"
#include "platform/threads.h"
#include "ui/main_window.h"
#include "ui/measurement_chart.h"
#include "ui/measurement_fit.h"
#include "ui/measurement_tab.h"
#include "ui/style.h"
#include "ui/translations.h"

using namespace orvasta;

namespace {

// Takes the command's output and keeps none of it.
class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Runs `press` from the event loop, then the loop until `done`, with a timer of no delay that
// fires whenever the loop comes round (as orvasta_bench's Imprimir press): the longest time
// between two firings is the longest the window could not answer. In milliseconds.
double longest_busy_ms(const std::function<void()>& press, const std::function<bool()>& done) {
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  qint64 last_ns = 0;
  qint64 longest_ns = 0;
  bool pressed = false;
  QTimer tick;
  tick.setInterval(0);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now_ns = clock.nsecsElapsed();
    longest_ns = std::max(longest_ns, now_ns - last_ns);
    last_ns = now_ns;
    if (pressed && done()) loop.quit();
  });
  QTimer::singleShot(0, &loop, [&] {
    press();
    pressed = true;
  });
  last_ns = clock.nsecsElapsed();
  tick.start();
  loop.exec();
  return static_cast<double>(longest_ns) / 1e6;
}

// Whether a widget was painted since `seen` was last cleared.
class PaintSeen : public QObject {
 public:
  explicit PaintSeen(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
  bool seen = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) seen = true;
    return false;
  }
};

// The main window shown on "Medição", before any record, at the program's size.
struct ShownTab {
  std::unique_ptr<MainWindow> window = build_main_window();
  MeasurementTab& tab = *window->measurement_tab();
  MeasurementChart& chart = *tab.chart();
  QWidget* views[2] = {chart.record_view()->viewport(), chart.residual_view()->viewport()};
  PaintSeen* painted[2] = {new PaintSeen(views[0]), new PaintSeen(views[1])};
  int waiting_for = 0;

  ShownTab() {
    window->findChild<QTabWidget*>(QStringLiteral("notebook"))->setCurrentWidget(&tab);
    window->show();
    QCoreApplication::processEvents();
    // The first grab of a view costs several milliseconds more than the later ones, a cost of
    // the stand-in below and not of the program, which never grabs.
    for (QWidget* view : views) benchmark::DoNotOptimize(view->grab());
  }

  // Waits for the record's chart (and with `residuals` the residuals' too) to be drawn: by the
  // window's own repaint where the chart is in view; where it is not (after a fit the page
  // shows the results box, below the charts), rendered in a turn of the event loop of its own.
  void await_drawing(bool residuals) {
    waiting_for = residuals ? 2 : 1;
    for (int k = 0; k < waiting_for; ++k) {
      painted[k]->seen = false;
      if (!views[k]->visibleRegion().isEmpty()) continue;
      QMetaObject::invokeMethod(
          &tab,
          [this, k] {
            benchmark::DoNotOptimize(views[k]->grab());
            painted[k]->seen = true;
          },
          Qt::QueuedConnection);
    }
  }
  // Whether what was waited for is drawn; checked from the probe, after the paint has ended.
  bool drawn() const {
    return std::all_of(painted, painted + waiting_for, [](const PaintSeen* p) { return p->seen; });
  }
};

// From open_record to the record's chart drawn, then from the press of "Ajustar" to both
// charts drawn with the fit, as a user's clicks would; the counters split the time in two.
void tab_year(benchmark::State& state, const QString& path) {
  double busy_ms = 0, open_ms = 0, fit_ms = 0;
  std::unique_ptr<ShownTab> fresh;
  for (auto _ : state) {
    state.PauseTiming();
    fresh.reset();
    fresh = std::make_unique<ShownTab>();
    ShownTab& shown = *fresh;
    auto* fit = shown.tab.findChild<MeasurementFit*>();
    auto* fit_button = shown.tab.findChild<QAbstractButton*>(QStringLiteral("fit_button"));
    enum class Stage { reading, record_drawn, fitting, fit_drawn } stage = Stage::reading;
    bool succeeded = false;
    QObject::connect(&shown.tab, &MeasurementTab::recordRead, [&] {
      shown.await_drawing(false);
      stage = Stage::record_drawn;
    });
    QObject::connect(fit, &MeasurementFit::fitShown, [&](bool ok) {
      succeeded = ok;
      shown.await_drawing(true);
      stage = Stage::fit_drawn;
    });
    QElapsedTimer clock;
    state.ResumeTiming();
    busy_ms += longest_busy_ms(
        [&] {
          clock.start();
          shown.tab.open_record(path);
        },
        [&] {
          if (stage == Stage::record_drawn && shown.drawn()) {
            open_ms += static_cast<double>(clock.nsecsElapsed()) / 1e6;
            clock.start();
            stage = Stage::fitting;
            fit_button->click();
          }
          return stage == Stage::fit_drawn && shown.drawn();
        });
    fit_ms += static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!succeeded) state.SkipWithError("the tab did not fit the record");
  }
  using benchmark::Counter;
  state.counters["gui_busy_ms"] = Counter(busy_ms, Counter::kAvgIterations);
  state.counters["open_ms"] = Counter(open_ms, Counter::kAvgIterations);
  state.counters["fit_ms"] = Counter(fit_ms, Counter::kAvgIterations);
}

void ajuste_year(benchmark::State& state, const std::string& path) {
  Discard discard;
  std::ostream out(&discard);
  std::ostream err(&discard);
  std::ifstream no_input;
  for (auto _ : state) {
    const int status = cli::run_cli({"ajuste", path}, {no_input, out, err});
    if (status != cli::exit_ok) state.SkipWithError("ajuste did not fit the record");
  }
}

// The yardstick: the same job as a handler that does it all on the window's thread, the
// record read, fitted, its lines shown and both charts drawn (in the next turn, as above).
void blocking_year(benchmark::State& state, const std::string& path) {
  double busy_ms = 0;
  std::unique_ptr<ShownTab> fresh;
  for (auto _ : state) {
    state.PauseTiming();
    fresh.reset();
    fresh = std::make_unique<ShownTab>();
    ShownTab& shown = *fresh;
    bool succeeded = false;
    state.ResumeTiming();
    busy_ms += longest_busy_ms(
        [&] {
          std::ifstream in(path, std::ios::binary);
          const import::LoggerReading reading = import::read_logger_file(in);
          if (reading.error) return;
          shown.chart.show_record(reading.file.series);
          const auto measured = import::measure(reading.file, import::MeasurementRequest{});
          const auto* m = std::get_if<import::Measurement>(&measured);
          if (!m) return;
          shown.tab.append_results(QString::fromStdString(import::measurement_text(*m)));
          shown.tab.show_fit(fitted_points(*m, false), fitted_points(*m, true),
                             m->fit.co2_external);
          shown.tab.show_fitted_window(m->window().front().time(), m->window().back().time(),
                                       m->automatic_window);
          succeeded = true;
          shown.await_drawing(true);
        },
        [&] { return !succeeded || shown.drawn(); });
    if (!succeeded) state.SkipWithError("the record was not fitted");
  }
  state.counters["gui_busy_ms"] = benchmark::Counter(busy_ms, benchmark::Counter::kAvgIterations);
}

void timed(benchmark::internal::Benchmark* b) {
  b->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(
      benchmark::kMillisecond);
}

// The offscreen platform says this for every window shown; nothing else is silenced.
QtMessageHandler default_handler = nullptr;
void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  default_handler(type, context, message);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (!home.isValid()) {
    std::fprintf(stderr, "measurement_bench: no temporary folder for the home directory\n");
    return 1;
  }
  qputenv("HOME", home.path().toUtf8());
  default_handler = qInstallMessageHandler(quiet_handler);

  // As the program does: one heap for the window's thread and the tab's.
  platform::bound_thread_heaps(1);
  QApplication app(argc, argv);
  install_style(app);
  install_qt_translations(app);

  const std::string path =
      bench::write_record_file(bench::year_of_minutes, "orvasta_measurement_bench");
  if (path.empty()) {
    std::fprintf(stderr, "measurement_bench: cannot write the record\n");
    return 1;
  }
  const QString record = QString::fromStdString(path);
  benchmark::RegisterBenchmark("tab_year", [&](benchmark::State& state) {
    tab_year(state, record);
  })->Apply(timed);
  benchmark::RegisterBenchmark("ajuste_auto_year", [&](benchmark::State& state) {
    ajuste_year(state, path);
  })->Apply(timed);
  benchmark::RegisterBenchmark("blocking_year", [&](benchmark::State& state) {
    blocking_year(state, path);
  })->Apply(timed);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(path.c_str());
  return 0;
}
