#include "import/csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "import/text.h"

namespace orvasta::import {
namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
constexpr std::string_view utf16le_bom = "\xFF\xFE";
constexpr std::string_view utf16be_bom = "\xFE\xFF";

// Whether the bytes from `at` on are the start of a well-formed sequence that `text` cuts off.
bool cut_sequence_at(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  const std::size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                             : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xF0 && c <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || at + length <= text.size()) return false;
  for (std::size_t k = at + 1; k < text.size(); ++k) {
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return false;
  }
  return true;
}

bool valid_utf8(std::string_view text, bool whole) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence_at(text, i).length;
    if (length == 0) return !whole && cut_sequence_at(text, i);
    i += length;
  }
  return true;
}

char separator_of_first_line(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == '\n' || text[i] == '\r')) ++i;
  std::array<std::size_t, 3> counts{};  // comma, semicolon, tab
  bool quoted = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '\n' || c == '\r') {
      break;
    } else if (c == ',') {
      ++counts[0];
    } else if (c == ';') {
      ++counts[1];
    } else if (c == '\t') {
      ++counts[2];
    }
  }
  static constexpr char separators[] = {',', ';', '\t'};
  std::size_t best = 0;
  for (std::size_t k = 1; k < counts.size(); ++k) {
    if (counts[k] > counts[best]) best = k;
  }
  return separators[best];
}

// The separator a first line "sep=X" names, as spreadsheets write it.
std::optional<char> separator_line(std::string_view text) {
  if (!text.starts_with("sep=") || text.size() < 5) return std::nullopt;
  const char separator = text[4];
  if (separator != ',' && separator != ';' && separator != '\t' && separator != '|') {
    return std::nullopt;
  }
  if (text.size() > 5 && text[5] != '\n' && text[5] != '\r') return std::nullopt;
  return separator;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a record after the header (and after a "sep=" line) has a comma between two digits
// in one of its fields: with commas between fields, only a quoted field can hold one.
bool writes_decimal_commas(std::string_view text, const CsvFormat& format) {
  std::size_t i = 0;
  if (format.separator_line) {
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
  }
  while (i < text.size() && (text[i] == '\n' || text[i] == '\r')) ++i;
  // The header, to its first line break outside quotes; a doubled quote flips twice.
  bool quoted = false;
  for (; i < text.size(); ++i) {
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && (text[i] == '\n' || text[i] == '\r')) {
      break;
    }
  }
  const bool comma_separated = format.separator == ',';
  for (; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && (quoted || !comma_separated) && is_digit(text[i - 1]) &&
               is_digit(text[i + 1])) {
      return true;
    }
  }
  return false;
}

void find_separator(std::string_view text, CsvFormat& format) {
  if (const auto named = separator_line(text)) {
    format.separator = *named;
    format.separator_line = true;
  } else {
    format.separator = separator_of_first_line(text);
  }
  format.decimal_commas = writes_decimal_commas(text, format);
}

// Windows-1252's 0x80 to 0x9F; the others are Latin-1's, their code points their values.
constexpr std::array<std::uint16_t, 32> windows_1252_high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 read a chunk at a time: a code unit cut between two chunks (`byte`, its first byte)
// and a high surrogate waiting for its low one (`high`) carry over to the next.
using Utf16State = CsvReader::Utf16Cut;

// Appends `raw` as UTF-8; false at an unpaired surrogate, what stood before it appended.
bool append_utf16_as_utf8(std::string& out, std::string_view raw, bool big_endian,
                          Utf16State& state) {
  const auto unit_of = [big_endian](unsigned first, unsigned second) {
    return big_endian ? (first << 8) | second : (second << 8) | first;
  };
  std::size_t i = 0;
  for (;;) {
    std::uint32_t unit = 0;
    if (state.byte >= 0) {
      if (i == raw.size()) break;
      unit = unit_of(static_cast<unsigned>(state.byte), static_cast<unsigned char>(raw[i]));
      state.byte = -1;
      i += 1;
    } else {
      if (i + 1 >= raw.size()) {
        if (i < raw.size()) state.byte = static_cast<unsigned char>(raw[i]);
        break;
      }
      unit = unit_of(static_cast<unsigned char>(raw[i]), static_cast<unsigned char>(raw[i + 1]));
      i += 2;
    }
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (state.high != 0) {
      if (!low) return false;
      append_utf8(out, 0x10000 + ((state.high - 0xD800) << 10) + (unit - 0xDC00));
      state.high = 0;
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      state.high = unit;
    } else if (low) {
      return false;
    } else {
      append_utf8(out, unit);
    }
  }
  return true;
}

