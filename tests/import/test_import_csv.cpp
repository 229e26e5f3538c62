// The CSV reader and writer: quoting, line breaks inside fields, malformed records, the record
// limit and buffer boundaries, UTF-16, "sep=" lines, and what stops the reading.
#include <QtTest>
#include <sstream>
#include <string>
#include <vector>

#include "import/csv.h"

using namespace orvasta::import;
using Problem = CsvRecord::Problem;

namespace {

// One record a case should yield. The default problem is none, so a row names one only when the
// record is malformed, as in {{"c"}, 4}.
struct Expected {
  std::vector<std::string> fields;
  std::uint64_t line = 0;
  Problem problem = Problem::none;
};

// The reader gets neither `detect` nor a format here, so the cases read through this helper are
// comma-separated. A stop on an error shows only as fewer records, since error() is not looked at;
// cases about errors make their own reader.
std::vector<CsvRecord> read_all(const std::string& text, std::size_t buffer_size,
                                std::size_t limit = CsvReader::default_record_limit) {
  std::istringstream in(text);
  CsvReader reader(in, limit, buffer_size);
  std::vector<CsvRecord> records;
  // One record is reused for every call and copied out, so a problem or a field left over from the
  // record before would show up in the next one's comparison.
  CsvRecord record;
  while (reader.next(record)) records.push_back(record);
  return records;
}

// `text` as UTF-16 with its byte order mark, little or big endian.
QByteArray utf16(const char* text, bool big_endian) {
  QByteArray bytes;
  // The mark is put in front as an ordinary character, so the loop writes it in the chosen order
  // as well: FF FE for little endian, FE FF for big endian. A character beyond the BMP is two
  // QChars here and comes out as its surrogate pair.
  const QString string = QChar(0xFEFF) + QString::fromUtf8(text);
  for (const QChar unit : string) {
    const char high = static_cast<char>(unit.unicode() >> 8);
    const char low = static_cast<char>(unit.unicode() & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// Puts a record into one text, such as [a|b], so that a failed QCOMPARE prints every field of both
// sides.
QString show(const std::vector<std::string>& fields) {
  QStringList shown;
  for (const std::string& field : fields) shown << QString::fromStdString(field);
  return u'[' + shown.join(u'|') + u']';
}

}  // namespace

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, which has to know these
// two types before the test class uses them. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<Expected>)
Q_DECLARE_METATYPE(std::optional<ErrorKind>)

class TestImportCsv : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls the slot with the _data suffix first and then runs the slot of the plain name
  // once for each row. The values of a row must follow the order and the types of the columns.
  void reads_records_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::vector<Expected>>("expected");
    using E = std::vector<Expected>;
    // The end of the input ends the last record just as a line break would.
    QTest::newRow("plain, no final line break")
        << QByteArray("a,b\nc,d") << E{{{"a", "b"}, 1}, {{"c", "d"}, 2}};
    // Three commas always part four fields, so the trailing comma adds an empty one.
    QTest::newRow("empty fields and trailing comma")
        << QByteArray(",a,,\n") << E{{{"", "a", "", ""}, 1}};
    QTest::newRow("quoted comma") << QByteArray("\"1,9\",x\n") << E{{{"1,9", "x"}, 1}};
    // In the second field the outer quotes enclose one doubled quote, so the four characters give
    // a single quote.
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
    // The quotes tell a record of one empty field from an empty line, which is skipped. The writer
    // depends on this to give back the record {""} in writes_what_reads_back.
    QTest::newRow("a quoted empty field is a record") << QByteArray("\"\"\n") << E{{{""}, 1}};
    QTest::newRow("byte order mark")
        << QByteArray("\xEF\xBB\xBFvolume\n1\n") << E{{{"volume"}, 1}, {{"1"}, 2}};
    // Past the start of the input the same three bytes are text and stay in the field.
    QTest::newRow("mark only at the start")
        << QByteArray("a\n\xEF\xBB\xBF\n") << E{{{"a"}, 1}, {{"\xEF\xBB\xBF"}, 2}};
    // A quote opens a field only as its first character. After a space it is a stray quote in an
    // unquoted field, so it is kept and the record is marked.
    QTest::newRow("spaces are kept")
        << QByteArray(" a , \"b\"\n") << E{{{" a ", " \"b\""}, 1, Problem::bad_quotes}};
    // Bad quotes mark the record but keep its fields, and the reading picks up cleanly at the next
    // line.
    QTest::newRow("quote inside an unquoted field")
        << QByteArray("a\"b,c\nd\n") << E{{{"a\"b", "c"}, 1, Problem::bad_quotes}, {{"d"}, 2}};
    // Text after the closing quote joins the field, a and b giving ab, and the comma after it
    // still separates.
    QTest::newRow("text after the closing quote")
        << QByteArray("\"a\"b,c\nd\n") << E{{{"ab", "c"}, 1, Problem::bad_quotes}, {{"d"}, 2}};
    // Inside an open quote line breaks are data, so everything to the end, the final line break
    // included, becomes one field of one record.
    QTest::newRow("no closing quote swallows the rest")
        << QByteArray("a,\"b\nc\n") << E{{{"a", "b\nc\n"}, 1, Problem::bad_quotes}};
    QTest::newRow("controls and high bytes pass")
        << QByteArray("\x01\xff,\xc3\xa3\n") << E{{{"\x01\xff", "\xc3\xa3"}, 1}};
  }

  // Every case again with a buffer of four bytes: a record, a quote pair or a CR LF cut by a
  // buffer boundary must read the same.
  void reads_records() {
    QFETCH(QByteArray, text);
    QFETCH(std::vector<Expected>, expected);
    for (const std::size_t buffer : {CsvReader::default_buffer_size, std::size_t{4}}) {
      const auto records = read_all(text.toStdString(), buffer);
      // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps
      // the loop from indexing past the end of `expected`.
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
    const std::string text = "ab,cd\n" + std::string(100, 'x') + "\n" + std::string(100, ',') +
                             "\n\"" + std::string(50, 'y') + "\n" + std::string(50, 'y') +
                             "\"\nok\n";
    // This helper takes the buffer size before the limit, the reverse of the reader's constructor.
    // With 8 bytes of buffer and a limit of 10, a record's length has to be counted across
    // refills.
    const auto records = read_all(text, 8, 10);
    QCOMPARE(records.size(), std::size_t{5});
    QCOMPARE(show(records[0].fields), QStringLiteral("[ab|cd]"));
    for (std::size_t i = 1; i <= 3; ++i) {
      QCOMPARE(records[i].problem, Problem::too_long);
      QVERIFY(records[i].fields.empty());
    }
    // Quotes must be followed even while a record is being dropped. Otherwise the line break
    // inside the quoted field would end it, and its second half would come out as a record of its
    // own.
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
    // All records go into one text, so a field written without the quotes it needs would also
    // shift the records after it.
    for (const auto& record : records) append_csv_record(text, record);
    const auto read = read_all(text, CsvReader::default_buffer_size);
    QCOMPARE(read.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      QCOMPARE(read[i].problem, Problem::none);
      QCOMPARE(show(read[i].fields), show(records[i]));
    }
    // Nor a field that would read as UTF-16's mark.
    for (const char* const mark : {"\xFF\xFEu", "\xFE\xFFu"}) {
      // Each mark gets a text of its own because it has a meaning only at the very start of one.
      std::string marked;
      append_csv_record(marked, {mark, "x"});
      const auto back = read_all(marked, CsvReader::default_buffer_size);
      QCOMPARE(back.size(), std::size_t{1});
      QCOMPARE(show(back[0].fields), show({mark, "x"}));
    }
    // Quotes only where needed.
    std::string one;
    append_csv_record(one, {"220", "0.3", "1,9"});
    // Only the field holding the separator is quoted, and the record ends in a plain LF.
    QCOMPARE(one, std::string("220,0.3,\"1,9\"\n"));
  }

  void detects_the_format_data() {
    QTest::addColumn<QByteArray>("start");
    // Tells whether the bytes are the complete file or just a window at its start, which decides
    // what a sequence cut off at the end means.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("separator");
    // False stands for any other encoding: Windows-1252 in some rows, UTF-16 in others.
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("marked");
    // The second line has three semicolons against the header's single comma, but the header alone
    // decides.
    QTest::newRow("comma") << QByteArray("a,b\n1;2;3;4\n") << true << "," << true << false;
    QTest::newRow("semicolon") << QByteArray("a;b;c\n1,2\n") << true << ";" << true << false;
    QTest::newRow("tab") << QByteArray("a\tb\n") << true << "\t" << true << false;
    // With no separator to count, the comma is the default, as it is for empty input.
    QTest::newRow("one column") << QByteArray("volume\n") << true << "," << true << false;
    QTest::newRow("empty") << QByteArray() << true << "," << true << false;
    // One comma against one semicolon goes to the comma; the next row shows the semicolon winning
    // a tie with the tab.
    QTest::newRow("tie is a comma") << QByteArray("a,b;c\n") << true << "," << true << false;
    QTest::newRow("semicolon before tab") << QByteArray("a;b\tc\n") << true << ";" << true << false;
    QTest::newRow("quoted separators do not count")
        << QByteArray("\"a;b;c\",d,e\n") << true << "," << true << false;
    QTest::newRow("after empty lines") << QByteArray("\r\n\na;b\n") << true << ";" << true << false;
    QTest::newRow("only the first line")
        << QByteArray("a;b\n1,2,3,4\n") << true << ";" << true << false;
    // The literal is in two parts because a hex escape runs on over every hex digit that follows,
    // so the a of the header would become part of \xBF.
    QTest::newRow("byte order mark") << QByteArray(
                                            "\xEF\xBB\xBF"
                                            "a;b\n")
                                     << true << ";" << true << true;
    // E7 opens a three-byte UTF-8 sequence, but E3 cannot continue it, so the text is no UTF-8.
    QTest::newRow("Windows-1252") << QByteArray("Dura\xE7\xE3o;b\n") << true << ";" << false
                                  << false;
    // The separator comes from the header, yet the encoding is judged over all the bytes given.
    QTest::newRow("Windows-1252 after the header")
        << QByteArray("a;b\n\xE3\n") << true << ";" << false << false;
    // E2 82 are the first two bytes of a three-byte sequence. At the edge of a window the third
    // may still follow, so the text stays UTF-8; in the next row the file ends there, so it does
    // not.
    QTest::newRow("sequence cut by the window")
        << QByteArray("a;b\n\xE2\x82") << false << ";" << true << false;
    QTest::newRow("sequence cut by the end")
        << QByteArray("a;b\n\xE2\x82") << true << ";" << false << false;
    // C0 AF spells a slash in two bytes, which UTF-8 forbids. The sequence is complete, so being
    // only a window does not excuse it.
    QTest::newRow("overlong form") << QByteArray("a\xC0\xAF\n") << false << "," << false << false;
    // The separators are counted in the decoded text: two tabs against one semicolon.
    QTest::newRow("UTF-16LE decides before the bytes")
        << utf16("a\tb;c\td\n", false) << true << "\t" << false << true;
    QTest::newRow("UTF-16BE") << utf16("a;b\n", true) << false << ";" << false << true;
    // The named separator wins although the line after it holds two commas and no semicolon.
    QTest::newRow("sep= names the separator")
        << QByteArray("sep=;\r\na,b,c\n") << true << ";" << true << false;
    QTest::newRow("sep= with a bar") << QByteArray("sep=|\n") << true << "|" << true << false;
    QTest::newRow("sep= with a tab in UTF-16")
        << utf16("sep=\t\na;b\n", false) << true << "\t" << false << true;
    // What follows "sep=" is more than one separator character, so the line is an ordinary header
    // and its one semicolon is counted.
    QTest::newRow("sep= with another character is a header")
        << QByteArray("sep=x;y\n") << true << ";" << true << false;
  }

  void detects_the_format() {
    QFETCH(QByteArray, start);
    QFETCH(bool, whole);
    QFETCH(QString, separator);
    QFETCH(bool, utf8);
    QFETCH(bool, marked);
    // The view is built from pointer and size because UTF-16 text is full of zero bytes, at which
    // a C string would end.
    const CsvFormat format =
        detect_csv_format(std::string_view(start.constData(), std::size_t(start.size())), whole);
    QCOMPARE(QString(QChar(format.separator)), separator);
    QCOMPARE(format.encoding == TextEncoding::utf8, utf8);
    QCOMPARE(format.byte_order_mark, marked);
  }

  // UTF-16 and "sep=" files read as their UTF-8 and plain forms: records, fields and lines,
  // whatever the buffer cuts (a code unit, a surrogate pair, a CR LF). The "sep=" line counts as
  // a line but is no record.
  void reads_utf16_and_sep_lines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::vector<Expected>>("expected");
    using E = std::vector<Expected>;
    const char* const sheet = "Volume (m³)\tCO₂\r\n\"1\t2\"\tação 😀\n\n3,5\té\n";
    const E records = {{{"Volume (m³)", "CO₂"}, 1}, {{"1\t2", "ação 😀"}, 2}, {{"3,5", "é"}, 4}};
    QTest::newRow("UTF-16LE") << utf16(sheet, false) << records;
    QTest::newRow("UTF-16BE") << utf16(sheet, true) << records;
    QTest::newRow("sep=;") << QByteArray("sep=;\r\nach;volume\r\n0,3;\"1;5\"\r\n")
                           << E{{{"ach", "volume"}, 2}, {{"0,3", "1;5"}, 3}};
    QTest::newRow("sep=| after a byte order mark")
        << QByteArray("\xEF\xBB\xBFsep=|\na|b,c\n") << E{{{"a", "b,c"}, 2}};
    QTest::newRow("sep=, in UTF-16") << utf16("sep=,\na;b,c\n", true) << E{{{"a;b", "c"}, 2}};
    // A "sep=" line cut off by the end of the input gives no records and no error.
    QTest::newRow("sep= alone") << QByteArray("sep=\t") << E{};
  }

  void reads_utf16_and_sep_lines() {
    QFETCH(QByteArray, text);
    QFETCH(std::vector<Expected>, expected);
    // The size of 5 is odd, so a buffer can end between the two bytes of a UTF-16 unit.
    for (const std::size_t buffer :
         {CsvReader::default_buffer_size, std::size_t{4}, std::size_t{5}}) {
      std::istringstream in(text.toStdString());
      CsvReader reader(in, CsvReader::detect, CsvReader::default_record_limit, buffer);
      std::vector<CsvRecord> records;
      CsvRecord record;
      while (reader.next(record)) records.push_back(record);
      // next() returns false both at the end and on a stop, so only error() shows that the whole
      // text was read.
      QVERIFY(!reader.error());
      QCOMPARE(records.size(), expected.size());
      for (std::size_t i = 0; i < records.size(); ++i) {
        QCOMPARE(show(records[i].fields), show(expected[i].fields));
        QCOMPARE(records[i].line, expected[i].line);
      }
    }
  }

  // A NUL byte (a NUL character in UTF-16), an unpaired surrogate or an odd last byte stops the
  // reading where it stands: the records before it are read, the one it is in is not, and the
  // error names its line. With the format given, UTF-16's mark is found as UTF-8's is.
  void stops_reading_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("detect");
    QTest::addColumn<int>("records");
    QTest::addColumn<std::optional<ErrorKind>>("error");
    QTest::addColumn<int>("line");
    const auto none = std::optional<ErrorKind>();
    // The length is given because a QByteArray made from a plain C string would end at the NUL.
    // The records a and b are read, while c, which the NUL cuts into, is not.
    QTest::newRow("NUL on line 3") << QByteArray("a\nb\r\nc\0d\ne\n", 11) << true << 2
                                   << std::optional(ErrorKind::nul_byte) << 3;
    QTest::newRow("NUL first") << QByteArray("\0a\n", 3) << true << 0
                               << std::optional(ErrorKind::nul_byte) << 1;
    // After the CR the reader still has to see whether an LF follows. Meeting a NUL there must not
    // cost the record a, which the CR has ended.
    QTest::newRow("NUL after a lone CR")
        << QByteArray("a\r\0", 3) << false << 1 << std::optional(ErrorKind::nul_byte) << 2;
    QTest::newRow("NUL inside quotes, after a line break")
        << QByteArray("a\n\"b\n\0\"\n", 8) << true << 1 << std::optional(ErrorKind::nul_byte) << 3;
    QTest::newRow("NUL in Windows-1252")
        << QByteArray("\xE3\n\0", 3) << true << 1 << std::optional(ErrorKind::nul_byte) << 2;
    // Single zero bytes are normal in UTF-16, where each ASCII character has one, so only a whole
    // unit of zero is a NUL. The b before it has no line break yet and is lost with its record.
    QTest::newRow("NUL character in UTF-16") << utf16("a\nb", false) + QByteArray("\0\0", 2) << true
                                             << 1 << std::optional(ErrorKind::nul_byte) << 2;
    QTest::newRow("odd last byte")
        << utf16("a\nb", false) + "x" << true << 1 << std::optional(ErrorKind::bad_utf16) << 2;
    QTest::newRow("high surrogate last") << utf16("a\nb\n", true) + "\xD8\x3D" << true << 2
                                         << std::optional(ErrorKind::bad_utf16) << 3;
    // mid(2) takes the byte order mark off the second piece, so that the high surrogate is
    // followed directly by a line break instead of its low half.
    QTest::newRow("high surrogate before a line break")
        << utf16("a\n", false) + "\x3D\xD8" + utf16("\nb\n", false).mid(2) << true << 1
        << std::optional(ErrorKind::bad_utf16) << 2;
    QTest::newRow("low surrogate alone")
        << utf16("a\nb", true) + "\xDE\x00" + utf16("c\n", true).mid(2) << true << 1
        << std::optional(ErrorKind::bad_utf16) << 2;
    // The given format is plain UTF-8 with commas, but the mark in the text overrides its
    // encoding, and the odd last byte is reported as bad UTF-16.
    QTest::newRow("UTF-16 with the format given")
        << utf16("a,b\n", false) + "x" << false << 1 << std::optional(ErrorKind::bad_utf16) << 2;
    // The line of 0 is only a filler: it is compared only when an error is expected.
    QTest::newRow("UTF-16 whole") << utf16("a,b\n", false) << false << 1 << none << 0;
  }

