// The CSV reader and writer: quoting, line breaks inside fields, malformed records, the record
// limit and buffer boundaries.
#include <QtTest>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv.h"

using namespace orvasta::cli;
using Problem = CsvRecord::Problem;

namespace {

// What one record should look like when it leaves the reader. `line` is the line of the text where
// the record starts, counted from 1, and `problem` defaults to none so that rows for well-formed
// input can leave it out.
struct Expected {
  std::vector<std::string> fields;
  std::uint64_t line = 0;
  Problem problem = Problem::none;
};

// Runs the reader over `text` until `next` returns false. The buffer size comes before the limit
// here but after it in the CsvReader constructor; both are std::size_t, so swapped arguments would
// still compile.
std::vector<CsvRecord> read_all(const std::string& text, std::size_t buffer_size,
                                std::size_t limit = CsvReader::default_record_limit) {
  std::istringstream in(text);
  CsvReader reader(in, limit, buffer_size);
  std::vector<CsvRecord> records;
  // One record serves every call to `next` and is copied into the vector, so fields or a problem
  // left over from the record before would show up as a mismatch.
  CsvRecord record;
  while (reader.next(record)) records.push_back(record);
  return records;
}

// Turns a field list into one line of text, {"a", "b"} into [a|b], so that a failed QCOMPARE
// prints something readable.
QString show(const std::vector<std::string>& fields) {
  QStringList shown;
  for (const std::string& field : fields) shown << QString::fromStdString(field);
  return u'[' + shown.join(u'|') + u']';
}

}  // namespace

// Lets the vector travel through the QVariant-like storage behind addColumn and QFETCH. The macro
// specialises a Qt template, so it has to stay outside the anonymous namespace, and before the
// first use in the class.
Q_DECLARE_METATYPE(std::vector<Expected>)

