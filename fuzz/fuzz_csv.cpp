// libFuzzer target for orvasta-cli's CSV reader and writer.
//
// Every input is read three ways: with the usual buffer, with a buffer of a few bytes (so
// records, quote pairs and CR LF pairs are cut at every possible place), and with a small
// record limit. The first two must give the same records; no record may hold more bytes than
// the limit; line numbers must rise; and every clean record, written back with the writer,
// must read back as the same fields.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv.h"

using orvasta::cli::CsvReader;
using orvasta::cli::CsvRecord;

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
    orvasta::cli::append_csv_record(written, record.fields);
    clean.push_back(&record);
  }
  const auto again = read_all(written, CsvReader::default_record_limit, small_buffer);
  if (again.size() != clean.size()) fail("written records read back as another number", 0);
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (again[i].problem != CsvRecord::Problem::none || again[i].fields != clean[i]->fields) {
      fail("a written record reads back differently", i);
    }
  }
  return 0;
}
