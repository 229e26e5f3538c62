#pragma once
// Reading and writing CSV as RFC 4180 has it: comma separators, fields quoted with double
// quotes, a doubled quote inside a quoted field. Numbers are never read or written here.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace orvasta::cli {

struct CsvRecord {
  enum class Problem {
    none,
    bad_quotes,  // a quote inside an unquoted field, text after a closing quote, or no closing
    too_long,    // longer than the reader's record limit; its fields are dropped
  };
  std::vector<std::string> fields;
  std::uint64_t line = 0;  // the line the record starts on, from 1
  Problem problem = Problem::none;
};

// Streams records out of a byte stream; holds one buffer and one record at a time, so memory
// stays bounded by the record limit whatever the size of the input. Records end at an unquoted
// LF, CR LF or lone CR; a line break inside quotes belongs to the field. Lines are counted as a
// text editor shows them: LF, CR LF and a lone CR each end one, inside quotes or not. Empty
// lines are no records. A UTF-8 byte order mark at the very start is skipped.
class CsvReader {
 public:
  static constexpr std::size_t default_record_limit = std::size_t{1} << 20;  // bytes
  static constexpr std::size_t default_buffer_size = std::size_t{1} << 16;   // bytes

  explicit CsvReader(std::istream& in, std::size_t record_limit = default_record_limit,
                     std::size_t buffer_size = default_buffer_size);

  // Reads the next record into `record`; false at the end of the input (or on a read error,
  // which failed() then tells).
  bool next(CsvRecord& record);
  // As next(), with `limit` in place of the record limit, and a record past it ends the reading
  // right there, its problem too_long: what follows is never read, so the reader is done.
  bool next_within(CsvRecord& record, std::size_t limit);
  bool failed() const { return failed_; }

 private:
  bool read(CsvRecord& record, std::size_t limit, bool stop_at_limit);
  int get();   // the next byte, or -1 at the end
  int peek();  // the next byte without taking it, or -1

  std::istream& in_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t record_limit_;
  std::uint64_t line_ = 1;
  bool started_ = false;
  bool failed_ = false;
};

// Appends one field, quoted when it holds a comma, a quote or a line break, or starts with a
// byte order mark.
void append_csv_field(std::string& out, std::string_view field);

// Appends a whole record and its LF. A record of one empty field is written as "" so that it
// does not read back as an empty line.
void append_csv_record(std::string& out, const std::vector<std::string>& fields);

// Appends the shortest text that reads back as the same double, with a decimal point whatever
// the locale; "inf", "-inf", and "nan" for every NaN.
void append_double(std::string& out, double value);

}  // namespace orvasta::cli
