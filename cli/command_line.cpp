#include "cli/command_line.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/command_table.h"
#include "cli/kernel_choice.h"
#include "cli/messages.h"
#include "import/text.h"
#include "model/number_text.h"
#include "orvasta/version.h"
#include "platform/files.h"

namespace orvasta::cli {

namespace {

constexpr std::string_view hint = "Use --help para ver as opções.";

// A limit is a concentration some minute can reach: a finite number of ppm above zero.
std::optional<double> read_limit(std::string_view text) {
  const auto value = read_real(text);
  if (!value || !std::isfinite(*value) || !(*value > 0)) return std::nullopt;
  return value;
}

// --help or --version, answered wherever it stands; none when neither is given.
std::optional<int> answer_help_or_version(const std::vector<std::string_view>& args,
                                          std::size_t first, Streams streams) {
  const auto answer = help_or_version(all_options(), args, first);
  if (!answer) return std::nullopt;
  if (*answer == OptionId::help) {
    streams.out << help_text();
  } else {
    streams.out << "orvasta-cli " << ORVASTA_VERSION << '\n';
  }
  return output_written(streams) ? exit_ok : exit_usage;
}

}  // namespace

// A mistake in the options: the message, then the hint, which helps with nothing else.
int usage_error(Streams streams, std::string_view message) {
  // The hint helps with a mistake in the options, and with nothing else.
  streams.err << "Erro: " << message << '\n' << hint << '\n';
  return exit_usage;
}

// Anything else that stops the program with status 2: a whole "Erro: ..." line.
int failure(Streams streams, std::string_view message) {
  streams.err << message << '\n';
  return exit_usage;
}

std::string unexpected_argument(std::string_view arg) {
  return "Argumento inesperado: " + import::quoted(arg) + ".";
}

std::optional<std::string> take_limit(const OptionEntry& entry, std::string_view value,
                                      LimitRule& rule) {
  const auto limit = read_limit(value);
  if (!limit) return "Limite inválido: " + import::quoted(value) + " (ppm, maior que zero).";
  rule.ppm = *limit;
  rule.above_outdoor = entry.id == OptionId::limit_above_outdoor;
  return std::nullopt;
}

std::optional<std::string> take_output_dialect(std::string_view value, OutputDialect& dialect) {
  const auto read = read_output_dialect(value);
  if (!read)
    return "Saída CSV inválida: " + import::quoted(value) + " (use virgula ou ponto-e-virgula).";
  dialect = *read;
  return std::nullopt;
}

std::optional<std::string> take_output_path(std::string_view value,
                                            std::optional<std::string>& path) {
  if (value.empty()) return std::string("Falta o arquivo de --saida.");
  if (value != "-") path = std::string(value);
  return std::nullopt;
}

int write_output_file(const std::string& path, std::string_view text, int status, Streams streams) {
  if ((status != exit_ok && status != exit_refused) || text.empty()) return status;
  auto written = platform::replace_file(path, text);
  if (const platform::Error* error = platform::error_of(written)) {
    return failure(streams, file_failure("gravar", path, *error));
  }
  return status;
}

bool open_input(std::string_view path, std::optional<InputBuffer>& buffer, Streams streams) {
  if (path == "-") return true;
  auto opened = platform::InputFile::open(std::string(path));
  if (const platform::Error* error = platform::error_of(opened)) {
    failure(streams, file_failure("abrir", path, *error));
    return false;
  }
  buffer.emplace(std::move(std::get<platform::InputFile>(opened)));
  return true;
}

bool writes_onto_input(const std::istream& in, std::span<const std::string> paths,
                       bool to_standard_output) {
  const auto input = identity_of(in);
  if (!input) return false;
  if (to_standard_output && platform::identity_of_standard_output() == input) return true;
  for (const std::string& path : paths) {
    if (platform::identity_of(path) == input) return true;
  }
  return false;
}

std::string file_failure(std::string_view verb, std::string_view path,
                         const platform::Error& error) {
  std::string message = "Erro: Não foi possível ";
  message += verb;
  message += ' ';
  message += import::quoted(path);
  message += ": ";
  message += platform::reason(error.cause);
  message += '.';
  return message;
}

bool output_written(Streams streams) {
  // Buffered bytes may fail only when they are pushed out, so the state is read after the flush. A
  // stream's failure persists, so an earlier failed write shows up here too.
  streams.out.flush();
  if (streams.out) return true;
  streams.err << write_failure_text << '\n';
  return false;
}

int run_cli(const std::vector<std::string_view>& args, Streams streams) {
  try {
    const std::size_t command = command_named(args);
    const CommandEntry& entry = *command_table()[command];
    const std::size_t first = entry.word.empty() ? 0 : 1;
    if (const auto status = answer_help_or_version(args, first, streams)) return *status;
    // Read by the program alone, never by the libraries: a run's kernel is the caller's choice.
    const auto kernel = forced_kernel(std::getenv("ORVASTA_KERNEL"));
    if (const auto* problem = std::get_if<std::string>(&kernel)) return failure(streams, *problem);
    return entry.run({.args = args,
                      .first = first,
                      .command = command,
                      .streams = streams,
                      .kernel = std::get<std::optional<LaneKernel>>(kernel)});
  } catch (const std::bad_alloc&) {
    streams.err << "Erro: memória insuficiente.\n";
    return exit_usage;
  }
}

}  // namespace orvasta::cli
