#include "import/header_match.h"

#include <algorithm>
#include <utility>

#include "import/errors.h"
#include "import/text.h"

namespace orvasta::import {
namespace {

// A header name as it is matched: without case, accents, white space at either end or what
// stands between its words.
std::u32string header_key(std::string_view name) {
  return fold_name(name, NameFolding{.words = true});
}

std::size_t edit_distance(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string_view without_white_ends(std::string_view text) {
  static constexpr std::string_view white[] = {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF",
                                               "\xE2\x80\x87"};
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const std::string_view w : white) {
      if (text.starts_with(w)) text.remove_prefix(w.size()), trimmed = true;
      if (text.ends_with(w)) text.remove_suffix(w.size()), trimmed = true;
    }
  }
  return text;
}

// A name split into its words and the unit in parentheses at its end, if any: "Volume (m³):"
// is "Volume" in "m³".
struct NameParts {
  std::string_view words;
  std::optional<std::string_view> unit;
};

NameParts name_parts(std::string_view name) {
  name = without_white_ends(name);
  if (name.ends_with(':')) name = without_white_ends(name.substr(0, name.size() - 1));
  if (!name.ends_with(')')) return {name, std::nullopt};
  const std::size_t open = name.rfind('(');
  if (open == std::string_view::npos) return {name, std::nullopt};
  return {name.substr(0, open), without_white_ends(name.substr(open + 1, name.size() - open - 2))};
}

// A unit as it is compared: folded as a name, without its spaces, m³ also as m3 and m² as m2.
std::u32string unit_key(std::string_view unit) {
  std::u32string key = fold_name(unit);
  std::u32string out;
  for (char32_t code : key) {
    if (code == U' ' || code == U'\t') continue;
    if (code == 0xB3) code = U'3';
    if (code == 0xB2) code = U'2';
    out += code;
  }
  return out;
}

// Every name a column goes by, as matched: its own, and its labels without their units.
struct ColumnNames {
  std::vector<std::u32string> own;
  std::vector<std::pair<std::u32string, std::size_t>> all;  // a name and its column
  std::vector<std::u32string> units;
};

ColumnNames column_names(std::span<const HeaderColumn> columns) {
  ColumnNames names;
  for (std::size_t column = 0; column < columns.size(); ++column) {
    names.own.push_back(header_key(columns[column].name));
    names.all.emplace_back(names.own.back(), column);
    names.units.push_back(unit_key(columns[column].unit));
    for (const std::string_view label : columns[column].labels) {
      names.all.emplace_back(header_key(name_parts(label).words), column);
    }
  }
  return names;
}

std::optional<std::size_t> column_named(const ColumnNames& names, const std::u32string& key) {
  for (const auto& [name, column] : names.all) {
    if (name == key) return column;
  }
  return std::nullopt;
}

std::string unknown_column(const HeaderRules& rules, const ColumnNames& names,
                           std::string_view name) {
  const std::u32string key = header_key(name);
  const std::size_t most = rules.max_suggestion_distance;
  std::string message = "Erro: Coluna desconhecida no cabeçalho: " + quoted(name);
  std::optional<std::size_t> nearest;
  std::size_t nearest_distance = most + 1;
  for (std::size_t k = 0; k < names.own.size(); ++k) {
    const std::u32string& known = names.own[k];
    // Beyond the largest distance allowed, the exact distance does not matter.
    if (key.size() > known.size() + most || known.size() > key.size() + most) continue;
    const std::size_t distance = edit_distance(key, known);
    if (distance < nearest_distance && 3 * distance <= known.size()) {
      nearest = k;
      nearest_distance = distance;
    }
  }
  if (nearest) {
    message += "; a mais próxima é ";
    message += quoted(rules.columns[*nearest].name);
  }
  message += '.';
  return message;
}

std::string wrong_unit(const HeaderRules& rules, std::string_view name, std::string_view unit,
                       const HeaderColumn& column) {
  std::string message = "Erro: A coluna " + quoted(name) + " está em " + shown(unit) + "; " +
                        std::string(rules.reader) + " lê " + std::string(column.noun);
  message += column.unit.empty() ? std::string(" sem unidade") : " em " + std::string(column.unit);
  message += '.';
  return message;
}

}  // namespace

std::string_view label_unit(std::string_view label) {
  if (label.starts_with("% ")) return "%";
  return name_parts(label).unit.value_or(std::string_view());
}

std::optional<std::string> match_header(const CsvRecord& header, const HeaderRules& rules,
                                        std::vector<std::optional<std::size_t>>& map) {
  if (header.problem == CsvRecord::Problem::too_long) {
    return error_text({.kind = ErrorKind::header_too_long, .count = rules.limit});
  }
  if (header.problem == CsvRecord::Problem::bad_quotes) {
    return error_text({.kind = ErrorKind::header_quotes});
  }
  map.assign(rules.columns.size(), std::nullopt);
  const ColumnNames names = column_names(rules.columns);
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string& name = header.fields[i];
    const NameParts parts = name_parts(name);
    const auto column = column_named(names, header_key(parts.words));
    if (!column) return unknown_column(rules, names, name);
    // A unit that is not the column's would have its numbers read as another size.
    if (parts.unit && unit_key(*parts.unit) != names.units[*column]) {
      return wrong_unit(rules, name, *parts.unit, rules.columns[*column]);
    }
    if (map[*column]) return "Erro: Coluna repetida no cabeçalho: " + quoted(name) + ".";
    map[*column] = i;
  }
  return std::nullopt;
}

}  // namespace orvasta::import
