// orvasta-cli ajuste on the logger samples of tests/data/loggers (one classroom morning written
// by each logger): the same answers in every format, the windows, the outdoor level, the
// report, the JSON, the series file, and the refusals.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "import/logger.h"
#include "model/fit.h"
#include "tests/support/cli_run.h"

using namespace orvasta;
using namespace orvasta::cli;
using namespace orvasta::import;
using orvasta::testing::Run;
using orvasta::testing::run_args;

namespace {

// The first entry is the reference: its output is what the others are compared with, and its JSON
// is the one whose values are checked. A name containing "1252" is expected to bring the encoding
// notice on standard error, so that part of a file's name matters when a sample is added.
const char* const samples[] = {
    "aranet.csv", "aranet-us.csv",   "aranetctl.csv",          "inkbird.txt",
    "scd41.csv",  "airgradient.csv", "airgradient-export.csv", "aranet-windows-1252.csv",
    "hobo.csv",   "data-hora.csv"};

// QFINDTESTDATA also looks beside this source file, which is why the path climbs out of tests/cli.
// It returns an empty string when the sample is not found, and the run then fails on its
// arguments.
QString sample(const char* name) {
  return QFINDTESTDATA(QStringLiteral("../data/loggers/") + QLatin1String(name));
}

// Stops the whole test program when the output is not a JSON object, because QVERIFY returns void
// and cannot be used in a function that gives a value. The text of both streams is printed first,
// so a refusal's message is seen.
QJsonObject json_of(const Run& run) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out));
  if (!document.isObject()) qFatal("no JSON object: %s %s", run.out.c_str(), run.err.c_str());
  return document.object();
}

// The lesson: 25 occupants at 12 L/h in 180 m³; the readings' outdoor level found by the file.
const QStringList lesson = {"--co2-externo", "auto", "--ocupantes", "25",    "--taxa-co2", "12",
                            "--volume",      "180",  "--de",        "08:30", "--ate",      "10:45"};

// The aranetctl sample read plainly, apart from the program's reader.
std::vector<Reading> aranetctl_readings() {
  std::ifstream file(sample("aranetctl.csv").toStdString());
  std::string line;
  // Drops the header; the rows follow from the second line.
  std::getline(file, line);
  std::vector<Reading> readings;
  while (std::getline(file, line)) {
    int h = 0, m = 0, s = 0;
    double co2 = 0;
    // A row must yield all four numbers to count. The date is fixed in the pattern, so the hours
    // run from midnight of that one day, and a row with another date or an empty CO₂ cell is
    // skipped.
    if (std::sscanf(line.c_str(), "2025-03-18 %d:%d:%d,%lf", &h, &m, &s, &co2) != 4) continue;
    const double hours = h + m / 60.0 + s / 3600.0;
    // The first of two neighbouring readings with one time is kept. Exact comparison of doubles
    // works because equal hours, minutes and seconds go through the same arithmetic.
    if (!readings.empty() && readings.back().hours == hours) continue;
    readings.push_back({hours, co2});
  }
  return readings;
}

// Takes the name without its suffix and reads the two ends of the 95 % interval, ends included.
// Absent or null ends read as 0, so for a positive value a result without an interval fails the
// check instead of passing by accident.
bool holds(const QJsonObject& o, const char* key, double value) {
  const QString k = QLatin1String(key);
  return o[k + "_ic95_min"].toDouble() <= value && value <= o[k + "_ic95_max"].toDouble();
}

// A decay at λ = 0.8 /h from 1420 ppm to 420, a reading a minute with 5 ppm of seeded noise,
// from two hours before a change of the clock at `change` (UTC), the clock `before` minutes off
// UTC until then and `after` from then, with its zones or without, oldest or newest first.
std::string decay_across(LoggerTime change, int before, int after, bool zones, bool newest_first) {
  // The fixed seed makes two calls with the same arguments return the same text within one build.
  // The normal distribution's algorithm is left to the standard library, so the noise may differ
  // between libraries.
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 5);
  std::vector<std::string> lines;
  for (int k = 0; k < 240; ++k) {
    // LoggerTime counts milliseconds: 7,200,000 is two hours. Reading k = 120 therefore falls
    // exactly on the change, and the 240 readings end 119 minutes after it.
    const LoggerTime utc = change - 7'200'000 + k * LoggerTime{60000};
    // The reading at the change itself already carries the new offset.
    const int offset = utc < change ? before : after;
    std::string line = format_logger_time(utc + offset * LoggerTime{60000});
    if (zones) {
      char zone[16];
      // The width of 3 includes the sign, so -240 gives "-04:00" and -300 gives "-05:00".
      std::snprintf(zone, sizeof zone, "%+03d:%02d", offset / 60, std::abs(offset) % 60);
      line += zone;
    }
    char co2[32];
    // The curve follows the reading's number, not the clock shown, so the true decay runs on
    // smoothly where the written times jump.
    std::snprintf(co2, sizeof co2, ",%.1f\n", 420 + 1000 * std::exp(-0.8 * k / 60) + noise(random));
    lines.push_back(line + co2);
  }
  // Reversed before the header is put in front, so the header stays the first line in either
  // order.
  if (newest_first) std::reverse(lines.begin(), lines.end());
  std::string text = "time,co2\n";
  for (const std::string& line : lines) text += line;
  return text;
}

// When New York sets its clock back an hour, and ahead.
const LoggerTime fall_back = *read_iso_time("2025-11-02 06:00:00");
// 07:00 UTC is 02:00 at five hours behind UTC, so the clock shows 01:59 and then 03:00. The autumn
// change is at 06:00 UTC, where 01:59 is followed by 01:00 again.
const LoggerTime spring_forward = *read_iso_time("2025-03-09 07:00:00");

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot it is named after. The tests share no mutable state: each one builds its own
// arguments and input, passes them to run_args and checks the exit status and the two output
// streams. A helper added among the slots would itself be run as a test, so helpers belong in the
// namespace above.
class TestCliFit : public QObject {
  Q_OBJECT

