#include "cli/scenario_row.h"

#include <cmath>
#include <variant>

#include "cli/csv.h"

namespace orvasta::cli {
namespace {

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

// Lower case, with the accented letters of the mode and flag words folded to plain ones (ú, Ú,
// ã, Ã in UTF-8); anything else is kept, so it cannot match.
std::string fold(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\xC3' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '\xBA' || next == '\x9A') {
        folded += 'u';
        ++i;
        continue;
      }
      if (next == '\xA3' || next == '\x83') {
        folded += 'a';
        ++i;
        continue;
      }
    }
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20 || c == 0x7f) {
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xf];
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence is copied; any other byte becomes U+FFFD, so the output is
    // always valid JSON.
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, lowest = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, lowest = 0x10000;
    }
    bool valid = length > 0 && i + length <= text.size();
    std::uint32_t code = length > 0 ? (c & (0x7f >> length)) : 0;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      valid = (byte & 0xC0) == 0x80;
      code = (code << 6) | (byte & 0x3f);
    }
    valid = valid && code >= lowest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += "\\ufffd";
      ++i;
    }
  }
  out += '"';
}

void append_json_number(std::string& out, std::optional<double> value) {
  if (value && std::isfinite(*value)) {
    append_double(out, *value);
  } else {
    out += "null";
  }
}

void append_optional(std::string& out, std::optional<double> value) {
  if (value) append_double(out, *value);
}

}  // namespace

std::string_view input_column_name(std::size_t column) {
  if (column == mode_column) return mode_name;
  if (column == ac_column) return ac_name;
  return field_names[all_fields[column]];
}

std::optional<SimulationMode> read_mode(std::string_view text) {
  const std::string word = fold(trim(text));
  if (word == "acumulo") return SimulationMode::acumulo;
  if (word == "dispersao") return SimulationMode::dispersao;
  return std::nullopt;
}

std::string_view mode_word(SimulationMode mode) {
  return mode == SimulationMode::dispersao ? "dispersao" : "acumulo";
}

std::optional<bool> read_ac(std::string_view text) {
  const std::string word = fold(trim(text));
  if (word == "sim" || word == "1") return true;
  if (word == "nao" || word == "0") return false;
  return std::nullopt;
}

ScenarioTexts default_scenario_texts() {
  ScenarioTexts texts;
  for (const Field field : all_fields) texts.fields[field] = default_field_texts[field];
  return texts;
}

Figures derive_figures(const ScenarioInputs& inputs, const SimulationResult& result,
                       double limit_ppm) {
  Figures figures;
  figures.co2_final = result.co2_final;

  const double* const co2 = result.co2.data();
  const std::size_t count = result.co2.size();
  double highest = co2[0];
  bool any_nan = false;
  std::size_t first_at_limit = count;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = co2[i];
    any_nan |= value != value;
    if (value > highest) highest = value;
    if (first_at_limit == count && value >= limit_ppm) first_at_limit = i;
  }
  figures.co2_max = any_nan ? std::nan("") : highest;
  if (first_at_limit < count) figures.minutes_to_limit = static_cast<std::int64_t>(first_at_limit);

  const double ach = result.ach_adjusted;
  if (ach > 0 && ach < 120) {
    figures.co2_steady = inputs.co2_external + result.co2_generation_rate / ach;
  }
  if (inputs.occupants != 0) {
    figures.outdoor_air_per_person =
        inputs.volume * ach * 1000 / 3600 / static_cast<double>(inputs.occupants);
  }
  return figures;
}