std::optional<TextEncoding> utf16_mark(std::string_view start) {
  if (start.starts_with(utf16le_bom)) return TextEncoding::utf16le;
  if (start.starts_with(utf16be_bom)) return TextEncoding::utf16be;
  return std::nullopt;
}

void assign_swapped_decimal(std::string& out, std::string_view text, char from, char to) {
  out.assign(text);
  if (std::count(out.begin(), out.end(), from) == 1 && out.find(to) == std::string::npos) {
    std::replace(out.begin(), out.end(), from, to);
  }
}

// RFC 4180's states within a record, and what a byte other than a line break outside quotes
// does there: the one rule that finds where records end and splits them into fields.
enum class QuoteState { field_start, unquoted, quoted, after_quote };

struct CsvStep {
  QuoteState state;         // the state after the byte
  bool kept = false;        // the byte is the field's
  bool ends_field = false;  // a separator: a new field starts
  bool bad_quotes = false;  // a quote inside an unquoted field, or text after a closing one
};

constexpr CsvStep csv_step(QuoteState state, char c, char separator) {
  if (state == QuoteState::quoted) {
    if (c == '"') return {QuoteState::after_quote};
    return {QuoteState::quoted, true};
  }
  if (c == separator) return {QuoteState::field_start, false, true};
  switch (state) {
    case QuoteState::field_start:
      if (c == '"') return {QuoteState::quoted};
      return {QuoteState::unquoted, true};
    case QuoteState::after_quote:
      if (c == '"') return {QuoteState::quoted, true};  // a doubled quote stands for one
      return {QuoteState::unquoted, true, false, true};
    case QuoteState::unquoted:
    case QuoteState::quoted:
      break;
  }
  return {QuoteState::unquoted, true, false, c == '"'};
}

std::string swapped_decimal(std::string_view text, char from, char to) {
  std::string out;
  assign_swapped_decimal(out, text, from, to);
  return out;
}

}  // namespace

CsvFormat detect_csv_format(std::string_view start, bool whole) {
  CsvFormat format;
  if (const auto utf16 = utf16_mark(start)) {
    format.encoding = *utf16;
    format.byte_order_mark = true;
    std::string text;
    Utf16State state;
    append_utf16_as_utf8(text, start.substr(utf16le_bom.size()), *utf16 == TextEncoding::utf16be,
                         state);
    find_separator(text, format);
    return format;
  }
  if (start.starts_with(utf8_bom)) {
    format.byte_order_mark = true;
    start.remove_prefix(utf8_bom.size());
  }
  find_separator(start, format);
  format.encoding = valid_utf8(start, whole) ? TextEncoding::utf8 : TextEncoding::windows_1252;
  return format;
}

void append_windows_1252_as_utf8(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else if (byte < 0xA0) {
      append_utf8(out, windows_1252_high[byte - 0x80]);
    } else {
      append_utf8(out, byte);
    }
  }
}

std::string decimal_point_text(std::string_view text) { return swapped_decimal(text, ',', '.'); }

void assign_decimal_point_text(std::string& out, std::string_view text) {
  assign_swapped_decimal(out, text, ',', '.');
}

bool groups_thousands(std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  if (text.empty() || text[0] < '1' || text[0] > '9') return false;
  while (i < text.size() && i < 3 && digit(text[i])) ++i;
  std::size_t groups = 0;
  while (i < text.size() && text[i] == '.') {
    if (text.size() - i < 4 || !digit(text[i + 1]) || !digit(text[i + 2]) || !digit(text[i + 3])) {
      return false;
    }
    i += 4;
    ++groups;
  }
  if (groups == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != ',' || i + 1 == text.size()) return false;
  for (++i; i < text.size(); ++i) {
    if (!digit(text[i])) return false;
  }
  return true;
}

void assign_ungrouped(std::string& out, std::string_view text) {
  out.clear();
  for (const char c : text) {
    if (c != '.') out += c == ',' ? '.' : c;
  }
}

std::string decimal_comma_text(std::string_view text) { return swapped_decimal(text, '.', ','); }

CsvReader::CsvReader(std::istream& in, std::size_t record_limit, std::size_t buffer_size)
    : CsvReader(in, CsvFormat{}, record_limit, buffer_size) {}

CsvReader::CsvReader(std::istream& in, const CsvFormat& format, std::size_t record_limit,
                     std::size_t buffer_size)
    : in_(in),
      buffer_(buffer_size < 4 ? 4 : buffer_size),
      chunk_(buffer_.size()),
      record_limit_(record_limit),
      format_(format) {
  format_.byte_order_mark = false;
}

