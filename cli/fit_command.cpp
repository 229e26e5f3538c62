// orvasta-cli ajuste [OPÇÕES] ARQUIVO: a room's real ventilation fitted from a CO₂ logger's
// export.
#include <algorithm>
#include <cmath>
#include <istream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/batch.h"
#include "cli/command.h"
#include "cli/messages.h"
#include "import/fit_report.h"
#include "import/logger.h"
#include "import/logger_file.h"
#include "import/measurement.h"
#include "import/text.h"
#include "model/fit.h"
#include "model/number_text.h"
#include "platform/files.h"

namespace orvasta::cli {

using namespace orvasta::import;
namespace {

// What a refusal points the user to, by the options that give it.
constexpr RefusalWords refusal_words{.window_hint = "; indique a janela com --de e --ate",
                                     .occupants_and_volume = "--ocupantes e --volume"};

// What the command line asked for, each value as typed where it is read later.
struct FitSettings {
  std::string path;  // "-" for the standard input
  // Kept apart from path, so an empty operand still counts as given and a second operand is
  // refused whatever the first one held.
  bool path_given = false;
  // The help's shown_default for --metodo says decaimento in its own text, so the two have to
  // change together.
  FitMethod method = FitMethod::decay;
  // Empty means the option was not given. The request carries that absence on, and check_settings
  // words the refusal for a method that cannot do without it.
  std::optional<double> occupants;
  std::optional<double> volume;                                             // m³
  // The optional is dereferenced unchecked, so the default text in field_table must read as a
  // number; the same holds for the outdoor level below.
  double co2_rate = *read_real(field_table[Field::co2_rate].default_text);  // L/h per person
  bool fit_generation = false;
  std::optional<std::string> from;  // --de: a time of day or an ISO time
  std::optional<std::string> to;    // --ate
  double co2_external = *read_real(field_table[Field::co2_external].default_text);  // ppm
  bool co2_external_automatic = false;
  bool co2_external_given = false;  // a number or auto; without it the level is fitted as auto
  std::optional<std::string> time_column;
  std::optional<std::string> co2_column;
  std::optional<std::string> date_format;
  bool json = false;
  std::optional<std::string> series_path;       // "-" for the standard output
  std::optional<std::string> output_path;       // --saida; none: the standard output
  OutputDialect csv = OutputDialect::as_input;  // the series'
};

// The fit's methods by the word that names each.
struct MethodRow {
  std::string_view word;
  FitMethod method;
};

// take_own looks the typed word up here. A new method also needs its word in the help of --metodo
// and in the sentence for an invalid method, which both list the words by hand.
constexpr MethodRow methods[] = {
    {"decaimento", FitMethod::decay},
    {"balanco", FitMethod::mass_balance},
    {"estacionario", FitMethod::steady_state},
};

// The fit's own options.
enum class FitOption { method, generation, from, to, time_column, co2_column, date_format };

// own_id holds a FitOption cast to int, which take_option casts back before it calls take_own. A
// new entry therefore needs its enumerator here and its case there.
constexpr OptionEntry own_options[] = {
    {.name = "metodo",
     .own_id = static_cast<int>(FitOption::method),
     .takes_value = true,
     .metavar = "METODO",
     .help = "decaimento, balanco ou estacionario",
     .shown_default = "decaimento"},
    {.name = "ajustar-geracao",
     .own_id = static_cast<int>(FitOption::generation),
     .help = "no balanco, ajusta também a geração de CO₂"},
    {.name = "de",
     .own_id = static_cast<int>(FitOption::from),
     .takes_value = true,
     .metavar = "HORA",
     .help = "início da janela: um horário do dia, HH:MM[:SS],\nou AAAA-MM-DD HH:MM:SS",
     .shown_default = "o início do arquivo"},
    {.name = "ate",
     .own_id = static_cast<int>(FitOption::to),
     .takes_value = true,
     .metavar = "HORA",
     .help = "fim da janela, como --de",
     .shown_default = "o fim do arquivo"},
    {.name = "coluna-tempo",
     .own_id = static_cast<int>(FitOption::time_column),
     .takes_value = true,
     .metavar = "COLUNA",
     .help = "a coluna do horário, pelo nome ou pelo número\n(de 1)",
     .shown_default = "achada pelo nome"},
    {.name = "coluna-co2",
     .own_id = static_cast<int>(FitOption::co2_column),
     .takes_value = true,
     .metavar = "COLUNA",
     .help = "a coluna do CO₂ (ppm), como --coluna-tempo",
     .shown_default = "achada pelo nome"},
    {.name = "formato-data",
     .own_id = static_cast<int>(FitOption::date_format),
     .takes_value = true,
     .metavar = "FORMATO",
     .help = "o horário como strftime: %d %m %Y %y %H %I %M %S %p %f %s\n"
             "(\"%d.%m.%Y %H:%M\"); sem ele, ISO, dd/mm/aaaa H:mm:ss ou\n"
             "mm/dd/aaaa h:mm:ss AM/PM"},
};

// The room's facts a fit takes: the volume, the occupants, the CO₂ rate and the outdoor level.
std::optional<std::string> take_field(FitSettings& settings, Field field, std::string_view value) {
  // Read once ahead of the switch but judged in each case, because a value that is no number is
  // not yet an error: "auto" is valid for the outdoor level, and the occupants are read again as a
  // whole number.
  const auto real = read_real(value);
  switch (field) {
    case Field::volume:
      // The empty optional is tested first, since the later tests dereference it. Zero is refused
      // here, while a CO₂ rate of zero is accepted below.
      if (!real || !std::isfinite(*real) || !(*real > 0)) {
        return "Volume inválido: " + quoted(value) + " (m³, maior que zero).";
      }
      settings.volume = *real;
      break;
    case Field::occupants: {
      // Zero occupants are accepted and only a negative count is refused. The count is stored as a
      // double, the type the request takes.
      const auto whole = read_whole(value);
      if (!whole || *whole < 0) return "Número de ocupantes inválido: " + quoted(value) + ".";
      settings.occupants = static_cast<double>(*whole);
      break;
    }
    case Field::co2_rate:
      if (!real || !std::isfinite(*real) || *real < 0) {
        return "Taxa de CO₂ inválida: " + quoted(value) + " (L/h por pessoa).";
      }
      settings.co2_rate = *real;
      break;
    // A further field admitted to this command would land here and be stored as the outdoor level,
    // so it needs a case of its own.
    default:  // the outdoor level, the only other field a fit takes
      // Compared before the number is tested, because the word itself does not have to read as
      // one. co2_external keeps its default then, which request_of leaves out of the request.
      if (value == "auto") {
        settings.co2_external_automatic = true;
      } else if (!real || !std::isfinite(*real)) {
        return "CO₂ externo inválido: " + quoted(value) + " (ppm, ou auto).";
      } else {
        settings.co2_external = *real;
        settings.co2_external_automatic = false;
      }
      // Set for a number and for auto alike, so that false means the option was absent. A refused
      // value returns before this line.
      settings.co2_external_given = true;
      break;
  }
  return std::nullopt;
}

// Resolves only the method's word. The times and the date pattern are stored as typed and judged
// later by check_settings, when the settings are complete; column names are first used when the
// file is read.
std::optional<std::string> take_own(FitSettings& settings, FitOption option,
                                    std::string_view value) {
  switch (option) {
    case FitOption::method:
      // The match is exact, so "Balanco" with a capital is refused. A match returns from inside
      // the loop, and reaching its end means that no row has the word.
      for (const MethodRow& row : methods) {
        if (row.word == value) {
          settings.method = row.method;
          return std::nullopt;
        }
      }
      return "Método inválido: " + quoted(value) + " (use decaimento, balanco ou estacionario).";
    case FitOption::generation:
      // This option takes no value, so its presence alone sets the flag and value is ignored.
      settings.fit_generation = true;
      break;
    case FitOption::from:
      settings.from = std::string(value);
      break;
    case FitOption::to:
      settings.to = std::string(value);
      break;
    case FitOption::time_column:
      settings.time_column = std::string(value);
      break;
    case FitOption::co2_column:
      settings.co2_column = std::string(value);
      break;
    case FitOption::date_format:
      settings.date_format = std::string(value);
      break;
  }
  return std::nullopt;
}

// Files one parsed option into the settings. A returned sentence is a usage problem that stops the
// parsing, and nullopt lets it go on.
std::optional<std::string> take_option(FitSettings& settings, const OptionEntry& entry,
                                       std::string_view value) {
  // Catches an empty value such as "--de=", which the parser lets through because a value was
  // written. --serie and --saida are exempt, as their own cases below deal with an empty path.
  if (entry.takes_value && value.empty() && entry.id != OptionId::series &&
      entry.id != OptionId::output) {
    return "Falta o valor de --" + std::string(entry.name) + ".";
  }
  switch (entry.id) {
    case OptionId::field:
      return take_field(settings, entry.field, value);
    case OptionId::json:
      settings.json = true;
      break;
    case OptionId::series:
      if (value.empty()) return "Falta o arquivo de --serie.";
      settings.series_path = std::string(value);
      break;
    case OptionId::output:
      return take_output_path(value, settings.output_path);
    case OptionId::csv_output:
      return take_output_dialect(value, settings.csv);
    case OptionId::own:
      return take_own(settings, static_cast<FitOption>(entry.own_id), value);
    default:  // no other option is valid here
      break;
  }
  return std::nullopt;
}

// auto, or no --co2-externo: the outdoor level is fitted with λ where the method can.
bool fits_co2_external(const FitSettings& settings) {
  // No option gives true, "--co2-externo auto" gives true and "--co2-externo 420" gives false. The
  // default number in co2_external thus never reaches the fit by itself.
  return settings.co2_external_automatic || !settings.co2_external_given;
}

// What the fit is asked, as the options give it.
MeasurementRequest request_of(const FitSettings& settings) {
  // Built afresh for check_settings and again for run_fit, so what was checked is also what is
  // measured, provided the settings do not change in between.
  MeasurementRequest request;
  request.method = settings.method;
  request.occupants = settings.occupants;
  request.volume = settings.volume;
  request.co2_rate = settings.co2_rate;
  request.fit_generation = settings.fit_generation;
  // Left empty, the field asks for the outdoor level to be fitted. Copying the default
  // unconditionally would turn every fit into one with a fixed level.
  if (!fits_co2_external(settings)) request.co2_external = settings.co2_external;
  request.from = settings.from;
  request.to = settings.to;
  return request;
}

// A usage problem of the settings as a whole (a method without what it needs, a bad time of
// --de or --ate, a bad --formato-data), as a sentence for usage_error.
std::optional<std::string> check_settings(const FitSettings& settings) {
  // Words a bad time for both ends of the window, with the option's name and the text as typed.
  const auto bound = [](const char* option, const std::string& text) {
    return "Horário inválido em " + std::string(option) + ": " + import::quoted(text) +
           " (use HH:MM, HH:MM:SS ou AAAA-MM-DD HH:MM:SS).";
  };
  if (const auto problem = check_request(request_of(settings))) {
    // There is no default case: a RequestProblem without a sentence here would leave the switch
    // and go unreported, so a new enumerator needs its own case.
    switch (*problem) {
      case RequestProblem::generation_outside_balance:
        return std::string("A opção --ajustar-geracao vale só para o método balanco.");
      case RequestProblem::balance_needs_room:
        return std::string(
            "O método balanco precisa de --ocupantes e --volume, ou de --ajustar-geracao.");
      case RequestProblem::steady_needs_occupants:
        return std::string("O método estacionario precisa de --ocupantes.");
      case RequestProblem::generation_needs_outdoor:
        return std::string(
            "Com --ajustar-geracao, o CO₂ externo não pode ser ajustado; dê --co2-externo PPM.");
      case RequestProblem::bad_from:
        // Dereferenced without a test, which relies on check_request reporting bad_from only for a
        // time that was given; the same goes for bad_to.
        return bound("--de", *settings.from);
      case RequestProblem::bad_to:
        return bound("--ate", *settings.to);
    }
  }
  // Checked before the input is opened, so a bad pattern is reported as a usage error and not as a
  // time that could not be read.
  if (settings.date_format) {
    if (auto problem = check_time_pattern(*settings.date_format)) return problem;
  }
  // A series sent to "-" ends the command in write_series, so the JSON would never be printed. An
  // absent series_path compares unequal to "-" and passes.
  if (settings.json && settings.series_path == "-") {
    return std::string("As opções --json e --serie - não cabem juntas na saída padrão.");
  }
  return std::nullopt;
}

// The reading's error as the command line words it: with the reason of a failed read, and the
// option that helps where one does.
std::string reading_error_text(const ImportError& error, const std::istream& in) {
  // The error only says that the read failed. The reason is kept by the stream's buffer, which is
  // why the stream is passed along with the error.
  switch (error.kind) {
    case ErrorKind::read_failed:
      return read_failure_message(in);
    case ErrorKind::no_time_column:
      return error_text(error, "; indique-a com --coluna-tempo");
    case ErrorKind::no_co2_column:
      return error_text(error, "; indique-a com --coluna-co2");
    case ErrorKind::unreadable_time:
      return error_text(error, " (use --formato-data)");
    default:
      return error_text(error);
  }
}

// The series of the window, to its file or the standard output; the exit status when that
// ends the command.
std::optional<int> write_series(const FitSettings& settings, std::span<const LoggerPoint> window,
                                const VentilationFit& fit, Streams streams) {
  // The whole text is put together in memory and converted last, so the opening and the rows go
  // through the same dialect and nothing is written half converted.
  std::string series(csv_start(settings.csv));
  series += series_text(window, fit.modelled);
  to_dialect(series, settings.csv);
  // On the standard output the series takes the place of the report, so a status is returned even
  // on success and run_fit stops there. With --saida, streams.out is the text gathered for that
  // file, and the series goes into it.
  if (*settings.series_path == "-") {
    streams.out << series;
    return output_written(streams) ? exit_ok : exit_usage;
  }
  // Success falls through to nullopt, which tells run_fit to go on and print the report as well.
  auto written = platform::replace_file(*settings.series_path, series);
  if (const platform::Error* error = platform::error_of(written)) {
    streams.err << file_failure("gravar", *settings.series_path, *error) << '\n';
    return exit_usage;
  }
  return std::nullopt;
}

// The files the fit writes by name.
std::vector<std::string> written_paths(const FitSettings& settings) {
  std::vector<std::string> paths;
  // A series to "-" is no named file and is left out, so it is not compared with the input as a
  // path.
  if (settings.series_path && *settings.series_path != "-") paths.push_back(*settings.series_path);
  if (settings.output_path) paths.push_back(*settings.output_path);
  return paths;
}

// Reads the export from `in` (the file or the standard input), fits, and reports.
int run_fit(const FitSettings& settings, std::istream& in, Streams streams) {
  const LoggerReading read =
      read_logger_file(in, {settings.time_column, settings.co2_column, settings.date_format});
  // Notes go to the error stream, which leaves the output with nothing but the report. They come
  // before the error test, so a reading that fails still shows what was noticed about the file.
  if (read.encoding == TextEncoding::windows_1252) streams.err << windows_1252_note << '\n';
  if (is_utf16(read.encoding)) streams.err << utf16_note << '\n';
  for (const ImportNote& note : read.file.notes) streams.err << note_text(note) << '\n';
  if (read.error) {
    streams.err << reading_error_text(*read.error, in) << '\n';
    return exit_usage;
  }
  // Yields either a refusal or a Measurement. The refusal returns below, so the std::get that
  // follows finds the other alternative, and measurement refers into this variable without a copy.
  const auto measured = measure(read.file, request_of(settings));
  if (const auto* refusal = std::get_if<MeasurementRefusal>(&measured)) {
    streams.err << refusal_text(*refusal, refusal_words) << '\n';
    // A window outside the record is one the command line asked for wrongly.
    return refusal->kind == MeasurementRefusal::Kind::outside_record ? exit_usage : exit_refused;
  }
  const Measurement& measurement = std::get<Measurement>(measured);
  // Written ahead of the report, so a series file that cannot be written ends the command before
  // any report is printed.
  if (settings.series_path) {
    if (const auto status =
            write_series(settings, measurement.window(), measurement.fit, streams)) {
      return *status;
    }
  }
  streams.out << (settings.json ? measurement_json(measurement) : measurement_text(measurement));
  // The exit status depends on the write having gone through, so a full disk or a closed pipe does
  // not end as success.
  return output_written(streams) ? exit_ok : exit_usage;
}

// The steps go from cheap to lasting: parse, check the settings, open the input, compare it with
// the outputs, and only then fit and write. A usage error is thus reported without reading any
// input.
int run_fit_command(const Invocation& invocation) {
  const Streams streams = invocation.streams;
  FitSettings settings;
  const auto take = [&](const OptionEntry& entry, std::string_view value) {
    return take_option(settings, entry, value);
  };
  // Accepts a single operand, the path. "-" is stored like any other path and left to open_input.
  const auto take_operand = [&](std::string_view arg) -> std::optional<std::string> {
    if (settings.path_given) return unexpected_argument(arg);
    settings.path = std::string(arg);
    settings.path_given = true;
    return std::nullopt;
  };
  if (const auto problem = parse_invocation(invocation, take, take_operand)) {
    return usage_error(streams, *problem);
  }
  if (!settings.path_given) {
    return usage_error(streams, "Falta o arquivo do registrador (ou - para a entrada padrão).");
  }
  if (const auto problem = check_settings(settings)) return usage_error(streams, *problem);
  // Stays empty when the standard input is read. It is declared before file_in because the stream
  // keeps a pointer to it, and locals are destroyed in reverse order.
  std::optional<InputBuffer> file_buffer;
  if (!open_input(settings.path, file_buffer, streams)) return exit_usage;
  // With no buffer this stream is constructed bad, which does no harm because in then refers to
  // streams.in.
  std::istream file_in(file_buffer ? &*file_buffer : nullptr);
  std::istream& in = file_buffer ? file_in : streams.in;
  // Has to come before run_fit, which may replace the series file. The last argument is true when
  // the report goes to the standard output, which then counts as a possible target too.
  if (writes_onto_input(in, written_paths(settings), !settings.output_path)) {
    return failure(streams, same_file_text);
  }
  if (!settings.output_path) return run_fit(settings, in, streams);
  // With --saida the report is gathered in memory and handed over together with the status, while
  // notes and errors still go straight to the error stream.
  std::ostringstream to_file;
  const int status = run_fit(settings, in, {streams.in, to_file, streams.err});
  return write_output_file(*settings.output_path, std::move(to_file).str(), status, streams);
}

// Every option but the fit's own and those the table gives it is refused alike.
std::optional<std::string> refuse(const OptionEntry&, std::string_view typed) {
  // typed already carries its dashes, as the parser passes the option's name the way it was
  // written.
  return "A opção " + std::string(typed) + " não vale em ajuste.";
}

// The figures in this text (50 ppm, 700 ppm, 5 and 60 minutes) are typed by hand and must follow
// any change in the fit. In its formula, λ = 6 gives 60·(1 − e^(−0.1)) ≈ 5.71 ACH. Adjacent
// literals are joined as they stand, so each one needs the space at its end.
std::string paragraph() {
  return "Valem também --ocupantes e --volume (sem valor inicial: o balanco pede os dois, salvo "
         "com --ajustar-geracao, e o estacionario pede --ocupantes), --taxa-co2, --co2-externo "
         "(um número; auto, ou sem a opção: ajustado com λ, ou a menor média de 60 minutos no "
         "estacionario sem --volume; com --ajustar-geracao, só um número), --json, --serie "
         "ARQUIVO (horario,medido_ppm,modelado_ppm na janela), --saida e --saida-csv. Sem --de e "
         "--ate, o decaimento toma a queda mais longa da mediana de 5 minutos acima do CO₂ "
         "externo + 50 ppm, e os outros métodos o arquivo inteiro. A saída dá λ em trocas/h com "
         "o intervalo de 95 %, o "
         "R², o ACH base para a janela do programa, 60·(1 − e^(−λ/60)), o ar externo por pessoa "
         "quando se sabem os ocupantes, e um aviso para cada hipótese que falha; depois, o "
         "registro (ou o trecho de --de a --ate) diante da referência da ABNT NBR 17037:2023, "
         "o CO₂ externo medido + 700 ppm: o pico, o tempo acima, o maior trecho acima e a "
         "média.";
}

// Holds the function and not its text, so the string is built only when the section's paragraph is
// asked for.
constexpr HelpSection sections[] = {
    {.title = "Ajuste (ARQUIVO: a exportação de um registrador de CO₂; - lê a entrada padrão):",
     .paragraph = paragraph}};

}  // namespace

// A const at namespace scope has internal linkage by default; extern lets other source files refer
// to this entry.
extern const CommandEntry fit_command = {
    .word = "ajuste",
    .usage = "ajuste [OPÇÕES] ARQUIVO",
    .summary = "ajusta a ventilação de uma sala ao registro de CO₂",
    .sections = sections,
    .own_options = own_options,
    .only_here = "para ajuste",
    .refuse = refuse,
    .run = run_fit_command};

}  // namespace orvasta::cli
