// Speed of the model, the chart, the image file and the two buttons, from a one-hour run to the
// longest one, measured in one process so their ratios compare like with like.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "model/scenario.h"
#include "output/chart_image.h"
#include "output/home_folder.h"
#include "output/png_file.h"
#include "output/report_writer.h"
#include "platform/threads.h"
#include "tests/support/chart_frame.h"
#include "ui/chart_view.h"
#include "ui/main_window.h"
#include "ui/report_controller.h"
#include "ui/simulation_tab.h"
#include "ui/style.h"
#include "ui/translations.h"

using namespace orvasta;

namespace {

constexpr std::int64_t short_run = 60;
constexpr std::int64_t medium_run = 10'000;
constexpr std::int64_t long_run = longest_duration_minutes;

// The form's default scenario for a given duration.
ScenarioInputs default_inputs(std::int64_t minutes) {
  FieldTexts texts;
  for (const Field field : all_fields) texts[field] = default_field_texts[field];
  texts[Field::duration] = std::to_string(minutes);
  auto parsed = parse_inputs(texts, SimulationMode::acumulo, false);
  return std::get<ScenarioInputs>(parsed);
}

void model_run(benchmark::State& state) {
  const ScenarioInputs inputs = default_inputs(state.range(0));
  for (auto _ : state) {
    SimulationResult result = run_model(inputs);
    benchmark::DoNotOptimize(result.co2.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_step"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}

// The model's step alone, kept in registers: what the arithmetic itself costs.
void bare_loop(benchmark::State& state) {
  const ScenarioInputs inputs = default_inputs(state.range(0));
  const SimulationResult probe = run_model(default_inputs(1));
  const std::int64_t steps = state.range(0);
  for (auto _ : state) {
    double ach = probe.ach_adjusted;
    double external = inputs.co2_external;
    double generation = probe.co2_generation_rate / 60;
    double dt = 1.0;
    double concentration = inputs.co2_initial;
    // Opaque to the compiler: nothing may be folded or hoisted out of the chain.
    benchmark::DoNotOptimize(ach);
    benchmark::DoNotOptimize(external);
    benchmark::DoNotOptimize(generation);
    benchmark::DoNotOptimize(dt);
    benchmark::DoNotOptimize(concentration);
    for (std::int64_t i = 0; i < steps; ++i) {
      concentration = concentration + (generation - (ach * (concentration - external)) / 60) * dt;
    }
    benchmark::DoNotOptimize(concentration);
  }
  state.counters["per_step"] = benchmark::Counter(
      static_cast<double>(steps),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}

// A chart on a shown frame, as in the window's chart column.
struct ChartOnScreen : testing::ChartFrame {
  ChartOnScreen() {
    frame.show();
    QCoreApplication::processEvents();
  }
};

void chart_draw(benchmark::State& state) {
  const Series co2 = run_model(default_inputs(state.range(0))).co2;
  ChartOnScreen screen;
  screen.chart->draw(co2, 400, QStringLiteral("Acúmulo"));  // the series exist from here
  for (auto _ : state) screen.chart->draw(co2, 400, QStringLiteral("Acúmulo"));
}

// The chart image as a report writes it: rendered, encoded and written into the output folder.
void figure_save(benchmark::State& state) {
  ChartOnScreen screen;
  screen.chart->draw(run_model(default_inputs(state.range(0))).co2, 400, QStringLiteral("Acúmulo"));
  const QString folder = output_dir();
  QDir().mkpath(folder);
  for (auto _ : state) {
    const auto saved = save_figure(folder, render_chart_image(screen.chart->figure(), 3));
    if (!std::holds_alternative<WrittenImage>(saved)) {
      state.SkipWithError("the image was not written");
    }
  }
}

// The same chart image written with Qt's PNG writer at its defaults: the yardstick for a press.
void qimagewriter_write(benchmark::State& state) {
  ChartOnScreen screen;
  screen.chart->draw(run_model(default_inputs(state.range(0))).co2, 400, QStringLiteral("Acúmulo"));
  QImage image = render_chart_image(screen.chart->figure(), 3);
  const int dots_per_metre = qRound(300 / 0.0254);
  image.setDotsPerMeterX(dots_per_metre);
  image.setDotsPerMeterY(dots_per_metre);
  QDir().mkpath(output_dir());
  const QString path = QDir(output_dir()).filePath(QStringLiteral("qimagewriter.png"));
  for (auto _ : state) {
    QImageWriter writer(path, "png");
    if (!writer.write(image)) state.SkipWithError("the image was not written");
  }
}

SimulationTab& tab_of(const MainWindow& window) {
  return *window.findChild<SimulationTab*>(QStringLiteral("simulation_tab"));
}

ChartView& chart_of(const MainWindow& window) {
  return *window.findChild<ChartView*>(QStringLiteral("canvas"));
}

QString results_of(const MainWindow& window) {
  return window.findChild<QLabel*>(QStringLiteral("results_label"))->text();
}

std::unique_ptr<MainWindow> shown_window(std::int64_t minutes) {
  auto window = build_main_window();
  window->show();
  QCoreApplication::processEvents();
  window->findChild<QLineEdit*>(QStringLiteral("duration_entry"))
      ->setText(QString::number(minutes));
  return window;
}

// One press of "Simular", until the window has repainted what changed.
void simulate_press(benchmark::State& state) {
  const auto window = shown_window(state.range(0));
  SimulationTab& tab = tab_of(*window);
  tab.simulate();
  QCoreApplication::processEvents();
  if (chart_of(*window).x_axis()->max() < static_cast<double>(state.range(0))) {
    state.SkipWithError("the form was refused");
  }
  for (auto _ : state) {
    tab.simulate();
    QCoreApplication::processEvents();
  }
}

// The minor page faults of the calling thread so far: a fault maps a page on its first touch.
long thread_minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// What the window's thread went through during a press.
struct Busy {
  double longest_ms = 0;  // the longest it could not answer
  long minor_faults = 0;  // its page faults
};

// Posts `press` to the event loop and runs it until `done`, with a timer of no delay that fires
// whenever the loop comes round: the longest time between two firings is the longest the window
// could not answer.
Busy longest_busy(const std::function<void()>& press, const std::function<bool()>& done) {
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
  const long faults_before = thread_minor_faults();
  last_ns = clock.nsecsElapsed();
  tick.start();
  loop.exec();
  return {static_cast<double>(longest_ns) / 1e6, thread_minor_faults() - faults_before};
}

// Presses "Imprimir" after a run, as a click does, until the report is on disk and the window
// has repainted the results box: the press's whole time, as the counter gui_busy_ms the longest
// the window was kept from its events during it, and as gui_minor_faults the page faults of the
// window's thread meanwhile. `press` is the press under test.
template <typename Press>
void time_print_presses(benchmark::State& state, MainWindow& window, Press&& press) {
  SimulationTab& tab = tab_of(window);
  tab.simulate();
  QCoreApplication::processEvents();
  double busy_ms = 0;
  double faults = 0;
  for (auto _ : state) {
    // Each press appends a line to the results text; a run first makes every press print the
    // same report.
    state.PauseTiming();
    tab.simulate();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    const Busy busy = longest_busy(press, [&] { return !tab.reports().reporting(); });
    busy_ms += busy.longest_ms;
    faults += static_cast<double>(busy.minor_faults);
    QCoreApplication::processEvents();
  }
  state.counters["gui_busy_ms"] = benchmark::Counter(busy_ms, benchmark::Counter::kAvgIterations);
  state.counters["gui_minor_faults"] =
      benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  if (!results_of(window).contains(QStringLiteral("PDF gerado com sucesso"))) {
    state.SkipWithError("the report was not written");
  }
}

// "Imprimir" as the window has it: the chart image drawn here, the rest on the report's thread.
void print_press(benchmark::State& state) {
  const auto window = shown_window(state.range(0));
  SimulationTab& tab = tab_of(*window);
  time_print_presses(state, *window, [&] { tab.print_to_pdf(); });
}

// The yardstick: the same report made wholly on the window's thread, as a handler that blocks
// the window until the report is written, its line then shown.
void blocking_print_press(benchmark::State& state) {
  const auto window = shown_window(state.range(0));
  const ChartView& chart = chart_of(*window);
  auto* label = window->findChild<QLabel*>(QStringLiteral("results_label"));
  time_print_presses(state, *window, [&] {
    ReportValues values;
    for (const Field field : all_fields) {
      const QString name = QString::fromStdString(std::string(key_of(field)) + "_entry");
      values.field_texts[field] = window->findChild<QLineEdit*>(name)->text();
    }
    values.results_text = label->text();
    values.printed_at = QDateTime::currentDateTime();
    const ReportPlace place{output_dir(), QDir::currentPath()};
    const auto written = write_report(values, render_chart_image(chart.figure(), 3), place);
    if (const auto* path = std::get_if<QString>(&written)) {
      label->setText(values.results_text + QStringLiteral("\nPDF gerado com sucesso em: ") + *path);
    }
  });
}

// The chart image encoded as a PNG in one stream (range 1), as it was before a press's PNG was
// compressed in strips on several threads (range 0): for the yardstick of the lossless press.
void png_encode(benchmark::State& state) {
  ChartOnScreen screen;
  screen.chart->draw(run_model(default_inputs(state.range(1))).co2, 400, QStringLiteral("Acúmulo"));
  const QImage image = render_chart_image(screen.chart->figure(), 3);
  for (auto _ : state) {
    const QByteArray png = encode_png(image, 300, state.range(0) == 1 ? 1 : 0);
    if (png.isEmpty()) state.SkipWithError("the image was not encoded");
  }
}

// The chart image embedded in a PDF page by the PDF engine itself, losslessly (Flate at zlib's
// default level, range 1) or as its default JPEG (range 0): the JPEG is what the press with
// the JPEG spent on the chart, the lossless embedding what the report's PNG saves.
void pdf_chart_embed(benchmark::State& state) {
  ChartOnScreen screen;
  screen.chart->draw(run_model(default_inputs(state.range(1))).co2, 400, QStringLiteral("Acúmulo"));
  const QImage image = render_chart_image(screen.chart->figure(), 3);
  for (auto _ : state) {
    QByteArray pdf;
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::LosslessImageRendering, state.range(0) == 1);
    painter.drawImage(QRectF(0, 0, 5000, 4600), image);
    painter.end();
    benchmark::DoNotOptimize(pdf.data());
  }
}

// The offscreen platform says this for every window shown; nothing else is silenced.
QtMessageHandler default_handler = nullptr;
void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
  default_handler(type, context, message);
}

// Medians of seven short repetitions, in wall time: the GUI work is not all on this thread's clock.
void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(7)->ReportAggregatesOnly(true)->MinTime(0.2)->UseRealTime();
}

}  // namespace

BENCHMARK(model_run)
    ->Arg(short_run)
    ->Arg(medium_run)
    ->Arg(long_run)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(repeated);
BENCHMARK(bare_loop)
    ->Arg(short_run)
    ->Arg(medium_run)
    ->Arg(long_run)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(repeated);
BENCHMARK(chart_draw)
    ->Arg(short_run)
    ->Arg(medium_run)
    ->Arg(long_run)
    ->Unit(benchmark::kMillisecond)
    ->Apply(repeated);
BENCHMARK(figure_save)
    ->Arg(short_run)
    ->Arg(long_run)
    ->Unit(benchmark::kMillisecond)
    ->Apply(repeated);
BENCHMARK(qimagewriter_write)->Arg(short_run)->Unit(benchmark::kMillisecond)->Apply(repeated);
BENCHMARK(simulate_press)
    ->Arg(short_run)
    ->Arg(long_run)
    ->Unit(benchmark::kMillisecond)
    ->Apply(repeated);
BENCHMARK(print_press)
    ->Arg(short_run)
    ->Arg(long_run)
    ->Unit(benchmark::kMillisecond)
    ->Apply(repeated);
BENCHMARK(blocking_print_press)
    ->Arg(short_run)
    ->Arg(long_run)
    ->Unit(benchmark::kMillisecond)
    ->Apply(repeated);
BENCHMARK(png_encode)
    ->ArgsProduct({{0, 1}, {short_run, long_run}})
    ->Unit(benchmark::kMillisecond)
    ->Apply(repeated);
BENCHMARK(pdf_chart_embed)
    ->ArgsProduct({{0, 1}, {short_run, long_run}})
    ->Unit(benchmark::kMillisecond)
    ->Apply(repeated);

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Reports and images go to a home folder of the benchmark's own, removed at exit.
  QTemporaryDir home;
  if (!home.isValid()) {
    std::fprintf(stderr, "orvasta_bench: no temporary folder for the home directory\n");
    return 1;
  }
  qputenv("HOME", home.path().toUtf8());

  default_handler = qInstallMessageHandler(quiet_handler);

  // As the program does: one heap for the window's and the report's threads.
  orvasta::platform::bound_thread_heaps(1);
  QApplication app(argc, argv);
  orvasta::install_style(app);
  orvasta::install_qt_translations(app);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
