// Every way a name is matched, over the names the readers take and refuse: the batch's header
// names, a logger's columns (found by their names or named on the command line) and the
// batch's mode and air-conditioning words. One folding rule serves all three; this table pins
// what each of them matches, so that nothing matches differently when the rule changes.
#include <QtTest>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/scenario_row.h"
#include "import/csv.h"
#include "import/logger.h"

using namespace orvasta;
using namespace orvasta::cli;
using namespace orvasta::import;

namespace {

// The input column a header of `name` alone maps to, by the column name the output gives it;
// empty when the header is refused.
std::string header_column(const std::string& name) {
  std::string header;
  append_csv_field(header, name);
  std::istringstream in(header + "\n123.25\n");
  std::ostringstream out;
  const BatchOutcome outcome = run_batch(in, out, {});
  if (outcome.status != BatchOutcome::Status::done) return {};
  std::istringstream written(out.str());
  CsvReader reader(written);
  CsvRecord names;
  CsvRecord row;
  if (!reader.next(names) || !reader.next(row)) return "(no row)";
  // The cell that took the row's text; every other input column holds its default, and no
  // default is 7.
  for (std::size_t i = 0; i < input_column_count && i < row.fields.size(); ++i) {
    if (row.fields[i] == "123.25") return names.fields[i];
  }
  return "(none)";
}

std::string column_text(std::optional<std::size_t> index) {
  return index ? std::to_string(*index) : std::string("-");
}

}  // namespace

class TestCliNames : public QObject {
  Q_OBJECT

