// Speed of the model, the chart, the image file and the two buttons, from a one-hour run to the
// longest one, measured in one process so their ratios compare like with like.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QValueAxis>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

#include "model/scenario.h"
#include "output/chart_image.h"
#include "output/home_folder.h"
#include "output/report_writer.h"
#include "tests/support/chart_frame.h"
#include "ui/main_window.h"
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

std::unique_ptr<MainWindow> shown_window(std::int64_t minutes) {
  auto window = build_main_window();
  window->root->show();
  QCoreApplication::processEvents();
  window->simulation_tab->entry(Field::duration)->setText(QString::number(minutes));
  return window;
}

// One press of "Simular", until the window has repainted what changed.
void simulate_press(benchmark::State& state) {
  const auto window = shown_window(state.range(0));
  window->simulation_tab->simulate();
  QCoreApplication::processEvents();
  if (window->chart->x_axis()->max() < static_cast<double>(state.range(0))) {
    state.SkipWithError("the form was refused");
  }
  for (auto _ : state) {
    window->simulation_tab->simulate();
    QCoreApplication::processEvents();
  }
}

// One press of "Imprimir" after a run, until the window has repainted the results box.
void print_press(benchmark::State& state) {
  const auto window = shown_window(state.range(0));
  window->simulation_tab->simulate();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    // Each press appends a line to the results text; a run first makes every press print the
    // same report.
    state.PauseTiming();
    window->simulation_tab->simulate();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    window->simulation_tab->print_to_pdf();
    QCoreApplication::processEvents();
  }
  if (!window->simulation_tab->results_label()->text().contains(
          QStringLiteral("PDF gerado com sucesso"))) {
    state.SkipWithError("the report was not written");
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

  QApplication app(argc, argv);
  orvasta::install_style(app);
  orvasta::install_qt_translations(app);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
