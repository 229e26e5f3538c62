// The schedule reader: the stretches' times one against the next, its headers as the batch's,
// the dialects the CSV reader reads, and every error with its line in its exact words.
#include <QtTest>
#include <sstream>
#include <string>
#include <vector>

#include "import/schedule.h"

using namespace orvasta::import;

namespace {

// Feeds small CSV texts to read_schedule and compares what comes back as plain text. A refused
// input is judged by its full list of messages, an accepted one by its rows' times and labels and
// by the last row's occupants cell. Qt Test runs each "_data" slot before the test of the same
// name, then runs that test once per row, so column names and types must match the QFETCH lines.
// Tests share no state: each makes its own reading.
ScheduleReading schedule(const std::string& bytes) {
  std::istringstream in(bytes);
  return read_schedule(in);
}

// Every message the reading gives, one a line: the fatal one, or each error's.
QByteArray messages(const ScheduleReading& reading) {
  // Stays empty when the reading has neither a fatal message nor errors, which is how accepted()
  // recognises success.
  std::string text;
  if (reading.fatal) text += *reading.fatal + '\n';
  for (const ScheduleError& error : reading.errors) text += schedule_error_text(error) + '\n';
  return QByteArray::fromStdString(text);
}

// Each stretch as "start-end label", its times as the output shows them.
QStringList stretches(const ScheduleReading& reading) {
  QStringList out;
  for (const ScheduleRow& row : reading.rows) {
    // The flag matters at midnight: minute 1440 as an end shows as "24:00", but as a start as "d2
    // 00:00". A row without a label still keeps the space before it, so such expected texts end in
    // a blank.
    out << QString::fromStdString(clock_text(row.start_minute) + '-' +
                                  clock_text(row.end_minute, true) + ' ' + row.label);
  }
  return out;
}

// Writes the byte order mark FF FE, then each unit low byte first: 'i' (0x0069) becomes 69 00.
std::string utf16le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

}  // namespace

class TestImportSchedule : public QObject {
  Q_OBJECT

