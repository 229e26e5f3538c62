#pragma once
// What can go wrong reading another program's file, as a value: what went wrong, where, and
// the text found there. The words stand once, in error_text; a front end adds only its own
// hint (an option to use, a field to look at).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvasta::import {

enum class ErrorKind {
  read_failed,         // the input could not be read
  empty_input,         // no header
  header_quotes,       // the header's quotes are malformed
  header_too_long,     // the header passes `count` bytes
  record_too_long,     // the record on `line` passes the record limit
  record_quotes,       // the record on `line` has malformed quotes
  column_not_found,    // no column of the header is named `text`
  no_time_column,      // no column of the header names a time
  no_co2_column,       // no column of the header names the CO₂
  unreadable_time,     // the time `text` on `line` reads as no time
  nul_byte,            // a NUL byte on `line`: the input is no text
  bad_utf16,           // an unpaired surrogate or an odd last byte on `line` of a UTF-16 input
  too_many_readings,   // the record has more than `count` readings
  dates_out_of_order,  // ambiguous slash dates in order under neither reading, first on `line`
  field_count,         // the record on `line` has `count` fields, its header `expected`
  not_utf8,            // the record on `line` holds bytes that are not UTF-8
};

struct ImportError {
  ErrorKind kind = ErrorKind::read_failed;
  std::uint64_t line = 0;  // from 1, where a line is named
  std::string text{};      // the text found, where one is named
  std::size_t count = 0;   // a limit, where one is named
  // field_count: the header's fields, and whether the file separates them with commas, where
  // more fields than the header's are most likely a decimal comma left unquoted.
  std::size_t expected = 0;
  bool comma_separated = false;
};

// The sentence that tells the error, "Erro: ..." and its period, with `hint` just before the
// period (": <reason>" for a read, "; indique-a com --coluna-tempo" for a column, " (use
// --formato-data)" for a time).
std::string error_text(const ImportError& error, std::string_view hint = {});

// What a reader tells of a file it did read, as a value: the front end shows it as a warning.
enum class NoteKind {
  clock_back,       // the clock goes back an hour on `line`, the readings still in order
  clock_ahead,      // the clock jumps ahead an hour on `line`
  ambiguous_dates,  // no rule told day/month from month/day; read as day/month
  footer,           // the lines from `line` to `last_line` follow the last reading, left out
};

struct ImportNote {
  NoteKind kind = NoteKind::ambiguous_dates;
  std::uint64_t line = 0;  // from 1, where a line is named
  std::uint64_t last_line = 0;
};

// The whole "Aviso: ..." sentence.
std::string note_text(const ImportNote& note);

// What a front end tells of a file's encoding when it is not UTF-8.
inline constexpr std::string_view windows_1252_note =
    "Aviso: o arquivo não está em UTF-8; lido como Windows-1252.";
inline constexpr std::string_view utf16_note = "Aviso: o arquivo está em UTF-16; lido como tal.";

}  // namespace orvasta::import