  void stops_reading() {
    QFETCH(QByteArray, text);
    QFETCH(bool, detect);
    QFETCH(int, records);
    QFETCH(std::optional<ErrorKind>, error);
    QFETCH(int, line);
    for (const std::size_t buffer :
         {CsvReader::default_buffer_size, std::size_t{4}, std::size_t{5}}) {
      std::istringstream in(text.toStdString());
      CsvReader reader = detect ? CsvReader(in, CsvReader::detect, 1 << 20, buffer)
                                : CsvReader(in, CsvFormat{}, 1 << 20, buffer);
      int count = 0;
      CsvRecord record;
      while (reader.next(record)) {
        QCOMPARE(record.problem, Problem::none);
        ++count;
      }
      QCOMPARE(count, records);
      // Reduces the reader's error to its kind, or to nothing, so that one comparison covers both
      // the rows that stop and the one that does not.
      QCOMPARE(reader.error() ? std::optional(reader.error()->kind) : std::nullopt, error);
      if (error) QCOMPARE(reader.error()->line, std::uint64_t(line));
      // Once the reading has ended or stopped, asking again must not bring out a further record.
      QVERIFY(!reader.next(record));
      // format() must report the encoding found from the mark, not the one passed in. A new row
      // with `detect` false and no error has to be UTF-16 text, or this check fails.
      if (!detect && !error) QVERIFY(is_utf16(reader.format().encoding));
    }
  }

