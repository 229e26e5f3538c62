// orvasta-cli dia: a stretch is the single scenario through the command line too, the day's
// figures are what its own series says, the schedule's cells take the options' texts, the
// refusals, the files it writes, and the README's example days as the README shows them.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tests/support/cli_run.h"
#include "tests/support/noise.h"

using namespace orvasta;
using namespace orvasta::cli;
using orvasta::testing::Noise;
using orvasta::testing::Run;
using orvasta::testing::run_args;

namespace {

// Stops the whole test program through qFatal when the output is no JSON object, printing both
// streams, so callers can index the result without checking it first.
QJsonObject json_of(const Run& run) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out));
  if (!document.isObject()) qFatal("no JSON object: %s %s", run.out.c_str(), run.err.c_str());
  return document.object();
}

// std::from_chars ignores the locale and reads the shortest text back to the very same double.
// Text that is no number leaves the initial NAN, which then fails the tolerance checks in
// figures().
double number(std::string_view text) {
  double value = NAN;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A CSV series written with commas: its rows' fields, the header left out.
std::vector<std::vector<std::string>> rows_of(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  // With no line break at all, find() gives npos and the + 1 wraps to 0, so an empty output yields
  // no rows. Every line, the last included, is expected to end in a line break.
  std::size_t at = csv.find('\n') + 1;
  while (at < csv.size()) {
    const std::size_t end = csv.find('\n', at);
    std::vector<std::string> fields;
    std::size_t from = at;
    // The bound is this row's end: a comma found past it belongs to a later row, and npos is past
    // it too. Quotes are not interpreted, so the labels in these series must hold no comma.
    for (std::size_t comma; (comma = csv.find(',', from)) < end; from = comma + 1) {
      fields.push_back(csv.substr(from, comma - from));
    }
    // What follows the last comma, possibly empty, so a row always has one field more than it has
    // commas.
    fields.push_back(csv.substr(from, end - from));
    rows.push_back(fields);
    at = end + 1;
  }
  return rows;
}

// A number as an option takes it, read back to the same double.
QString text_of(double value) { return QString::number(value, 'g', 17); }

// Bytes come back as stored, with no line-break translation. A file that does not open reads as
// empty, which the callers' checks on the beginning or on the number of examples then catch.
std::string read_file(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// A stretch of the mixed day below: its minutes, occupants, outdoor level and window opening.
struct Stretch {
  // May be zero: such a stretch has a line in the results but no minute of its own.
  int minutes;
  // Zero keeps the stretch's minutes out of the occupied averages, though they still count in the
  // day's mean.
  int occupants;
  // In ppm. It serves twice in figures(): the margin is added to it for the limit, and it is
  // subtracted from the level for the rebreathed fraction.
  double outdoor;
  double window;
};

// 305 minutes in all, 07:00 to 12:05, 225 of them occupied. The outdoor level changes between
// stretches so that a limit taken from the wrong one shows, and the seventh stretch lasts no time,
// starting and ending at 11:35.
const std::vector<Stretch> mixed_day = {{50, 30, 420, 0},  {50, 30, 420, 0}, {20, 0, 450, 100},
                                        {50, 28, 450, 20}, {60, 0, 430, 0},  {45, 25, 410, 0},
                                        {0, 25, 410, 0},   {30, 25, 410, 0}};

// The mixed day's schedule from 07:00.
std::string mixed_schedule() {
  std::string csv = "inicio,fim,rotulo,ocupantes,co2-externo,abertura-janela\n";
  int minute = 7 * 60;
  const auto clock = [](int m) {
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QChar(u'0')).arg(m % 60, 2, 10, QChar(u'0'));
  };
  for (std::size_t i = 0; i < mixed_day.size(); ++i) {
    const Stretch& s = mixed_day[i];
    // The two-argument arg() fills %1 and %2 in one pass; each later call fills the lowest marker
    // left, so their order must follow the columns. The first row is "07:00,07:50,Trecho
    // 1,30,420,0".
    csv += QStringLiteral("%1,%2,Trecho %3,%4,%5,%6\n")
               .arg(clock(minute), clock(minute + s.minutes))
               .arg(i + 1)
               .arg(s.occupants)
               .arg(s.outdoor)
               .arg(s.window)
               .toStdString();
    // The next stretch starts where this one ends; a gap between rows would have the schedule
    // refused.
    minute += s.minutes;
  }
  return csv;
}

// Times of the day as the output writes them, from 07:00.
QString clock_at(int minutes_from_seven) {
  // Takes an offset, not a time: 305 gives "12:05". A negative offset reaches back before 07:00,
  // which one_stretch_is_the_single_scenario uses to count from midnight.
  const int m = 7 * 60 + minutes_from_seven;
  return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QChar(u'0')).arg(m % 60, 2, 10, QChar(u'0'));
}

