#pragma once
// Reading and writing CSV as RFC 4180 has it (fields quoted with double quotes, a doubled
// quote inside a quoted field), in the dialects spreadsheets save: a comma, a semicolon or a
// tab between fields (or the one a first line "sep=X" names), UTF-8 or Windows-1252, with or
// without a byte order mark, or UTF-16 with one. Records come
// out as UTF-8 fields; numbers are never read here, but a number's text with a decimal comma
// is turned into the form's, with a point.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/errors.h"

namespace orvasta::import {

struct CsvRecord {
  enum class Problem {
    none,
    bad_quotes,  // a quote inside an unquoted field, text after a closing quote, or no closing
    too_long,    // longer than the reader's record limit; its fields are dropped
    not_utf8,    // bytes that are not UTF-8 in a file read as UTF-8: each stands as U+FFFD
  };
  std::vector<std::string> fields;
  std::uint64_t line = 0;  // the line the record starts on, from 1
  Problem problem = Problem::none;
};

// Where a record stands in the bytes CsvReader::next_raw() gives; split_record() then gives its
// fields.
struct RawRecord {
  std::uint64_t line = 0;  // the line the record starts on, from 1
  bool too_long = false;   // past the record limit: none of its bytes were kept
  bool not_utf8 = false;   // held bytes that are not UTF-8, each given as U+FFFD
};

enum class TextEncoding { utf8, windows_1252, utf16le, utf16be };

inline bool is_utf16(TextEncoding encoding) {
  return encoding == TextEncoding::utf16le || encoding == TextEncoding::utf16be;
}

// How a file is written: its separator, its encoding and whether it starts with a byte order
// mark (UTF-8's, or UTF-16's, which UTF-16 always has). With a semicolon, a tab or a bar between
// fields, a comma can only be a decimal comma.
struct CsvFormat {
  char separator = ',';
  TextEncoding encoding = TextEncoding::utf8;
  bool byte_order_mark = false;
  // The first line is "sep=X", as spreadsheets write it: it names the separator and is no record.
  bool separator_line = false;
  // Some field of a record after the header, within the first encoding_window bytes, has a
  // comma with a digit on either side (with commas between fields, inside quotes): the file
  // writes decimal commas, so a point in its numbers can only group thousands.
  bool decimal_commas = false;
  bool decimal_comma() const { return separator != ','; }
};

// The encoding is decided from this many bytes at the start of a file (a header longer than
// this is refused by the batch anyway).
inline constexpr std::size_t encoding_window = std::size_t{1} << 16;

// The format of a file from its first bytes (`start`, up to encoding_window of them; `whole`
// when they are the whole file): a byte order mark, UTF-16's (little or big endian) deciding the
// encoding before anything else is looked at, the rest then read as the text it stands for; the
// separator a first line "sep=X" names (X a comma, a semicolon, a tab or a bar), else the one
// that stands most often outside quotes on the first non-empty line, a comma when none does or
// on a tie (then a semicolon before a tab); whether the records after the header write decimal
// commas; without UTF-16's mark, UTF-8 when the bytes after
// the mark are valid UTF-8 (a sequence cut off by the end of `start` counts as valid unless
// `start` is the whole file), else Windows-1252.
CsvFormat detect_csv_format(std::string_view start, bool whole);

// Appends `text`, Windows-1252, as UTF-8. The five bytes Windows-1252 leaves undefined stand
// for the C1 controls of the same value, as the web's decoders read them.
void append_windows_1252_as_utf8(std::string& out, std::string_view text);

// A number's text as the form reads it: a text with one comma and no point has its comma
// turned into a point ("23,3" is "23.3"); any other text stands as it is, so "1.000,5" is
// still refused rather than read as another number.
std::string decimal_point_text(std::string_view text);
// The same into `out`, whose memory is reused.
void assign_decimal_point_text(std::string& out, std::string_view text);
// The reverse, for writing in a decimal-comma dialect: one point and no comma, a comma.
std::string decimal_comma_text(std::string_view text);

// In a file that writes decimal commas (CsvFormat::decimal_commas), a number cell holding a point
// groups thousands when it matches ^[1-9]\d{0,2}(\.\d{3})+(,\d+)?$ ("1.500", "1.000,5"); any
// other point leaves it in doubt, and the cell is refused.
bool groups_thousands(std::string_view text);
// Such a cell as the form reads it: without its points, its decimal comma a point ("1000.5").
void assign_ungrouped(std::string& out, std::string_view text);

// Streams records out of a byte stream; holds one buffer and one record at a time, so memory
// stays bounded by the record limit whatever the size of the input. Records end at an unquoted
// LF, CR LF or lone CR; a line break inside quotes belongs to the field. Lines are counted as a
// text editor shows them: LF, CR LF and a lone CR each end one, inside quotes or not. Empty
// lines are no records. A UTF-8 byte order mark at the very start is skipped; UTF-16's makes
// the input UTF-16, converted to UTF-8 as it is read. With the format detected as UTF-8, the
// text after the first encoding_window bytes is checked as it is read: when those bytes were
// all ASCII, the first byte that is not UTF-8 turns the reading to Windows-1252 from that byte
// on (switched_to_windows_1252() then tells); otherwise each such byte is given as U+FFFD and
// its record's problem is not_utf8, so that no field ever holds bytes that are not UTF-8. A NUL
// byte (a NUL character in UTF-16), an
// unpaired surrogate or an odd last byte of UTF-16 ends the reading: error() then tells where.
class CsvReader {
 public:
  static constexpr std::size_t default_record_limit = std::size_t{1} << 20;  // bytes
  static constexpr std::size_t default_buffer_size = std::size_t{1} << 16;   // bytes

