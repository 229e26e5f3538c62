// A logger's export read as a time series: the times as each logger writes them, the columns
// found by their names, sorting, repeated times and gaps.
#include <QtTest>
#include <optional>
#include <string>
#include <vector>

#include "import/logger.h"
#include "import/logger_file.h"

using namespace orvasta::import;

namespace {

using MaybeTime = std::optional<LoggerTime>;

// 2022-02-15 05:34:28 and the like, worked out apart from the program.
constexpr LoggerTime aranetctl_time = 1644903268000;
constexpr LoggerTime aranet_time = 1695713198000;
constexpr LoggerTime us_noon_time = 1774699683000;

// `text` as UTF-16 with its byte order mark, little or big endian.
QByteArray utf16(const QByteArray& text, bool big_endian) {
  QByteArray bytes;
  for (const QChar unit : QChar(0xFEFF) + QString::fromUtf8(text)) {
    const char high = static_cast<char>(unit.unicode() >> 8);
    const char low = static_cast<char>(unit.unicode() & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

std::vector<std::string> header(std::initializer_list<const char*> names) {
  return {names.begin(), names.end()};
}

}  // namespace

Q_DECLARE_METATYPE(MaybeTime)

class TestImportLogger : public QObject {
  Q_OBJECT

 private slots:
  void times_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("form");  // 0 ISO, 1 day first, 2 month first, 3 either slash order
    QTest::addColumn<MaybeTime>("time");
    const MaybeTime none;
    QTest::newRow("aranetctl") << "2022-02-15 05:34:28" << 0 << MaybeTime(aranetctl_time);
    QTest::newRow("ISO with T and Z") << "2022-02-15T05:34:28Z" << 0 << MaybeTime(aranetctl_time);
    QTest::newRow("zone set aside")
        << "2022-02-15T05:34:28-03:00" << 0 << MaybeTime(aranetctl_time);
    QTest::newRow("zone without colon")
        << "2022-02-15T05:34:28+0100" << 0 << MaybeTime(aranetctl_time);
    QTest::newRow("fraction") << "2022-02-15T05:34:28.25Z" << 0 << MaybeTime(aranetctl_time + 250);
    QTest::newRow("no seconds") << "2022-02-15 05:34" << 0 << MaybeTime(aranetctl_time - 28000);
    QTest::newRow("slashes, year first") << "2022/02/15 05:34:28" << 0 << MaybeTime(aranetctl_time);
    QTest::newRow("leap day") << "2024-02-29 23:59:59" << 0 << MaybeTime(1709251199000);
    QTest::newRow("29 February 2023") << "2023-02-29 00:00:00" << 0 << none;
    QTest::newRow("month 13") << "2023-13-01 00:00:00" << 0 << none;
    QTest::newRow("hour 24") << "2023-01-01 24:00:00" << 0 << none;
    QTest::newRow("trailing text") << "2022-02-15 05:34:28 x" << 0 << none;
    QTest::newRow("date alone") << "2022-02-15" << 0 << none;
    QTest::newRow("Aranet") << "26/09/2023 7:26:38" << 1 << MaybeTime(aranet_time);
    QTest::newRow("Aranet, padded") << " 26/09/2023 07:26:38 " << 1 << MaybeTime(aranet_time);
    QTest::newRow("Aranet US, noon") << "03/28/2026 12:08:03 PM" << 2 << MaybeTime(us_noon_time);
    QTest::newRow("12 AM is midnight") << "03/28/2026 12:30:00 AM" << 2 << MaybeTime(1774657800000);
    QTest::newRow("lower-case a.m.") << "03/28/2026 12:30:00 a.m." << 2 << MaybeTime(1774657800000);
    QTest::newRow("13 PM") << "03/28/2026 13:08:03 PM" << 2 << none;
    QTest::newRow("day first, month 28") << "03/28/2026 12:08:03" << 1 << none;
  }

  void times() {
    QFETCH(QString, text);
    QFETCH(int, form);
    QFETCH(MaybeTime, time);
    const std::string t = text.toStdString();
    if (form == 0) {
      QCOMPARE(read_iso_time(t), time);
      // The column reader takes ISO whatever its slash order.
      QCOMPARE(TimeReader::for_column("date", {}).read(t), time);
    } else {
      QCOMPARE(read_slash_time(t, form == 1 ? DateOrder::day_first : DateOrder::month_first), time);
    }
  }

  // The order of a file's slash dates, decided once for the column.
  void slash_order_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("month_first");
    QTest::newRow("Aranet's header")
        << "Time(dd/mm/yyyy)" << QStringList{"01/02/2023 7:00:00"} << false;
    QTest::newRow("Aranet US header")
        << "Time(MM/DD/YYYY h:mm:ss A)" << QStringList{"01/02/2026 7:00:00 AM"} << true;
    QTest::newRow("AM/PM alone") << "Time" << QStringList{"01/02/2026 7:00:00 PM"} << true;
    QTest::newRow("no hint") << "Time" << QStringList{"01/02/2026 7:00:00"} << false;
    QTest::newRow("a day above 12 overrides the header")
        << "Time(MM/DD/YYYY)" << QStringList{"01/02/2026 7:00", "28/02/2026 7:00"} << false;
    QTest::newRow("a month field above 12")
        << "Time" << QStringList{"01/02/2026 7:00", "02/28/2026 7:00"} << true;
  }

  void slash_order() {
    QFETCH(QString, header);
    QFETCH(QStringList, values);
    QFETCH(bool, month_first);
    std::vector<std::string> texts;
    for (const QString& v : values) texts.push_back(v.toStdString());
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const TimeReader reader = TimeReader::for_column(header.toStdString(), views);
    QCOMPARE(reader.order() == DateOrder::month_first, month_first);
    for (const std::string& text : texts) QVERIFY(reader.read(text));
  }

  void patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<MaybeTime>("time");
    QTest::newRow("dotted") << "%d.%m.%Y %H:%M:%S"
                            << "26.09.2023 7:26:38" << MaybeTime(aranet_time);
    QTest::newRow("runs of spaces") << "%d.%m.%Y %H:%M:%S"
                                    << "26.09.2023    7:26:38" << MaybeTime(aranet_time);
    QTest::newRow("twelve-hour, two-digit year")
        << "%I:%M:%S %p %m-%d-%y"
        << "12:08:03 pm 03-28-26" << MaybeTime(us_noon_time);
    QTest::newRow("epoch seconds") << "%s"
                                   << "1695713198" << MaybeTime(aranet_time);
    QTest::newRow("epoch with fraction") << "%s"
                                         << "1695713198.5" << MaybeTime(aranet_time + 500);
    QTest::newRow("fraction field") << "%Y%m%d %H%M%S.%f"
                                    << "20230926 072638.1" << MaybeTime(aranet_time + 100);
    QTest::newRow("literal percent") << "%H:%M %%"
                                     << "00:01 %" << MaybeTime(60000);
    QTest::newRow("mismatch") << "%d.%m.%Y %H:%M:%S"
                              << "26/09/2023 7:26:38" << MaybeTime();
    QTest::newRow("text left over") << "%H:%M"
                                    << "07:26:38" << MaybeTime();
  }

