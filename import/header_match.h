#pragma once
// A CSV header's names matched to the columns a reader takes: without case, accents (and the
// subscript in CO₂), white space at either end (no-break spaces too) or whether spaces, hyphens
// or underscores stand between their words; a column also goes by its other names (the form's
// and the report's labels), with or without their colon, and a unit in parentheses at the end
// of a name must be the column's own. The batch and the schedule read their headers by it.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/csv.h"

namespace orvasta::import {

struct HeaderColumn {
  std::string_view name{};  // its own name, the one a refusal suggests
  // The other names it goes by, each with the unit in parentheses it may end in.
  std::vector<std::string_view> labels{};
  std::string_view unit{};  // the unit it is read in; empty: none
  std::string_view noun{};  // what the refusal of a unit calls it: "o volume"
};

struct HeaderRules {
  std::span<const HeaderColumn> columns{};
  std::string_view reader{};  // who reads the columns, in the refusal of a unit: "o lote"
  // A header longer than this many bytes is refused as soon as it is seen to be.
  std::size_t limit = std::size_t{1} << 16;
  // A name that matches none is refused with the nearest column's name when it is within this
  // many edits of it and within a third of its length.
  std::size_t max_suggestion_distance = 2;
};

// The unit a label carries: in parentheses at its end ("Volume (m³):" is in m³), or the % it
// starts with; empty for none.
std::string_view label_unit(std::string_view label);

// Where each column stands in the header (none for a column it leaves out), in the rules'
// order, in `map`; or the whole "Erro: ..." sentence when a name matches no column, names one
// twice or gives it another unit, or the header is unreadable.
std::optional<std::string> match_header(const CsvRecord& header, const HeaderRules& rules,
                                        std::vector<std::optional<std::size_t>>& map);

}  // namespace orvasta::import