  // The format found from the input's first bytes, as detect_csv_format does.
  struct Detect {};
  static constexpr Detect detect{};

  // Commas, and the bytes as they stand.
  explicit CsvReader(std::istream& in, std::size_t record_limit = default_record_limit,
                     std::size_t buffer_size = default_buffer_size);
  // A format known beforehand (its byte_order_mark is found, not taken; UTF-16's sets the
  // encoding); with separator_line, the first line is skipped.
  CsvReader(std::istream& in, const CsvFormat& format,
            std::size_t record_limit = default_record_limit,
            std::size_t buffer_size = default_buffer_size);
  // The format detected; the first encoding_window bytes are read ahead to decide it.
  CsvReader(std::istream& in, Detect, std::size_t record_limit = default_record_limit,
            std::size_t buffer_size = default_buffer_size);

  // The input's format; with Detect, decided at the first call (of this or of next()), which
  // reads the start of the input. Fields are UTF-8 whatever the encoding: Windows-1252 is
  // converted as it is read, and the record limit counts the converted bytes.
  const CsvFormat& format();

  // Reads the next record into `record`; false at the end of the input (or on a read error,
  // which failed() then tells).
  bool next(CsvRecord& record);
  // As next(), with `limit` in place of the record limit, and a record past it ends the reading
  // right there, its problem too_long: what follows is never read, so the reader is done.
  bool next_within(CsvRecord& record, std::size_t limit);
  // As next(), but the record is not split: its bytes as they stand (quotes and all, converted
  // to UTF-8), without the line break that ends it, are appended to `bytes`, none when it is
  // past the record limit. Where records end and how lines count are next()'s, and
  // split_record() gives the very fields next() would have: the reading thread only looks for
  // where records end, and the splitting is done wherever the bytes go.
  bool next_raw(std::string& bytes, RawRecord& record);
  bool failed() const { return failed_; }
  // The input, detected as UTF-8 from a window of ASCII alone, turned out to be Windows-1252
  // further on: the records from the first byte that is not UTF-8 on were read as such.
  bool switched_to_windows_1252() const { return switched_; }
  // Why the reading stopped before the input's end, on the line it names: a NUL byte or UTF-16
  // that is malformed. The records before it were read as usual.
  const std::optional<ImportError>& error() const { return error_; }

