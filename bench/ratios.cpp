// The targets of make bench, each a ratio of two figures measured in the same run, computed from
// the JSON the bench programs wrote:
//   bench_ratios [PREFIX=]FILE.json...
// Google Benchmark's output (--benchmark_out_format=json; a figure is the median aggregate's
// real time, or a user counter of that entry) and hyperfine's --export-json (a figure is a
// command's median). PREFIX= puts "PREFIX:" before every name of that file, for a second run of
// the same benchmarks under other conditions. Prints one table; exits 0 when every target that
// applies was met, 2 when one was missed, 1 when a figure is missing or a file unreadable.
//
// A new target is one row in ratio_table(): what it compares, its limit, and how to compute its
// two figures from the results.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every figure of the run by name: "model_run/60" is that benchmark's median real time in
// milliseconds; "footprint/idle:peak_kib" is a user counter of that entry.
class Results {
 public:
  bool read(const QString& argument) {
    QString prefix;
    QString path = argument;
    if (const qsizetype equals = argument.indexOf(QLatin1Char('=')); equals > 0) {
      prefix = argument.left(equals) + QLatin1Char(':');
      path = argument.mid(equals + 1);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject root = document.object();
    if (root.contains(QLatin1String("benchmarks"))) {
      read_google_benchmark(root.value(QLatin1String("benchmarks")).toArray(), prefix);
    } else if (root.contains(QLatin1String("results"))) {
      for (const QJsonValue& result : root.value(QLatin1String("results")).toArray()) {
        const QJsonObject object = result.toObject();
        set(prefix + object.value(QLatin1String("command")).toString(),
            object.value(QLatin1String("median")).toDouble() * 1e3);
      }
    } else {
      return false;
    }
    return true;
  }

  // Some figure's name starts with `prefix`: its file was read.
  bool any_with(const std::string& prefix) const {
    const auto found = figures_.lower_bound(prefix);
    return found != figures_.end() && found->first.compare(0, prefix.size(), prefix) == 0;
  }

  std::optional<double> get(const std::string& name) const {
    const auto found = figures_.find(name);
    if (found == figures_.end()) return std::nullopt;
    return found->second;
  }

 private:
  void set(const QString& name, double value) { figures_[name.toStdString()] = value; }

  void read_google_benchmark(const QJsonArray& entries, const QString& prefix) {
    for (const QJsonValue& value : entries) {
      const QJsonObject entry = value.toObject();
      if (entry.contains(QLatin1String("error_occurred"))) continue;
      const bool aggregate =
          entry.value(QLatin1String("run_type")).toString() == QLatin1String("aggregate");
      // The median of the repetitions; an entry run once stands for itself.
      if (aggregate &&
          entry.value(QLatin1String("aggregate_name")).toString() != QLatin1String("median")) {
        continue;
      }
      QString name = entry.value(QLatin1String("run_name")).toString();
      if (name.isEmpty()) name = entry.value(QLatin1String("name")).toString();
      // Google Benchmark names a run by its arguments and settings ("model_run/60/min_time:0.200/
      // repeats:7/real_time"); a figure is named by its arguments alone ("model_run/60").
      QStringList parts = name.split(QLatin1Char('/'));
      parts.removeIf([](const QString& part) {
        return part.contains(QLatin1Char(':')) || part == QLatin1String("real_time");
      });
      name = prefix + parts.join(QLatin1Char('/'));
      if (!aggregate && figures_.count(name.toStdString())) continue;
      static const std::map<QString, double> ms_per_unit = {
          {QStringLiteral("ns"), 1e-6},
          {QStringLiteral("us"), 1e-3},
          {QStringLiteral("ms"), 1.0},
          {QStringLiteral("s"), 1e3},
      };
      if (entry.contains(QLatin1String("real_time"))) {
        const auto unit = ms_per_unit.find(entry.value(QLatin1String("time_unit")).toString());
        const double scale = unit == ms_per_unit.end() ? 1e-6 : unit->second;
        set(name, entry.value(QLatin1String("real_time")).toDouble() * scale);
      }
      static const QStringList known = {
          QStringLiteral("name"),
          QStringLiteral("run_name"),
          QStringLiteral("run_type"),
          QStringLiteral("aggregate_name"),
          QStringLiteral("aggregate_unit"),
          QStringLiteral("family_index"),
          QStringLiteral("per_family_instance_index"),
          QStringLiteral("repetitions"),
          QStringLiteral("repetition_index"),
          QStringLiteral("threads"),
          QStringLiteral("iterations"),
          QStringLiteral("real_time"),
          QStringLiteral("cpu_time"),
          QStringLiteral("time_unit"),
      };
      for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (!known.contains(it.key()) && it.value().isDouble()) {
          set(name + QLatin1Char(':') + it.key(), it.value().toDouble());
        }
      }
    }
  }