 private slots:
  // Every logger's format gives the same JSON, byte for byte, for every method; the intervals
  // hold what made the samples (decay 0.6 per hour from 420 ppm, lesson 2.5 per hour and
  // 1666.7 ppm/h).
  void samples_agree_data() {
    // A column's name and type must match the QFETCH that reads it.
    QTest::addColumn<QStringList>("args");
    // Without --metodo the command fits a decay, and with no --de or --ate the window is found
    // automatically.
    QTest::newRow("decay") << QStringList{"--co2-externo", "420"};
    QTest::newRow("mass balance") << (QStringList{"--metodo", "balanco"} + lesson);
    // G/λ and the outdoor level are one constant: with G fitted the level is given.
    QStringList given_outdoor = lesson;
    // Index 1 is the value after --co2-externo, so the order of the lesson list must keep that
    // option first.
    given_outdoor[1] = "420";
    // Occupants, volume and rate are still passed, although G is fitted here.
    QTest::newRow("mass balance, G fitted")
        << (QStringList{"--metodo", "balanco", "--ajustar-geracao"} + given_outdoor);
    QTest::newRow("steady state") << (QStringList{"--metodo", "estacionario"} + lesson);
  }

  // Agreement and correctness are tested apart: the loop demands identical text from the samples,
  // and then a single parsed result is checked against the values that made them.
  void samples_agree() {
    QFETCH(QStringList, args);
    std::string first;
    for (const char* name : samples) {
      const Run run = run_args(QStringList{"ajuste", "--json", sample(name)} + args);
      QVERIFY2(run.status == exit_ok, run.err.c_str());
      // The encoding notice goes to standard error alone. The JSON of this sample must still equal
      // the others', so the notice cannot appear in it.
      const bool legacy = QByteArray(name).contains("1252");
      QCOMPARE(run.err, legacy ? std::string("Aviso: o arquivo não está em UTF-8; lido como "
                                             "Windows-1252.\n")
                               : std::string());
      // The first sample sets the reference and is then compared with itself, which does no harm.
      if (first.empty()) first = run.out;
      // The message is the sample's name, because a dump of two long JSON texts would not say
      // which format differs.
      QVERIFY2(run.out == first, name);
    }
    // One sample is enough here, since the loop has just shown that the texts are equal.
    const QJsonObject o =
        json_of(run_args(QStringList{"ajuste", "--json", sample(samples[0])} + args));
    // The count follows from a reading every two minutes: 07:00:38 to 17:00:38 would hold 301, and
    // the 16-minute gap takes away 7, leaving 294.
    QCOMPARE(o["leituras"].toInt(), 294);
    QCOMPARE(o["horarios_repetidos"].toInt(), 1);
    QCOMPARE(o["lacunas"].toArray().size(), 1);
    QCOMPARE(o["lacunas"][0]["de"].toString(), QString("2025-03-18 11:58:38"));
    QCOMPARE(o["lacunas"][0]["ate"].toString(), QString("2025-03-18 12:14:38"));
    const QString method = o["metodo"].toString();
    if (method == u"decaimento") {
      QVERIFY(holds(o, "lambda_trocas_h", 0.6));
      QVERIFY(o["janela_automatica"].toBool());
    } else if (method == u"balanco") {
      QVERIFY(holds(o, "lambda_trocas_h", 2.5));
      // A key that is absent is undefined, not null, so it enters the branch and fails there. The
      // run without a fitted G must therefore write the key with an explicit null.
      if (!o["geracao_ajustada_ppm_h"].isNull()) {
        // 25 people at 12 L/h give 300 L/h; in 180 m³ that is 300 × 1000 / 180 = 1666.7 ppm/h. The
        // division is by a double, so the fraction is kept.
        QVERIFY(holds(o, "geracao_ajustada_ppm_h", 25 * 12 * 1000 / 180.0));
      }
      // 08:30:38 to 10:44:38 is 134 minutes, which at one reading every two minutes makes 67 steps
      // and 68 readings.
      QCOMPARE(o["pontos"].toInt(), 68);
    } else {
      QVERIFY(holds(o, "lambda_trocas_h", 2.5));
      // A loose lower bound for the plateau; the steady state is pinned by the λ interval above.
      QVERIFY(o["co2_estacionario_ppm"].toDouble() > 1000);
    }
    // auto: fitted with λ where the curve tells it apart.
    if (args.contains("auto") && method != u"estacionario") QVERIFY(holds(o, "co2_externo", 420));
    // These samples are the clean case: a new warning that fires on them fails here for every
    // method in the table.
    QVERIFY(o["avisos"].toArray().isEmpty());
  }

