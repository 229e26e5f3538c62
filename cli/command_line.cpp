#include "cli/command_line.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "cli/batch.h"
#include "cli/csv.h"
#include "cli/scenario_row.h"
#include "cli/text.h"
#include "model/number_text.h"
#include "platform/files.h"

#ifndef ORVASTA_VERSION
#define ORVASTA_VERSION "0"
#endif

namespace orvasta::cli {
namespace {

constexpr std::string_view help_text =
    "Uso:\n"
    "  orvasta-cli [OPÇÕES]                   simula um cenário\n"
    "  orvasta-cli lote [OPÇÕES] ARQUIVO.csv  simula um cenário por linha (- lê a entrada "
    "padrão)\n"
    "\n"
    "Cenário (cada texto é lido como no formulário; sem a opção, vale o texto inicial dele):\n"
    "  --volume M3               Volume do ambiente (m³) [220]\n"
    "  --ach N                   ACH base (trocas/h) [0.3]\n"
    "  --area-porta M2           Área da porta (m²) [1.9]\n"
    "  --abertura-porta PCT      % abertura da porta [0]\n"
    "  --area-janela M2          Área da janela (m²) [6.5]\n"
    "  --abertura-janela PCT     % abertura da janela [0]\n"
    "  --co2-externo PPM         CO₂ externo (ppm) [400]\n"
    "  --co2-inicial PPM         CO₂ inicial (ppm) [600]\n"
    "  --ocupantes N             Número de ocupantes [30]\n"
    "  --taxa-co2 L              Taxa de CO₂ (L/h/pessoa) [7]\n"
    "  --duracao MIN             Duração da simulação (min) [60]\n"
    "  --modo MODO               acumulo ou dispersao [acumulo]\n"
    "  --ar-condicionado         ar-condicionado ligado\n"
    "\n"
    "Saída de um cenário (sem opção: o texto de resultados do formulário):\n"
    "  --json                    o resumo em um objeto JSON, com as colunas do lote\n"
    "  --serie ARQUIVO           a série minuto a minuto em CSV (minuto,co2_ppm);\n"
    "                            - escreve só a série na saída padrão\n"
    "  --limite PPM              o limite de minutos_ate_limite [1000]\n"
    "\n"
    "Lote:\n"
    "  --limite PPM              o limite de minutos_ate_limite [1000]\n"
    "  --threads N               cenários simulados em paralelo [os núcleos da máquina]\n"
    "\n"
    "  A primeira linha do lote nomeia as colunas, como as opções sem os dois traços:\n"
    "  volume, ach, area-porta, abertura-porta, area-janela, abertura-janela, co2-externo,\n"
    "  co2-inicial, ocupantes, taxa-co2, duracao, modo (acumulo ou dispersao) e\n"
    "  ar-condicionado (sim ou nao). Coluna ausente ou célula vazia: o texto inicial do\n"
    "  formulário. A saída padrão recebe uma linha por linha do lote, na mesma ordem: as\n"
    "  colunas de entrada, co2_final_ppm, co2_max_ppm, co2_estacionario_ppm,\n"
    "  minutos_ate_limite, ar_externo_l_s_pessoa e erro.\n"
    "\n"
    "Os arquivos CSV usam vírgula como separador e ponto como separador decimal, qualquer\n"
    "que seja o idioma (locale) do sistema.\n"
    "\n"
    "Estado de saída: 0 tudo certo; 1 algum cenário não pôde ser simulado; 2 erro de uso,\n"
    "de cabeçalho, de leitura ou de escrita.\n"
    "\n"
    "  -h, --help                mostra esta ajuda\n"
    "  --version                 mostra a versão\n";

constexpr std::string_view hint = "Use --help para ver as opções.";

// --help and --version are answered wherever they stand, and end the program.
bool answers_help_or_version(std::string_view name, Streams streams) {
  if (name == "--help" || name == "-h") {
    streams.out << help_text;
    return true;
  }
  if (name == "--version") {
    streams.out << "orvasta-cli " << ORVASTA_VERSION << '\n';
    return true;
  }
  return false;
}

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

// Splits "--name=value" into its name and value; a bare "--name" has no value.
struct Option {
  std::string_view name;
  std::optional<std::string_view> value;
};

Option split_option(std::string_view arg) {
  const std::size_t equals = arg.find('=');
  if (arg.starts_with("--") && equals != std::string_view::npos) {
    return {arg.substr(0, equals), arg.substr(equals + 1)};
  }
  return {arg, std::nullopt};
}

std::optional<Field> field_of_option(std::string_view name) {
  if (!name.starts_with("--")) return std::nullopt;
  name.remove_prefix(2);
  for (const Field field : all_fields) {
    if (field_table[field].option == name) return field;
  }
  return std::nullopt;
}

// Walks the arguments: an option's value is the text after '=' or the next argument, whatever
// it looks like, so "--ach -1" gives -1.
class ArgWalker {
 public:
  explicit ArgWalker(const std::vector<std::string_view>& args, std::size_t first)
      : args_(args), index_(first) {}
  bool done() const { return index_ >= args_.size(); }
  Option next() { return split_option(args_[index_++]); }
  std::optional<std::string_view> value_of(const Option& option) {
    if (option.value) return option.value;
    if (done()) return std::nullopt;
    return args_[index_++];
  }