  std::map<std::string, double> figures_;
};

struct Figure {
  double value = 0;
  std::string shown;
};

struct Measured {
  Figure numerator, denominator;
};

struct Ratio {
  std::string what;
  double limit = 1;
  // Both figures, or nothing when one was not measured.
  std::function<std::optional<Measured>(const Results&)> measure;
  // Why the target does not apply on this machine (too few cores), or empty.
  std::function<std::string(const Results&)> not_applicable = [](const Results&) {
    return std::string();
  };
};

std::string shown_ms(double ms) {
  char text[64];
  if (ms < 1) {
    std::snprintf(text, sizeof text, "%.1f us", ms * 1e3);
  } else if (ms < 100) {
    std::snprintf(text, sizeof text, "%.2f ms", ms);
  } else {
    std::snprintf(text, sizeof text, "%.0f ms", ms);
  }
  return text;
}

std::string shown_mb(double bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}

// Two medians in milliseconds, as they were measured.
std::function<std::optional<Measured>(const Results&)> times(std::string numerator,
                                                             std::string denominator) {
  return [=](const Results& results) -> std::optional<Measured> {
    const auto n = results.get(numerator), d = results.get(denominator);
    if (!n || !d) return std::nullopt;
    return Measured{{*n, shown_ms(*n)}, {*d, shown_ms(*d)}};
  };
}

