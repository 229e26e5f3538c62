/*
 * Reads the word of --saida-csv and puts finished CSV text into the dialect it names; as_input
 * passes through unchanged, just as comma does.
 */
#include "cli/csv_output.h"

namespace orvasta::cli {

std::optional<OutputDialect> read_output_dialect(std::string_view word) {
  if (word == "virgula" || word == "vírgula") return OutputDialect::comma;
  if (word == "ponto-e-virgula" || word == "ponto-e-vírgula") return OutputDialect::semicolon;
  return std::nullopt;
}

std::string_view csv_start(OutputDialect dialect) {
  return dialect == OutputDialect::semicolon ? "\xEF\xBB\xBF" : "";
}

void to_dialect(std::string& csv, OutputDialect dialect) {
  if (dialect != OutputDialect::semicolon) return;
  // Each character is changed at most once, so 1.5,2 becomes 1,5;2.
  for (char& c : csv) {
    if (c == ',') {
      c = ';';
    } else if (c == '.') {
      c = ',';
    }
  }
}

}  // namespace orvasta::cli
