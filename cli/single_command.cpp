// orvasta-cli [OPÇÕES]: one scenario from options, as the form would run it.
#include <new>
#include <optional>
#include <span>
#include <string>

#include "cli/command.h"
#include "cli/scenario_row.h"
#include "import/csv.h"
#include "import/text.h"
#include "model/number_text.h"
#include "platform/files.h"

namespace orvasta::cli {

namespace {

using import::append_double;
using import::quoted;

// What the command line asked for.
struct SingleSettings {
  ScenarioTexts texts = default_scenario_texts();
  bool json = false;
  std::optional<std::string_view> series_path;  // "-" for the standard output
  OutputDialect csv = OutputDialect::as_input;  // the series'
  LimitRule limit;
  int limits = 0;  // how many of --limite and --limite-acima-externo were given
};

std::optional<std::string> take_option(SingleSettings& settings, const OptionEntry& entry,
                                       std::string_view value) {
  switch (entry.id) {
    case OptionId::field:
      settings.texts.fields[entry.field] = std::string(value);
      break;
    case OptionId::mode:
      if (!read_mode(value)) {
        return "Modo inválido: " + quoted(value) + " (use acumulo ou dispersao).";
      }
      settings.texts.mode = std::string(value);
      break;
    case OptionId::ac:
      settings.texts.ac = std::string(ac_word(true));
      break;
    case OptionId::json:
      settings.json = true;
      break;
    case OptionId::series:
      if (value.empty()) return "Falta o arquivo de --serie.";
      settings.series_path = value;
      break;
    case OptionId::csv_output:
      return take_output_dialect(value, settings.csv);
    case OptionId::limit:
    case OptionId::limit_above_outdoor:
      ++settings.limits;
      return take_limit(entry, value, settings.limit);
    default:  // no other option is valid here
      break;
  }
  return std::nullopt;
}

void append_minutes(std::string& text, std::int64_t first, std::span<const double> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    text += std::to_string(first + static_cast<std::int64_t>(i));
    text += ',';
    append_double(text, values[i]);
    text += '\n';
  }
}

constexpr std::string_view series_header = "minuto,co2_ppm\n";

// Runs the scenario read, keeping its series in `series` when one was asked for (written out
// as it grows when it goes to the standard output); false, the shortage written, when memory
// runs out.
bool simulate(const SingleSettings& settings, Evaluation& evaluation, std::string& series,
              Streams streams) {
  try {
    MinuteSink sink;
    if (settings.series_path == "-") {
      series = csv_start(settings.csv);
      series += series_header;
      sink = [&](std::int64_t first, std::span<const double> values) {
        append_minutes(series, first, values);
        if (series.size() >= (std::size_t{1} << 16)) {
          to_dialect(series, settings.csv);
          streams.out.write(series.data(), static_cast<std::streamsize>(series.size()));
          series.clear();
        }
      };
    } else if (settings.series_path) {
      // About 20 bytes a minute: the file's whole text, written in one piece or not at all.
      series.reserve(20 * static_cast<std::size_t>(evaluation.inputs.minutes) + 64);
      series = csv_start(settings.csv);
      series += series_header;
      sink = [&](std::int64_t first, std::span<const double> values) {
        append_minutes(series, first, values);
      };
    }
    run_scenario(evaluation, settings.limit, sink);
    to_dialect(series, settings.csv);
    return true;
  } catch (const std::bad_alloc&) {
    series = std::string();
    streams.err << "Erro: memória insuficiente para simular ";
    put_count(streams.err, evaluation.inputs.minutes, "minuto", "minutos");
    streams.err << ".\n";
    return false;
  }
}

// The summary, the refusal, the series and the results text, each where it was asked for.
int report(const SingleSettings& settings, const Evaluation& evaluation, const std::string& series,
           Streams streams) {
  if (settings.json) {
    std::string line;
    append_row_json(line, report_row(settings.texts, evaluation, settings.limit.above_outdoor));
    streams.out << line;
    if (!output_written(streams)) return exit_usage;
  }
  if (!evaluation.error.empty()) {
    if (!settings.json) streams.err << evaluation.error << '\n';
    return exit_refused;
  }
  if (settings.series_path == "-") {
    streams.out.write(series.data(), static_cast<std::streamsize>(series.size()));
    return output_written(streams) ? exit_ok : exit_usage;
  }
  if (settings.series_path) {
    const std::string path(*settings.series_path);
    auto written = platform::replace_file(path, series);
    if (const platform::Error* error = platform::error_of(written)) {
      return failure(streams, file_failure("gravar", path, *error));
    }
  }
  if (!settings.json) {
    // The results text ends with four spaces and no line break; the terminal gets one.
    streams.out << format_result_text(evaluation.inputs, evaluation.result) << '\n';
  }
  return output_written(streams) ? exit_ok : exit_usage;
}

int run_single(const Invocation& invocation) {
  const Streams streams = invocation.streams;
  SingleSettings settings;
  const auto take = [&](const OptionEntry& entry, std::string_view value) {
    return take_option(settings, entry, value);
  };
  const auto take_operand = [](std::string_view arg) -> std::optional<std::string> {
    return unexpected_argument(arg);
  };
  if (const auto problem = parse_invocation(invocation, take, take_operand)) {
    return usage_error(streams, *problem);
  }
  if (settings.limits > 1) return usage_error(streams, both_limits);
  if (settings.json && settings.series_path == "-") {
    return usage_error(streams, "As opções --json e --serie - não cabem juntas na saída padrão.");
  }
  Evaluation evaluation = read_scenario(settings.texts);
  std::string series;
  if (evaluation.error.empty() && !simulate(settings, evaluation, series, streams)) {
    return exit_usage;
  }
  return report(settings, evaluation, series, streams);
}

constexpr HelpSection sections[] = {
    {.title = "Cenário (cada texto é lido como no formulário; sem a opção, vale o texto inicial "
              "dele):"},
    {.title = "Saída de um cenário (sem opção: o texto de resultados do formulário):"},
};

}  // namespace

// Its options are the shared ones: the scenario's texts and its output.
extern const CommandEntry single_command = {.usage = "[OPÇÕES]",
                                            .summary = "simula um cenário",
                                            .sections = sections,
                                            .only_here = "para um cenário",
                                            .run = run_single};

}  // namespace orvasta::cli