CsvReader::CsvReader(std::istream& in, Detect, std::size_t record_limit, std::size_t buffer_size)
    : CsvReader(in, CsvFormat{}, record_limit, buffer_size) {
  detect_ = true;
}

const CsvFormat& CsvReader::format() {
  if (!started_) start();
  return format_;
}

void CsvReader::start() {
  started_ = true;
  // The bytes read ahead are taken before the stream's, a chunk at a time, as the stream's.
  if (detect_) {
    ahead_.resize(encoding_window);
    in_.read(ahead_.data(), static_cast<std::streamsize>(ahead_.size()));
    ahead_.resize(static_cast<std::size_t>(in_.gcount()));
    if (in_.bad()) failed_ = true;
    format_ = detect_csv_format(ahead_, !in_.good());
  } else {
    // The mark is found the same way: in bytes read ahead, at least three unless the input is
    // shorter, so that it is seen whole.
    ahead_.resize(utf8_bom.size());
    in_.read(ahead_.data(), static_cast<std::streamsize>(ahead_.size()));
    ahead_.resize(static_cast<std::size_t>(in_.gcount()));
    if (in_.bad()) failed_ = true;
    format_.byte_order_mark = ahead_ == utf8_bom;
    if (const auto utf16 = utf16_mark(ahead_)) {
      format_.encoding = *utf16;
      format_.byte_order_mark = true;
    }
  }
  if (format_.byte_order_mark) {
    ahead_pos_ = is_utf16(format_.encoding) ? utf16le_bom.size() : utf8_bom.size();
  }
  if (detect_ && format_.encoding == TextEncoding::utf8) {
    check_utf8_ = true;
    const std::string_view window = std::string_view(ahead_).substr(ahead_pos_);
    ascii_window_ = std::none_of(window.begin(), window.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  }
  if (format_.encoding != TextEncoding::utf8) converted_.reserve(3 * chunk_);
  if (format_.separator_line) {
    std::string line;
    RawRecord record;
    frame(line, record, record_limit_, false);
  }
}

bool CsvReader::fill() {
  const bool utf16 = is_utf16(format_.encoding);
  // A chunk of UTF-16 can convert to nothing (half a code unit, a high surrogate alone).
  while (!stop_) {
    std::string_view raw;
    if (ahead_pos_ < ahead_.size()) {
      raw = std::string_view(ahead_).substr(ahead_pos_, chunk_);
      ahead_pos_ += raw.size();
    } else {
      // Taken whole: its memory is not kept for the rest of the input.
      if (!ahead_.empty()) std::string().swap(ahead_);
      ahead_pos_ = 0;
      if (!failed_ && in_.good()) {
        in_.read(buffer_.data(), static_cast<std::streamsize>(chunk_));
        if (in_.bad()) failed_ = true;
        raw = std::string_view(buffer_.data(), static_cast<std::size_t>(in_.gcount()));
      }
    }
    if (raw.empty()) {
      if (utf16 && utf16_.cut() && !failed_) stop_ = ErrorKind::bad_utf16;
      // A sequence cut off by the input's end is no UTF-8.
      if (cut_utf8_.empty()) return false;
      raw = checked_utf8({}, true);
    } else if (check_utf8_ && format_.encoding == TextEncoding::utf8) {
      raw = checked_utf8(raw, false);
    } else if (format_.encoding == TextEncoding::windows_1252) {
      converted_.clear();
      append_windows_1252_as_utf8(converted_, raw);
      raw = converted_;
    } else if (utf16) {
      converted_.clear();
      if (!append_utf16_as_utf8(converted_, raw, format_.encoding == TextEncoding::utf16be,
                                utf16_)) {
        stop_ = ErrorKind::bad_utf16;
      }
      raw = converted_;
    }
    // A NUL is no text's: the reading stops where it stands.
    if (const void* nul = std::memchr(raw.data(), 0, raw.size())) {
      raw = raw.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - raw.data()));
      stop_ = ErrorKind::nul_byte;
    }
    if (!raw.empty()) {
      consumed_ += end_;
      data_ = raw.data();
      pos_ = 0;
      end_ = raw.size();
      return true;
    }
  }
  return false;
}

namespace {

// Where the first byte of 0x80 or more stands, a word at a time.
std::size_t first_non_ascii(std::string_view text) {
  constexpr std::uint64_t high_bits = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & high_bits) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

}  // namespace