std::vector<Ratio> ratio_table() {
  const std::string s = "60", m = "10000", l = "1000000";
  std::vector<Ratio> table = {
      {"run_model per step at 10,000 / bare loop", 1.5, times("model_run/" + m, "bare_loop/" + m)},
      {"run_model at 1,000,000 / bare loop", 1.5, times("model_run/" + l, "bare_loop/" + l)},
      {"Simular press at 1,000,000 / at 60", 10,
       times("simulate_press/" + l, "simulate_press/" + s)},
      {"draw_chart at 1,000,000 / at 60", 1.5, times("chart_draw/" + l, "chart_draw/" + s)},
      {"Imprimir press at 1,000,000 / at 60", 1.2, times("print_press/" + l, "print_press/" + s)},
      // The press no longer holds the window for the whole report: what it holds it for.
      {"Imprimir: longest the window is busy during a press at 1,000,000 / save_figure", 2,
       times("print_press/" + l + ":gui_busy_ms", "figure_save/" + l)},
      {"Imprimir press at 60 / QImageWriter default write", 0.8,
       times("print_press/" + s, "qimagewriter_write/" + s)},
      {"run_model per step at 10,000 with freed memory kept mapped / bare loop", 1.5,
       times("kept:model_run/" + m, "kept:bare_loop/" + m)},
      {"cold start (offscreen): main window / bare window", 3,
       times("cold_start_window", "cold_start_bare")},
      {"cold start (Xvfb): main window / bare window", 3,
       times("xvfb:cold_start_window", "xvfb:cold_start_bare")},
  };

  // "Imprimir" on the report's thread: the longest the window is kept from its events during a
  // press, against the same report made wholly on the window's thread (each the mean over the
  // presses of a repetition, the median of the repetitions).
  for (const std::string& n : {s, l}) {
    table.push_back(
        {"Imprimir: longest the window is busy during a press at " +
             std::string(n == s ? "60" : "1,000,000") + " / the blocking press",
         0.35,
         times("print_press/" + n + ":gui_busy_ms", "blocking_print_press/" + n + ":gui_busy_ms")});
  }
  // The same on a PC that gives the program one CPU or two: both presses measured under the same
  // restriction (taskset), where the report's threads take turns with the window's.
  for (const int cpus : {1, 2}) {
    const std::string prefix = "cpu" + std::to_string(cpus) + ":";
    for (const std::string& n : {s, l}) {
      table.push_back({"Imprimir: longest the window is busy during a press at " +
                           std::string(n == s ? "60" : "1,000,000") + " / the blocking press, on " +
                           (cpus == 1 ? "1 CPU" : "2 CPUs"),
                       0.35,
                       times(prefix + "print_press/" + n + ":gui_busy_ms",
                             prefix + "blocking_print_press/" + n + ":gui_busy_ms"),
                       [=](const Results& results) {
                         return results.any_with(prefix) ? std::string()
                                                         : std::string("one CPU only");
                       }});
    }
  }
  // The press with the chart embedded losslessly against the press with the JPEG as it was: the
  // blocking press (whose document is built while its PNG is encoded in strips, then takes the
  // PNG as it is) with the PNG encoded in one stream, as it was, and the PDF engine's JPEG of
  // the chart added. Since the document was built after the PNG then, this is the least that
  // press took.
  for (const std::string& n : {s, l}) {
    table.push_back({"Imprimir press with the lossless image at " +
                         std::string(n == s ? "60" : "1,000,000") + " / the press with the JPEG",
                     1.2, [=](const Results& results) -> std::optional<Measured> {
                       const auto press = results.get("print_press/" + n);
                       const auto blocking = results.get("blocking_print_press/" + n);
                       const auto one_stream = results.get("png_encode/1/" + n);
                       const auto strips = results.get("png_encode/0/" + n);
                       const auto jpeg = results.get("pdf_chart_embed/0/" + n);
                       if (!press || !blocking || !one_stream || !strips || !jpeg) {
                         return std::nullopt;
                       }
                       const double before = *blocking + *one_stream - *strips + *jpeg;
                       return Measured{{*press, shown_ms(*press)}, {before, shown_ms(before)}};
                     }});
  }

  // Peak resident sizes, each the median of five processes: what one longest run adds to the
  // idle window against its one series (1,000,001 doubles), and what four more runs add, which
  // must stay within 2 MB: no run may leave memory behind.
  const auto peak_bytes = [](const Results& results, const std::string& name) {
    const auto kib = results.get(name + ":peak_kib");
    return kib ? std::optional<double>(*kib * 1024) : std::nullopt;
  };
  table.push_back(
      {"peak memory of a 1,000,000-minute run above idle / its series (8 MB)", 1.5,
       [=](const Results& results) -> std::optional<Measured> {
         const auto idle = peak_bytes(results, "footprint/idle");
         const auto one = peak_bytes(results, "footprint/runs_1");
         if (!idle || !one) return std::nullopt;
         const double series = 8'000'008;
         return Measured{{*one - *idle, shown_mb(*one - *idle)}, {series, shown_mb(series)}};
       }});
  table.push_back(
      {"peak memory after five 1,000,000-minute runs above the peak after one / 2 MB "
       "allowed",
       1, [=](const Results& results) -> std::optional<Measured> {
         const auto one = peak_bytes(results, "footprint/runs_1");
         const auto five = peak_bytes(results, "footprint/runs_5");
         if (!one || !five) return std::nullopt;
         return Measured{{*five - *one, shown_mb(*five - *one)}, {2e6, shown_mb(2e6)}};
       }});

  // orvasta-cli's batch: on one thread against as many bare run_model calls, and on N threads
  // (the logical cores, at most 8) against one thread's time divided by 0.6 × N, the slowest
  // that still counts as scaling.
  table.push_back(
      {"orvasta-cli batch of 10,000 × 10,000 min, one thread / as many bare run_model "
       "calls",
       1.5, times("batch_one_thread", "batch_bare_run_model")});
  // Against the bare lane loop, per scenario-minute: the batch's figures, refills, texts and
  // threads' hand-offs are all it may add.
  const auto per_scenario_minute = [](std::string numerator, std::string denominator) {
    return [=](const Results& results) -> std::optional<Measured> {
      const auto n = results.get(numerator), d = results.get(denominator);
      const auto n_minutes = results.get(numerator + ":scenario_minutes");
      const auto d_minutes = results.get(denominator + ":scenario_minutes");
      if (!n || !d || !n_minutes || !d_minutes) return std::nullopt;
      const auto shown = [](double ms, double minutes) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f ns/scenario-min", ms * 1e6 / minutes);
        return std::string(text);
      };
      return Measured{{*n / *n_minutes, shown(*n, *n_minutes)},
                      {*d / *d_minutes, shown(*d, *d_minutes)}};
    };
  };
  table.push_back({"orvasta-cli batch of 10,000 × 10,000 min, one thread / bare lane loop", 2,
                   per_scenario_minute("batch_one_thread", "bare_lane_loop")});
  table.push_back({"orvasta-cli batch of 10,000 × 1 to 10,000 min, one thread / bare lane loop",
                   2.5, per_scenario_minute("batch_varied_one_thread", "bare_lane_loop")});
  table.push_back({"orvasta-cli batch on N threads / one thread's time ÷ (0.6 × N)", 1,
                   [](const Results& results) -> std::optional<Measured> {
                     const auto many = results.get("batch_threads"),
                                one = results.get("batch_one_thread");
                     const auto n = results.get("batch_threads:workers");
                     if (!many || !one || !n) return std::nullopt;
                     const double scaled = *one / (0.6 * *n);
                     return Measured{{*many, shown_ms(*many) + " on " + std::to_string(int(*n))},
                                     {scaled, shown_ms(scaled)}};
                   },
                   [](const Results& results) {
                     const auto n = results.get("batch_threads:workers");
                     return n && *n < 2 ? std::string("one core only") : std::string();
                   }});
  // 2,000,000 rows of 60 minutes, about 100 MB, on N threads, against the path where one
  // thread splits every field as it reads. Reading and writing on the workers needs a few of
  // them to pay off by this much.
  table.push_back(
      {"orvasta-cli batch of 2,000,000 × 60 min on N threads / single reader", 0.4,
       [](const Results& results) -> std::optional<Measured> {
         const auto many = results.get("short_rows_threads"),
                    single = results.get("short_rows_single_reader");
         const auto n = results.get("short_rows_threads:workers");
         if (!many || !single || !n) return std::nullopt;
         const std::string on = " on " + std::to_string(int(*n));
         return Measured{{*many, shown_ms(*many) + on}, {*single, shown_ms(*single) + on}};
       },
       [](const Results& results) {
         const auto n = results.get("short_rows_threads:workers");
         return n && *n < 4 ? "fewer than 4 cores (" + std::to_string(int(*n)) + ")"
                            : std::string();
       }});

  // orvasta-cli ajuste (the decay, its window found, the outdoor level given) on a year at one
  // reading a minute, against what any reader of the file must do: its lines split and each
  // time and CO₂ parsed into a vector.
  table.push_back({"ajuste on a year at one reading a minute / a bare read of the same file", 2,
                   times("ajuste_year", "bare_read_year")});
  // Its peak resident size above the idle process, each the median of five processes, against
  // 32 bytes a reading and 16 MB: the readings are held once, not as the file's text.
  for (const double readings : {525'600.0, 2'000'000.0}) {
    const std::string count = std::to_string(static_cast<long long>(readings));
    table.push_back(
        {"peak memory of ajuste on " + std::string(readings < 1e6 ? "525,600" : "2,000,000") +
             " readings above idle / 32 B a reading + 16 MB",
         1, [=](const Results& results) -> std::optional<Measured> {
           const auto idle = peak_bytes(results, "ajuste_memory/idle");
           const auto peak = peak_bytes(results, "ajuste_memory/" + count);
           if (!idle || !peak) return std::nullopt;
           const double allowed = 32 * readings + 16e6;
           return Measured{{*peak - *idle, shown_mb(*peak - *idle)}, {allowed, shown_mb(allowed)}};
         }});
  }

  table.push_back(
      {"the engine behind dia on 525,600 minutes of the example day repeated / "
       "run_model over as many minutes (reading excluded)",
       1.2, times("day_engine", "day_run_model")});

  // The "Medição" tab on that year (read and fitted on its threads, both charts drawn) against
  // orvasta-cli ajuste in process, each reading the file and with the tab's defaults (the
  // decay, the outdoor level "auto"); and the longest the window's thread is busy meanwhile,
  // against the same read, fit and drawing done on the window's thread.
  table.push_back(
      {"opening, fitting and drawing a year at one reading a minute in the Medição tab / "
       "orvasta-cli ajuste on the same file",
       1.5, times("tab_year", "ajuste_auto_year")});
  table.push_back(
      {"Medição: longest the window's thread is busy at a stretch during that / the "
       "same job done on the window's thread",
       0.1, times("tab_year:gui_busy_ms", "blocking_year:gui_busy_ms")});
  return table;
}

}  // namespace

