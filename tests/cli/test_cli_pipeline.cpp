// The batch with reading and writing on the workers against its rows run one by one: records
// found by their ends and split elsewhere give the reader's fields, lines and problems, and the
// batch gives the bytes and outcome of its records read whole and run on their own, for every
// input, dialect, chunk size and number of threads, also when the input or the output fails.
#include <QtTest>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "import/csv.h"

using namespace orvasta::cli;
using namespace orvasta::import;

namespace {

struct Read {
  std::vector<CsvRecord> records;
  bool failed = false;
};

// How a reader is made for a case: its format (or detected) and its sizes.
struct ReaderSetup {
  bool detect = true;
  CsvFormat format;
  std::size_t limit = CsvReader::default_record_limit;
  std::size_t buffer = CsvReader::default_buffer_size;
};

CsvReader make_reader(std::istream& in, const ReaderSetup& setup) {
  if (setup.detect) return CsvReader(in, CsvReader::detect, setup.limit, setup.buffer);
  return CsvReader(in, setup.format, setup.limit, setup.buffer);
}

Read split_by_reader(const std::string& text, const ReaderSetup& setup) {
  std::istringstream in(text);
  CsvReader reader = make_reader(in, setup);
  Read read;
  CsvRecord record;
  while (reader.next(record)) read.records.push_back(record);
  read.failed = reader.failed();
  return read;
}

Read split_elsewhere(const std::string& text, const ReaderSetup& setup) {
  std::istringstream in(text);
  CsvReader reader = make_reader(in, setup);
  Read read;
  std::string bytes = "left from before";  // appended to, never read
  RawRecord raw;
  for (;;) {
    const std::size_t start = bytes.size();
    if (!reader.next_raw(bytes, raw)) break;
    CsvRecord record;
    if (raw.too_long) {
      if (bytes.size() != start) qFatal("a record past the limit kept its bytes");
      record.problem = CsvRecord::Problem::too_long;
    } else {
      split_record(std::string_view(bytes).substr(start), reader.format().separator, record);
    }
    record.line = raw.line;
    read.records.push_back(record);
  }
  read.failed = reader.failed();
  return read;
}

QString difference(const Read& a, const Read& b) {
  if (a.failed != b.failed) return "failed";
  if (a.records.size() != b.records.size()) {
    return QString("%1 records != %2").arg(a.records.size()).arg(b.records.size());
  }
  for (std::size_t i = 0; i < a.records.size(); ++i) {
    const CsvRecord& x = a.records[i];
    const CsvRecord& y = b.records[i];
    if (x.fields != y.fields || x.line != y.line || x.problem != y.problem) {
      return QString("record %1 (line %2 != %3)").arg(i).arg(x.line).arg(y.line);
    }
  }
  return {};
}

// Bytes that make records interesting: every separator, quotes, each line break, a UTF-8 letter
// and a Windows-1252 one, the byte order mark's bytes.
std::string random_text(std::mt19937& random, std::size_t length) {
  static const char* const pieces[] = {"a",  "1",    ",", ";",        "\t",   "\"",   "\"\"", "\n",
                                       "\r", "\r\n", " ", "\xC3\xA9", "\xE9", "ab12", "\xEF"};
  std::string text;
  while (text.size() < length) text += pieces[random() % std::size(pieces)];
  return text;
}

// Takes the first `room` bytes and fails after them.
class FailingOutput : public std::streambuf {
 public:
  explicit FailingOutput(std::size_t room) : room_(room) {}
  std::string taken;

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    if (taken.size() >= room_) return traits_type::eof();
    taken += static_cast<char>(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const auto take = std::min<std::size_t>(static_cast<std::size_t>(n), room_ - taken.size());
    taken.append(s, take);
    return static_cast<std::streamsize>(take);
  }

 private:
  std::size_t room_;
};

// Gives `text` and then fails to read, as a disk that fails does.
class FailingInput : public std::streambuf {
 public:
  explicit FailingInput(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("the disk failed"); }

