/*
 * Words the outcome of a ventilation fit for people, for programs and as a CSV series.
 * warning_texts derives its sentences from the file, the fit and the window, but the text and JSON
 * reports print what stands in the report's warnings field, so that field has to be filled before
 * either is called. Both reports also read the first and last reading of the window, which
 * therefore must not be empty. The small formatters at the top keep number formatting in one
 * place. The optional fields of the fit decide which lines the text shows, while the JSON keeps
 * its keys and writes null.
 */
#include "import/fit_report.h"

#include <charconv>
#include <cmath>

#include "import/csv.h"
#include "import/text.h"

namespace orvasta::import {
namespace {

// Fixed point, with a decimal point whatever the locale.
std::string fixed(double value, int decimals) {
  // NaN is the one value unequal to itself, which tells it from the infinities; these three words
  // skip the digit formatting below.
  if (!std::isfinite(value)) return value != value ? "nan" : (value > 0 ? "inf" : "-inf");
  char text[64];
  const auto done =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  // to_chars writes no terminating NUL, so the string is cut at the end pointer it returns.
  std::string out(text, done.ptr);
  // A small negative value can round to a signed zero: -0.004 with 2 decimals gives "-0.00", which
  // becomes "0.00". "-0.05" holds a 5, so its sign stays.
  if (out.starts_with('-') && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

// There are 3'600'000 milliseconds in an hour, so 5'400'000 gives "1.50 h".
std::string duration_text(LoggerTime milliseconds) {
  return fixed(static_cast<double>(milliseconds) / 3'600'000, 2) + " h";
}

// "0.593 trocas/h (IC 95 %: 0.586 a 0.599)".
std::string estimate_text(const Estimate& e, int decimals, std::string_view unit) {
  // The unit follows the value alone and brings its own leading space; the bounds share the
  // value's decimals so the three can be compared.
  std::string text = fixed(e.value, decimals);
  text += unit;
  text += " (IC 95 %: " + fixed(e.low, decimals) + " a " + fixed(e.high, decimals) + ")";
  return text;
}

// A value the user typed, as short as it reads back.
std::string shortest(double value) {
  std::string text;
  append_double(text, value);
  return text;
}

// JSON has no literal for NaN or infinity, so these become null just as a missing value does.
void append_json_number(std::string& out, std::optional<double> value) {
  if (value && std::isfinite(*value)) {
    append_double(out, *value);
  } else {
    out += "null";
  }
}

}  // namespace

// decay leaves the switch for the last return, so there is a word on every path. The views point
// at string literals and stay valid for the whole run.
std::string_view method_word(FitMethod method) {
  switch (method) {
    case FitMethod::mass_balance:
      return "balanço de massa";
    case FitMethod::steady_state:
      return "estado estacionário";
    case FitMethod::decay:
      break;
  }
  return "decaimento";
}

// These words are values in the JSON output, so changing one changes what its readers have to
// match; they carry no accents or spaces, unlike those of method_word.
std::string_view method_key(FitMethod method) {
  switch (method) {
    case FitMethod::mass_balance:
      return "balanco";
    case FitMethod::steady_state:
      return "estacionario";
    case FitMethod::decay:
      break;
  }
  return "decaimento";
}

// Sentences come in a fixed order, first what was left out of the file, then what the fit flagged.
// Several flags promise that a matching optional is set, since it is dereferenced without a check.
std::vector<std::string> warning_texts(const FitReport& r) {
  std::vector<std::string> texts;
  if (r.file.impossible > 0) {
    texts.push_back(std::to_string(r.file.impossible) +
                    (r.file.impossible == 1 ? " leitura impossível foi deixada"
                                            : " leituras impossíveis foram deixadas") +
                    " de fora (a primeira na linha " + std::to_string(r.file.first_impossible) +
                    ": " + quoted(r.file.first_impossible_text) + ").");
  }
  if (r.file.ceiling) {
    // Relies on the layout of format_logger_time: the clock time is the five characters from index
    // 11. A text shorter than 11 characters would make substr throw.
    const auto clock = [](LoggerTime time) { return format_logger_time(time).substr(11, 5); };
    texts.push_back("leituras no teto do sensor (" + shortest(r.file.ceiling->level) + " ppm) de " +
                    clock(r.file.ceiling->from) + " a " + clock(r.file.ceiling->to) +
                    " foram deixadas de fora.");
  }
  const FitWarnings& w = r.fit.warnings;
  // Whoever raises this flag must set both half-window estimates.
  if (w.lambda_changes) {
    texts.push_back("a ventilação muda dentro da janela: a primeira metade dá λ = " +
                    estimate_text(*w.first_half, 3, " trocas/h") +
                    " e a segunda λ = " + estimate_text(*w.second_half, 3, " trocas/h") + ".");
  }
  // plateau_start_hours has to be set with this flag. It is worded as 3/λ, so λ = 0.5 per hour
  // means 6.00 h; an exponential approach then has about 5 % of its gap left.
  if (w.plateau_not_reached) {
    texts.push_back("o patamar não foi alcançado: a janela acaba antes de 3/λ = " +
                    fixed(*r.fit.plateau_start_hours, 2) +
                    " h após o início; o nível é o da curva ajustada.");
  }
  // The flag is decided elsewhere and the 10 stands here just as wording, as does the 350 ppm
  // below; a changed threshold must be changed in the sentence too.
  if (w.few_points) texts.push_back("menos de 10 leituras na janela.");
  // Doubles as flag and value: when set, it holds the 2/λ hours printed in the sentence.
  if (w.short_window) {
    texts.push_back("a janela é curta demais para um intervalo confiável (" +
                    std::to_string(r.window.size()) +
                    " leituras; 2/λ = " + fixed(*w.short_window, 2) + " h).");
  }
  if (w.low_baseline) {
    texts.push_back(
        "o sensor marca menos de 350 ppm por uma hora inteira; sua linha de base pode estar "
        "errada.");
  }
  if (w.drift) {
    texts.push_back("as leituras derivam " + fixed(*w.drift, 1) +
                    " ppm/h além do que a curva explica (deriva do sensor?).");
  }
  return texts;
}

std::string report_text(const FitReport& r) {
  const VentilationFit& fit = r.fit;
  std::string text = "Ajuste da ventilação: ";
  text += method_word(fit.method);
  text += "\nLeituras: " + std::to_string(r.file.series.points.size());
  // Remarks are gathered first and joined later, so the parentheses appear only if there is at
  // least one.
  std::vector<std::string> notes;
  if (r.file.series.repeated_times > 0) {
    notes.push_back(std::to_string(r.file.series.repeated_times) +
                    (r.file.series.repeated_times == 1 ? " horário repetido descartado"
                                                       : " horários repetidos descartados"));
  }
  if (r.file.without_reading > 0) {
    notes.push_back(
        std::to_string(r.file.without_reading) +
        (r.file.without_reading == 1 ? " linha sem leitura de CO₂" : " linhas sem leitura de CO₂") +
        ", a primeira na linha " + std::to_string(r.file.first_without_reading));
  }
  const auto& gaps = r.file.series.gaps;
  if (!gaps.empty()) {
    std::string gap_text =
        std::to_string(gaps.size()) + (gaps.size() == 1 ? " lacuna" : " lacunas");
    // Lists at most five gaps, though the count before them is the full one: with 7 gaps the text
    // says "7 lacunas", gives five intervals and ends in ", …".
    for (std::size_t i = 0; i < gaps.size() && i < 5; ++i) {
      gap_text += i == 0 ? ": " : ", ";
      gap_text += "de " + format_logger_time(gaps[i].from) + " a " + format_logger_time(gaps[i].to);
    }
    if (gaps.size() > 5) gap_text += ", …";
    notes.push_back(gap_text);
  }
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // The first remark opens the parenthesis and later ones follow a semicolon; the closing one is
    // added under the matching non-empty test.
    text += i == 0 ? " (" : "; ";
    text += notes[i];
  }
  if (!notes.empty()) text += ')';
  // The ends shown come from time(), while the length is the difference of instant(), so the
  // length is not worked out from the two printed times.
  text += "\nJanela: " + format_logger_time(r.window.front().time()) + " a " +
          format_logger_time(r.window.back().time()) + " (" +
          duration_text(r.window.back().instant() - r.window.front().instant());
  if (r.automatic_window) {
    text +=
        "; automática: a queda mais longa da mediana de 5 minutos acima do CO₂ externo + 50 "
        "ppm";
  }
  text += ")\nPontos na janela: " + std::to_string(r.window.size());
  text += "\nCO₂ externo: ";
  // A level fitted together with λ takes the place of the report's own co2_external, and the
  // remark on the automatic choice is then left out.
  if (const auto& outdoor = fit.co2_external_fitted) {
    text += fixed(outdoor->value, 1) + " ppm (IC 95 %: " + fixed(outdoor->low, 1) + " a " +
            fixed(outdoor->high, 1) + "; ajustado com λ)";
  } else {
    text += fixed(r.co2_external, 1) + " ppm";
    if (r.co2_external_automatic) text += " (automático: a menor média de 60 minutos)";
  }
  text += '\n';

  // This method must come with steady_level set, as it is dereferenced unchecked.
  if (fit.method == FitMethod::steady_state) {
    text += "Nível estacionário: " + fixed(*fit.steady_level, 1) + " ppm";
    // plateau_first is an index into the window. When the plateau was not reached, the start is
    // not shown here, since it would contradict the warning.
    if (fit.plateau_first && !fit.warnings.plateau_not_reached) {
      text += " (patamar desde " + format_logger_time(r.window[*fit.plateau_first].time()) +
              ", 3/λ = " + fixed(*fit.plateau_start_hours, 2) + " h após o início)";
    }
    text += '\n';
    if (fit.approach_lambda) {
      text += "λ da subida ao patamar: " + fixed(*fit.approach_lambda, 3) + " trocas/h\n";
    }
  }
  // ach_base must be set whenever lambda is. Without lambda, the steady state explains that the
  // volume is lacking, and the other methods print no line.
  if (fit.lambda) {
    text += "λ: " + estimate_text(*fit.lambda, 3, " trocas/h");
    if (fit.method == FitMethod::steady_state) text += " pelo nível estacionário";
    text += "; ACH base (sala fechada, ar-condicionado desligado): " + fixed(*fit.ach_base, 3) +
            " trocas/h\n";
  } else if (fit.method == FitMethod::steady_state) {
    text += "λ: sem --volume, só o ar externo por pessoa\n";
  }
  if (fit.method == FitMethod::mass_balance) {
    // A fitted generation is shown with its interval. Otherwise the figure used is shown beside
    // its inputs, so occupants and volume must both be set on that path.
    if (fit.generation) {
      text += "Geração de CO₂ ajustada: " + estimate_text(*fit.generation, 1, " ppm/h") + '\n';
    } else {
      text += "Geração de CO₂: " + fixed(fit.generation_used, 1) + " ppm/h (" +
              shortest(*r.occupants) + " ocupantes a " + shortest(r.co2_rate) + " L/h em " +
              shortest(*r.volume) + " m³)\n";
    }
  }
  if (fit.r_squared) text += "R²: " + fixed(*fit.r_squared, 4) + '\n';
  if (fit.outdoor_air_per_person) {
    text += "Ar externo por pessoa: " + fixed(*fit.outdoor_air_per_person, 2) + " L/s\n";
  }
  for (const std::string& warning : r.warnings) text += "Aviso: " + warning + '\n';
  return text;
}

std::string report_json(const FitReport& r) {
  const VentilationFit& fit = r.fit;
  std::string out = "{";
  // The opening brace alone makes the size 1, so the first key gets no comma and later ones do.
  // This works just for the outer object, which is why the arrays and the gap objects place their
  // own commas.
  const auto key = [&](std::string_view name) {
    if (out.size() > 1) out += ',';
    append_json_string(out, name);
    out += ':';
  };
  // A missing value still writes its key, so the set of keys does not depend on the method.
  const auto number = [&](std::string_view name, std::optional<double> value) {
    key(name);
    append_json_number(out, value);
  };
  const auto text = [&](std::string_view name, std::string_view value) {
    key(name);
    append_json_string(out, value);
  };
  text("metodo", method_key(fit.method));
  number("leituras", static_cast<double>(r.file.series.points.size()));
  number("horarios_repetidos", static_cast<double>(r.file.series.repeated_times));
  number("linhas_sem_leitura", static_cast<double>(r.file.without_reading));
  key("lacunas");
  out += '[';
  // All gaps are listed here, without the limit of five in the text report.
  for (std::size_t i = 0; i < r.file.series.gaps.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"de\":";
    append_json_string(out, format_logger_time(r.file.series.gaps[i].from));
    out += ",\"ate\":";
    append_json_string(out, format_logger_time(r.file.series.gaps[i].to));
    out += '}';
  }
  out += ']';
  text("janela_de", format_logger_time(r.window.front().time()));
  text("janela_ate", format_logger_time(r.window.back().time()));
  key("janela_automatica");
  out += r.automatic_window ? "true" : "false";
  number("pontos", static_cast<double>(r.window.size()));
  number("co2_externo_ppm", r.co2_external);
  // The bounds exist only for a fitted outdoor level and are null otherwise. The explicit optional
  // is needed because a plain double and nullopt have no common type in a conditional.
  number("co2_externo_ic95_min", fit.co2_external_fitted
                                     ? std::optional<double>(fit.co2_external_fitted->low)
                                     : std::nullopt);
  number("co2_externo_ic95_max", fit.co2_external_fitted
                                     ? std::optional<double>(fit.co2_external_fitted->high)
                                     : std::nullopt);
  key("co2_externo_automatico");
  out += r.co2_external_automatic ? "true" : "false";
  // Writes three keys per estimate: lambda_trocas_h, for example, is followed by
  // lambda_trocas_h_ic95_min and lambda_trocas_h_ic95_max. All three are null when there is no
  // estimate.
  const auto interval = [&](std::string_view name, const std::optional<Estimate>& e) {
    number(name, e ? std::optional<double>(e->value) : std::nullopt);
    number(std::string(name) + "_ic95_min", e ? std::optional<double>(e->low) : std::nullopt);
    number(std::string(name) + "_ic95_max", e ? std::optional<double>(e->high) : std::nullopt);
  };
  interval("lambda_trocas_h", fit.lambda);
  number("ach_base", fit.ach_base);
  interval("geracao_ajustada_ppm_h", fit.generation);
  // For a decay the key holds null, not whatever number generation_used carries.
  number("geracao_ppm_h", fit.method == FitMethod::decay
                              ? std::optional<double>()
                              : std::optional<double>(fit.generation_used));
  number("r2", fit.r_squared);
  number("ar_externo_l_s_pessoa", fit.outdoor_air_per_person);
  number("co2_estacionario_ppm", fit.steady_level);
  number("lambda_subida_trocas_h", fit.approach_lambda);
  key("avisos");
  out += '[';
  for (std::size_t i = 0; i < r.warnings.size(); ++i) {
    if (i > 0) out += ',';
    append_json_string(out, r.warnings[i]);
  }
  out += "]}\n";
  return out;
}

std::string series_text(std::span<const LoggerPoint> window, const std::vector<double>& modelled) {
  std::string out = "horario,medido_ppm,modelado_ppm\n";
  for (std::size_t i = 0; i < window.size(); ++i) {
    out += format_logger_time(window[i].time());
    out += ',';
    append_double(out, window[i].co2);
    out += ',';
    // Readings and modelled values pair up by index. Where modelled is shorter, the last field
    // stays empty but its comma is already written, so the row keeps three columns.
    if (i < modelled.size()) append_double(out, modelled[i]);
    out += '\n';
  }
  return out;
}

std::string failure_text(FitFailure failure, std::span<const LoggerPoint> window) {
  switch (failure) {
    case FitFailure::flat:
      // The readings are all alike here, so the first stands for them; the test keeps front() from
      // being called on an empty window.
      return "Erro: As leituras da janela não variam (" +
             shortest(window.empty() ? 0 : window.front().co2) +
             " ppm do começo ao fim); não há curva a ajustar.";
    case FitFailure::rising:
      return "Erro: A concentração sobe na janela; o decaimento precisa de uma queda.";
    case FitFailure::too_few_points:
      return "Erro: A janela tem menos de 3 leituras.";
    // Both kinds share a sentence that names the two options, whichever of them is lacking.
    case FitFailure::needs_occupants:
    case FitFailure::needs_volume:
      return "Erro: O método precisa de --ocupantes e --volume.";
    case FitFailure::no_excess:
      return "Erro: As leituras da janela não passam do CO₂ externo.";
    case FitFailure::no_fit:
      break;
  }
  return "Erro: O ajuste não achou uma curva que explique as leituras.";
}

}  // namespace orvasta::import