  // After the window the format was decided from, the text is checked as it is read, whatever
  // the buffer: after ASCII alone, the first byte that is not UTF-8 turns the reading to
  // Windows-1252; after UTF-8, such a byte is U+FFFD and its record's problem not_utf8.
  void utf8_after_the_window_data() {
    QTest::addColumn<bool>("ascii");  // the window holds ASCII alone
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<std::vector<Expected>>("expected");  // the tail's records, lines from 1
    QTest::addColumn<bool>("switched");
    using E = std::vector<Expected>;
    // E3 followed by y is no UTF-8, so the reading switches there. From then on C3 A9, which would
    // be é in UTF-8, is read as two Windows-1252 characters, and 80 is the euro sign.
    QTest::newRow("Windows-1252 after ASCII")
        << true << QByteArray("ok\nx\xE3y,\xC3\xA9\n\x80\n")
        << E{{{"ok"}, 1}, {{"xãy", "Ã©"}, 2}, {{"€"}, 3}} << true;
    QTest::newRow("UTF-8 after ASCII") << true << QByteArray("x€y,é\n\xF0\x9F\x98\x80\n")
                                       << E{{{"x€y", "é"}, 1}, {{"😀"}, 2}} << false;
    QTest::newRow("not UTF-8 after UTF-8")
        << false << QByteArray("x\xE3y,b\nc€\n\"d\n\xC0\xAF\"\ne\n")
        << E{{{"x\uFFFDy", "b"}, 1, Problem::not_utf8},
             {{"c€"}, 2},
             {{"d\n\uFFFD\uFFFD"}, 3, Problem::not_utf8},
             {{"e"}, 5}}
        << false;
    // ED A0 80 would encode the surrogate D800, which UTF-8 does not allow, so its three bytes are
    // replaced one by one.
    QTest::newRow("a surrogate after UTF-8")
        << false << QByteArray("a\xED\xA0\x80z\nb\n")
        << E{{{"a\uFFFD\uFFFD\uFFFDz"}, 1, Problem::not_utf8}, {{"b"}, 2}} << false;
    QTest::newRow("cut off by the end after UTF-8")
        << false << QByteArray("a\n\xE2\x82")
        << E{{{"a"}, 1}, {{"\uFFFD\uFFFD"}, 2, Problem::not_utf8}} << false;
    // The same bytes as in the row before, but nothing beyond ASCII came earlier, so they turn the
    // reading to Windows-1252 instead of being replaced.
    QTest::newRow("cut off by the end after ASCII")
        << true << QByteArray("a\n\xE2\x82") << E{{{"a"}, 1}, {{"â‚"}, 2}} << true;
  }

