#include "cli/csv.h"

#include <charconv>
#include <cmath>

namespace orvasta::cli {

CsvReader::CsvReader(std::istream& in, std::size_t record_limit, std::size_t buffer_size)
    : in_(in), buffer_(buffer_size < 4 ? 4 : buffer_size), record_limit_(record_limit) {}

int CsvReader::peek() {
  if (pos_ == end_) {
    if (failed_ || !in_.good()) return -1;
    in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    end_ = static_cast<std::size_t>(in_.gcount());
    pos_ = 0;
    if (in_.bad()) failed_ = true;
    if (end_ == 0) return -1;
  }
  return static_cast<unsigned char>(buffer_[pos_]);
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
  record.fields.clear();
  record.problem = CsvRecord::Problem::none;

  if (!started_) {
    started_ = true;
    static constexpr unsigned char bom[] = {0xEF, 0xBB, 0xBF};
    // The first fill holds at least three bytes unless the input is shorter (the buffer has
    // at least four), so the mark is seen whole; a partial one stays in the first field.
    if (peek() == bom[0] && pos_ + 3 <= end_ &&
        static_cast<unsigned char>(buffer_[pos_ + 1]) == bom[1] &&
        static_cast<unsigned char>(buffer_[pos_ + 2]) == bom[2]) {
      pos_ += 3;
    }
  }

  // Empty lines are skipped.
  int c = get();
  while (c == '\n' || c == '\r') {
    if (c == '\r' && peek() == '\n') get();
    ++line_;
    c = get();
  }
  if (c < 0) return false;
  record.line = line_;

  enum class State { field_start, unquoted, quoted, after_quote };
  State state = State::field_start;
  std::size_t bytes = 0;
  std::string* field = &record.fields.emplace_back();
  // Counts one byte of the record; past the limit the record is dropped and nothing more kept.
  const auto room_for_a_byte = [&] {
    if (record.problem == CsvRecord::Problem::too_long) return false;
    if (++bytes <= limit) return true;
    record.problem = CsvRecord::Problem::too_long;
    record.fields.clear();
    record.fields.shrink_to_fit();
    return false;
  };
  const auto append = [&](int byte) {
    if (room_for_a_byte()) field->push_back(static_cast<char>(byte));
  };
  const auto new_field = [&] {
    // Each separator counts as a byte, so a record of many empty fields is bounded too.
    if (!room_for_a_byte()) return;
    field = &record.fields.emplace_back();
  };
  const auto bad_quotes = [&] {
    if (record.problem == CsvRecord::Problem::none) record.problem = CsvRecord::Problem::bad_quotes;
  };

  for (;; c = get()) {
    if (stop_at_limit && record.problem == CsvRecord::Problem::too_long) break;
    if (c < 0) {
      if (state == State::quoted) bad_quotes();
      break;
    }
    if (state == State::quoted) {
      if (c == '"') {
        state = State::after_quote;
      } else {
        if (c == '\n' || (c == '\r' && peek() != '\n')) ++line_;
        append(c);
      }
      continue;
    }
    if (c == '\n' || c == '\r') {
      if (c == '\r' && peek() == '\n') get();
      ++line_;
      break;
    }
    if (c == ',') {
      new_field();
      state = State::field_start;
      continue;
    }
    switch (state) {
      case State::field_start:
        if (c == '"') {
          state = State::quoted;
        } else {
          append(c);
          state = State::unquoted;
        }
        break;
      case State::unquoted:
        if (c == '"') bad_quotes();
        append(c);
        break;
      case State::after_quote:
        if (c == '"') {
          append(c);  // a doubled quote stands for one
          state = State::quoted;
        } else {
          bad_quotes();
          append(c);
          state = State::unquoted;
        }
        break;
      case State::quoted:
        break;
    }
  }
  return true;
}

void append_csv_field(std::string& out, std::string_view field) {
  // A field that starts with the byte order mark is quoted too, so that at the start of a file
  // the mark is not taken for one.
  if (field.find_first_of(",\"\r\n") == std::string_view::npos &&
      !field.starts_with("\xEF\xBB\xBF")) {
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

void append_csv_record(std::string& out, const std::vector<std::string>& fields) {
  if (fields.size() == 1 && fields.front().empty()) {
    out += "\"\"\n";
    return;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    append_csv_field(out, fields[i]);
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

}  // namespace orvasta::cli
