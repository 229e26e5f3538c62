// A logger's record against outdoor + 700 ppm, as the lines and the JSON members both front ends
// show: whole minutes and percentages, levels to a tenth, times of day (with dates across days).
#include <QtTest>
#include <string>
#include <vector>

#include "import/reference_report.h"

using namespace orvasta;
using namespace orvasta::import;

namespace {

constexpr LoggerTime minute = milliseconds_per_minute;
// Dereferenced unchecked during static initialisation, so the text has to be one that
// read_iso_time accepts.
const LoggerTime day_start = *read_iso_time("2025-03-18 00:00:00");

// One reading a minute from `hour`:`minutes`, one point per level.
std::vector<LoggerPoint> record(int hour, int minutes, std::initializer_list<double> levels) {
  std::vector<LoggerPoint> points;
  // The start is an offset from midnight: 9:38 gives 578 minutes. Since times are plain counts of
  // milliseconds, a record from 23:58 runs into the next day without special handling.
  LoggerTime at = day_start + (hour * 60 + minutes) * minute;
  for (const double level : levels) {
    points.emplace_back(at, level);
    at += minute;
  }
  return points;
}

// No figures gives an empty list, so a row that expects lines fails in the comparison instead of
// dereferencing an empty optional. spans_days looks at the same points and decides whether times
// carry dates.
std::vector<std::string> lines_of(const std::vector<LoggerPoint>& points, double outdoor) {
  const auto figures = reference_figures(points, outdoor, minute);
  return figures ? reference_lines(*figures, spans_days(points)) : std::vector<std::string>{};
}

}  // namespace

// Lets addColumn and QFETCH carry the vector through the test table; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::vector<orvasta::import::LoggerPoint>)

class TestImportReference : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs lines() once per row here, and the column names must match its QFETCH names.
  void lines_data() {
    QTest::addColumn<std::vector<LoggerPoint>>("points");
    QTest::addColumn<double>("outdoor");
    QTest::addColumn<QStringList>("lines");
    const QString scope = QString::fromUtf8(reference_scope_text.data());
    // Each reading holds until the next, so six readings make five minutes and the last one adds
    // no time. Four of the five lie above 1120, hence 80 %, and the mean is (1200 + 1300 + 1623 +
    // 1400 + 900) / 5 = 1284.6, shown as 1285.
    QTest::newRow("a lesson above the reference")
        << record(9, 38, {1200, 1300, 1623, 1400, 900, 850}) << 420.0
        << QStringList{QString::fromUtf8("Referência ABNT NBR 17037:2023: 1120 ppm (CO₂ externo "
                                         "420 ppm + 700 ppm)"),
                       QString::fromUtf8("Pico: 1623 ppm às 09:40"),
                       QString::fromUtf8("Acima da referência: 4 min (80 % do registro)"),
                       QString::fromUtf8("Maior trecho acima: 4 min, de 09:38 a 09:42"),
                       QString::fromUtf8("Média: 1285 ppm"),
                       scope};
    // 419.84 + 700 = 1119.84 is shown as 1119.8, while the mean, (700 + 760.5) / 2 = 730.25, is
    // shown as 730.
    QTest::newRow("a fitted outdoor level, never above")
        << record(14, 0, {700, 760.5, 700}) << 419.84
        << QStringList{QString::fromUtf8("Referência ABNT NBR 17037:2023: 1119.8 ppm (CO₂ "
                                         "externo 419.8 ppm + 700 ppm)"),
                       QString::fromUtf8("Pico: 760.5 ppm às 14:01"),
                       QString::fromUtf8("Acima da referência: 0 min (0 % do registro)"),
                       QString::fromUtf8("Maior trecho acima: nenhum"),
                       QString::fromUtf8("Média: 730 ppm"),
                       scope};
    // The closing 500 only ends the third minute, so the share is 100 % and the mean stays 1500.
    // Of three equal peaks, the first is reported.
    QTest::newRow("across midnight, with dates")
        << record(23, 58, {1500, 1500, 1500, 500}) << 400.0
        << QStringList{QString::fromUtf8("Referência ABNT NBR 17037:2023: 1100 ppm (CO₂ externo "
                                         "400 ppm + 700 ppm)"),
                       QString::fromUtf8("Pico: 1500 ppm às 2025-03-18 23:58"),
                       QString::fromUtf8("Acima da referência: 3 min (100 % do registro)"),
                       QString::fromUtf8("Maior trecho acima: 3 min, de 2025-03-18 23:58 a "
                                         "2025-03-19 00:01"),
                       QString::fromUtf8("Média: 1500 ppm"),
                       scope};
  }
  void lines() {
    QFETCH(std::vector<LoggerPoint>, points);
    QFETCH(double, outdoor);
    QFETCH(QStringList, lines);
    QStringList got;
    for (const std::string& line : lines_of(points, outdoor)) got << QString::fromStdString(line);
    QCOMPARE(got, lines);
  }

  void json_members() {
    const auto points = record(9, 38, {1200, 1300, 900});
    // The object is left open: the members are appended after "a" with a separating comma, and the
    // caller adds the closing brace.
    std::string out = "{\"a\":1";
    append_reference_json(out, *reference_figures(points, 420, minute));
    out += '}';
    QCOMPARE(QString::fromStdString(out),
             QStringLiteral("{\"a\":1,\"referencia_nbr17037_ppm\":1120,\"pico_ppm\":1300,"
                            "\"pico_horario\":\"2025-03-18 09:39:00\","
                            "\"minutos_acima_referencia\":2,\"fracao_acima_referencia\":1,"
                            "\"maior_trecho_acima_min\":2,"
                            "\"maior_trecho_acima_de\":\"2025-03-18 09:38:00\","
                            "\"maior_trecho_acima_ate\":\"2025-03-18 09:40:00\","
                            "\"media_ppm\":1250}"));
    // Both readings are below 1120, so there is no stretch and its two ends must be null. Only
    // that fragment is searched for.
    std::string none = "{";
    append_reference_json(none, *reference_figures(record(9, 0, {500, 500}), 420, minute));
    QVERIFY(none.find("\"maior_trecho_acima_de\":null,\"maior_trecho_acima_ate\":null") !=
            std::string::npos);
  }

  // An empty record gives an empty optional, not figures of zero.
  void no_points_no_figures() { QVERIFY(!reference_figures({}, 420, minute)); }
};

QTEST_APPLESS_MAIN(TestImportReference)
#include "test_import_reference.moc"