  void utf8_after_the_window() {
    QFETCH(bool, ascii);
    QFETCH(QByteArray, tail);
    QFETCH(std::vector<Expected>, expected);
    QFETCH(bool, switched);
    // The first line alone makes the window ASCII or not; the lines added below are ASCII in both
    // cases.
    std::string text = ascii ? "h\n" : "é\n";
    while (text.size() < encoding_window) text += "-\n";
    // Has to be taken before the tail is added. Every line is two bytes long except "é\n" with
    // three, and the division drops that odd byte: with k lines added, (3 + 2k) / 2 is k + 1, the
    // number of lines.
    const auto window_lines = static_cast<std::uint64_t>(text.size() / 2);
    text += tail.toStdString();
    for (const std::size_t buffer :
         {CsvReader::default_buffer_size, std::size_t{4}, std::size_t{5}, std::size_t{7}}) {
      // Both ways of reading must agree: next() splits the record itself, while next_raw() hands
      // over its bytes to be split here.
      for (const bool raw : {false, true}) {
        std::istringstream in(text);
        CsvReader reader(in, CsvReader::detect, CsvReader::default_record_limit, buffer);
        std::vector<CsvRecord> records;
        CsvRecord record;
        std::string bytes;
        RawRecord framed;
        while (raw ? reader.next_raw(bytes, framed) : reader.next(record)) {
          if (raw) {
            split_record(bytes, ',', record);
            record.line = framed.line;
            // split_record sees only the bytes, in which the replacement is already made, so the
            // problem has to be carried over from the raw record. This is done after the split,
            // which sets the record's problem itself.
            if (framed.not_utf8) record.problem = Problem::not_utf8;
            // next_raw() appends, so without this the next split would begin with the bytes of the
            // record before.
            bytes.clear();
          }
          // Leaves out the lines that only fill the window, so `records` holds the tail's records
          // alone.
          if (record.line > window_lines) records.push_back(record);
        }
        QVERIFY(!reader.error());
        // Asked after the last record, since the switch happens in the middle of the reading.
        QCOMPARE(reader.switched_to_windows_1252(), switched);
        QCOMPARE(records.size(), expected.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
          QCOMPARE(show(records[i].fields), show(expected[i].fields));
          QCOMPARE(records[i].line - window_lines, expected[i].line);
          QCOMPARE(records[i].problem, expected[i].problem);
        }
      }
    }
  }