Evaluation evaluate(const ScenarioTexts& texts, double limit_ppm) {
  Evaluation evaluation;
  SimulationMode mode = SimulationMode::acumulo;
  bool ac_on = false;
  if (!texts.mode.empty()) {
    const auto read = read_mode(texts.mode);
    if (!read) {
      evaluation.error = mode_error_message;
      return evaluation;
    }
    mode = *read;
  }
  if (!texts.ac.empty()) {
    const auto read = read_ac(texts.ac);
    if (!read) {
      evaluation.error = ac_error_message;
      return evaluation;
    }
    ac_on = *read;
  }
  auto parsed = parse_inputs(texts.fields, mode, ac_on);
  if (const auto* error = std::get_if<ScenarioError>(&parsed)) {
    evaluation.error = error->message;
    return evaluation;
  }
  evaluation.inputs = std::get<ScenarioInputs>(parsed);
  if (const auto refusal = check_runnable(evaluation.inputs)) {
    evaluation.error = refusal->message;
    return evaluation;
  }
  evaluation.result = run_model(evaluation.inputs);
  evaluation.figures = derive_figures(evaluation.inputs, evaluation.result, limit_ppm);
  return evaluation;
}

ReportRow report_row(const ScenarioTexts& texts, const Evaluation& evaluation) {
  ReportRow row;
  for (std::size_t i = 0; i < field_count; ++i) row.inputs[i] = texts.fields[all_fields[i]];
  // The mode and the flag as the words they read as; a text that does not read stays as given.
  const auto mode =
      texts.mode.empty() ? std::optional(SimulationMode::acumulo) : read_mode(texts.mode);
  row.inputs[mode_column] = mode ? std::string(mode_word(*mode)) : texts.mode;
  const auto ac = texts.ac.empty() ? std::optional(false) : read_ac(texts.ac);
  row.inputs[ac_column] = ac ? std::string(ac_word(*ac)) : texts.ac;
  if (evaluation.error.empty()) {
    row.figures = evaluation.figures;
  } else {
    row.error = evaluation.error;
  }
  return row;
}

void append_header_csv(std::string& out) {
  for (std::size_t i = 0; i < input_column_count; ++i) {
    out += input_column_name(i);
    out += ',';
  }
  for (std::size_t i = 0; i < result_column_names.size(); ++i) {
    if (i > 0) out += ',';
    out += result_column_names[i];
  }
  out += '\n';
}

void append_row_csv(std::string& out, const ReportRow& row) {
  for (const std::string& input : row.inputs) {
    append_csv_field(out, input);
    out += ',';
  }
  if (row.figures) {
    const Figures& f = *row.figures;
    append_double(out, f.co2_final);
    out += ',';
    append_double(out, f.co2_max);
    out += ',';
    append_optional(out, f.co2_steady);
    out += ',';
    if (f.minutes_to_limit) out += std::to_string(*f.minutes_to_limit);
    out += ',';
    append_optional(out, f.outdoor_air_per_person);
    out += ',';
  } else {
    out += ",,,,,";
  }
  append_csv_field(out, row.error);
  out += '\n';
}

void append_row_json(std::string& out, const ReportRow& row) {
  out += '{';
  for (std::size_t i = 0; i < input_column_count; ++i) {
    append_json_string(out, input_column_name(i));
    out += ':';
    append_json_string(out, row.inputs[i]);
    out += ',';
  }
  const auto key = [&](std::size_t i) {
    append_json_string(out, result_column_names[i]);
    out += ':';
  };
  const std::optional<Figures>& f = row.figures;
  key(0);
  append_json_number(out, f ? std::optional(f->co2_final) : std::nullopt);
  out += ',';
  key(1);
  append_json_number(out, f ? std::optional(f->co2_max) : std::nullopt);
  out += ',';
  key(2);
  append_json_number(out, f ? f->co2_steady : std::nullopt);
  out += ',';
  key(3);
  if (f && f->minutes_to_limit) {
    out += std::to_string(*f->minutes_to_limit);
  } else {
    out += "null";
  }
  out += ',';
  key(4);
  append_json_number(out, f ? f->outdoor_air_per_person : std::nullopt);
  out += ',';
  key(5);
  if (row.error.empty()) {
    out += "null";
  } else {
    append_json_string(out, row.error);
  }
  out += "}\n";
}

}  // namespace orvasta::cli