std::string_view CsvReader::checked_utf8(std::string_view raw, bool last) {
  std::string_view text = raw;
  if (!cut_utf8_.empty()) {
    joined_.assign(cut_utf8_);
    joined_.append(raw);
    cut_utf8_.clear();
    text = joined_;
  }
  std::size_t i = first_non_ascii(text);
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      i += first_non_ascii(text.substr(i));
      continue;
    }
    const std::size_t length = utf8_sequence_at(text, i).length;
    if (length > 0) {
      i += length;
    } else if (!last && cut_sequence_at(text, i)) {
      cut_utf8_.assign(text.substr(i));
      return text.substr(0, i);
    } else {
      return bad_utf8_from(text, i, last);
    }
  }
  return text;
}

std::string_view CsvReader::bad_utf8_from(std::string_view text, std::size_t at, bool last) {
  converted_.assign(text.substr(0, at));
  if (ascii_window_) {
    // What read as ASCII was Windows-1252 all along: the rest of the input is read as such.
    switched_ = true;
    format_.encoding = TextEncoding::windows_1252;
    converted_.reserve(3 * chunk_);
    append_windows_1252_as_utf8(converted_, text.substr(at));
    return converted_;
  }
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::size_t i = at;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      converted_ += text[i++];
      continue;
    }
    const std::size_t length = utf8_sequence_at(text, i).length;
    if (length > 0) {
      converted_.append(text.substr(i, length));
      i += length;
    } else if (!last && cut_sequence_at(text, i)) {
      cut_utf8_.assign(text.substr(i));
      break;
    } else {
      bad_utf8_.push_back(consumed_ + end_ + converted_.size());
      converted_ += replacement;
      ++i;
    }
  }
  return converted_;
}

bool CsvReader::stopped() {
  if (stop_ && !error_) error_ = ImportError{.kind = *stop_, .line = line_};
  return error_.has_value();
}

int CsvReader::peek() {
  if (pos_ == end_ && !fill()) return -1;
  return static_cast<unsigned char>(data_[pos_]);
}

int CsvReader::get() {
  const int c = peek();
  if (c >= 0) ++pos_;
  return c;
}

bool CsvReader::next(CsvRecord& record) { return read(record, record_limit_, false); }

bool CsvReader::next_within(CsvRecord& record, std::size_t limit) {
  return read(record, limit, true);
}

bool CsvReader::read(CsvRecord& record, std::size_t limit, bool stop_at_limit) {
  record_bytes_.clear();
  RawRecord raw;
  if (!frame(record_bytes_, raw, limit, stop_at_limit)) return false;
  if (raw.too_long) {
    record.fields.clear();
    record.fields.shrink_to_fit();
    record.problem = CsvRecord::Problem::too_long;
  } else {
    split_record(record_bytes_, format_.separator, record);
    if (raw.not_utf8) record.problem = CsvRecord::Problem::not_utf8;
  }
  record.line = raw.line;
  // A record of very long fields would keep its memory from record to record.
  if (record_bytes_.capacity() > default_buffer_size &&
      record_bytes_.size() < default_buffer_size) {
    std::string().swap(record_bytes_);
  }
  return true;
}

int CsvReader::first_byte_of_record() {
  // Empty lines are skipped.
  int c = get();
  while (c == '\n' || c == '\r') {
    if (c == '\r' && peek() == '\n') get();
    ++line_;
    c = get();
  }
  return c;
}

bool CsvReader::next_raw(std::string& bytes, RawRecord& record) {
  return frame(bytes, record, record_limit_, false);
}