int main(int argc, char* argv[]) {
  Results results;
  for (int i = 1; i < argc; ++i) {
    if (!results.read(QString::fromLocal8Bit(argv[i]))) {
      std::fprintf(stderr, "bench_ratios: cannot read %s\n", argv[i]);
      return 1;
    }
  }
  int status = 0;
  std::printf("| ratio | numerator | denominator | ratio | limit | met |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Ratio& ratio : ratio_table()) {
    const auto measured = ratio.measure(results);
    if (!measured && !ratio.not_applicable(results).empty()) {
      std::printf("| %s | - | - | - | %.2fx | does not apply (%s) |\n", ratio.what.c_str(),
                  ratio.limit, ratio.not_applicable(results).c_str());
      continue;
    }
    if (!measured) {
      std::printf("| %s | - | - | not measured | %.2fx | NO |\n", ratio.what.c_str(), ratio.limit);
      status = 1;
      continue;
    }
    const double value = measured->numerator.value / measured->denominator.value;
    const std::string why_not = ratio.not_applicable(results);
    std::string met = value <= ratio.limit ? "yes" : "NO";
    if (!why_not.empty()) {
      met = "does not apply (" + why_not + ")";
    } else if (met == "NO" && status == 0) {
      status = 2;
    }
    std::printf("| %s | %s | %s | %.2fx | %.2fx | %s |\n", ratio.what.c_str(),
                measured->numerator.shown.c_str(), measured->denominator.shown.c_str(), value,
                ratio.limit, met.c_str());
  }
  return status;
}
