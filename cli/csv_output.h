#pragma once
// The dialect of the CSV files the program writes, which --saida-csv chooses: the batch's
// output and the series files alike.

#include <optional>
#include <string>
#include <string_view>

namespace orvasta::cli {

enum class OutputDialect {
  as_input,   // the batch's: its input's; any other CSV: comma
  comma,      // commas and decimal points
  semicolon,  // semicolons and decimal commas, after a byte order mark
};

// --saida-csv's word: virgula or ponto-e-virgula, with or without the accent.
std::optional<OutputDialect> read_output_dialect(std::string_view word);

// What a CSV file in `dialect` starts with: for semicolon, the byte order mark that tells a
// spreadsheet the file is UTF-8 (so it reads the accents, and the separator its locale uses).
std::string_view csv_start(OutputDialect dialect);

// `csv`, made of numbers and times with commas between fields and decimal points (no quotes
// and no text holds either), written in `dialect`: for semicolon, every comma a semicolon and
// every point a decimal comma.
void to_dialect(std::string& csv, OutputDialect dialect);

}  // namespace orvasta::cli