 private:
  const std::vector<std::string_view>& args_;
  std::size_t index_;
};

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
  PerField<bool> given{};
  bool mode_given = false;
  bool json = false;
  std::optional<std::string_view> series_path;
  std::optional<double> limit;

  ArgWalker walker(args, 0);
  while (!walker.done()) {
    const Option option = walker.next();
    const std::string name(option.name);
    const auto take_value = [&]() -> std::optional<std::string_view> {
      auto value = walker.value_of(option);
      if (!value) usage_error(streams, "falta o valor de " + name);
      return value;
    };
    if (answers_help_or_version(option.name, streams)) return exit_ok;
    if (const auto field = field_of_option(option.name)) {
      if (given[*field]) return usage_error(streams, "opção repetida: " + name);
      const auto value = take_value();
      if (!value) return exit_usage;
      texts.fields[*field] = std::string(*value);
      given[*field] = true;
    } else if (option.name == "--modo") {
      if (mode_given) return usage_error(streams, "opção repetida: " + name);
      const auto value = take_value();
      if (!value) return exit_usage;
      if (!read_mode(*value)) {
        return usage_error(streams,
                           "modo inválido: " + quoted(*value) + " (use acumulo ou dispersao)");
      }
      texts.mode = std::string(*value);
      mode_given = true;
    } else if (option.name == "--ar-condicionado") {
      if (option.value) return usage_error(streams, "--ar-condicionado não leva valor");
      texts.ac = "sim";
    } else if (option.name == "--json") {
      if (option.value) return usage_error(streams, "--json não leva valor");
      json = true;
    } else if (option.name == "--serie") {
      if (series_path) return usage_error(streams, "opção repetida: " + name);
      series_path = take_value();
      if (!series_path) return exit_usage;
      if (series_path->empty()) return usage_error(streams, "falta o arquivo de --serie");
    } else if (option.name == "--limite") {
      if (limit) return usage_error(streams, "opção repetida: " + name);
      const auto value = take_value();
      if (!value) return exit_usage;
      limit = read_limit(*value);
      if (!limit) return usage_error(streams, "limite inválido: " + quoted(*value));
    } else if (option.name == "--threads") {
      return usage_error(streams, "--threads vale só para o lote");
    } else if (option.name.starts_with("-") && option.name != "-") {
      return usage_error(streams, "opção desconhecida: " + name);
    } else {
      return usage_error(streams, "argumento inesperado: " + quoted(option.name));
    }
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

int run_lote(const std::vector<std::string_view>& args, Streams streams) {
  BatchOptions options;
  const unsigned cores = std::thread::hardware_concurrency();
  options.threads = cores > 0 ? cores : 1;
  bool threads_given = false;
  bool limit_given = false;
  std::optional<std::string_view> path;

  ArgWalker walker(args, 1);
  while (!walker.done()) {
    const Option option = walker.next();
    const std::string name(option.name);
    if (answers_help_or_version(option.name, streams)) return exit_ok;
    if (option.name == "--limite" || option.name == "--threads") {
      bool& given = option.name == "--limite" ? limit_given : threads_given;
      if (given) return usage_error(streams, "opção repetida: " + name);
      given = true;
      const auto value = walker.value_of(option);
      if (!value) return usage_error(streams, "falta o valor de " + name);
      if (option.name == "--limite") {
        const auto limit = read_limit(*value);
        if (!limit) return usage_error(streams, "limite inválido: " + quoted(*value));
        options.limit_ppm = *limit;
      } else {
        const auto threads = read_whole(*value);
        if (!threads || *threads < 1 || *threads > 256) {
          return usage_error(streams,
                             "número de threads inválido: " + quoted(*value) + " (de 1 a 256)");
        }
        options.threads = static_cast<unsigned>(*threads);
      }
    } else if (field_of_option(option.name) || option.name == "--modo" ||
               option.name == "--ar-condicionado") {
      return usage_error(streams, name + " não vale no lote; use a coluna " + name.substr(2));
    } else if (option.name == "--serie" || option.name == "--json") {
      return usage_error(streams, name + " vale só para um cenário");
    } else if (option.name.starts_with("-") && option.name != "-") {
      return usage_error(streams, "opção desconhecida: " + name);
    } else if (path) {
      return usage_error(streams, "argumento inesperado: " + quoted(option.name));
    } else {
      path = option.name;
    }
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
  if (!args.empty() && args.front() == "lote") return run_lote(args, streams);
  return run_single(args, streams);
}

}  // namespace orvasta::cli