// The README's example commands, each with the output it shows: a "$ orvasta-cli dia ..." line
// inside a text block, then the lines up to the block's end.
struct Example {
  // Starts at "dia"; the program's name is left out, as run_args is given it elsewhere.
  QStringList args;
  std::string output;
};

std::vector<Example> readme_examples() {
  // QFINDTESTDATA finds the file from the test's source directory, whatever the working directory.
  // If it is not found, the list stays empty and the test's count of examples fails.
  const QString readme = QFINDTESTDATA("../../README.md");
  const QStringList lines = QString::fromStdString(read_file(readme)).split(u'\n');
  std::vector<Example> examples;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!lines[i].startsWith(QStringLiteral("$ orvasta-cli dia "))) continue;
    Example example;
    // The 14 characters dropped are "$ orvasta-cli ", which leaves "dia" as the first word. Words
    // are cut at single spaces with no shell quoting, so an example's arguments cannot contain
    // spaces. Paths under docs/ are resolved from the source directory like the README.
    for (const QString& word : lines[i].mid(14).split(u' ')) {
      example.args << (word.startsWith(QStringLiteral("docs/"))
                           ? QFINDTESTDATA(QStringLiteral("../../") + word)
                           : word);
    }
    // Steps off the command line and stops on the closing fence, which the outer loop's increment
    // then passes. Everything between belongs to this command, so a text block can hold one
    // example only.
    for (++i; i < lines.size() && lines[i] != QStringLiteral("```"); ++i) {
      // split() removed the line breaks; each is put back, the last line's too, because the
      // comparison is byte for byte.
      example.output += lines[i].toStdString() + '\n';
    }
    examples.push_back(example);
  }
  return examples;
}

}  // namespace

// Each test runs the command line through run_args and checks its exit status and its two output
// streams. A schedule is mostly passed as standard input, named by a final "-"; files() and
// readme_examples() use real files. Slots ending in _data fill the table for the slot of the same
// name, which runs once per row.
class TestCliDay : public QObject {
  Q_OBJECT