 private slots:
  void batch_header_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("column");  // empty: refused
    for (std::size_t i = 0; i < input_column_count; ++i) {
      const std::string name(input_column_name(i));
      if (name == mode_name || name == ac_name) continue;  // 123.25 is no mode or flag
      QTest::newRow(name.c_str()) << QByteArray(name.c_str()) << QByteArray(name.c_str());
    }
    const auto row = [](const char* name, const char* column) {
      QTest::newRow(name) << QByteArray(name) << QByteArray(column);
    };
    row("VOLUME", "volume");
    row("  Volume ", "volume");
    // A tab is a separator: the header has an empty second name.
    row(" volume\t", "");
    row("Duração", "duracao");
    row("DURAÇÃO", "duracao");
    row("durâcão", "duracao");
    row("dùraçaõ", "duracao");
    row("Área-Porta", "area-porta");
    row("ÁREA-JANELA", "area-janela");
    row("àrea-janela", "area-janela");
    row("Abertura-Pórta", "abertura-porta");
    row("CO₂-Externo", "co2-externo");
    row("co₂-inicial", "co2-inicial");
    row("Taxa-CO₂", "taxa-co2");
    row("ÒCUPANTES", "ocupantes");
    row("ÄCH", "ach");
    row("ocupantes ", "ocupantes");
    // Spaces, hyphens and underscores between words are one break; no-break spaces at the ends
    // are white space.
    row("co2_externo", "co2-externo");
    row("co2 externo", "co2-externo");
    row("area porta", "area-porta");
    row("Abertura janela", "abertura-janela");
    row("abertura_janela", "abertura-janela");
    row("ABERTURA-JANELA", "abertura-janela");
    row("abertura-janela \xC2\xA0", "abertura-janela");
    row("\xE2\x80\xAF"
        "abertura - janela\xE2\x80\x87",
        "abertura-janela");
    row("abertura__janela", "abertura-janela");
    row("ach\xC2\xA0", "ach");
    // The form's and the report's labels, with or without their colon, and the column's own
    // unit.
    row("Número de ocupantes", "ocupantes");
    row("NUMERO DE OCUPANTES:", "ocupantes");
    row("% abertura da porta", "abertura-porta");
    row("% abertura da janela:", "abertura-janela");
    row("abertura-porta (%)", "abertura-porta");
    row("Volume do ambiente (m³):", "volume");
    row("Volume (m³)", "volume");
    row("volume (m³)", "volume");
    row("volume (M3)", "volume");
    row("ACH base (trocas/h):", "ach");
    row("ach (trocas / h)", "ach");
    row("Área da porta (m²):", "area-porta");
    row("area-janela (m2)", "area-janela");
    row("CO₂ externo (ppm):", "co2-externo");
    row("CO2 inicial (PPM)", "co2-inicial");
    row("Taxa de CO₂ (L/h/pessoa):", "taxa-co2");
    row("Taxa de CO2 (L/h/pessoa)", "taxa-co2");
    row("taxa-co2 (l/h/pessoa)", "taxa-co2");
    row("Duração da simulação (min):", "duracao");
    row("Duração (min)", "duracao");
    // Refused: a break must stand between words, another unit is another size, and only
    // Latin-1's accented letters fold.
    row("co2externo", "");
    row("areaporta", "");
    row("-volume", "");
    row("abertura.janela", "");
    row("Volume (L)", "");
    row("duracao (h)", "");
    row("ocupantes (pessoas)", "");
    row("ach (%)", "");
    row("Temperatura (°C)", "");
    row("Volume do ambiente", "volume");
    row("Volume do ambiente (m³) extra", "");
    row("vol\xC3"
        "ume",
        "");
    row("volum\xE9", "volume");  // the header alone is Windows-1252
    row("ðuracao", "");
    row("ach\xE2\x80\x8B", "");
    row("duraca\xCC\x83o", "");
    row("co₃-externo", "");
    row("taxa-co₁", "");
    row("æch", "");
    row("volumes", "");
    row("", "");
  }

  void batch_header() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, column);
    QCOMPARE(QByteArray::fromStdString(header_column(name.toStdString())), column);
  }

  void logger_columns_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("time");
    QTest::addColumn<bool>("co2");
    const auto row = [](const char* name, bool time, bool co2) {
      QTest::newRow(name) << QByteArray(name) << time << co2;
    };
    // The layouts of tests/data/loggers, and the names their makers write.
    for (const char* name : {"Time(dd/mm/yyyy)",
                             "Time(MM/DD/YYYY h:mm:ss A)",
                             "Date",
                             "date",
                             "timestamp",
                             "time",
                             " time",
                             "Time",
                             "Timestamp (UTC)",
                             "Data",
                             "DATA",
                             "Hora",
                             "Horário",
                             "HORÁRIO",
                             "horario",
                             "Tempo",
                             "Instante",
                             "Data e hora",
                             "date_time",
                             "Date/Time",
                             "datetime",
                             "TIME\t",
                             "t-ime",
                             "Ti.me",
                             "Dáta",
                             "Tïme",
                             "\xFFtime"}) {
      row(name, true, false);
    }
    for (const char* name :
         {"Carbon dioxide(ppm)", "co2", "Co2", "CO2", "co2_ppm", "rco2", "CO₂ (ppm)", "CO₂", "co₂",
          " CO2 [ppm]", "carbon_dioxide", "Carbon Dioxide (PPM)", "CARBONDIOXIDE", "carbon-dioxide",
          "rCO₂", "C.O.2", "Nível de carbon dioxide", "Çô2",
          "co\xC3"
          "2"}) {
      row(name, false, true);
    }
    for (const char* name : {"Location ID", "Location Name", "pm02", "atmp", "rhum", "temperature",
                             "temperature_c", "humidity_pct", "Temperature(°C)", "Temperature(°F)",
                             "Relative humidity(%)", "Atmospheric pressure(hPa)", "battery", "Unit",
                             "co", "c02", "CO₁", "carbon", "dioxide", "ppm", "", "Ｔime",
                             // Folded by the batch header's rule: ð is no accented d, ÿ is a y,
                             // and a byte that is no UTF-8 is dropped alone.
                             "ðata", "ÿtime",
                             "\xC3"
                             "Atime"}) {
      row(name, false, false);
    }
  }

  void logger_columns() {
    QFETCH(QByteArray, name);
    QFETCH(bool, time);
    QFETCH(bool, co2);
    const std::vector<std::string> header = {name.toStdString()};
    QCOMPARE(find_time_column(header).has_value(), time);
    QCOMPARE(find_co2_column(header).has_value(), co2);
  }

  void named_logger_columns_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("column");  // the index found, or "-"
    const auto row = [](const char* name, const char* column) {
      QTest::newRow(name) << QByteArray(name) << QString(column);
    };
    row("co2_ppm", "3");
    row("CO2 PPM", "3");
    row("co₂-ppm", "3");
    row("Location name", "1");
    row("location_id", "0");
    row("LOCATIONID", "0");
    row("Temperatura", "-");
    row("Temperature (°C)", "4");
    row("temperaturec", "4");
    row("Temperature(ºC)", "4");
    row("Humidity %", "5");
    row("date", "2");
    row("Dáte", "2");
    row("1", "0");
    row(" 6 ", "5");
    row("7", "-");
    row("0", "-");
    row("-1", "-");
    row("+2", "-");
    row("2.0", "-");
    row("", "-");
    row(" ", "-");
    row("()", "-");
    row("ðate", "-");
    row("datë", "2");
    row("dat\xC3", "-");
  }

  void named_logger_columns() {
    QFETCH(QByteArray, name);
    QFETCH(QString, column);
    const std::vector<std::string> header = {"Location ID", "Location Name",   "Date",
                                             "co2_ppm",     "Temperature(°C)", "humidity %"};
    QCOMPARE(QString::fromStdString(column_text(find_named_column(header, name.toStdString()))),
             column);
  }

  void mode_and_flag_words_data() {
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QString>("mode");  // the mode's word, or "-"
    QTest::addColumn<QString>("ac");    // "sim", "nao" or "-"
    const auto row = [](const char* word, const char* mode, const char* ac) {
      QTest::newRow(word) << QByteArray(word) << QString(mode) << QString(ac);
    };
    row("acumulo", "acumulo", "-");
    row("Acúmulo", "acumulo", "-");
    row("ACÚMULO", "acumulo", "-");
    row("  acumulo\t", "acumulo", "-");
    row("dispersao", "dispersao", "-");
    row("Dispersão", "dispersao", "-");
    row("DISPERSÃO", "dispersao", "-");
    row("dispersÃo", "dispersao", "-");
    row("sim", "-", "sim");
    row("SIM", "-", "sim");
    row("Sim ", "-", "sim");
    row("nao", "-", "nao");
    row("Não", "-", "nao");
    row("NÃO", "-", "nao");
    row("1", "-", "sim");
    row("0", "-", "nao");
    row(" 1", "-", "sim");
    // Refused.
    for (const char* word : {"acumulação",
                             "acumul0",
                             "acu mulo",
                             "acumulo.",
                             "dispersão!",
                             "dispers\xE3o",
                             "dispersa\xCC\x83o",
                             "yes",
                             "no",
                             "s",
                             "n",
                             "true",
                             "01",
                             "1.0",
                             "si m",
                             "nao\xC2\xA0",
                             "",
                             "acumulo-dispersao",
                             "ÿ",
                             "ðispersao"}) {
      row(word, "-", "-");
    }
  }

  void mode_and_flag_words() {
    QFETCH(QByteArray, word);
    QFETCH(QString, mode);
    QFETCH(QString, ac);
    const std::string text = word.toStdString();
    const auto read = read_mode(text);
    QCOMPARE(read ? QString::fromUtf8(mode_word(*read).data()) : QString("-"), mode);
    const auto flag = read_ac(text);
    QCOMPARE(flag ? QString::fromUtf8(ac_word(*flag).data()) : QString("-"), ac);
  }
};

QTEST_GUILESS_MAIN(TestCliNames)
#include "test_cli_names.moc"
