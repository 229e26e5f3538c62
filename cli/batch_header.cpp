#include "cli/batch_header.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "import/header_match.h"

namespace orvasta::cli {

using namespace orvasta::import;
namespace {

// What each input column is called in the refusal of a unit, in its field's order.
constexpr std::array<std::string_view, input_column_count> column_nouns = {"o volume",
                                                                           "o ACH base",
                                                                           "a área da porta",
                                                                           "a abertura da porta",
                                                                           "a área da janela",
                                                                           "a abertura da janela",
                                                                           "o CO₂ externo",
                                                                           "o CO₂ inicial",
                                                                           "o número de ocupantes",
                                                                           "a taxa de CO₂",
                                                                           "a duração",
                                                                           "o modo",
                                                                           "o ar-condicionado"};

// Every input column, by its own name and its field's labels in the form and in the report.
std::vector<HeaderColumn> batch_columns() {
  std::vector<HeaderColumn> columns;
  for (std::size_t column = 0; column < input_column_count; ++column) {
    HeaderColumn entry{.name = input_column_name(column), .noun = column_nouns[column]};
    if (column < field_count) {
      const Field field = all_fields[column];
      entry.labels = {label_of(field), report_label_of(field)};
      entry.unit = label_unit(label_of(field));
    }
    columns.push_back(std::move(entry));
  }
  return columns;
}

}  // namespace

std::optional<std::string> map_header(const CsvRecord& header, ColumnMap& map) {
  static const std::vector<HeaderColumn> columns = batch_columns();
  const HeaderRules rules{.columns = columns,
                          .reader = "o lote",
                          .limit = header_limit,
                          .max_suggestion_distance = max_suggestion_distance};
  std::vector<std::optional<std::size_t>> found;
  if (auto problem = match_header(header, rules, found)) return problem;
  std::copy(found.begin(), found.end(), map.begin());
  return std::nullopt;
}

}  // namespace orvasta::cli