 private slots:
  // Through the whole command line, one stretch gives the single scenario's series and figures
  // as the same texts (the shortest that read back to the same doubles): bit for bit.
  void one_stretch_is_the_single_scenario() {
    Noise noise(33);
    for (int k = 0; k < 25; ++k) {
      // The 1 + rules out an empty stretch. For draws from 0 up to but not including 1 the
      // duration is 1 to 600 minutes, so the schedule ends by 10:00 on its first day.
      const int minutes = 1 + static_cast<int>(600 * noise.uniform());
      // A braced list is evaluated left to right, so each draw goes to a fixed option; adding or
      // moving an option changes the values the later ones get.
      const QStringList room = {"--volume",
                                text_of(30 + 400 * noise.uniform()),
                                "--ach",
                                text_of(3 * noise.uniform()),
                                "--abertura-porta",
                                text_of(100 * noise.uniform()),
                                "--abertura-janela",
                                text_of(100 * noise.uniform()),
                                "--co2-externo",
                                text_of(380 + 80 * noise.uniform()),
                                "--co2-inicial",
                                text_of(400 + 1500 * noise.uniform()),
                                "--ocupantes",
                                QString::number(static_cast<int>(40 * noise.uniform())),
                                "--taxa-co2",
                                text_of(5 + 15 * noise.uniform())};
      // The two offsets of seven hours cancel: 90 minutes gives "00:00,01:30". With only the time
      // columns present, every room value has to come from the same options the single scenario
      // gets.
      const std::string schedule =
          "inicio,fim\n00:00," + clock_at(minutes - 7 * 60).toStdString() + "\n";
      const Run single =
          run_args(room + QStringList{"--duracao", QString::number(minutes), "--serie", "-"});
      // The first "-" sends the series to standard output; the last one names standard input as
      // the schedule.
      const Run day =
          run_args(QStringList{"dia"} + room + QStringList{"--serie", "-", "-"}, schedule);
      QCOMPARE(day.status, exit_ok);
      const auto single_rows = rows_of(single.out);
      const auto day_rows = rows_of(day.out);
      // Checked before the loop, which indexes both lists with the same i. Only the second column,
      // the CO₂ level, is compared, and as text.
      QCOMPARE(day_rows.size(), single_rows.size());
      for (std::size_t i = 0; i < day_rows.size(); ++i) {
        QCOMPARE(day_rows[i][1], single_rows[i][1]);
      }
      const QJsonObject single_json =
          json_of(run_args(room + QStringList{"--duracao", QString::number(minutes), "--json"}));
      const QJsonObject day_json =
          json_of(run_args(QStringList{"dia", "--json"} + room + QStringList{"-"}, schedule));
      const QJsonObject stretch = day_json["trechos"].toArray()[0].toObject();
      QCOMPARE(stretch["co2_fim_ppm"].toDouble(), single_json["co2_final_ppm"].toDouble());
      QCOMPARE(stretch["co2_max_ppm"].toDouble(), single_json["co2_max_ppm"].toDouble());
    }
  }

