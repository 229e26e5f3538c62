// libFuzzer target for the import library's CSV reader and writer.
//
// Every input is read three ways: with the usual buffer, with a buffer of a few bytes (so
// records, quote pairs and CR LF pairs are cut at every possible place), and with a small
// record limit. The first two must give the same records; no record may hold more bytes than
// the limit; line numbers must rise; and every clean record, written back with the writer,
// must read back as the same fields.
//
// Then the dialects: the input is read again detecting its format, with both buffers. The
// reader's format must be detect_csv_format's for the same bytes; its records must be the
// records a reader of that separator gives on the bytes as they stand, converted from
// Windows-1252 when that is the encoding; every field must be valid UTF-8; clean records written
// with the detected separator must read back the same; and the decimal comma's helpers must undo
// each other.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "import/csv.h"
#include "import/text.h"

using orvasta::import::CsvFormat;
using orvasta::import::CsvReader;
using orvasta::import::CsvRecord;
using orvasta::import::TextEncoding;

namespace {

[[noreturn]] void fail(const char* what, std::size_t record) {
  std::fprintf(stderr, "\n*** %s (record %zu)\n", what, record);
  std::abort();
}

std::vector<CsvRecord> read_all(const std::string& text, std::size_t limit, std::size_t buffer) {
  std::istringstream in(text);
  CsvReader reader(in, limit, buffer);
  std::vector<CsvRecord> records;
  CsvRecord record;
  while (reader.next(record)) records.push_back(record);
  if (reader.failed()) fail("read error on a string", records.size());
  return records;
}

bool same(const CsvRecord& a, const CsvRecord& b) {
  return a.fields == b.fields && a.line == b.line && a.problem == b.problem;
}

template <typename... Format>
std::vector<CsvRecord> read_with(const std::string& text, std::size_t buffer, CsvFormat* found,
                                 const Format&... format) {
  std::istringstream in(text);
  CsvReader reader(in, format..., CsvReader::default_record_limit, buffer);
  if (found) *found = reader.format();
  std::vector<CsvRecord> records;
  CsvRecord record;
  while (reader.next(record)) records.push_back(record);
  if (reader.failed()) fail("read error on a string", records.size());
  return records;
}

bool valid_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = orvasta::import::utf8_sequence_at(text, i).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void check_dialects(const std::string& text, std::size_t small_buffer) {
  CsvFormat format;
  CsvFormat small_format;
  const auto records = read_with(text, CsvReader::default_buffer_size, &format, CsvReader::detect);
  const auto cut = read_with(text, small_buffer, &small_format, CsvReader::detect);
  const std::string_view start =
      std::string_view(text).substr(0, std::min(text.size(), orvasta::import::encoding_window));
  const CsvFormat expected =
      orvasta::import::detect_csv_format(start, text.size() < orvasta::import::encoding_window);
  for (const CsvFormat& f : {format, small_format}) {
    if (f.separator != expected.separator || f.encoding != expected.encoding ||
        f.byte_order_mark != expected.byte_order_mark) {
      fail("the reader's format is not the detected one", 0);
    }
  }
  if (records.size() != cut.size()) fail("dialect: a small buffer gives another count", 0);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!same(records[i], cut[i])) fail("dialect: a small buffer gives another record", i);
  }

  CsvFormat raw_format;
  raw_format.separator = format.separator;
  raw_format.separator_line = format.separator_line;
  const auto raw = read_with(text, small_buffer, nullptr, raw_format);
  if (raw.size() != records.size()) fail("conversion changes the number of records", 0);
  // Past the window the reader may turn to Windows-1252 at a byte that is not UTF-8, or refuse
  // the record that holds one: the records are then the bytes' only up to there.
  const bool converted_whole = text.size() < orvasta::import::encoding_window;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    for (const std::string& field : records[i].fields) {
      if (!valid_utf8(field)) fail("a field is not UTF-8", i);
    }
    if (!converted_whole) continue;
    if (raw[i].line != records[i].line || raw[i].problem != records[i].problem) {
      fail("conversion changes a record's line or problem", i);
    }
    if (raw[i].fields.size() != records[i].fields.size()) fail("conversion changes fields", i);
    for (std::size_t k = 0; k < raw[i].fields.size(); ++k) {
      std::string converted;
      if (format.encoding == TextEncoding::windows_1252) {
        orvasta::import::append_windows_1252_as_utf8(converted, raw[i].fields[k]);
      } else {
        converted = raw[i].fields[k];
      }
      if (converted != records[i].fields[k]) fail("a field is not its bytes converted", i);
      const std::string& field = records[i].fields[k];
      const std::string point = orvasta::import::decimal_point_text(field);
      if (point != field && orvasta::import::decimal_comma_text(point) != field) {
        fail("the decimal comma does not come back", i);
      }
    }
  }

  std::string written;
  std::vector<const CsvRecord*> clean;
  for (const CsvRecord& record : records) {
    if (record.problem != CsvRecord::Problem::none) continue;
    orvasta::import::append_csv_record(written, record.fields, format.separator);
    clean.push_back(&record);
  }
  CsvFormat written_format;  // the records written without a "sep=" line
  written_format.separator = format.separator;
  const auto again = read_with(written, small_buffer, nullptr, written_format);
  if (again.size() != clean.size()) fail("dialect: written records read back as another count", 0);
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (again[i].problem != CsvRecord::Problem::none || again[i].fields != clean[i]->fields) {
      fail("dialect: a written record reads back differently", i);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t small_buffer = 4 + (size > 0 ? data[0] % 13 : 0);

  const auto records =
      read_all(text, CsvReader::default_record_limit, CsvReader::default_buffer_size);
  const auto cut = read_all(text, CsvReader::default_record_limit, small_buffer);
  if (records.size() != cut.size()) fail("a small buffer gives another number of records", 0);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!same(records[i], cut[i])) fail("a small buffer gives another record", i);
    if (i > 0 && records[i].line <= records[i - 1].line) fail("line numbers do not rise", i);
    if (records[i].fields.empty()) fail("a record without fields", i);
  }

  constexpr std::size_t limit = 64;
  const auto limited = read_all(text, limit, small_buffer);
  if (limited.size() != records.size()) fail("the limit changes the number of records", 0);
  for (std::size_t i = 0; i < limited.size(); ++i) {
    std::size_t bytes = 0;
    for (const std::string& field : limited[i].fields) bytes += field.size() + 1;
    if (bytes > limit + 1) fail("a record holds more than the limit", i);
    if (limited[i].problem != CsvRecord::Problem::too_long && !same(limited[i], records[i])) {
      fail("a record within the limit reads differently", i);
    }
  }

  std::string written;
  std::vector<const CsvRecord*> clean;
  for (const CsvRecord& record : records) {
    if (record.problem != CsvRecord::Problem::none) continue;
    orvasta::import::append_csv_record(written, record.fields);
    clean.push_back(&record);
  }
  const auto again = read_all(written, CsvReader::default_record_limit, small_buffer);
  if (again.size() != clean.size()) fail("written records read back as another number", 0);
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (again[i].problem != CsvRecord::Problem::none || again[i].fields != clean[i]->fields) {
      fail("a written record reads back differently", i);
    }
  }

  check_dialects(text, small_buffer);
  return 0;
}