  // UTF-16 cut between two chunks: the first byte of a code unit, or a high surrogate waiting
  // for its low one.
  struct Utf16Cut {
    int byte = -1;
    std::uint32_t high = 0;
    bool cut() const { return byte >= 0 || high != 0; }
  };

 private:
  bool read(CsvRecord& record, std::size_t limit, bool stop_at_limit);
  // Where the next record ends, its bytes appended to `bytes` unless it passes `limit`; with
  // `stop_at_limit`, reading ends as soon as it does.
  bool frame(std::string& bytes, RawRecord& record, std::size_t limit, bool stop_at_limit);
  void start();
  bool fill();                 // the next chunk into the buffer; false at the end
  bool stopped();              // error() set where the reading stands, if it stopped
  int get();                   // the next byte, or -1 at the end
  int peek();                  // the next byte without taking it, or -1
  int first_byte_of_record();  // the first byte after any empty lines (counted), or -1
  // A chunk of UTF-8 as it is taken: the bytes that are not UTF-8 switched to Windows-1252 or
  // given as U+FFFD, a sequence the chunk cuts off kept for the next (`last`: there is none).
  std::string_view checked_utf8(std::string_view raw, bool last);
  std::string_view bad_utf8_from(std::string_view text, std::size_t at, bool last);

  std::istream& in_;
  std::vector<char> buffer_;    // a chunk as read from the stream
  std::string converted_;       // a chunk converted to UTF-8
  const char* data_ = nullptr;  // the bytes records are read from: a chunk, read or converted
  std::string record_bytes_;    // next()'s record before it is split
  std::string ahead_;           // the bytes read ahead to detect the format, not yet taken
  std::size_t ahead_pos_ = 0;
  std::size_t chunk_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t record_limit_;
  std::uint64_t line_ = 1;
  CsvFormat format_;
  bool detect_ = false;
  bool started_ = false;
  bool check_utf8_ = false;    // detected as UTF-8: what follows the window is checked
  bool ascii_window_ = false;  // the window held ASCII alone: a byte that is not UTF-8 switches
  bool switched_ = false;
  std::string cut_utf8_;        // a sequence the last chunk cut off
  std::string joined_;          // that sequence and the chunk after it
  std::uint64_t consumed_ = 0;  // the bytes of the chunks before data_'s
  // Where each U+FFFD given for bytes that are not UTF-8 stands, counted as consumed_ is: the
  // records that hold one are not_utf8.
  std::deque<std::uint64_t> bad_utf8_;
  bool failed_ = false;
  Utf16Cut utf16_;
  // What stops the reading where the chunk in hand ends; error() once the reading gets there.
  std::optional<ErrorKind> stop_;
  std::optional<ImportError> error_;
};

// The error of a record too long or with malformed quotes; none for a sound one.
std::optional<ImportError> record_error(const CsvRecord& record);

// The fields of a record's bytes from CsvReader::next_raw(), `separator` its reader's: the
// fields and problem next() gives for the record, its line left as it was.
void split_record(std::string_view bytes, char separator, CsvRecord& record);

// Appends one field, quoted when it holds the separator, a quote or a line break, or starts
// with a byte order mark (UTF-8's, or bytes that would read as UTF-16's).
void append_csv_field(std::string& out, std::string_view field, char separator = ',');

// Appends a whole record and its LF. A record of one empty field is written as "" so that it
// does not read back as an empty line.
void append_csv_record(std::string& out, const std::vector<std::string>& fields,
                       char separator = ',');

// Appends the shortest text that reads back as the same double, with a decimal point whatever
// the locale; "inf", "-inf", and "nan" for every NaN.
void append_double(std::string& out, double value);

}  // namespace orvasta::import