  void figures_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<double>("fixed");   // the limit, fixed; NAN: above the outdoor level
    QTest::addColumn<double>("margin");  // above the outdoor level
    QTest::addColumn<QString>("rule");
    QTest::newRow("the reference")
        << QStringList() << double(NAN) << 700.0 << QString::fromUtf8("CO₂ externo + 700 ppm");
    // The margin is not used when the fixed limit is a number; the 0.0 only fills the column.
    QTest::newRow("a fixed limit")
        << QStringList{"--limite", "1000"} << 1000.0 << 0.0 << QStringLiteral("1000 ppm");
    // Here the limit moves with the stretch: 870 ppm where the outdoor level is 420, 900 where it
    // is 450.
    QTest::newRow("another margin") << QStringList{"--limite-acima-externo", "450"} << double(NAN)
                                    << 450.0 << QString::fromUtf8("CO₂ externo + 450 ppm");
  }

  // The figures, counted here from the day's own series, minute by minute: a fault in the
  // minute grid (a minute's value taken at its start, a limit of the wrong stretch, a run
  // closed late) moves one of them.
  void figures() {
    QFETCH(QStringList, options);
    QFETCH(double, fixed);
    QFETCH(double, margin);
    QFETCH(QString, rule);
    const QStringList room = {"--volume", "180", "--taxa-co2", "18", "--co2-inicial", "500"};
    // Two runs on the same input: this one supplies the minute values the test counts from, the
    // next one the figures under test.
    const Run series = run_args(
        QStringList{"dia", "--serie", "-"} + room + options + QStringList{"-"}, mixed_schedule());
    QCOMPARE(series.status, exit_ok);
    const Run run = run_args(QStringList{"dia", "--json"} + room + options + QStringList{"-"},
                             mixed_schedule());
    QCOMPARE(run.status, exit_ok);
    const QJsonObject json = json_of(run);
    const auto rows = rows_of(series.out);

    // One value per minute boundary: index 0 is the starting level and index k the level at the
    // end of minute k, so 305 minutes give 306 values.
    std::vector<double> co2;
    for (const auto& row : rows) co2.push_back(number(row[1]));
    // max_element returns the first of equal maxima, so on a tie the peak's time has to be the
    // earliest one.
    const auto peak = std::max_element(co2.begin(), co2.end());
    double day_sum = 0, occupied_sum = 0, rebreathed = 0, ppm_hours = 0;
    // Declared outside the loop over the stretches: a run above the limit may go on from one
    // stretch into the next, even when the limit itself changes there.
    int occupied = 0, above = 0, run_length = 0, longest = 0, longest_end = -1, minute = 0;
    const QJsonArray stretches = json["trechos"].toArray();
    QCOMPARE(stretches.size(), qsizetype(mixed_day.size()));
    for (std::size_t i = 0; i < mixed_day.size(); ++i) {
      const Stretch& s = mixed_day[i];
      const double limit = std::isnan(fixed) ? s.outdoor + margin : fixed;
      // Starts from the level at the stretch's beginning, so a stretch where the level only falls
      // has its maximum there, and one of zero minutes has its only value.
      double highest = co2[static_cast<std::size_t>(minute)];
      int stretch_above = 0;
      const QJsonObject line = stretches[qsizetype(i)].toObject();
      QCOMPARE(line["inicio"].toString(), clock_at(minute));
      QCOMPARE(line["co2_inicio_ppm"].toDouble(), co2[static_cast<std::size_t>(minute)]);
      for (int k = 0; k < s.minutes; ++k, ++minute) {
        // A minute counts with the level at its end, hence the + 1. The day's starting level
        // therefore enters no sum, and 305 values are divided by 305 minutes.
        const double value = co2[static_cast<std::size_t>(minute + 1)];
        // The series labels each row with the stretch whose minute it ends.
        QCOMPARE(QString::fromStdString(rows[static_cast<std::size_t>(minute + 1)][2]),
                 QStringLiteral("Trecho %1").arg(i + 1));
        highest = std::max(highest, value);
        day_sum += value;
        if (s.occupants > 0) {
          occupied_sum += value;
          // A percentage: 1180 ppm indoors with 420 outdoors adds 760 / 38,000 * 100 = 2 for that
          // minute.
          rebreathed += (value - s.outdoor) / 38'000 * 100;
          ++occupied;
        }
        // Strictly above: a minute exactly at the limit is not counted and ends the run.
        if (value > limit) {
          ++above, ++stretch_above;
          // Each minute adds a sixtieth of its excess, so 120 ppm over the limit for 30 minutes
          // comes to 60 ppm·h.
          ppm_hours += (value - limit) / 60;
          // Updated while the run grows, so one still open at the end of the day needs no closing
          // step. The strict comparison keeps the earliest of equal runs. Both assignments, joined
          // by a comma, depend on the condition.
          if (++run_length > longest) longest = run_length, longest_end = minute + 1;
        } else {
          run_length = 0;
        }
      }
      // After the inner loop the minute counter stands at the stretch's end. For the stretch of
      // zero minutes it has not moved, so its start and end, in time and level, must agree.
      QCOMPARE(line["fim"].toString(), clock_at(minute));
      QCOMPARE(line["ocupantes"].toInt(), s.occupants);
      QCOMPARE(line["co2_fim_ppm"].toDouble(), co2[static_cast<std::size_t>(minute)]);
      QCOMPARE(line["co2_max_ppm"].toDouble(), highest);
      QCOMPARE(line["minutos_acima_limite"].toInt(), stretch_above);
    }
    // Sums of hundreds of doubles may differ in their last bits with the order of the operations,
    // so these are compared to a relative 1e-9. The scale is b, the value counted here.
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::abs(b); };
    QCOMPARE(json["pico_ppm"].toDouble(), *peak);
    QCOMPARE(json["pico_horario"].toString(), clock_at(int(peak - co2.begin())));
    QVERIFY(near(json["media_dia_ppm"].toDouble(), day_sum / minute));
    QVERIFY(near(json["media_ocupada_ppm"].toDouble(), occupied_sum / occupied));
    QVERIFY(near(json["fracao_reinalada_media_pct"].toDouble(), rebreathed / occupied));
    QVERIFY(near(json["ppm_h_acima_limite"].toDouble(), ppm_hours));
    QCOMPARE(json["minutos_acima_limite"].toInt(), above);
    QCOMPARE(json["maior_trecho_acima_min"].toInt(), longest);
    // Without a minute above the limit, longest_end would still be -1 and the times below would
    // mean nothing. It also makes sure that the mixed day crosses each limit in the table.
    QVERIFY(longest > 0);
    // A run of 3 minutes ending at boundary 10 covers minutes 8, 9 and 10, so it starts at
    // boundary 7.
    QCOMPARE(json["maior_trecho_acima_de"].toString(), clock_at(longest_end - longest));
    QCOMPARE(json["maior_trecho_acima_ate"].toString(), clock_at(longest_end));
    QCOMPARE(json["limite"].toString(), rule);
  }

  // An absent column or an empty cell takes the option's text, or the form's; a cell is read as
  // the form reads its field, a decimal comma too.
  void cells_take_the_options() {
    // Each row leaves a different cell empty: the first its occupants and air-conditioning, the
    // second its ACH.
    const std::string schedule =
        "inicio;fim;ocupantes;ach;ar-condicionado\n"
        "07:00;07:10;;0,5;\n"
        "07:10;07:20;12;;sim\n";
    const QJsonArray stretches =
        json_of(run_args({"dia", "--json", "--ocupantes", "20", "-"}, schedule))["trechos"]
            .toArray();
    QCOMPARE(stretches[0].toObject()["ocupantes"].toInt(), 20);
    QCOMPARE(stretches[0].toObject()["ach_ajustado"].toDouble(), 0.5);
    // A cell that is filled in wins over --ocupantes 20.
    QCOMPARE(stretches[1].toObject()["ocupantes"].toInt(), 12);
    // The form's ACH (0.3) and the air-conditioning's 0.1.
    QCOMPARE(stretches[1].toObject()["ach_ajustado"].toDouble(), 0.3 + 0.1);
    // With nobody in the room all day there is no occupied minute to average over; the two figures
    // must be null, not zero.
    const QJsonObject nobody =
        json_of(run_args({"dia", "--json", "--ocupantes", "0", "-"}, "inicio,fim\n07:00,08:00\n"));
    QVERIFY(nobody["media_ocupada_ppm"].isNull());
    QVERIFY(nobody["fracao_reinalada_media_pct"].isNull());
  }

  // Past the first day, times carry the day's number.
  void later_days() {
    // The second row starts at an earlier hour than the first one ends, which moves it to the next
    // day.
    const QJsonObject json = json_of(
        run_args({"dia", "--json", "-"}, "inicio,fim,ocupantes\n23:00,24:00,0\n00:00,07:00,30\n"));
    const QJsonArray stretches = json["trechos"].toArray();
    // The same instant has two spellings: 24:00 when it ends a stretch, d2 00:00 when it starts
    // one.
    QCOMPARE(stretches[0].toObject()["fim"].toString(), QStringLiteral("24:00"));
    QCOMPARE(stretches[1].toObject()["inicio"].toString(), QStringLiteral("d2 00:00"));
    QCOMPARE(json["pico_horario"].toString(), QStringLiteral("d2 07:00"));
  }

  // A schedule a spreadsheet saved in Windows-1252 is read as such, with the batch's note.
  void windows_1252() {
    // A hex escape runs on through every following hex digit, so a text changed here needs a
    // character other than 0-9 or a-f after each escaped byte, or a split literal.
    const Run run = run_args({"dia", "--json", "-"},
                             "inicio;fim;r\xF3tulo\n07:00;07:50;Educa\xE7\xE3o f\xEDsica\n");
    QCOMPARE(run.status, exit_ok);
    // The note goes to standard error and the status stays exit_ok, so standard output still
    // parses as JSON.
    QCOMPARE(run.err, std::string("Aviso: o arquivo não está em UTF-8; lido como Windows-1252.\n"));
    QCOMPARE(json_of(run)["trechos"].toArray()[0].toObject()["rotulo"].toString(),
             QString::fromUtf8("Educação física"));
  }

  void refused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("schedule");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("err");
    // A valid schedule for the rows whose fault lies in the arguments, so that nothing else can
    // cause the refusal.
    const QByteArray ok = "inicio,fim\n07:00,07:50\n";
    // Follows the errors about how the command was typed. A bad header also exits with 2 but comes
    // without it, as do the refusals that exit with 1.
    const QByteArray hint = "Use --help para ver as opções.\n";
    QTest::newRow("--duracao") << QStringList{"dia", "--duracao", "60", "-"} << ok << 2
                               << "Erro: A opção --duracao não vale em dia; a agenda dá os "
                                  "horários.\n" +
                                      hint;
    QTest::newRow("no schedule") << QStringList{"dia"} << ok << 2
                                 << "Erro: Falta o arquivo da agenda (ou - para a entrada "
                                    "padrão).\n" +
                                        hint;
    QTest::newRow("both limits") << QStringList{"dia", "--limite", "900", "--limite-acima-externo",
                                                "700", "-"}
                                 << ok << 2
                                 << "Erro: As opções --limite e --limite-acima-externo não cabem "
                                    "juntas.\n" +
                                        hint;
    QTest::newRow("a fit's option") << QStringList{"dia", "--metodo", "balanco", "-"} << ok << 2
                                    << "Erro: A opção --metodo vale só para ajuste.\n" + hint;
    // Every cell that does not read, each with its line, and nothing else.
    QTest::newRow("cells that do not read")
        << QStringList{"dia", "-"}
        << QByteArray(
               "inicio,fim,ocupantes,ar-condicionado,co2-externo\n07:00,07:50,30,,\n"
               "07:50,08:40,30,talvez,\n08:40,09:30,30,nao,\n09:30,09:50,2x5,,4OO\n")
        << 1
        << QByteArray(
               "Erro: A linha 3 tem um valor inválido em ar-condicionado: \"talvez\".\n"
               "Erro: A linha 5 tem um valor inválido em ocupantes: \"2x5\".\n"
               "Erro: A linha 5 tem um valor inválido em co2-externo: \"4OO\".\n");
    QTest::newRow("times and cells, in the order of their lines")
        << QStringList{"dia", "-"}
        << QByteArray("inicio,fim,ocupantes\n07:00,07:50,x\n07:50,08:40,30\n09:40,10:00,30\n") << 1
        << QByteArray(
               "Erro: A linha 2 tem um valor inválido em ocupantes: \"x\".\n"
               "Erro: A linha 4 começa às 09:40, mas a anterior termina às 08:40.\n");
    QTest::newRow("an option that does not read")
        << QStringList{"dia", "--ach", "x", "-"} << ok << 1
        << QByteArray(
               "Erro: Insira valores válidos em "
               "todos os campos.\n");
    // Zero reads as a number, so this is refused for its value, with a message other than that of
    // text that does not read.
    QTest::newRow("no volume") << QStringList{"dia", "--volume", "0", "-"} << ok << 1
                               << QByteArray(
                                      "Erro: O volume do ambiente deve ser diferente de "
                                      "zero.\n");
    // A header with no rows exits with 1, while the input without even a header, below, exits with
    // 2.
    QTest::newRow("no stretches") << QStringList{"dia", "-"} << QByteArray("inicio,fim\n") << 1
                                  << QByteArray("Erro: A agenda não tem trechos.\n");
    QTest::newRow("a bad header") << QStringList{"dia", "-"} << QByteArray("inicio,fim,sala\n") << 2
                                  << QByteArray(
                                         "Erro: Coluna desconhecida no cabeçalho: "
                                         "\"sala\".\n");
    QTest::newRow("an empty input") << QStringList{"dia", "-"} << QByteArray() << 2
                                    << QByteArray(
                                           "Erro: A entrada está vazia; falta o "
                                           "cabeçalho.\n");
  }

  // A refused schedule prints its errors alone: nothing that looks like results.
  void refused() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, schedule);
    QFETCH(int, status);
    QFETCH(QByteArray, err);
    QStringList as_json = args;
    // Position 1 puts the option right after "dia", which has to stay the first argument.
    as_json.insert(1, QStringLiteral("--json"));
    for (const QStringList& with : {args, as_json}) {
      const Run run = run_args(with, schedule.toStdString());
      QCOMPARE(run.status, status);
      QCOMPARE(QByteArray::fromStdString(run.err), err);
      QCOMPARE(run.out, std::string());
    }
  }

  // --saida and --serie are written whole, never onto the schedule; the series follows
  // --saida-csv, a label with the separator quoted.
  void files() {
    QTemporaryDir dir;
    const QString schedule = dir.filePath(QStringLiteral("agenda.csv"));
    {
      QFile file(schedule);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("inicio,fim,rotulo\n07:00,07:02,\"Aula; 1.5\"\n");
    }
    const QString output = dir.filePath(QStringLiteral("dia.txt"));
    const QString series = dir.filePath(QStringLiteral("serie.csv"));
    // The starting level of 600.5 shows the decimal comma in the series' first row, while the
    // point inside the label must stay a point.
    const Run run = run_args({"dia", "--saida", output, "--serie", series, "--saida-csv",
                              "ponto-e-virgula", "--co2-inicial", "600.5", schedule});
    QCOMPARE(run.status, exit_ok);
    // With both outputs sent to files, nothing is left for standard output.
    QCOMPARE(run.out, std::string());
    QVERIFY(read_file(output).starts_with("Agenda de 07:00 a 07:02: 1 trecho, 2 minutos.\n"));
    const std::string written = read_file(series);
    QVERIFY2(written.starts_with("\xEF\xBB\xBFhorario;co2_ppm;rotulo\n07:00;600,5;\"Aula; 1.5\"\n"),
             written.c_str());
    // The header and one row per minute boundary: 07:00, 07:01 and 07:02.
    QCOMPARE(std::count(written.begin(), written.end(), '\n'), 4);
    for (const QStringList& onto : {QStringList{"--saida", schedule}, {"--serie", schedule}}) {
      const Run same = run_args(QStringList{"dia"} + onto + QStringList{schedule});
      QCOMPARE(same.status, exit_usage);
      QCOMPARE(same.err, std::string("Erro: A entrada e a saída são o mesmo arquivo.\n"));
    }
    // The schedule still has its own header, so both refusals came before anything was written
    // over it.
    QVERIFY(read_file(schedule).starts_with("inicio,fim,rotulo\n"));
  }

  // The README's two example days print what the README shows, to the byte.
  void readme_examples() {
    // The leading :: picks the function at namespace scope; the bare name would find this slot,
    // which returns nothing.
    const std::vector<Example> examples = ::readme_examples();
    // Without the count, a README that was not found or whose command lines changed form would
    // leave the loop empty and the test passing. Adding an example means raising it.
    QCOMPARE(examples.size(), std::size_t{2});
    for (const Example& example : examples) {
      const Run run = run_args(example.args);
      QCOMPARE(run.status, exit_ok);
      QCOMPARE(run.out, example.output);
    }
  }
};

// Supplies main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCliDay)
#include "test_cli_day.moc"
