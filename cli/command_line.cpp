#include "cli/command_line.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "cli/batch.h"
#include "cli/csv.h"
#include "cli/options.h"
#include "cli/scenario_row.h"
#include "cli/text.h"
#include "model/number_text.h"
#include "orvasta/version.h"
#include "platform/files.h"

namespace orvasta::cli {
namespace {

constexpr std::string_view hint = "Use --help para ver as opções.";

int usage_error(Streams streams, std::string_view message) {
  streams.err << "orvasta-cli: " << message << '\n' << hint << '\n';
  return exit_usage;
}

std::string open_failure(std::string_view path) {
  std::string message = "não foi possível abrir " + quoted(path);
  if (errno == ENOENT) message += ": arquivo não encontrado";
  if (errno == EACCES) message += ": permissão negada";
  return message;
}

std::optional<double> read_limit(std::string_view text) {
  const auto value = read_real(text);
  if (!value || *value != *value) return std::nullopt;
  return value;
}

// The series as CSV, handed to `sink` in pieces of about 64 KiB, or whole when `whole`.
template <typename Sink>
void emit_series(const Series& co2, bool whole, Sink sink) {
  std::string text = "minuto,co2_ppm\n";
  // About 20 bytes a row.
  text.reserve(whole ? 20 * co2.size() + 64 : std::size_t{1} << 17);
  for (std::size_t minute = 0; minute < co2.size(); ++minute) {
    text += std::to_string(minute);
    text += ',';
    append_double(text, co2[minute]);
    text += '\n';
    if (!whole && text.size() >= (std::size_t{1} << 16)) {
      sink(text);
      text.clear();
    }
  }
  sink(text);
}

bool write_series(std::ostream& out, const Series& co2) {
  emit_series(co2, false, [&](const std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  });
  out.flush();
  return static_cast<bool>(out);
}

// The series file is replaced whole or not at all; an earlier file stays byte for byte.
std::optional<platform::Error> write_series_file(const std::string& path, const Series& co2) {
  std::optional<platform::Error> failure;
  emit_series(co2, true, [&](const std::string& text) {
    auto written = platform::replace_file(path, text);
    if (const platform::Error* error = platform::error_of(written)) failure = *error;
  });
  return failure;
}

int run_single(const std::vector<std::string_view>& args, Streams streams) {
  ScenarioTexts texts = default_scenario_texts();
  bool json = false;
  std::optional<std::string_view> series_path;
  std::optional<double> limit;

  const auto take_option = [&](const OptionSpec& spec,
                               std::string_view value) -> std::optional<std::string> {
    switch (spec.id) {
      case OptionId::field:
        texts.fields[spec.field] = std::string(value);
        break;
      case OptionId::mode:
        if (!read_mode(value)) {
          return "modo inválido: " + quoted(value) + " (use acumulo ou dispersao)";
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
        if (value.empty()) return "falta o arquivo de --serie";
        series_path = value;
        break;
      case OptionId::limit:
        limit = read_limit(value);
        if (!limit) return "limite inválido: " + quoted(value);
        break;
      case OptionId::threads:
      case OptionId::help:
      case OptionId::version:
        break;
    }
    return std::nullopt;
  };
  const auto take_operand = [](std::string_view arg) -> std::optional<std::string> {
    return "argumento inesperado: " + quoted(arg);
  };
  if (const auto problem = parse_arguments(args, 0, Scope::single, take_option, take_operand)) {
    return usage_error(streams, *problem);
  }
  if (json && series_path == "-") {
    return usage_error(streams, "--json e --serie - não cabem juntos na saída padrão");
  }

  const Evaluation evaluation = evaluate(texts, limit.value_or(default_limit_ppm));
  if (json) {
    std::string line;
    append_row_json(line, report_row(texts, evaluation));
    streams.out << line << std::flush;
  }
  if (!evaluation.error.empty()) {
    if (!json) streams.err << evaluation.error << '\n';
    return exit_refused;
  }

  if (series_path == "-") {
    if (!write_series(streams.out, evaluation.result.co2)) {
      streams.err << "orvasta-cli: falha ao escrever a série na saída padrão\n";
      return exit_usage;
    }
  } else if (series_path) {
    const std::string path(*series_path);
    if (const auto failure = write_series_file(path, evaluation.result.co2)) {
      streams.err << "orvasta-cli: não foi possível gravar " << quoted(path) << ": "
                  << platform::reason(failure->cause) << '\n';
      return exit_usage;
    }
  }
  if (!json && series_path != "-") {
    // The results text ends with four spaces and no line break; the terminal gets one.
    streams.out << format_result_text(evaluation.inputs, evaluation.result) << '\n' << std::flush;
  }
  return static_cast<bool>(streams.out) ? exit_ok : exit_usage;
}

// `args` starts with the subcommand's word.
int run_batch_command(const std::vector<std::string_view>& args, Streams streams) {
  BatchOptions options;
  const unsigned cores = std::thread::hardware_concurrency();
  options.threads = cores > 0 ? cores : 1;
  std::optional<std::string_view> path;

  const auto take_option = [&](const OptionSpec& spec,
                               std::string_view value) -> std::optional<std::string> {
    if (spec.id == OptionId::limit) {
      const auto limit = read_limit(value);
      if (!limit) return "limite inválido: " + quoted(value);
      options.limit_ppm = *limit;
    } else if (spec.id == OptionId::threads) {
      const auto threads = read_whole(value);
      if (!threads || *threads < 1 || *threads > 256) {
        return "número de threads inválido: " + quoted(value) + " (de 1 a 256)";
      }
      options.threads = static_cast<unsigned>(*threads);
    }
    return std::nullopt;
  };
  const auto take_operand = [&](std::string_view arg) -> std::optional<std::string> {
    if (path) return "argumento inesperado: " + quoted(arg);
    path = arg;
    return std::nullopt;
  };
  if (const auto problem = parse_arguments(args, 1, Scope::batch, take_option, take_operand)) {
    return usage_error(streams, *problem);
  }
  if (!path) return usage_error(streams, "falta o arquivo do lote (ou - para a entrada padrão)");

  std::ifstream file;
  if (*path != "-") {
    errno = 0;
    file.open(platform::native_path(std::string(*path)), std::ios::binary);
    if (!file) return usage_error(streams, open_failure(*path));
  }
  std::istream& in = *path == "-" ? streams.in : file;
  const BatchOutcome outcome = run_batch(in, streams.out, options);
  switch (outcome.status) {
    case BatchOutcome::Status::done:
      return outcome.failed_rows > 0 ? exit_refused : exit_ok;
    case BatchOutcome::Status::bad_header:
      return usage_error(streams, outcome.message);
    case BatchOutcome::Status::read_failed:
    case BatchOutcome::Status::write_failed:
      streams.err << "orvasta-cli: " << outcome.message << '\n';
      return exit_usage;
  }
  return exit_usage;
}

}  // namespace

int run_cli(const std::vector<std::string_view>& args, Streams streams) {
  const bool batch = !args.empty() && args.front() == "lote";
  // --help and --version are answered wherever they stand, and end the program.
  if (const auto answer = help_or_version(args, batch ? 1 : 0)) {
    if (*answer == OptionId::help) {
      streams.out << help_text();
    } else {
      streams.out << "orvasta-cli " << ORVASTA_VERSION << '\n';
    }
    return exit_ok;
  }
  return batch ? run_batch_command(args, streams) : run_single(args, streams);
}

}  // namespace orvasta::cli
