#pragma once
// The batch's header: each of its names matched to an input column, or the message that
// refuses it.

#include <optional>
#include <string>

#include "cli/batch.h"
#include "import/csv.h"

namespace orvasta::cli {

// Fills `map` with where each column stands in the header; the message when a name matches no
// column, names one twice or gives it another unit, or the header is unreadable.
std::optional<std::string> map_header(const import::CsvRecord& header, ColumnMap& map);

}  // namespace orvasta::cli
