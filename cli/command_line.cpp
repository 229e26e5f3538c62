#include "cli/command_line.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "cli/batch.h"
#include "cli/fit_command.h"
#include "cli/input_buffer.h"
#include "cli/kernel_choice.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/scenario_row.h"
#include "import/csv.h"
#include "import/text.h"
#include "model/number_text.h"
#include "orvasta/version.h"
#include "platform/files.h"

namespace orvasta::cli {

using namespace orvasta::import;
namespace {

constexpr std::string_view hint = "Use --help para ver as opções.";

// A mistake in the options: the message, then the hint, which helps with nothing else.
int usage_error(Streams streams, std::string_view message) {
  streams.err << "Erro: " << message << '\n' << hint << '\n';
  return exit_usage;
}

// Anything else that stops the program with status 2: a whole "Erro: ..." line.
int failure(Streams streams, std::string_view message) {
  streams.err << message << '\n';
  return exit_usage;
}

std::optional<double> read_limit(std::string_view text) {
  const auto value = read_real(text);
  if (!value || *value != *value) return std::nullopt;
  return value;
}

constexpr std::string_view both_limits =
    "As opções --limite e --limite-acima-externo não cabem juntas.";

// What --limite or --limite-acima-externo sets; a usage message for a value that is no limit.
std::optional<std::string> take_limit(const OptionEntry& entry, std::string_view value,
                                      LimitRule& rule) {
  const auto limit = read_limit(value);
  if (!limit) return "Limite inválido: " + quoted(value) + ".";
  rule.ppm = *limit;
  rule.above_outdoor = entry.id == OptionId::limit_above_outdoor;
  return std::nullopt;
}

// "1 minuto", "60 minutos".
template <typename Count>
void put_count(std::ostream& out, Count count, std::string_view one, std::string_view many) {
  out << count << ' ' << (count == 1 ? one : many);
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

int run_single(const std::vector<std::string_view>& args, Streams streams) {
  ScenarioTexts texts = default_scenario_texts();
  bool json = false;
  std::optional<std::string_view> series_path;
  LimitRule limit;
  int limits = 0;

  const auto take_option = [&](const OptionEntry& entry,
                               std::string_view value) -> std::optional<std::string> {
    switch (entry.id) {
      case OptionId::field:
        texts.fields[entry.field] = std::string(value);
        break;
      case OptionId::mode:
        if (!read_mode(value)) {
          return "Modo inválido: " + quoted(value) + " (use acumulo ou dispersao).";
        }
        texts.mode = std::string(value);
        break;
      case OptionId::ac:
        texts.ac = std::string(ac_word(true));
        break;
      case OptionId::json:
        json = true;
        break;
      case OptionId::series:
        if (value.empty()) return "Falta o arquivo de --serie.";
        series_path = value;
        break;
      case OptionId::limit:
      case OptionId::limit_above_outdoor:
        ++limits;
        return take_limit(entry, value, limit);
      default:  // the batch's and the fit's own never reach a single scenario
        break;
    }
    return std::nullopt;
  };
  const auto take_operand = [](std::string_view arg) -> std::optional<std::string> {
    return "Argumento inesperado: " + quoted(arg) + ".";
  };
  if (const auto problem = parse_arguments(args, 0, Scope::single, take_option, take_operand)) {
    return usage_error(streams, *problem);
  }
  if (limits > 1) return usage_error(streams, both_limits);
  if (json && series_path == "-") {
    return usage_error(streams, "As opções --json e --serie - não cabem juntas na saída padrão.");
  }
  const bool series_out = series_path == "-";

  Evaluation evaluation = read_scenario(texts);
  // The series file's whole text: it is written in one piece, or not at all.
  std::string series;
  if (evaluation.error.empty()) {
    try {
      MinuteSink sink;
      if (series_out) {
        series = series_header;
        sink = [&](std::int64_t first, std::span<const double> values) {
          append_minutes(series, first, values);
          if (series.size() >= (std::size_t{1} << 16)) {
            streams.out.write(series.data(), static_cast<std::streamsize>(series.size()));
            series.clear();
          }
        };
      } else if (series_path) {
        // About 20 bytes a minute.
        series.reserve(20 * static_cast<std::size_t>(evaluation.inputs.minutes) + 64);
        series = series_header;
        sink = [&](std::int64_t first, std::span<const double> values) {
          append_minutes(series, first, values);
        };
      }
      run_scenario(evaluation, limit, sink);
    } catch (const std::bad_alloc&) {
      series = std::string();
      streams.err << "Erro: memória insuficiente para simular ";
      put_count(streams.err, evaluation.inputs.minutes, "minuto", "minutos");
      streams.err << ".\n";
      return exit_usage;
    }
  }

  if (json) {
    std::string line;
    append_row_json(line, report_row(texts, evaluation, limit.above_outdoor));
    streams.out << line;
    if (!output_written(streams)) return exit_usage;
  }
  if (!evaluation.error.empty()) {
    if (!json) streams.err << evaluation.error << '\n';
    return exit_refused;
  }
  if (series_out) {
    streams.out.write(series.data(), static_cast<std::streamsize>(series.size()));
    return output_written(streams) ? exit_ok : exit_usage;
  }
  if (series_path) {
    const std::string path(*series_path);
    auto written = platform::replace_file(path, series);
    if (const platform::Error* error = platform::error_of(written)) {
      return failure(streams, file_failure("gravar", path, *error));
    }
  }
  if (!json) {
    // The results text ends with four spaces and no line break; the terminal gets one.
    streams.out << format_result_text(evaluation.inputs, evaluation.result) << '\n';
  }
  return output_written(streams) ? exit_ok : exit_usage;
}

// `args` starts with the subcommand's word.
int run_batch_command(const std::vector<std::string_view>& args, Streams streams,
                      std::optional<LaneKernel> kernel) {
  BatchOptions options;
  if (kernel) options.kernel = *kernel;
  const unsigned cores = std::thread::hardware_concurrency();
  options.threads = cores > 0 ? cores : 1;
  std::optional<std::string_view> path;
  int limits = 0;

  const auto take_option = [&](const OptionEntry& entry,
                               std::string_view value) -> std::optional<std::string> {
    if (entry.id == OptionId::limit || entry.id == OptionId::limit_above_outdoor) {
      ++limits;
      return take_limit(entry, value, options.limit);
    }
    if (entry.id == OptionId::csv_output) {
      if (value == "virgula" || value == "vírgula") {
        options.output = OutputDialect::comma;
      } else if (value == "ponto-e-virgula" || value == "ponto-e-vírgula") {
        options.output = OutputDialect::semicolon;
      } else {
        return "Saída CSV inválida: " + quoted(value) + " (use virgula ou ponto-e-virgula).";
      }
    } else if (entry.id == OptionId::threads) {
      const auto threads = read_whole(value);
      if (!threads || *threads < 1 || *threads > 256) {
        return "Número de threads inválido: " + quoted(value) + " (de 1 a 256).";
      }
      options.threads = static_cast<unsigned>(*threads);
    }
    return std::nullopt;
  };
  const auto take_operand = [&](std::string_view arg) -> std::optional<std::string> {
    if (path) return "Argumento inesperado: " + quoted(arg) + ".";
    path = arg;
    return std::nullopt;
  };
  if (const auto problem = parse_arguments(args, 1, Scope::batch, take_option, take_operand)) {
    return usage_error(streams, *problem);
  }
  if (limits > 1) return usage_error(streams, both_limits);
  if (!path) {
    return usage_error(streams, "Falta o arquivo do lote (ou - para a entrada padrão).");
  }
  options.note = [&](std::string_view note) { streams.err << note << '\n'; };

  std::optional<InputBuffer> file_buffer;
  if (*path != "-") {
    auto opened = platform::InputFile::open(std::string(*path));
    if (const platform::Error* error = platform::error_of(opened)) {
      return failure(streams, file_failure("abrir", *path, *error));
    }
    file_buffer.emplace(std::move(std::get<platform::InputFile>(opened)));
  }
  std::istream file_in(file_buffer ? &*file_buffer : nullptr);
  std::istream& in = file_buffer ? file_in : streams.in;
  // As cat does: a batch appended to its own input would read its rows back without end.
  const auto input_id = identity_of(in);
  const auto output_id = platform::identity_of_standard_output();
  if (input_id && output_id && *input_id == *output_id) {
    return failure(streams, "Erro: A entrada e a saída são o mesmo arquivo.");
  }

  const BatchOutcome outcome = run_batch(in, streams.out, options);
  switch (outcome.status) {
    case BatchOutcome::Status::done:
      return outcome.failed_rows > 0 ? exit_refused : exit_ok;
    case BatchOutcome::Status::bad_header:
      return failure(streams, outcome.message);
    case BatchOutcome::Status::read_failed:
      return failure(streams, read_failure_message(in));
    case BatchOutcome::Status::write_failed:
      return failure(streams, write_failure_text);
    case BatchOutcome::Status::out_of_memory:
      streams.err << "Erro: memória insuficiente; ";
      put_count(streams.err, outcome.rows, "linha gravada", "linhas gravadas");
      streams.err << ".\n";
      return exit_usage;
  }
  return exit_usage;
}

// `args` starts with the subcommand's word.
int run_fit_command(const std::vector<std::string_view>& args, Streams streams) {
  FitSettings settings;
  settings.co2_rate = *read_real(field_table[Field::co2_rate].default_text);
  settings.co2_external = *read_real(field_table[Field::co2_external].default_text);
  bool path_given = false;

  const auto take_option = [&](const OptionEntry& entry,
                               std::string_view value) -> std::optional<std::string> {
    if (entry.takes_value && value.empty() && entry.id != OptionId::series) {
      return "Falta o valor de --" + std::string(entry.name) + ".";
    }
    switch (entry.id) {
      case OptionId::field: {
        const auto real = read_real(value);
        switch (entry.field) {
          case Field::volume:
            if (!real || !std::isfinite(*real) || !(*real > 0)) {
              return "Volume inválido: " + quoted(value) + " (m³, maior que zero).";
            }
            settings.volume = *real;
            break;
          case Field::occupants: {
            const auto whole = read_whole(value);
            if (!whole || *whole < 0) {
              return "Número de ocupantes inválido: " + quoted(value) + ".";
            }
            settings.occupants = static_cast<double>(*whole);
            break;
          }
          case Field::co2_rate:
            if (!real || !std::isfinite(*real) || *real < 0) {
              return "Taxa de CO₂ inválida: " + quoted(value) + " (L/h por pessoa).";
            }
            settings.co2_rate = *real;
            break;
          default:  // the outdoor level, the only other field a fit takes
            if (value == "auto") {
              settings.co2_external_automatic = true;
            } else if (!real || !std::isfinite(*real)) {
              return "CO₂ externo inválido: " + quoted(value) + " (ppm, ou auto).";
            } else {
              settings.co2_external = *real;
            }
            break;
        }
        break;
      }
      case OptionId::fit_method: {
        const auto method = read_fit_method(value);
        if (!method) {
          return "Método inválido: " + quoted(value) +
                 " (use decaimento, balanco ou estacionario).";
        }
        settings.method = *method;
        break;
      }
      case OptionId::fit_generation:
        settings.fit_generation = true;
        break;
      case OptionId::from:
        settings.from = std::string(value);
        break;
      case OptionId::to:
        settings.to = std::string(value);
        break;
      case OptionId::time_column:
        settings.time_column = std::string(value);
        break;
      case OptionId::co2_column:
        settings.co2_column = std::string(value);
        break;
      case OptionId::date_format:
        settings.date_format = std::string(value);
        break;
      case OptionId::json:
        settings.json = true;
        break;
      case OptionId::series:
        if (value.empty()) return "Falta o arquivo de --serie.";
        settings.series_path = std::string(value);
        break;
      default:
        break;
    }
    return std::nullopt;
  };
  const auto take_operand = [&](std::string_view arg) -> std::optional<std::string> {
    if (path_given) return "Argumento inesperado: " + quoted(arg) + ".";
    settings.path = std::string(arg);
    path_given = true;
    return std::nullopt;
  };
  if (const auto problem = parse_arguments(args, 1, Scope::fit, take_option, take_operand)) {
    return usage_error(streams, *problem);
  }
  if (!path_given) {
    return usage_error(streams, "Falta o arquivo do registrador (ou - para a entrada padrão).");
  }
  if (const auto problem = check_fit_settings(settings)) return usage_error(streams, *problem);

  std::optional<InputBuffer> file_buffer;
  if (settings.path != "-") {
    auto opened = platform::InputFile::open(settings.path);
    if (const platform::Error* error = platform::error_of(opened)) {
      return failure(streams, file_failure("abrir", settings.path, *error));
    }
    file_buffer.emplace(std::move(std::get<platform::InputFile>(opened)));
  }
  std::istream file_in(file_buffer ? &*file_buffer : nullptr);
  return run_fit(settings, file_buffer ? file_in : streams.in, streams);
}

}  // namespace

std::string file_failure(std::string_view verb, std::string_view path,
                         const platform::Error& error) {
  std::string message = "Erro: Não foi possível ";
  message += verb;
  message += ' ';
  message += quoted(path);
  message += ": ";
  message += platform::reason(error.cause);
  message += '.';
  return message;
}

bool output_written(Streams streams) {
  streams.out.flush();
  if (streams.out) return true;
  streams.err << write_failure_text << '\n';
  return false;
}

int run_cli(const std::vector<std::string_view>& args, Streams streams) {
  try {
    const bool batch = !args.empty() && args.front() == "lote";
    const bool fit = !args.empty() && args.front() == "ajuste";
    // --help and --version are answered wherever they stand, and end the program.
    if (const auto answer = help_or_version(args, batch || fit ? 1 : 0)) {
      if (*answer == OptionId::help) {
        streams.out << help_text();
      } else {
        streams.out << "orvasta-cli " << ORVASTA_VERSION << '\n';
      }
      return output_written(streams) ? exit_ok : exit_usage;
    }
    // Read by the program alone, never by the libraries: a run's kernel is the caller's choice.
    const auto kernel = forced_kernel(std::getenv("ORVASTA_KERNEL"));
    if (const auto* problem = std::get_if<std::string>(&kernel)) return failure(streams, *problem);
    if (fit) return run_fit_command(args, streams);
    return batch ? run_batch_command(args, streams, std::get<std::optional<LaneKernel>>(kernel))
                 : run_single(args, streams);
  } catch (const std::bad_alloc&) {
    streams.err << "Erro: memória insuficiente.\n";
    return exit_usage;
  }
}

}  // namespace orvasta::cli