  // The decay's own window and the outdoor level's automatic value, against the model's own
  // functions on the readings read apart; other methods take the whole file.
  void windows_and_outdoor_level() {
    const std::vector<Reading> readings = aranetctl_readings();
    // The same count as the command reports, so both readers drop the repeated time alike and the
    // window's indices below refer to the same readings.
    QCOMPARE(readings.size(), std::size_t(294));
    const double outdoor = lowest_hourly_mean(readings);
    // The search needs an outdoor level before any fit exists, and the lowest hourly mean serves
    // as that starting value.
    const auto window = automatic_decay_window(readings, outdoor);
    QVERIFY(window);
    // The window is found above the lowest hourly mean, and the outdoor level then fitted with
    // λ, as it is without --co2-externo.
    const QJsonObject o =
        json_of(run_args({"ajuste", "--json", "--co2-externo", "auto", sample("aranetctl.csv")}));
    // Exact inequality is meant: a level equal to the hourly mean would show that the fit had not
    // moved it.
    QVERIFY(o["co2_externo_ppm"].toDouble() != outdoor);
    QVERIFY(holds(o, "co2_externo", 420));
    QVERIFY(o["co2_externo_automatico"].toBool());
    // Whole objects are compared, so leaving the option out must equal auto in each field and not
    // just in the level.
    QCOMPARE(json_of(run_args({"ajuste", "--json", sample("aranetctl.csv")})), o);
    // first and last are both inside the window, hence the + 1.
    QCOMPARE(o["pontos"].toInt(), int(window->last - window->first + 1));
    QCOMPARE(o["janela_de"].toString(), QString("2025-03-18 10:46:38"));
    QCOMPARE(o["janela_ate"].toString(), QString("2025-03-18 14:52:38"));

    // With G fitted, the balance method needs neither occupants nor volume. No bound is given
    // either, so the window must be the record from its first reading to its last.
    const QJsonObject whole =
        json_of(run_args({"ajuste", "--json", "--metodo", "balanco", "--ajustar-geracao",
                          "--co2-externo", "400", sample("aranetctl.csv")}));
    QCOMPARE(whole["janela_de"].toString(), QString("2025-03-18 07:00:38"));
    QCOMPARE(whole["janela_ate"].toString(), QString("2025-03-18 17:00:38"));
    QCOMPARE(whole["co2_externo_ppm"].toDouble(), 400.0);
    // A level that was given has no uncertainty to report: its interval is null and it is not
    // marked automatic.
    QVERIFY(whole["co2_externo_ic95_min"].isNull() && !whole["co2_externo_automatico"].toBool());

    // A time of day and an ISO time name the same bounds; an end earlier in the day than the
    // start is the next day's, here past the record's end.
    const auto bounds = [](const QStringList& extra) {
      // Goes through json_of, which stops the program on a refusal, so it suits accepted windows
      // only. A refused one is tested by its status instead.
      const QJsonObject b = json_of(
          run_args(QStringList{"ajuste", "--json", "--metodo", "balanco", "--ajustar-geracao",
                               "--co2-externo", "400", sample("aranetctl.csv")} +
                   extra));
      return b["janela_de"].toString() + " " + b["janela_ate"].toString();
    };
    // The bounds are inclusive limits on the readings: the start moves up to the first reading
    // after 08:30 and the end back to the last before 10:45, so the JSON names readings and not
    // the times asked for.
    QCOMPARE(bounds({"--de", "08:30", "--ate", "10:45"}),
             QString("2025-03-18 08:30:38 2025-03-18 10:44:38"));
    // The ISO form is tried with a space and with a T between date and time.
    QCOMPARE(bounds({"--de", "2025-03-18 08:30:00", "--ate", "2025-03-18T10:45:00"}),
             bounds({"--de", "08:30", "--ate", "10:45"}));
    // The end becomes 07:00 on 19 March, beyond the last reading at 17:00:38. That is refused as a
    // usage error, not cut down to the record.
    QCOMPARE(
        run_args({"ajuste", "--de", "16:00", "--ate", "07:00", sample("aranetctl.csv")}).status,
        exit_usage);
    // With no --de the window starts at the first reading. The reading at 09:00:38 lies after the
    // bound, so the last one kept is 08:58:38.
    QCOMPARE(bounds({"--ate", "09:00:00"}), QString("2025-03-18 07:00:38 2025-03-18 08:58:38"));
  }

  // The report in Portuguese, line by line.
  void report_lines() {
    // No --taxa-co2 is passed: the decay gives the air per person from λ, volume and occupants
    // alone.
    const Run run = run_args({"ajuste", "--co2-externo", "auto", "--ocupantes", "25", "--volume",
                              "180", sample("aranet.csv")});
    QCOMPARE(run.status, exit_ok);
    // The split keeps the empty piece after the final line break; the expected list below ends
    // with an empty string to match it.
    const QStringList lines = QString::fromStdString(run.out).split(u'\n');
    QCOMPARE(lines[0], QString::fromUtf8("Ajuste da ventilação: decaimento"));
    QCOMPARE(lines[1], QString::fromUtf8("Leituras: 294 (1 horário repetido descartado; 1 "
                                         "lacuna: de 2025-03-18 11:58:38 a 2025-03-18 "
                                         "12:14:38)"));
    // Only the start of the line is pinned. The length is 246 minutes, or 4.10 h.
    QVERIFY(lines[2].startsWith(
        QString::fromUtf8("Janela: 2025-03-18 10:46:38 a 2025-03-18 14:52:38 (4.10 h; "
                          "automática")));
    // 246 minutes at two-minute steps would hold 124 readings; the gap lies inside the window and
    // takes away 7, leaving 117.
    QCOMPARE(lines[3], QString("Pontos na janela: 117"));
    QCOMPARE(lines[4],
             QString::fromUtf8("CO₂ externo: 413.4 ppm (IC 95 %: 405.3 a 421.5; ajustado com λ)"));
    QVERIFY(
        lines[5].startsWith(QString::fromUtf8("λ: 0.581 trocas/h (IC 95 %: 0.562 a 0.600); "
                                              "ACH base (sala fechada, ar-condicionado "
                                              "desligado): 0.578 trocas/h")));
    QCOMPARE(lines[6], QString::fromUtf8("R²: 0.9978"));
    // About 0.58 changes per hour of 180 m³ is 104.4 m³/h, or 29 L/s, which shared by 25 people is
    // 1.16 L/s.
    QCOMPARE(lines[7], QString::fromUtf8("Ar externo por pessoa: 1.16 L/s"));
    // The record against ABNT NBR 17037:2023, at the fitted outdoor level.
    const QStringList reference = {
        QString::fromUtf8(
            "Referência ABNT NBR 17037:2023: 1113.4 ppm (CO₂ externo 413.4 ppm + 700 ppm)"),
        QString::fromUtf8("Pico: 1099 ppm às 10:36"),
        QString::fromUtf8("Acima da referência: 0 min (0 % do registro)"),
        QString::fromUtf8("Maior trecho acima: nenhum"),
        QString::fromUtf8("Média: 649 ppm"),
        QString::fromUtf8("A ABNT NBR 17037:2023 trata de ambientes climatizados artificialmente; "
                          "em salas com ventilação natural, use-a como referência."),
        QString()};
    // The rest of the report is compared in one piece, so a line added or lost anywhere after the
    // eighth fails. The peak of 1099 ppm stays under 413.4 + 700 = 1113.4 ppm, which is why the
    // time above is zero.
    QCOMPARE(lines.mid(8), reference);
  }

