#include "model/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <system_error>

namespace orvasta {
namespace {

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_word[i]) return false;
  }
  return true;
}

// Reads a run of digits in which single underscores may stand between two digits, appending
// the digits alone to `out`. Returns the number of digits read; 0 when no run starts at `pos`.
// A stray underscore (leading, trailing or doubled) leaves `pos` on it, so the caller fails.
std::size_t read_digit_run(std::string_view text, std::size_t& pos, std::string& out) {
  std::size_t count = 0;
  while (pos < text.size()) {
    if (is_digit(text[pos])) {
      out.push_back(text[pos]);
      ++pos;
      ++count;
    } else if (text[pos] == '_' && count > 0 && pos + 1 < text.size() && is_digit(text[pos + 1])) {
      ++pos;
    } else {
      break;
    }
  }
  return count;
}

// The powers of ten a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The most common texts by far, digits with or without a point and a fraction: their value
// when both their digits, as a whole number, and the power of ten of the fraction are exact as
// doubles, for then one correctly rounded division gives the double nearest to the decimal,
// the value from_chars gives. None for any other text, which the full reading takes.
std::optional<double> read_plain_decimal(std::string_view text) {
  std::uint64_t digits = 0;
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i < text.size() && is_digit(text[i]); ++i, ++count) {
    digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (count == 18) return std::nullopt;  // 19 digits could pass 2^64
  }
  std::size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && is_digit(text[i]); ++i, ++count, ++fraction) {
      digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
      if (count == 18) return std::nullopt;
    }
    if (fraction == 0) return std::nullopt;
  }
  if (i != text.size() || count == 0 || digits > (std::uint64_t{1} << 53) ||
      fraction >= std::size(exact_powers_of_ten)) {
    return std::nullopt;
  }
  const double whole = static_cast<double>(digits);
  return fraction == 0 ? whole : whole / exact_powers_of_ten[fraction];
}

}  // namespace

std::string_view trim_ascii_space(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<double> read_real(std::string_view text) {
  text = trim_ascii_space(text);
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::string_view word = text.substr(pos);
  if (equals_ignoring_ascii_case(word, "inf") || equals_ignoring_ascii_case(word, "infinity")) {
    const double inf = std::numeric_limits<double>::infinity();
    return negative ? -inf : inf;
  }
  if (equals_ignoring_ascii_case(word, "nan")) {
    return std::numeric_limits<double>::quiet_NaN();
  }

  if (const auto plain = read_plain_decimal(text.substr(pos))) return negative ? -*plain : *plain;

  // The cleaned number: digits, point and exponent without sign or underscores.
  std::string clean;
  clean.reserve(text.size());
  const std::size_t int_digits = read_digit_run(text, pos, clean);
  std::size_t frac_digits = 0;
  if (pos < text.size() && text[pos] == '.') {
    clean.push_back('.');
    ++pos;
    frac_digits = read_digit_run(text, pos, clean);
  }
  if (int_digits == 0 && frac_digits == 0) return std::nullopt;

  // Decimal exponent, saturated far beyond any double's range; needed only to tell an
  // overflow from an underflow below.
  long long exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    clean.push_back('e');
    ++pos;
    bool exponent_negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      exponent_negative = text[pos] == '-';
      clean.push_back(text[pos]);
      ++pos;
    }
    const std::size_t exponent_start = clean.size();
    if (read_digit_run(text, pos, clean) == 0) return std::nullopt;
    for (std::size_t i = exponent_start; i < clean.size(); ++i) {
      exponent = std::min(exponent * 10 + (clean[i] - '0'), 1'000'000'000LL);
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (pos != text.size()) return std::nullopt;

  double value = 0;
  const char* first = clean.data();
  const char* last = clean.data() + clean.size();
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value unset when the nearest double is zero or infinite. The
    // position of the first non-zero digit tells which: 10^magnitude is the leading digit's
    // place value.
    long long magnitude = 0;
    std::size_t i = 0;
    long long place = static_cast<long long>(int_digits) - 1;
    for (; i < clean.size() && clean[i] != 'e'; ++i) {
      if (clean[i] == '.') continue;
      if (clean[i] != '0') break;
      --place;
    }
    magnitude = place + exponent;
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != last) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<std::int64_t> read_whole(std::string_view text) {
  text = trim_ascii_space(text);
  std::size_t pos = 0;
  std::string clean;
  clean.reserve(text.size() + 1);
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') clean.push_back('-');
    ++pos;
  }
  if (read_digit_run(text, pos, clean) == 0 || pos != text.size()) return std::nullopt;
  std::int64_t value = 0;
  const char* last = clean.data() + clean.size();
  const auto [end, ec] = std::from_chars(clean.data(), last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

std::string format_two_decimals(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // 309 integer digits at most, a sign, a point and two decimals.
  char buffer[400];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "nan";  // cannot happen: the buffer holds any double
  return std::string(buffer, end);
}

}  // namespace orvasta