  // A file writes decimal commas when a record after the header has a comma between digits in
  // one of its fields, within the window.
  void finds_decimal_commas_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("commas");
    QTest::newRow("semicolons") << QByteArray("a;b\n1;0,3\n") << true;
    QTest::newRow("semicolons, a later row") << QByteArray("a;b\n1;2\n3;4,5") << true;
    QTest::newRow("tabs") << QByteArray("a\tb\n1\t2,5\n") << true;
    QTest::newRow("quoted, with commas") << QByteArray("a,b\n1,\"2,5\"\n") << true;
    QTest::newRow("sep= line") << QByteArray("sep=;\na;b\n1;2,5\n") << true;
    // Unquoted, the comma between 1 and 2 is the separator, so neither field holds a comma.
    QTest::newRow("unquoted, with commas") << QByteArray("a,b\n1,2\n") << false;
    QTest::newRow("in the header only") << QByteArray("a;\"1,2\"\n3;4\n") << false;
    // The digits around the comma are on the second line but still in the header, which ends with
    // its record and not with its first line break.
    QTest::newRow("a header over two lines") << QByteArray("a;\"1\n2,3\"\n3;4\n") << false;
    // x,5 and ,5 each lack the digit before the comma; the next row lacks the one after it.
    QTest::newRow("no digit before") << QByteArray("a;b\nx,5;,5\n") << false;
    QTest::newRow("no digit after") << QByteArray("a;b\n5,;5,x\n") << false;
    QTest::newRow("points") << QByteArray("a;b\n1.500;0.3\n") << false;
    QTest::newRow("UTF-16") << utf16("a;b\n1;2,5\n", false) << true;
  }

  void finds_decimal_commas() {
    QFETCH(QByteArray, text);
    QFETCH(bool, commas);
    QCOMPARE(detect_csv_format(text.toStdString(), true).decimal_commas, commas);
  }

  // The batch's raw records stop the same way, leaving no bytes of the record cut short.
  void raw_records_stop() {
    // The explicit length keeps the NUL, at which a C string would end.
    std::istringstream in(std::string("a\nbc\0", 6));
    CsvReader reader(in, CsvReader::detect);
    std::string bytes;
    RawRecord record;
    QVERIFY(reader.next_raw(bytes, record));
    QVERIFY(!reader.next_raw(bytes, record));
    // The a comes from the first call, without its line break, as `bytes` is not cleared in
    // between. Nothing of bc, read before the NUL was met, may remain after it.
    QCOMPARE(bytes, std::string("a"));
    QCOMPARE(reader.error()->line, std::uint64_t{2});
  }

  // Windows-1252 comes out as UTF-8 whatever the buffer, its undefined bytes as C1 controls;
  // the record limit counts the converted bytes.
  void reads_windows_1252() {
    const std::string text = "Dura\xE7\xE3o;\x80\x81\x9F\xFF\r\n\"1,5\";x\n";
    for (const std::size_t buffer : {CsvReader::default_buffer_size, std::size_t{4}}) {
      std::istringstream in(text);
      // The first record is 12 bytes in the file, just the limit, but 19 as UTF-8: ç, ã, Ÿ, ÿ and
      // the control take two bytes each and the euro sign three. It is too long only because the
      // converted bytes count.
      CsvReader reader(in, CsvReader::detect, 12, buffer);
      // The format is already known before the first record is asked for.
      QCOMPARE(reader.format().encoding, TextEncoding::windows_1252);
      QCOMPARE(reader.format().separator, ';');
      CsvRecord record;
      QVERIFY(reader.next(record));
      QCOMPARE(record.problem, Problem::too_long);
      QVERIFY(reader.next(record));
      QCOMPARE(show(record.fields), QStringLiteral("[1,5|x]"));
      QCOMPARE(record.line, std::uint64_t{2});
      QVERIFY(!reader.next(record));
    }
    std::string converted;
    // Byte 81 has no character in Windows-1252 and comes out as U+0081, the bytes C2 81.
    append_windows_1252_as_utf8(converted, "Dura\xE7\xE3o \x80\x81\x9F\xFF");
    QCOMPARE(converted, std::string("Duração €\xC2\x81Ÿÿ"));
    // A format known beforehand: no detection, its separator.
    std::istringstream in("a\tb\n");
    // With the comma as separator this line would be the single field "a\tb".
    CsvReader tabs(in, CsvFormat{.separator = '\t'});
    CsvRecord record;
    QVERIFY(tabs.next(record));
    QCOMPARE(show(record.fields), QStringLiteral("[a|b]"));
    // A known format's "sep=" line is skipped as a detected one is.
    std::istringstream sep("sep=;\na;b\n");
    CsvReader named(sep, CsvFormat{.separator = ';', .separator_line = true});
    QVERIFY(named.next(record));
    QCOMPARE(show(record.fields), QStringLiteral("[a|b]"));
    QCOMPARE(record.line, std::uint64_t{2});
  }

  void decimal_commas_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("point");
    QTest::newRow("decimal comma") << "23,3"
                                   << "23.3";
    QTest::newRow("exponent") << "1,5e3"
                              << "1.5e3";
    QTest::newRow("leading comma") << ",5"
                                   << ".5";
    QTest::newRow("a point already") << "1.5"
                                     << "1.5";
    // A text that already has a point is left as it is, even with a comma in it, and so is one
    // with two commas.
    QTest::newRow("thousands and decimals stay") << "1.000,5"
                                                 << "1.000,5";
    QTest::newRow("two commas stay") << "1,2,3"
                                     << "1,2,3";
    QTest::newRow("no number") << "abc"
                               << "abc";
  }

  void decimal_commas() {
    QFETCH(QString, text);
    QFETCH(QString, point);
    QCOMPARE(QString::fromStdString(decimal_point_text(text.toStdString())), point);
    // Into a text that held another, longer one.
    std::string into = "a longer text than any of the cases";
    // The old text must be replaced as a whole: writing over its start would leave the rest of the
    // longer one behind.
    assign_decimal_point_text(into, text.toStdString());
    QCOMPARE(QString::fromStdString(into), point);
    // And back, for the texts that changed.
    if (text != point) {
      // Rows left unchanged are not turned back, since 1.5 would then become 1,5 and not the text
      // the row began with.
      QCOMPARE(QString::fromStdString(decimal_comma_text(point.toStdString())), text);
    }
  }

  void doubles_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integral") << 600.0 << "600";
    // The fewest digits that still read back as the same double.
    QTest::newRow("shortest") << 614.9090909090909 << "614.9090909090909";
    QTest::newRow("tenth") << 0.1 << "0.1";
    // The sign of zero is kept. Comparing texts shows this, whereas -0.0 == 0.0 as numbers.
    QTest::newRow("negative zero") << -0.0 << "-0";
    QTest::newRow("large") << 1e300 << "1e+300";
    QTest::newRow("subnormal") << 5e-324 << "5e-324";
    QTest::newRow("inf") << qInf() << "inf";
    QTest::newRow("-inf") << -qInf() << "-inf";
    QTest::newRow("nan") << qQNaN() << "nan";
    // A NaN's sign is dropped, so both kinds are written alike.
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

// Called by the program's main, which already holds the application object and adds up the
// failures that qExec returns, so no QTEST_MAIN is used here.
int run_import_csv_tests(int argc, char** argv) {
  TestImportCsv test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_import_csv.moc"