class TestCliCsv : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before `reads_records` and runs that slot once per row. The column names
  // must match the variable names in its QFETCH lines, which are looked up as strings at run time.
  void reads_records_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::vector<Expected>>("expected");
    using E = std::vector<Expected>;
    QTest::newRow("plain, no final line break")
        << QByteArray("a,b\nc,d") << E{{{"a", "b"}, 1}, {{"c", "d"}, 2}};
    // Three commas make four fields: a separator at the start or at the end of the line has an
    // empty field beside it.
    QTest::newRow("empty fields and trailing comma")
        << QByteArray(",a,,\n") << E{{{"", "a", "", ""}, 1}};
    QTest::newRow("quoted comma") << QByteArray("\"1,9\",x\n") << E{{{"1,9", "x"}, 1}};
    // In the second field the outer two quotes delimit and the inner two stand for one, so four
    // quotes in the text give a field of a single quote.
    QTest::newRow("doubled quote") << QByteArray("\"a\"\"b\",\"\"\"\"\n") << E{{{"a\"b", "\""}, 1}};
    // The second record starts on line 4: the first holds two line breaks.
    QTest::newRow("line breaks inside quotes")
        << QByteArray("\"x\ny\",\"p\r\nq\"\nz\n") << E{{{"x\ny", "p\r\nq"}, 1}, {{"z"}, 4}};
    // Lines as an editor shows them: a lone CR inside quotes ends one too, a CR LF one only.
    QTest::newRow("lone CR inside quotes")
        << QByteArray("m,o\r\"1\r2\",x\r5\r") << E{{{"m", "o"}, 1}, {{"1\r2", "x"}, 2}, {{"5"}, 4}};
    QTest::newRow("CR LF and lone CR mixed inside quotes")
        << QByteArray("\"a\r\n\rb\"\nc\n") << E{{{"a\r\n\rb"}, 1}, {{"c"}, 4}};
    QTest::newRow("CR LF and lone CR end records")
        << QByteArray("a\r\nb\rc\n") << E{{{"a"}, 1}, {{"b"}, 2}, {{"c"}, 3}};
    QTest::newRow("empty lines are skipped")
        << QByteArray("\n\na\r\n\r\n\nb\n\n") << E{{{"a"}, 3}, {{"b"}, 6}};
    // The quotes tell this record from an empty line, which would be skipped; it has one field,
    // and that field is empty.
    QTest::newRow("a quoted empty field is a record") << QByteArray("\"\"\n") << E{{{""}, 1}};
    QTest::newRow("byte order mark")
        << QByteArray("\xEF\xBB\xBFvolume\n1\n") << E{{{"volume"}, 1}, {{"1"}, 2}};
    // Past the first bytes of the input the same three bytes are ordinary field text and must come
    // through.
    QTest::newRow("mark only at the start")
        << QByteArray("a\n\xEF\xBB\xBF\n") << E{{{"a"}, 1}, {{"\xEF\xBB\xBF"}, 2}};
    // A quote opens a quoted field only as its first character. After the space it is plain text,
    // so both quotes stay in the field and the record is marked.
    QTest::newRow("spaces are kept")
        << QByteArray(" a , \"b\"\n") << E{{{" a ", " \"b\""}, 1, Problem::bad_quotes}};
    QTest::newRow("quote inside an unquoted field")
        << QByteArray("a\"b,c\nd\n") << E{{{"a\"b", "c"}, 1, Problem::bad_quotes}, {{"d"}, 2}};
    // The closing quote is dropped and the text after it joins the field, giving ab. The damage
    // ends with the line, and d reads as a normal record.
    QTest::newRow("text after the closing quote")
        << QByteArray("\"a\"b,c\nd\n") << E{{{"ab", "c"}, 1, Problem::bad_quotes}, {{"d"}, 2}};
    // The open field takes in the line breaks up to the end of the input, and the record is still
    // handed out, with its problem set, instead of being lost.
    QTest::newRow("no closing quote swallows the rest")
        << QByteArray("a,\"b\nc\n") << E{{{"a", "b\nc\n"}, 1, Problem::bad_quotes}};
    // The lengths are given because a constructor taking just a char pointer would stop at the
    // NUL. The six bytes are NUL, FF, the comma, C3, A3 and the line break.
    QTest::newRow("NUL and high bytes pass")
        << QByteArray("\0\xff,\xc3\xa3\n", 6) << E{{{std::string("\0\xff", 2), "\xc3\xa3"}, 1}};
  }

  // Every case again with a buffer of four bytes: a record, a quote pair or a CR LF cut by a
  // buffer boundary must read the same.
  void reads_records() {
    QFETCH(QByteArray, text);
    QFETCH(std::vector<Expected>, expected);
    for (const std::size_t buffer : {CsvReader::default_buffer_size, std::size_t{4}}) {
      const auto records = read_all(text.toStdString(), buffer);
      // Must precede the loop: a failed QCOMPARE leaves the function, so `expected[i]` is not
      // reached with an index past its end.
      QCOMPARE(records.size(), expected.size());
      for (std::size_t i = 0; i < records.size(); ++i) {
        QCOMPARE(show(records[i].fields), show(expected[i].fields));
        QCOMPARE(records[i].line, expected[i].line);
        QCOMPARE(records[i].problem, expected[i].problem);
      }
    }
  }

  // A record past the limit drops its fields but not the records after it; separators count,
  // so a record of nothing but commas is bounded too.
  void record_limit() {
    // Five records against a limit of 10 bytes: a short one, 100 letters, 100 commas, a quoted
    // field of 101 bytes with a line break in it, and another short one.
    const std::string text = "ab,cd\n" + std::string(100, 'x') + "\n" + std::string(100, ',') +
                             "\n\"" + std::string(50, 'y') + "\n" + std::string(50, 'y') +
                             "\"\nok\n";
    const auto records = read_all(text, 8, 10);
    QCOMPARE(records.size(), std::size_t{5});
    QCOMPARE(show(records[0].fields), QStringLiteral("[ab|cd]"));
    for (std::size_t i = 1; i <= 3; ++i) {
      QCOMPARE(records[i].problem, Problem::too_long);
      QVERIFY(records[i].fields.empty());
    }
    QCOMPARE(records[4].line, std::uint64_t{6});
    QCOMPARE(show(records[4].fields), QStringLiteral("[ok]"));
  }

  void writes_what_reads_back() {
    // First: at the start of a file a leading mark must not read as the byte order mark.
    const std::vector<std::vector<std::string>> records = {
        {"\xEF\xBB\xBFmark", "x"},
        {"plain", "", "1,9", "a\"b", "\"", "x\ny", "p\r\nq", "cr\r", " space "},
        {""},
        {"", ""},
        {"Dispersão", "Erro: Insira valores válidos em todos os campos."},
    };
    std::string text;
    for (const auto& record : records) append_csv_record(text, record);
    const auto read = read_all(text, CsvReader::default_buffer_size);
    // The count guards the record {""}: written as a bare line break it would be skipped on
    // reading, so the writer has to put quotes there.
    QCOMPARE(read.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      QCOMPARE(read[i].problem, Problem::none);
      QCOMPARE(show(read[i].fields), show(records[i]));
    }
    // Quotes only where needed.
    std::string one;
    append_csv_record(one, {"220", "0.3", "1,9"});
    QCOMPARE(one, std::string("220,0.3,\"1,9\"\n"));
  }

  void doubles_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integral") << 600.0 << "600";
    // The fewest digits that still read back as the same double, not a fixed number of decimals.
    QTest::newRow("shortest") << 614.9090909090909 << "614.9090909090909";
    QTest::newRow("tenth") << 0.1 << "0.1";
    QTest::newRow("negative zero") << -0.0 << "-0";
    QTest::newRow("large") << 1e300 << "1e+300";
    QTest::newRow("subnormal") << 5e-324 << "5e-324";
    QTest::newRow("inf") << qInf() << "inf";
    QTest::newRow("-inf") << -qInf() << "-inf";
    QTest::newRow("nan") << qQNaN() << "nan";
    // A NaN loses its sign in the text, unlike zero and infinity in the rows above.
    QTest::newRow("negative nan") << -qQNaN() << "nan";
  }

  void doubles() {
    QFETCH(double, value);
    QFETCH(QString, text);
    std::string out;
    append_double(out, value);
    QCOMPARE(QString::fromStdString(out), text);
  }
};

// Runs on a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCliCsv)
#include "test_cli_csv.moc"