bool CsvReader::frame(std::string& bytes, RawRecord& record, std::size_t limit,
                      bool stop_at_limit) {
  if (!started_) start();
  const char separator = format_.separator;

  int c = first_byte_of_record();
  if (c < 0) {
    stopped();
    return false;
  }
  --pos_;  // the record's first byte, taken back: get() left it in the buffer
  record.line = line_;
  record.too_long = false;
  record.not_utf8 = false;
  const std::uint64_t record_start = consumed_ + pos_;

  // The bytes counted against the limit are every byte but the quotes that open and close a
  // quoted field, which `uncounted` counts. The bytes are taken a buffer's run at a time.
  QuoteState state = QuoteState::field_start;
  const std::size_t start = bytes.size();
  std::size_t length = 0;  // the record's bytes so far, kept or not
  std::size_t uncounted = 0;
  bool line_ended = false;
  for (;;) {
    if (pos_ == end_ && !fill()) break;  // the input ends the record
    const char* const from = data_ + pos_;
    const char* const end = data_ + end_;
    const char* at = from;
    bool ended = false;
    bool cut_cr = false;  // a CR inside quotes ends the buffer: what follows it is not known
    while (at < end) {
      const char byte = *at;
      if (state == QuoteState::quoted) {
        if (byte == '\n') {
          ++line_;
        } else if (byte == '\r') {
          if (at + 1 == end) {
            cut_cr = true;
            break;
          }
          if (at[1] != '\n') ++line_;
        }
      } else if (byte == '\n' || byte == '\r') {
        ended = true;
        break;
      }
      const CsvStep next = csv_step(state, byte, separator);
      uncounted += !next.kept && !next.ends_field;
      state = next.state;
      ++at;
      if (state == QuoteState::unquoted) {
        // The rest of an unquoted run at once.
        while (at < end && *at != separator && *at != '"' && *at != '\n' && *at != '\r') ++at;
      }
    }
    if (cut_cr) ++at;  // the CR is the record's; whether it ends a line is seen below
    const auto run = static_cast<std::size_t>(at - from);
    length += run;
    pos_ += run;
    if (!record.too_long) {
      if (length - uncounted > limit) {
        record.too_long = true;
        bytes.resize(start);
        // What follows is never read: the reader is done.
        if (stop_at_limit) return true;
      } else {
        bytes.append(from, run);
      }
    }
    if (cut_cr && peek() != '\n') ++line_;
    if (ended) {
      line_ended = true;
      if (get() == '\r' && peek() == '\n') get();
      ++line_;
      break;
    }
  }
  // A record the reading stopped inside is none.
  if (!line_ended && stopped()) {
    bytes.resize(start);
    return false;
  }
  const std::uint64_t record_end = consumed_ + pos_;
  while (!bad_utf8_.empty() && bad_utf8_.front() < record_end) {
    if (bad_utf8_.front() >= record_start) record.not_utf8 = true;
    bad_utf8_.pop_front();
  }
  return true;
}

void split_record(std::string_view bytes, char separator, CsvRecord& record) {
  record.problem = CsvRecord::Problem::none;
  // The fields' strings are kept from record to record, and with them their memory: a reader
  // splits millions of records of the same shape.
  std::vector<std::string>& fields = record.fields;
  std::size_t count = 0;
  const auto next_field = [&fields, &count]() {
    if (count == fields.size()) fields.emplace_back();
    std::string* next = &fields[count++];
    next->clear();
    return next;
  };
  // The bytes hold no line break outside quotes, and end inside quotes only where the input
  // did.
  QuoteState state = QuoteState::field_start;
  std::string* field = next_field();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const CsvStep step = csv_step(state, bytes[i], separator);
    if (step.bad_quotes) record.problem = CsvRecord::Problem::bad_quotes;
    if (step.ends_field) field = next_field();
    if (step.kept) field->push_back(bytes[i]);
    state = step.state;
    ++i;
    // The rest of a run at once: every byte of it is kept and changes nothing.
    std::size_t end = i;
    if (state == QuoteState::quoted) {
      end = std::min(bytes.find('"', i), bytes.size());
    } else if (state == QuoteState::unquoted) {
      while (end < bytes.size() && bytes[end] != separator && bytes[end] != '"') ++end;
    }
    field->append(bytes.substr(i, end - i));
    i = end;
  }
  if (state == QuoteState::quoted) record.problem = CsvRecord::Problem::bad_quotes;
  fields.resize(count);
}

void append_csv_field(std::string& out, std::string_view field, char separator) {
  // A field that starts with a byte order mark is quoted too, so that at the start of a file
  // the mark is not taken for one.
  // A loop of its own: find_first_of would measure its set and search it for every byte.
  bool plain = !field.starts_with(utf8_bom) && !utf16_mark(field);
  for (std::size_t i = 0; plain && i < field.size(); ++i) {
    const char c = field[i];
    plain = c != separator && c != '"' && c != '\r' && c != '\n';
  }
  if (plain) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_csv_record(std::string& out, const std::vector<std::string>& fields, char separator) {
  if (fields.size() == 1 && fields.front().empty()) {
    out += "\"\"\n";
    return;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += separator;
    append_csv_field(out, fields[i], separator);
  }
  out += '\n';
}

void append_double(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  char buffer[32];  // the shortest form of any double fits in 24 characters
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec == std::errc()) out.append(buffer, end);
}

std::optional<ImportError> record_error(const CsvRecord& record) {
  switch (record.problem) {
    case CsvRecord::Problem::too_long:
      return ImportError{.kind = ErrorKind::record_too_long, .line = record.line};
    case CsvRecord::Problem::bad_quotes:
      return ImportError{.kind = ErrorKind::record_quotes, .line = record.line};
    case CsvRecord::Problem::not_utf8:
      return ImportError{.kind = ErrorKind::not_utf8, .line = record.line};
    case CsvRecord::Problem::none:
      break;
  }
  return std::nullopt;
}

}  // namespace orvasta::import