  // The form's 400 ppm against an outdoor level of about 420: the decay no longer fits one
  // rate, and the report says so.
  void a_wrong_outdoor_level_is_warned_about() {
    const Run run = run_args({"ajuste", "--co2-externo", "400", sample("aranet.csv")});
    // A warning leaves the exit status at success and is printed in the report on standard output,
    // not on standard error.
    QCOMPARE(run.status, exit_ok);
    QVERIFY2(run.out.find("Aviso: a ventilação muda dentro da janela") != std::string::npos,
             run.out.c_str());
  }

  // Half an hour is too short for this lesson: at 2.5 per hour, e^(-1.25) ≈ 0.29 of the distance
  // to the plateau is still left at the end.
  void plateau_not_reached_is_warned_about() {
    const Run run =
        run_args({"ajuste", "--metodo", "estacionario", "--co2-externo", "auto", "--ocupantes",
                  "25", "--de", "08:30", "--ate", "09:00", sample("aranet.csv")});
    QCOMPARE(run.status, exit_ok);
    QVERIFY2(run.out.find("Aviso: o patamar não foi alcançado") != std::string::npos,
             run.out.c_str());
    // A steady state gives an air flow from the occupants; turning it into λ takes the room's
    // volume, so the report states what is lacking and the run still succeeds.
    QVERIFY(run.out.find("λ: sem --volume") != std::string::npos);
  }

  // --serie: time, measured and modelled for the window, written whole; - writes it alone.
  void series() {
    // The directory and what is in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath("serie.csv");
    const Run run =
        run_args({"ajuste", "--co2-externo", "auto", "--serie", path, sample("aranetctl.csv")});
    QCOMPARE(run.status, exit_ok);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The header and one row for each of the window's 117 readings.
    QCOMPARE(rows.size(), 118);
    QCOMPARE(rows[0], QString("horario,medido_ppm,modelado_ppm"));
    QVERIFY(rows[1].startsWith("2025-03-18 10:46:38,"));
    const Run alone =
        run_args({"ajuste", "--co2-externo", "auto", "--serie", "-", sample("aranetctl.csv")});
    QCOMPARE(alone.status, exit_ok);
    // The earlier readAll left the position at the end of the file; without the seek the
    // comparison would be with nothing.
    file.seek(0);
    QCOMPARE(QByteArray::fromStdString(alone.out), file.readAll());

    // A failed write names the reason and leaves no file.
    const QString missing = dir.filePath("falta/serie.csv");
    // The folder "falta" is never made, so opening the file for writing must fail.
    const Run failed =
        run_args({"ajuste", "--serie", missing, "--co2-externo", "auto", sample("aranetctl.csv")});
    QCOMPARE(failed.status, exit_usage);
    QCOMPARE(failed.err, "Erro: Não foi possível gravar \"" + missing.toStdString() +
                             "\": pasta inexistente.\n");
    // The report is held back too: a failed series leaves standard output empty, so a caller
    // cannot take half a result for a whole one.
    QCOMPARE(failed.out, std::string());
  }

  // Another logger's layout: named columns, a pattern for its times, a decimal comma.
  void columns_and_pattern_given() {
    std::string input = "n;instante;leitura\n";
    // Both ends are included, giving 61 readings from 20:00 to 21:00.
    for (int k = 0; k <= 60; ++k) {
      const double co2 = 420 + 1000 * std::exp(-1.5 * k / 60.0);
      char line[96];
      std::snprintf(line, sizeof line, "%d;18.03.2025 %02d.%02d;%.4f\n", k, 20 + k / 60, k % 60,
                    co2);
      std::string text = line;
      // The date and the time contain points as well. The reading comes last on the line, so the
      // last point is its own.
      text[text.rfind('.')] = ',';  // the reading's decimal comma
      input += text;
    }
    // Columns can be named two ways: by number counted from 1, so 2 is "instante", or by header
    // name, here with a capital the header does not have.
    const Run run = run_args({"ajuste", "--json", "--co2-externo", "420", "--coluna-tempo", "2",
                              "--coluna-co2", "Leitura", "--formato-data", "%d.%m.%Y %H.%M", "-"},
                             input);
    QVERIFY2(run.status == exit_ok, run.err.c_str());
    const QJsonObject o = json_of(run);
    // The curve has no noise and four decimals, so λ must come back almost exactly.
    QVERIFY(std::abs(o["lambda_trocas_h"].toDouble() - 1.5) < 1e-6);
    // The last reading is about 643 ppm, well over the outdoor level plus 50 ppm, so the automatic
    // window keeps all 61.
    QCOMPARE(o["pontos"].toInt(), 61);
  }

