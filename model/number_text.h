#pragma once
// Reading and writing numbers as the form shows them: always with a decimal point,
// whatever the locale of the process.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvasta {

// `text` without the ASCII white space (space, tab, line feed, carriage return, vertical tab,
// form feed) at either end, which every reading here ignores.
std::string_view trim_ascii_space(std::string_view text);

// A real number: optional sign, then a decimal number (digits with an optional point and
// fraction, or a point and digits, then an optional exponent) or one of inf, infinity, nan
// in any case. Single underscores may stand between two digits. ASCII white space at either
// end is ignored. The value is the double nearest to the decimal written, so "1e400" reads as
// inf and "1e-400" as 0.
std::optional<double> read_real(std::string_view text);

// A whole number: optional sign and decimal digits (single underscores between digits,
// leading zeros allowed), in the range of a 64-bit signed integer.
std::optional<std::int64_t> read_whole(std::string_view text);

// Fixed point with exactly two decimals, correctly rounded (half to even on the exact value),
// "-0.00" for a negative value that rounds to zero, and "nan", "inf", "-inf".
std::string format_two_decimals(double value);

}  // namespace orvasta