 private slots:
  void refused_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QByteArray>("expected");
    const auto row = [](const char* name, const char* csv, const char* expected) {
      QTest::newRow(name) << QByteArray(csv) << QByteArray(expected);
    };
    row("a gap between stretches", "inicio,fim\n08:40,09:00\n09:00,09:30\n09:40,10:00\n",
        "Erro: A linha 4 começa às 09:40, mas a anterior termina às 09:30.\n");
    row("an unreadable time", "inicio,fim\n9h30,10:00\n",
        "Erro: Horário ilegível na linha 2: \"9h30\" (use HH:MM).\n");
    row("an empty time", "inicio,fim\n07:00,\n",
        "Erro: Horário ilegível na linha 2: \"\" (use HH:MM).\n");
    row("minutes past 59", "inicio,fim\n07:00,07:60\n",
        "Erro: Horário ilegível na linha 2: \"07:60\" (use HH:MM).\n");
    // The same text is valid as an end, so only the start is reported, once.
    row("a day starts at 00:00, not 24:00", "inicio,fim\n24:00,24:00\n",
        "Erro: Horário ilegível na linha 2: \"24:00\" (use HH:MM).\n");
    // The two checks are independent: 11:00 is compared with the previous end, 10:30, and with its
    // own end, 10:10. The last row fails both, and the order of the messages is part of the
    // expectation.
    row("ends before it starts",
        "inicio,fim\n08:00,09:00\n09:00,09:30\n09:30,10:00\n10:00,10:30\n11:00,10:10\n",
        "Erro: A linha 6 começa às 11:00, mas a anterior termina às 10:30.\n"
        "Erro: A linha 6 termina antes de começar (11:00 a 10:10).\n");
    row("no stretches", "inicio,fim\n", "Erro: A agenda não tem trechos.\n");
    // A row of empty cells is skipped like an empty line, not reported as having unreadable times.
    row("blank rows are no stretches", "inicio,fim\n,\n\n", "Erro: A agenda não tem trechos.\n");
    // Seven full days are 7 × 1440 = 10080 minutes; the eighth row ends at 10090.
    row("past seven days",
        "inicio,fim\n00:00,24:00\n00:00,24:00\n00:00,24:00\n00:00,24:00\n00:00,24:00\n"
        "00:00,24:00\n00:00,24:00\n00:00,00:10\n",
        "Erro: A agenda passa de sete dias.\n");
    // Every error is told, each with its line; a row whose time does not read is not held
    // against the next.
    row("every error with its line",
        "inicio,fim\n07:00,07:50\n7h50,08:40\n08:40,09:30\n09:31,09:20\n",
        "Erro: Horário ilegível na linha 3: \"7h50\" (use HH:MM).\n"
        "Erro: A linha 5 começa às 09:31, mas a anterior termina às 09:30.\n"
        "Erro: A linha 5 termina antes de começar (09:31 a 09:20).\n");
    row("a row of another size", "inicio,fim,ocupantes\n07:00,07:50\n07:50,08:40,30\n",
        "Erro: A linha 2 tem 2 campos; o cabeçalho tem 3.\n");
    row("no fim column", "inicio,rotulo\n07:00,Aula\n",
        "Erro: Falta a coluna fim no cabeçalho da agenda.\n");
    // The misspelt header also leaves inicio absent, yet only the unknown column is reported.
    row("an unknown column, with the nearest", "inico,fim\n07:00,07:50\n",
        "Erro: Coluna desconhecida no cabeçalho: \"inico\"; a mais próxima é \"inicio\".\n");
    row("a batch column the schedule does not take", "inicio,fim,volume\n07:00,07:50,200\n",
        "Erro: Coluna desconhecida no cabeçalho: \"volume\".\n");
    row("a unit that is not the column's", "inicio,fim,CO2 externo (%)\n07:00,07:50,400\n",
        "Erro: A coluna \"CO2 externo (%)\" está em %; a agenda lê o CO₂ externo em ppm.\n");
    // Names match without regard to case or accent, but the message quotes the header as it was
    // written.
    row("a repeated column", "inicio,fim,Início\n07:00,07:50,07:00\n",
        "Erro: Coluna repetida no cabeçalho: \"Início\".\n");
    // A file that writes decimal commas: a point in a number groups thousands or is in doubt.
    row("a point in doubt among decimal commas",
        "inicio;fim;ach;co2-externo\n07:00;07:50;0,3;420\n07:50;08:40;1.5;420\n",
        "Erro: A linha 3 tem um número ambíguo em ach: \"1.5\" (o arquivo usa vírgula "
        "decimal).\n");
  }

  void refused() {
    QFETCH(QByteArray, csv);
    QFETCH(QByteArray, expected);
    const ScheduleReading reading = schedule(csv.toStdString());
    // Compares the whole text, so an extra, missing or reordered message fails too.
    QCOMPARE(messages(reading), expected);
  }

  void accepted_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("stretches");
    QTest::addColumn<QByteArray>("occupants");  // the last row's cell; "-" for none
    // Takes std::string, not a C string, because the UTF-16 row holds zero bytes that would cut a
    // C string short.
    const auto row = [](const char* name, const std::string& csv, QStringList stretches,
                        const char* occupants) {
      QTest::newRow(name) << QByteArray::fromStdString(csv) << stretches << QByteArray(occupants);
    };
    row("a morning", "inicio,fim,rotulo,ocupantes\n07:00,07:50,Aula 1,30\n07:50,08:10,Recreio,0\n",
        {"07:00-07:50 Aula 1", "07:50-08:10 Recreio"}, "0");
    // The form's and the report's labels, as the batch takes them; an empty cell is none.
    row("headers by their labels",
        "Início;FIM;Rótulo;Número de ocupantes;% abertura da janela;CO₂ externo (ppm)\n"
        "7:00;7:50;Aula;;20;420\n",
        {"07:00-07:50 Aula"}, "-");
    // A hex escape takes in every hex digit after it, so a letter from a to f straight after one
    // would change the byte.
    row("Windows-1252", std::string("inicio;fim;r\xF3tulo\n07:00;07:50;Educa\xE7\xE3o f\xEDsica\n"),
        {"07:00-07:50 Educação física"}, "-");
    row("UTF-16 with its mark", utf16le(u"inicio\tfim\tocupantes\r\n13:00\t13:50\t28\r\n"),
        {"13:00-13:50 "}, "28");
    row("sep= names the separator", "sep=|\ninicio|fim|ocupantes\n07:00|07:50|30\n",
        {"07:00-07:50 "}, "30");
    // The comma in 0,3 settles the file's decimal sign, so the point in 1.200 groups thousands and
    // the cell comes back as "1200".
    row("thousands points among decimal commas",
        "inicio;fim;ach;ocupantes\n07:00;07:50;0,3;1.200\n", {"07:00-07:50 "}, "1200");
    // 24:00 ends a day; a row at 00:00 after it starts the next.
    row("into the next day", "inicio,fim\n22:00,24:00\n00:00,07:00\n07:00,07:30\n",
        {"22:00-24:00 ", "d2 00:00-d2 07:00 ", "d2 07:00-d2 07:30 "}, "-");
    // Exactly 10080 minutes: the limit itself is accepted.
    row(
        "a whole week",
        [] {
          std::string csv = "inicio,fim\n";
          for (int day = 0; day < 7; ++day) csv += "00:00,24:00\n";
          return csv;
        }(),
        {"00:00-24:00 ", "d2 00:00-d2 24:00 ", "d3 00:00-d3 24:00 ", "d4 00:00-d4 24:00 ",
         "d5 00:00-d5 24:00 ", "d6 00:00-d6 24:00 ", "d7 00:00-d7 24:00 "},
        "-");
    // Only an end earlier than its start is refused; an equal one is kept as a row.
    row("a stretch of no minutes", "inicio,fim\n07:00,07:00\n07:00,07:05\n",
        {"07:00-07:00 ", "07:00-07:05 "}, "-");
  }

  void accepted() {
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, stretches);
    QFETCH(QByteArray, occupants);
    const ScheduleReading reading = schedule(csv.toStdString());
    // QCOMPARE leaves the function on failure. This check and the next therefore keep back() below
    // from running on an empty list, as long as each row expects at least one stretch.
    QCOMPARE(messages(reading), QByteArray());
    // The fetched variable hides the helper of the same name, hence the leading colons.
    QCOMPARE(::stretches(reading), stretches);
    const auto& cell = reading.rows.back().value(ScheduleColumn::occupants);
    QCOMPARE(cell ? QByteArray::fromStdString(*cell) : QByteArray("-"), occupants);
  }

  // The minutes are counted from the first day's midnight, and the line of each row kept.
  void minutes_and_lines() {
    const ScheduleReading reading = schedule("inicio,fim\n\n23:00,24:00\n00:00,00:30\n");
    QCOMPARE(reading.rows.size(), std::size_t{2});
    QCOMPARE(reading.rows[0].line, std::uint64_t{3});
    QCOMPARE(reading.rows[1].start_minute, std::int64_t{1440});
    QCOMPARE(reading.rows[1].end_minute, std::int64_t{1470});
    QCOMPARE(reading.encoding, TextEncoding::utf8);
  }

  void no_header() {
    QCOMPARE(messages(schedule("")),
             QByteArray("Erro: A entrada está vazia; falta o cabeçalho.\n"));
  }
};

// Runs the tests without a GUI application. The moc include must follow the class, since Q_OBJECT
// is used in a source file.
QTEST_GUILESS_MAIN(TestImportSchedule)
#include "test_import_schedule.moc"