  // The rows use two statuses: exit_usage for arguments, files or text that cannot be used as
  // given, and exit_refused for readings that were understood but cannot support the fit. A new
  // row must pick between them on that basis. Rows that name a sample pass empty input; those with
  // "-" as the file read the input column.
  void refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    // The column is an int, so the exit constants are converted in each row; Qt Test requires the
    // streamed type to match the column's.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // the first line of standard error
    const QByteArray none;
    // The path is built once because one message quotes it back in full.
    const QString file = sample("aranet.csv");
    QTest::newRow("no file") << QStringList{"ajuste"} << none << int(exit_usage)
                             << "Erro: Falta o arquivo do registrador (ou - para a entrada "
                                "padrão).";
    QTest::newRow("two files") << QStringList{"ajuste", file, file} << none << int(exit_usage)
                               << "Erro: Argumento inesperado: \"" + file + "\".";
    QTest::newRow("unknown method")
        << QStringList{"ajuste", "--metodo", "regressao", file} << none << int(exit_usage)
        << "Erro: Método inválido: \"regressao\" (use decaimento, balanco ou estacionario).";
    QTest::newRow("balance without occupants")
        << QStringList{"ajuste", "--metodo", "balanco", "--volume", "180", file} << none
        << int(exit_usage)
        << "Erro: O método balanco precisa de --ocupantes e --volume, ou de --ajustar-geracao.";
    QTest::newRow("steady without occupants")
        << QStringList{"ajuste", "--metodo", "estacionario", file} << none << int(exit_usage)
        << "Erro: O método estacionario precisa de --ocupantes.";
    QTest::newRow("fitted G in a decay")
        << QStringList{"ajuste", "--ajustar-geracao", file} << none << int(exit_usage)
        << "Erro: A opção --ajustar-geracao vale só para o "
           "método balanco.";
    QTest::newRow("bad bound") << QStringList{"ajuste", "--de", "7h", file} << none
                               << int(exit_usage)
                               << "Erro: Horário inválido em --de: \"7h\" (use HH:MM, "
                                  "HH:MM:SS ou AAAA-MM-DD HH:MM:SS).";
    QTest::newRow("bad pattern") << QStringList{"ajuste", "--formato-data", "%q", file} << none
                                 << int(exit_usage)
                                 << "Erro: Campo desconhecido no formato de data: %q (use %d "
                                    "%m %Y %y %H %I %M %S %p %f %s).";
    QTest::newRow("bad outdoor level")
        << QStringList{"ajuste", "--co2-externo", "ar", file} << none << int(exit_usage)
        << QString::fromUtf8("Erro: CO₂ externo inválido: \"ar\" (ppm, ou auto).");
    QTest::newRow("a scenario's option")
        << QStringList{"ajuste", "--ach", "2", file} << none << int(exit_usage)
        << "Erro: A opção --ach não vale em ajuste.";
    // There is no subcommand here, so the option is refused outside ajuste.
    QTest::newRow("a fit's option elsewhere")
        << QStringList{"--metodo", "balanco"} << none << int(exit_usage)
        << "Erro: A opção --metodo vale só para ajuste.";
    QTest::newRow("json and series on the output")
        << QStringList{"ajuste", "--json", "--serie", "-", file} << none << int(exit_usage)
        << QString::fromUtf8(
               "Erro: As opções --json e --serie - não cabem juntas na saída "
               "padrão.");
    QTest::newRow("empty input") << QStringList{"ajuste", "-"} << none << int(exit_usage)
                                 << QString::fromUtf8(
                                        "Erro: A entrada está vazia; falta o cabeçalho.");
    QTest::newRow("no time column")
        << QStringList{"ajuste", "-"} << QByteArray("a,co2\n1,500\n") << int(exit_usage)
        << QString::fromUtf8(
               "Erro: Nenhuma coluna de horário no cabeçalho; indique-a com --coluna-tempo.");
    // "ppm" alone is not recognised as a CO₂ column. The input has no rows, which shows that the
    // header is judged before any reading.
    QTest::newRow("no CO2 column")
        << QStringList{"ajuste", "-"} << QByteArray("time,ppm\n") << int(exit_usage)
        << QString::fromUtf8(
               "Erro: Nenhuma coluna de CO₂ no cabeçalho; indique-a com --coluna-co2.");
    QTest::newRow("unknown named column")
        << QStringList{"ajuste", "--coluna-co2", "ppm", "-"} << QByteArray("time,co2\n")
        << int(exit_usage)
        << QString::fromUtf8("Erro: Coluna não encontrada no cabeçalho: \"ppm\".");
    QTest::newRow("unreadable time")
        << QStringList{"ajuste", "-"}
        << QByteArray("time,co2\n2025-03-18 07:00:00,900\nontem,800\n2025-03-18 07:02:00,700\n")
        << int(exit_usage)
        << QString::fromUtf8("Erro: Horário ilegível na linha 3: \"ontem\" (use --formato-data).");
    // "812,5" splits into two cells, which gives that row three fields against the header's two.
    // It is refused rather than read as 812 ppm.
    QTest::newRow("an unquoted decimal comma")
        << QStringList{"ajuste", "-"}
        << QByteArray(
               "time,co2\n2025-03-18 07:00:00,900\n2025-03-18 07:01:00,812,5\n"
               "2025-03-18 07:02:00,700\n2025-03-18 07:03:00,650\n")
        << int(exit_usage)
        << QString::fromUtf8(
               "Erro: A linha 3 tem 3 campos; o cabeçalho tem 2 (vírgula decimal sem aspas?).");
    QTest::newRow("two readings")
        << QStringList{"ajuste", "-"}
        << QByteArray("time,co2\n2025-03-18 07:00:00,900\n2025-03-18 07:01:00,800\n")
        << int(exit_refused)
        << QString::fromUtf8("Erro: O arquivo tem menos de 3 leituras com horário e CO₂.");
    // The readings wander by 1 ppm around 420, so none stands 50 ppm above the outdoor level and
    // no window can be found.
    QTest::newRow("no fall") << QStringList{"ajuste", "-"}
                             << QByteArray(
                                    "time,co2\n2025-03-18 07:00:00,420\n2025-03-18 "
                                    "07:01:00,421\n2025-03-18 07:02:00,419\n")
                             << int(exit_refused)
                             << QString::fromUtf8(
                                    "Erro: Nenhum trecho de queda acima do CO₂ externo + 50 "
                                    "ppm; indique a janela com --de e --ate.");
    QTest::newRow("window outside the record")
        << QStringList{"ajuste", "--de", "03:00", "--ate", "04:00", file} << none << int(exit_usage)
        << QString::fromUtf8(
               "Erro: A janela de 03:00 a 04:00 está fora do registro (de "
               "2025-03-18 07:00:38 a 2025-03-18 17:00:38).");
    // Builds 30 readings, a minute apart from 07:00, from a function of the reading's number. The
    // minute is padded to two digits, and the auto parameter lets each row pass its own lambda.
    const auto readings = [](auto co2_at) {
      QByteArray text("time,co2\n");
      for (int k = 0; k < 30; ++k) {
        text += QStringLiteral("2025-03-18 07:%1:00,%2\n")
                    .arg(k, 2, 10, QChar('0'))
                    .arg(co2_at(k))
                    .toUtf8();
      }
      return text;
    };
    // The readings climb from 500 to 1080 ppm. Giving --de sets the window by hand, so the refusal
    // is about the rise and not about finding no fall.
    QTest::newRow("a decay on a rise")
        << QStringList{"ajuste", "--de", "07:00", "-"}
        << readings([](int k) { return 500 + 20 * k; }) << int(exit_refused)
        << QString::fromUtf8(
               "Erro: A concentração sobe na janela; o decaimento precisa de uma queda.");
    // Shared by two rows: constant readings are refused with the same words for a decay and for a
    // balance with G fitted.
    const QString frozen = QString::fromUtf8(
        "Erro: As leituras da janela não variam (800 ppm do começo ao fim); não há curva a "
        "ajustar.");
    QTest::newRow("a frozen sensor's decay")
        << QStringList{"ajuste", "--de", "07:00", "-"} << readings([](int) { return 800; })
        << int(exit_refused) << frozen;
    QTest::newRow("a frozen sensor's balance, G fitted")
        << QStringList{"ajuste",        "--metodo", "balanco", "--ajustar-geracao",
                       "--co2-externo", "420",      "-"}
        << readings([](int) { return 800; }) << int(exit_refused) << frozen;
    // Expected both for an explicit auto and for no outdoor option, since auto is what the command
    // assumes when none is given.
    const QString unfitted = QString::fromUtf8(
        "Erro: Com --ajustar-geracao, o CO₂ externo não pode ser ajustado; dê --co2-externo PPM.");
    QTest::newRow("G fitted, outdoor auto")
        << QStringList{"ajuste",        "--metodo", "balanco", "--ajustar-geracao",
                       "--co2-externo", "auto",     file}
        << none << int(exit_usage) << unfitted;
    QTest::newRow("G fitted, outdoor not given")
        << QStringList{"ajuste", "--metodo", "balanco", "--ajustar-geracao", file} << none
        << int(exit_usage) << unfitted;
    // The readings go 420, 430, 440 and then stay at 450 ppm, so the level is just 30 ppm above
    // outdoor.
    QTest::newRow("a steady state barely above outdoor")
        << QStringList{"ajuste", "--metodo",      "estacionario", "--ocupantes",
                       "2",      "--co2-externo", "420",          "-"}
        << readings([](int k) { return k < 3 ? 420 + 10 * k : 450; }) << int(exit_refused)
        << QString::fromUtf8("Erro: As leituras da janela não passam do CO₂ externo.");
    QTest::newRow("missing file") << QStringList{"ajuste", "falta.csv"} << none << int(exit_usage)
                                  << QString::fromUtf8(
                                         "Erro: Não foi possível abrir "
                                         "\"falta.csv\": arquivo não encontrado.");
  }

  // Only the first line of standard error is compared, so further lines may follow it. Standard
  // output must be empty, whatever the reason for the refusal.
  void refusals() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run run = run_args(args, input.toStdString());
    QCOMPARE(run.status, status);
    QCOMPARE(QString::fromStdString(run.err).section(u'\n', 0, 0), message);
    QCOMPARE(run.out, std::string());
  }

  // Readings no sensor gives and a sensor's ceiling are left out of a decay of λ 0.8 read
  // every minute from 10:00, which then fits as the clean one does; a column written with
  // thousands points reads as its numbers.
  void impossible_and_saturated_readings_data() {
    // The kind selects how the test below alters the curve; "1.8" is at once the kind and the cell
    // it writes.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("warning");  // none: no warning of the readings
    QTest::newRow("clean") << "clean" << QString();
    QTest::newRow("impossible") << "impossible"
                                << "Aviso: 5 leituras impossíveis foram deixadas de fora (a "
                                   "primeira na linha 12: \"-1650\").";
    QTest::newRow("one impossible")
        << "1.8"
        << "Aviso: 1 leitura impossível foi deixada de fora (a primeira na linha 41: "
           "\"1.8\").";
    // From 6000 ppm the curve is 420 + 5580·e^(-0.8k/60). It is still about 5050 ppm at k = 14 and
    // about 4988 at k = 15, so the ceiling covers 10:00 to 10:14.
    QTest::newRow("ceiling at 5000")
        << "ceiling"
        << "Aviso: leituras no teto do sensor (5000 ppm) de 10:00 a 10:14 foram deixadas de fora.";
    QTest::newRow("four at the ceiling are readings") << "short ceiling" << QString();
    QTest::newRow("thousands points") << "thousands" << QString();
    QTest::newRow("three decimals") << "decimals" << QString();
  }

  void impossible_and_saturated_readings() {
    QFETCH(QString, kind);
    QFETCH(QString, warning);
    // These two kinds use points inside the numbers and are written with semicolons between the
    // cells.
    const bool semicolons = kind == "thousands" || kind == "decimals";
    std::string input = semicolons ? "time;co2\n" : "time,co2\n";
    const double start = kind == "ceiling" ? 6000 : (kind == "short ceiling" ? 5000 : 2000);
    // Kept as text because the cells are written exactly so, "inf" and "1e7" included. There must
    // be five, to match both the range of k below and the count in the warning.
    const char* const impossible[] = {"-1650", "0", "1e7", "inf", "99"};
    for (int k = 0; k <= 180; ++k) {
      // Rounded to whole ppm, as the cells are written; this is why λ is checked to 0.005 and not
      // more closely.
      const double co2 = std::round(420 + (start - 420) * std::exp(-0.8 * k / 60.0));
      std::string cell =
          std::to_string(static_cast<int>(kind == "ceiling" ? std::min(co2, 5000.0) : co2));
      // The true curve has dropped to about 4820 ppm by the fourth reading, yet λ must still come
      // within the tolerance with these four kept.
      if (kind == "short ceiling" && k < 4) cell = "5000";
      if (kind == "impossible" && k >= 10 && k < 15) cell = impossible[k - 10];
      if (kind == "1.8" && k == 39) cell = "1.8";
      // Puts the point before the last three digits: 2000 becomes "2.000". Readings under 1000
      // have no point, so the column mixes both forms.
      if (kind == "thousands" && co2 >= 1000) cell.insert(cell.size() - 3, ".");
      // The first cell becomes "2000.000", which cannot be thousands grouping, while the last,
      // "563.000", could be read either way on its own.
      if (kind == "decimals") cell += ".000";
      char line[64];
      std::snprintf(line, sizeof line, "2025-03-18 %02d:%02d:00%c%s\n", 10 + k / 60, k % 60,
                    semicolons ? ';' : ',', cell.c_str());
      input += line;
    }
    const Run run = run_args({"ajuste", "--co2-externo", "420", "--json", "-"}, input);
    QVERIFY2(run.status == exit_ok, run.err.c_str());
    const QJsonObject o = json_of(run);
    QVERIFY2(std::abs(o["lambda_trocas_h"].toDouble() - 0.8) < 0.005,
             qPrintable(QString::number(o["lambda_trocas_h"].toDouble())));
    // Other warnings are allowed; the filter keeps those that mention readings. The JSON holds
    // them without the "Aviso: " that the report puts in front, so it is added for the comparison.
    QStringList readings_warnings;
    for (const auto& w : o["avisos"].toArray()) {
      if (w.toString().contains("leitura")) readings_warnings << "Aviso: " + w.toString();
    }
    QCOMPARE(readings_warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
    if (!warning.isEmpty()) {
      const Run text = run_args({"ajuste", "--co2-externo", "420", "-"}, input);
      QVERIFY2(text.out.find(warning.toStdString() + "\n") != std::string::npos, text.out.c_str());
    }
  }

  // Outside the conditions under which the intervals were proven: fewer than 20 readings, or
  // shorter than 2/λ.
  void short_window_is_warned_about() {
    // Fifteen readings a minute apart cover 14 minutes, against 2 / 0.8 = 2.50 h. Both conditions
    // fail, and the fit is still given, with status zero left to mean success.
    std::string input = "time,co2\n";
    for (int k = 0; k < 15; ++k) {
      char line[80];
      std::snprintf(line, sizeof line, "2025-03-18 07:%02d:00,%.6f\n", k,
                    420 + 1500 * std::exp(-0.8 * k / 60.0));
      input += line;
    }
    const Run run = run_args({"ajuste", "--co2-externo", "420", "-"}, input);
    QVERIFY2(run.status == exit_ok, run.err.c_str());
    QVERIFY2(run.out.find("\nAviso: a janela é curta demais para um intervalo confiável (15 "
                          "leituras; 2/λ = 2.50 h).\n") != std::string::npos,
             run.out.c_str());
  }

  // Readings without a CO₂ value are counted, not fatal.
  void rows_without_a_reading() {
    std::string input = "time,co2\n";
    for (int k = 0; k < 30; ++k) {
      char line[64];
      std::snprintf(line, sizeof line, "2025-03-18 07:%02d:00,%s\n", k,
                    k == 4 ? "" : (k == 9 ? "erro" : std::to_string(1400 - 20 * k).c_str()));
      input += line;
    }
    const Run run = run_args({"ajuste", "--co2-externo", "400", "-"}, input);
    QVERIFY2(run.status == exit_ok, run.err.c_str());
    QVERIFY2(
        run.out.find("2 linhas sem leitura de CO₂, a primeira na linha 6") != std::string::npos,
        run.out.c_str());
  }

  // A decay across a change of the clock gives its true λ: placed by the file's zones, or,
  // without them, past a clock set back; a window found in the readings stops at a clock set
  // ahead in a file without zones.
  void clock_changes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("spans");  // the window found spans the change
    QTest::addColumn<QString>("note");
    const QString back = QString::fromUtf8(
        "Aviso: o relógio volta uma hora na linha 122 (fim do horário de verão?); as leituras "
        "seguem em ordem.\n");
    const auto file = [](LoggerTime change, int before, int after, bool zones, bool newest) {
      return QByteArray::fromStdString(decay_across(change, before, after, zones, newest));
    };
    // Where the times carry zones nothing has to be guessed, so no note is expected.
    QTest::newRow("set back, zones") << file(fall_back, -240, -300, true, false) << true << "";
    QTest::newRow("set ahead, zones")
        << file(spring_forward, -300, -240, true, false) << true << "";
    QTest::newRow("set back") << file(fall_back, -240, -300, false, false) << true << back;
    QTest::newRow("set back, newest first")
        << file(fall_back, -240, -300, false, true) << true << back;
    // Without zones an hour ahead could also be a gap, so the window found must stay on one side
    // of the jump.
    QTest::newRow("set ahead")
        << file(spring_forward, -300, -240, false, false) << false
        << QString::fromUtf8(
               "Aviso: o relógio adianta uma hora na linha 122 (início do horário de verão?).\n");
  }

  void clock_changes() {
    QFETCH(QByteArray, file);
    QFETCH(bool, spans);
    QFETCH(QString, note);
    const Run run = run_args({"ajuste", "--json", "--co2-externo", "420", "-"}, file.toStdString());
    QVERIFY2(run.status == exit_ok, run.err.c_str());
    // Compared whole, so an empty note means that standard error must be silent.
    QCOMPARE(QString::fromStdString(run.err), note);
    const QJsonObject o = json_of(run);
    // The hour shown twice must not be taken for repeated times, or its second pass would be
    // thrown away.
    QCOMPARE(o["horarios_repetidos"].toInt(), 0);
    // The change is at the 121st reading; the window found leaves out the decay's last minutes.
    QVERIFY2(spans ? o["pontos"].toInt() > 180 : o["pontos"].toInt() <= 120, run.out.c_str());
    // Taking the shown times at face value would misplace the readings after the change by an
    // hour, and the fitted rate would leave 0.8.
    QVERIFY2(holds(o, "lambda_trocas_h", 0.8), run.out.c_str());
  }

  // --de and --ate read the file's clock; a time it shows twice is its first.
  void bounds_on_the_files_clock() {
    for (const bool zones : {true, false}) {
      // 01:30 is shown by reading k = 90 and again by k = 150, because the record starts at 00:00
      // and the clock goes back after 01:59.
      const Run run = run_args(
          {"ajuste", "--json", "--co2-externo", "420", "--de", "01:30", "--ate", "01:45", "-"},
          decay_across(fall_back, -240, -300, zones, false));
      QVERIFY2(run.status == exit_ok, run.err.c_str());
      const QJsonObject o = json_of(run);
      QCOMPARE(o["janela_de"].toString(), QString("2025-11-02 01:30:00"));
      QCOMPARE(o["janela_ate"].toString(), QString("2025-11-02 01:45:00"));
      // One reading a minute from 01:30 to 01:45, both included, makes 16. Had the end matched the
      // second 01:45, the window would hold 76.
      QCOMPARE(o["pontos"].toInt(), 16);
      const Run iso = run_args({"ajuste", "--json", "--co2-externo", "420", "--de",
                                "2025-11-02 01:30:00", "--ate", "2025-11-02 01:45", "-"},
                               decay_across(fall_back, -240, -300, zones, false));
      // The ISO end leaves out its seconds, and the output must still be the same to the byte.
      QCOMPARE(iso.out, run.out);
    }
  }

  // A record that ends within the hour its clock shows twice ends, on its clock, earlier than
  // it reached: a window up to that hour's first occurrence is inside it, one past the latest
  // time shown is not.
  void window_within_a_record_ending_in_a_repeated_hour() {
    for (const bool zones : {true, false}) {
      const std::string whole = decay_across(fall_back, -240, -300, zones, false);
      // The header and 160 readings: 00:00 to 01:59, then 01:00 to 01:39 again.
      std::size_t end = 0;
      // Each step moves end just past the next line break, so after 161 steps it is the length of
      // the header and 160 readings.
      for (int k = 0; k < 161; ++k) end = whole.find('\n', end) + 1;
      const std::string file = whole.substr(0, end);
      // 01:50 is later than the last time in the file, 01:39, but the first pass through the hour
      // did reach it. Checking the bound against the last clock time alone would refuse this
      // window.
      const Run run = run_args(
          {"ajuste", "--json", "--co2-externo", "420", "--de", "01:30", "--ate", "01:50", "-"},
          file);
      QVERIFY2(run.status == exit_ok, run.err.c_str());
      const QJsonObject o = json_of(run);
      QCOMPARE(o["janela_ate"].toString(), QString("2025-11-02 01:50:00"));
      QCOMPARE(o["pontos"].toInt(), 21);
      // 02:10 is later than 01:59, the latest time the clock ever shows in this record.
      const Run past = run_args(
          {"ajuste", "--co2-externo", "420", "--de", "01:30", "--ate", "02:10", "-"}, file);
      QCOMPARE(past.status, int(exit_usage));
      // After the clock's note, where the file has no zones.
      QVERIFY2(QString::fromStdString(past.err).endsWith(
                   QString::fromUtf8("Erro: A janela de 01:30 a 02:10 está fora do registro (de "
                                     "2025-11-02 00:00:00 a 2025-11-02 01:39:00).\n")),
               past.err.c_str());
    }
  }

  void help_names_the_command() {
    const Run help = run_args({"ajuste", "--help"});
    QCOMPARE(help.status, exit_ok);
    // Options are looked up with their placeholder, so renaming a placeholder in the help fails
    // here too.
    for (const char* option :
         {"orvasta-cli ajuste", "--metodo METODO", "--ajustar-geracao", "--de HORA", "--ate HORA",
          "--coluna-tempo COLUNA", "--coluna-co2 COLUNA", "--formato-data FORMATO"}) {
      QVERIFY2(help.out.find(option) != std::string::npos, option);
    }
  }
};

QTEST_GUILESS_MAIN(TestCliFit)
#include "test_cli_fit.moc"