  void patterns() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(MaybeTime, time);
    QVERIFY(!check_time_pattern(pattern.toStdString()));
    QCOMPARE(TimeReader::with_pattern(pattern.toStdString()).read(text.toStdString()), time);
  }

  void bad_patterns() {
    QCOMPARE(QString::fromStdString(check_time_pattern("%d/%m/%Y %q").value_or("")),
             QString("Campo desconhecido no formato de data: %q (use %d %m %Y %y %H %I %M %S "
                     "%p %f %s)."));
    QCOMPARE(QString::fromStdString(check_time_pattern("%H:%").value_or("")),
             QString("O formato de data termina em %."));
    QCOMPARE(QString::fromStdString(check_time_pattern("dd/mm").value_or("")),
             QString::fromUtf8("O formato de data não tem campo de data nem de hora."));
  }

  void times_of_day() {
    QCOMPARE(read_time_of_day("19:00"), MaybeTime(19 * 3600000));
    QCOMPARE(read_time_of_day(" 7:05:30 "), MaybeTime((7 * 3600 + 5 * 60 + 30) * 1000));
    QCOMPARE(read_time_of_day("24:00"), MaybeTime());
    QCOMPARE(read_time_of_day("7h"), MaybeTime());
  }

  void times_shown() {
    QCOMPARE(QString::fromStdString(format_logger_time(aranet_time)),
             QString("2023-09-26 07:26:38"));
    QCOMPARE(QString::fromStdString(format_logger_time(aranetctl_time + 250)),
             QString("2022-02-15 05:34:28.250"));
    QCOMPARE(QString::fromStdString(format_logger_time(-1000)), QString("1969-12-31 23:59:59"));
    for (const LoggerTime t : {aranet_time, aranetctl_time, us_noon_time, LoggerTime{0}}) {
      QCOMPARE(read_iso_time(format_logger_time(t)), MaybeTime(t));
    }
  }

  // Each logger's header: the time column and the CO₂ column found by their names.
  void columns_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("co2");
    QTest::newRow("Aranet") << QStringList{"Time(dd/mm/yyyy)", "Carbon dioxide(ppm)",
                                           QString::fromUtf8("Temperature(°C)"),
                                           "Relative humidity(%)", "Atmospheric pressure(hPa)"}
                            << 0 << 1;
    QTest::newRow("aranetctl") << QStringList{"date", "co2", "temperature", "humidity", "pressure"}
                               << 0 << 1;
    QTest::newRow("Inkbird") << QStringList{"Time", "Co2", "Unit"} << 0 << 1;
    QTest::newRow("SCD41, spaced")
        << QStringList{"time", " co2", " temperature", " humidity"} << 0 << 1;
    QTest::newRow("AirGradient") << QStringList{"timestamp", "pm02", "rco2", "atmp"} << 0 << 2;
    QTest::newRow("AirGradient export")
        << QStringList{"Location ID", "Date", "co2_ppm", "temperature_c"} << 1 << 2;
    QTest::newRow("Portuguese") << QStringList{QString::fromUtf8("Horário"),
                                               QString::fromUtf8("CO₂ (ppm)")}
                                << 0 << 1;
    QTest::newRow("none") << QStringList{"a", "b"} << -1 << -1;
  }

  void columns() {
    QFETCH(QStringList, names);
    QFETCH(int, time);
    QFETCH(int, co2);
    std::vector<std::string> h;
    for (const QString& n : names) h.push_back(n.toStdString());
    const auto index = [](std::optional<std::size_t> i) { return i ? static_cast<int>(*i) : -1; };
    QCOMPARE(index(find_time_column(h)), time);
    QCOMPARE(index(find_co2_column(h)), co2);
  }

  void named_columns() {
    const auto h = header({"Time", "CO2 (ppm)", "Temperatura"});
    QCOMPARE(find_named_column(h, "co2ppm"), std::optional<std::size_t>(1));
    QCOMPARE(find_named_column(h, " CO2 (PPM) "), std::optional<std::size_t>(1));
    QCOMPARE(find_named_column(h, "temperatura"), std::optional<std::size_t>(2));
    QCOMPARE(find_named_column(h, "3"), std::optional<std::size_t>(2));
    QCOMPARE(find_named_column(h, "4"), std::optional<std::size_t>());
    QCOMPARE(find_named_column(h, "0"), std::optional<std::size_t>());
    QCOMPARE(find_named_column(h, "co"), std::optional<std::size_t>());
  }

  // Out of order, a repeated time (the first reading kept), and two gaps.
  void tidy() {
    const LoggerTime minute = 60000;
    std::vector<LoggerPoint> points;
    std::uint64_t line = 2;
    for (const int m : {5, 0, 1, 2, 2, 3, 4, 9, 10, 11, 30, 31}) {
      points.push_back({m * minute, 400.0 + static_cast<double>(line), line});
      ++line;
    }
    const LoggerSeries series = tidy_readings(points);
    QCOMPARE(series.points.size(), std::size_t(11));
    QCOMPARE(series.repeated_times, std::size_t(1));
    for (std::size_t i = 1; i < series.points.size(); ++i) {
      QVERIFY(series.points[i - 1].time < series.points[i].time);
    }
    QCOMPARE(series.points[2].co2, 405.0);  // minute 2, as first read (line 5)
    QCOMPARE(series.points[0].line, std::uint64_t(3));
    QCOMPARE(series.typical_step, minute);
    QCOMPARE(series.gaps.size(), std::size_t(2));
    QCOMPARE(series.gaps[0].from, 5 * minute);
    QCOMPARE(series.gaps[0].to, 9 * minute);
    QCOMPARE(series.gaps[1].from, 11 * minute);
    QCOMPARE(series.gaps[1].to, 30 * minute);
    QVERIFY(tidy_readings({}).points.empty());
  }
  // The file read whole from its bytes: its series, or the error with what it found and where,
  // in the words every front end shows.
  void files_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("time_column");  // empty: found by its name
    QTest::addColumn<QString>("error");        // empty: read
    QTest::addColumn<int>("points");
    const QByteArray good = "Time,CO2\n2025-03-18 07:00,409\n2025-03-18 07:02,442\n";
    QTest::newRow("read") << good << ""
                          << "" << 2;
    QTest::newRow("empty") << QByteArray() << ""
                           << "Erro: A entrada está vazia; falta o cabeçalho." << 0;
    QTest::newRow("header quotes") << QByteArray("Ti\"me,co2\n") << ""
                                   << "Erro: O cabeçalho tem aspas malformadas." << 0;
    QTest::newRow("no time column") << QByteArray("when,co2\n") << ""
                                    << "Erro: Nenhuma coluna de horário no cabeçalho." << 0;
    QTest::newRow("no CO2 column") << QByteArray("time,ppm\n") << ""
                                   << "Erro: Nenhuma coluna de CO₂ no cabeçalho." << 0;
    QTest::newRow("named column missing")
        << good << "hora\x01"
        << "Erro: Coluna não encontrada no cabeçalho: \"hora\\x01\"." << 0;
    QTest::newRow("named by number") << good << "1"
                                     << "" << 2;
    QTest::newRow("record quotes") << QByteArray("time,co2\n2025-03-18 07:00,4\"09\n") << ""
                                   << "Erro: A linha 2 tem aspas malformadas." << 0;
    QTest::newRow("unreadable time")
        << QByteArray("time,co2\n\n2025-03-18 07:00,409\nontem,442\n") << ""
        << "Erro: Horário ilegível na linha 4: \"ontem\"." << 0;
    const QByteArray tabs = "Hora\tCO₂ (ppm)\n2025-03-18 07:00\t409,5\n2025-03-18 07:02\t442\n";
    QTest::newRow("UTF-16LE, tabs") << utf16(tabs, false) << ""
                                    << "" << 2;
    QTest::newRow("UTF-16BE, tabs") << utf16(tabs, true) << ""
                                    << "" << 2;
    QTest::newRow("UTF-16, odd last byte") << utf16(tabs, false) + "x"
                                           << ""
                                           << "Erro: A linha 4 tem UTF-16 malformado." << 0;
    QTest::newRow("sep=; is no header")
        << QByteArray("sep=;\nTime;CO2\n2025-03-18 07:00;409,5\n2025-03-18 07:02;442\n") << ""
        << "" << 2;
    QTest::newRow("NUL byte") << good + QByteArray("2025-03-18 07:04,4\0\n", 20) << ""
                              << "Erro: A linha 4 tem um byte nulo; não é um arquivo de texto."
                              << 0;
    QTest::newRow("header over 64 KiB, quotes and all")
        << "\"" + QByteArray(65537, 't') + "\",co2\n"
        << ""
        << "Erro: O cabeçalho tem mais de 65536 bytes." << 0;
  }

  void files() {
    QFETCH(QByteArray, file);
    QFETCH(QString, time_column);
    QFETCH(QString, error);
    QFETCH(int, points);
    LoggerRequest request;
    if (!time_column.isEmpty()) request.time_column = time_column.toStdString();
    const LoggerReading read =
        read_logger_file(std::string_view(file.constData(), file.size()), request);
    QCOMPARE(read.error ? QString::fromStdString(error_text(*read.error)) : QString(), error);
    QCOMPARE(read.file.series.points.size(), std::size_t(points));
  }

  // Past its limit of readings the record is refused; at the limit it is read.
  void refuses_past_its_reading_limit() {
    const std::string_view file =
        "time,co2\n2025-03-18 07:00,409\n2025-03-18 07:02,442\n2025-03-18 07:04,450\n";
    QCOMPARE(read_logger_file(file, {}, 3).file.series.points.size(), std::size_t{3});
    const LoggerReading over = read_logger_file(file, {}, 2);
    QVERIFY(over.error);
    QCOMPARE(error_text(*over.error), std::string("Erro: O registro passa de 2 leituras."));
    QCOMPARE(error_text({.kind = ErrorKind::too_many_readings,
                         .count = std::size_t{orvasta::import::reading_limit}}),
             std::string("Erro: O registro passa de 100 milhões de leituras."));
  }

  // The front end's hint stands before the sentence's period.
  void hints() {
    const ImportError error{.kind = ErrorKind::unreadable_time, .line = 7, .text = "x"};
    QCOMPARE(error_text(error, " (use --formato-data)"),
             std::string("Erro: Horário ilegível na linha 7: \"x\" (use --formato-data)."));
    QCOMPARE(error_text({.kind = ErrorKind::read_failed}, ": disco cheio"),
             std::string("Erro: Falha ao ler a entrada: disco cheio."));
    QCOMPARE(error_text({.kind = ErrorKind::header_too_long, .count = 65536}),
             std::string("Erro: O cabeçalho tem mais de 65536 bytes."));
    QCOMPARE(error_text({.kind = ErrorKind::record_too_long, .line = 3}),
             std::string("Erro: A linha 3 passa do limite de tamanho de uma linha."));
  }
};

int run_import_logger_tests(int argc, char** argv) {
  TestImportLogger test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_import_logger.moc"