 private:
  std::string text_;
};

struct Batch {
  std::string out;
  BatchOutcome outcome;
};

Batch run(const std::string& input, BatchOptions options) {
  std::istringstream in(input);
  std::ostringstream out;
  Batch batch;
  batch.outcome = run_batch(in, out, options);
  batch.out = out.str();
  return batch;
}

// The plainest way through a batch's rows: every record read whole by the reader, run on its
// own and written at once, on the one thread.
void one_by_one(CsvReader& reader, std::ostream& out, const BatchOptions&, const RowRules& rules,
                BatchOutcome& outcome) {
  CsvRecord record;
  while (reader.next(record)) {
    const RowOutput row = run_row(record, rules);
    if (!write_text(out, row.line)) {
      outcome.status = BatchOutcome::Status::write_failed;
      outcome.message = "Erro: Falha ao escrever a saída.";
      return;
    }
    if (row.failed) ++outcome.failed_rows;
    ++outcome.rows;
  }
}

Batch run_one_by_one(std::istream& in, const BatchOptions& options) {
  std::ostringstream out;
  Batch batch;
  batch.outcome = run_batch_rows(in, out, options, one_by_one);
  batch.out = out.str();
  return batch;
}

QString difference(const Batch& a, const Batch& b) {
  const BatchOutcome& x = a.outcome;
  const BatchOutcome& y = b.outcome;
  if (x.status != y.status) return "status";
  if (x.message != y.message) return "message";
  if (x.rows != y.rows || x.failed_rows != y.failed_rows) {
    return QString("rows %1/%2 != %3/%4")
        .arg(x.rows)
        .arg(x.failed_rows)
        .arg(y.rows)
        .arg(y.failed_rows);
  }
  if (a.out != b.out) {
    std::size_t at = 0;
    while (at < a.out.size() && at < b.out.size() && a.out[at] == b.out[at]) ++at;
    return QString("output differs at byte %1: %2")
        .arg(at)
        .arg(QString::fromStdString(a.out.substr(at > 40 ? at - 40 : 0, 80)));
  }
  return {};
}

// The ways of running the batch that must all give the bytes of the rows run one by one.
struct Way {
  unsigned threads;
  std::size_t chunk_rows;
  std::size_t chunk_bytes;
};
// A size of 0 is the batch's own: on more than one thread, chunks sized by the rows' durations.
constexpr Way ways[] = {{1, 256, 64 << 10}, {4, 3, 64 << 10}, {8, 1, 1},
                        {3, 7, 50},         {16, 256, 200},   {4, 0, 0}};

// A batch that varies everything a row can: refusals, malformed records, line breaks of each
// kind inside and outside quotes, durations from 1 to long ones, runs that overflow to infinity
// and NaN, levels at the limit at minute 0.
std::string mixed_batch(char separator, bool decimal_comma) {
  const std::string s(1, separator);
  const auto number = [&](std::string text) {
    if (decimal_comma) {
      for (char& c : text) {
        if (c == '.') c = ',';
      }
      if (separator == ',' && text.find(',') != std::string::npos) text = '"' + text + '"';
    }
    return text;
  };
  std::string csv = "ocupantes" + s + "duracao" + s + "ach" + s + "co2-inicial" + s + "modo" + s +
                    "ar-condicionado\r\n";
  for (int i = 0; i < 400; ++i) {
    std::string ach = number(std::to_string(i % 7) + ".25");
    if (i % 41 == 5) ach = "130";     // diverges: infinity, then NaN
    if (i % 53 == 7) ach = "-1e300";  // overflows at once
    if (i % 61 == 3) ach = "x";       // refused
    const std::string minutes = std::to_string(i % 13 == 0 ? 1 + i * 37 % 5000 : 1 + i % 90);
    const std::string initial = i % 19 == 0 ? "1000" : number(std::to_string(400 + i) + ".5");
    csv += std::to_string(i % 50) + s + minutes + s + ach + s + initial + s +
           (i % 2 ? "Dispersão" : "") + s + (i % 3 ? "sim" : "") +
           (i % 5 == 0   ? "\r\n"
            : i % 7 == 0 ? "\r"
                         : "\n");
    if (i % 37 == 0) csv += "\"2\nlinhas\"" + s + "1\n";  // too few fields, over two lines
    if (i % 43 == 0) csv += "1" + s + "2\"x" + s + "3" + s + "4" + s + s + "\n";     // bad quotes
    if (i % 47 == 0) csv += "\n\r\n";                                                // empty lines
    if (i % 59 == 0) csv += std::string(300, '9') + s + "1" + s + s + s + s + "\n";  // long
  }
  csv += "\"3\"" + s + "10" + s + "\"1.5";  // unclosed quote at the very end
  return csv;
}

}  // namespace

class TestCliPipeline : public QObject {
  Q_OBJECT

 private slots:
  // Random bytes, every reader set-up: the same records, lines and problems.
  void records_split_elsewhere_are_the_readers() {
    std::mt19937 random(7);
    std::vector<ReaderSetup> setups;
    for (const std::size_t limit : {std::size_t{3}, std::size_t{12}, std::size_t{1} << 20}) {
      for (const std::size_t buffer : {std::size_t{4}, std::size_t{5}, std::size_t{64}}) {
        ReaderSetup detected;
        detected.limit = limit;
        detected.buffer = buffer;
        setups.push_back(detected);
        for (const char separator : {',', ';', '\t'}) {
          ReaderSetup given = detected;
          given.detect = false;
          given.format.separator = separator;
          setups.push_back(given);
        }
        ReaderSetup latin = detected;
        latin.detect = false;
        latin.format.encoding = TextEncoding::windows_1252;
        setups.push_back(latin);
      }
    }
    for (int i = 0; i < 400; ++i) {
      std::string text = random_text(random, 1 + random() % 120);
      if (i % 10 == 0) text = "\xEF\xBB\xBF" + text;
      for (const ReaderSetup& setup : setups) {
        const QString problem =
            difference(split_elsewhere(text, setup), split_by_reader(text, setup));
        QVERIFY2(problem.isEmpty(), qPrintable(QString("text %1, limit %2, buffer %3: %4")
                                                   .arg(QString::fromLatin1(text.c_str()))
                                                   .arg(setup.limit)
                                                   .arg(setup.buffer)
                                                   .arg(problem)));
      }
    }
  }

  void the_bytes_of_rows_run_one_by_one_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("above_outdoor");
    QTest::addColumn<int>("output");  // OutputDialect
    QTest::addColumn<int>("record_limit");
    QTest::newRow("commas") << QByteArray::fromStdString(mixed_batch(',', false)) << false
                            << int(OutputDialect::as_input) << (1 << 20);
    QTest::newRow("commas, decimal commas in quotes")
        << QByteArray::fromStdString(mixed_batch(',', true)) << false
        << int(OutputDialect::as_input) << (1 << 20);
    QTest::newRow("semicolons, limit above the outdoor level")
        << QByteArray::fromStdString(mixed_batch(';', true)) << true << int(OutputDialect::as_input)
        << (1 << 20);
    QTest::newRow("tabs written as commas") << QByteArray::fromStdString(mixed_batch('\t', false))
                                            << false << int(OutputDialect::comma) << (1 << 20);
    QTest::newRow("byte order mark, Windows-1252, short record limit")
        << QByteArray::fromStdString("\xEF\xBB\xBF" + mixed_batch(';', true) + "\n\xE9;1\n")
        << false << int(OutputDialect::semicolon) << 200;
    QTest::newRow("header alone") << QByteArray("ocupantes\n") << false
                                  << int(OutputDialect::as_input) << (1 << 20);
    QTest::newRow("unknown column")
        << QByteArray("ocupante\n1\n") << false << int(OutputDialect::as_input) << (1 << 20);
  }

  void the_bytes_of_rows_run_one_by_one() {
    QFETCH(QByteArray, input);
    QFETCH(bool, above_outdoor);
    QFETCH(int, output);
    QFETCH(int, record_limit);
    BatchOptions options;
    options.limit.above_outdoor = above_outdoor;
    if (above_outdoor) options.limit.ppm = 300;
    options.output = static_cast<OutputDialect>(output);
    options.record_limit = static_cast<std::size_t>(record_limit);
    std::istringstream in(input.toStdString());
    const Batch reference = run_one_by_one(in, options);
    for (const Way& way : ways) {
      options.threads = way.threads;
      options.chunk_rows = way.chunk_rows;
      options.chunk_bytes = way.chunk_bytes;
      const QString problem = difference(run(input.toStdString(), options), reference);
      QVERIFY2(problem.isEmpty(), qPrintable(QString("%1 threads, chunks of %2 rows: %3")
                                                 .arg(way.threads)
                                                 .arg(way.chunk_rows)
                                                 .arg(problem)));
    }
  }

  // An output that fails part-way, an input that fails part-way: the same status and message,
  // and the rows before an input's failure are all written.
  void failures_as_rows_run_one_by_one_have_them() {
    const std::string input = mixed_batch(',', false);
    for (const std::size_t room : {std::size_t{10}, std::size_t{5000}, std::size_t{40000}}) {
      for (const Way& way : ways) {
        for (const bool one_by_one_rows : {true, false}) {
          std::istringstream in(input);
          FailingOutput failing(room);
          std::ostream out(&failing);
          BatchOptions options;
          options.threads = way.threads;
          options.chunk_rows = way.chunk_rows;
          options.chunk_bytes = way.chunk_bytes;
          const BatchOutcome outcome = one_by_one_rows
                                           ? run_batch_rows(in, out, options, one_by_one)
                                           : run_batch(in, out, options);
          QCOMPARE(outcome.status, BatchOutcome::Status::write_failed);
          QCOMPARE(outcome.message, std::string("Erro: Falha ao escrever a saída."));
        }
      }
    }
    const std::size_t cut = input.size() / 2;
    Batch reference;
    {
      FailingInput failing(input.substr(0, cut));
      std::istream in(&failing);
      reference = run_one_by_one(in, BatchOptions{});
    }
    QCOMPARE(reference.outcome.status, BatchOutcome::Status::read_failed);
    for (const Way& way : ways) {
      FailingInput failing(input.substr(0, cut));
      std::istream in(&failing);
      std::ostringstream out;
      BatchOptions options;
      options.threads = way.threads;
      options.chunk_rows = way.chunk_rows;
      options.chunk_bytes = way.chunk_bytes;
      Batch batch;
      batch.outcome = run_batch(in, out, options);
      batch.out = out.str();
      const QString problem = difference(batch, reference);
      QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
  }
};

QTEST_GUILESS_MAIN(TestCliPipeline)
#include "test_cli_pipeline.moc"
