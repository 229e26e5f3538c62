// The fit of the "Medição" tab: the same lines the command line's fit prints, the tab's own
// words for what does not read, the chart's last fit kept on a refusal, and "Usar na simulação".
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <sstream>

#include "import/logger_file.h"
#include "import/measurement.h"
#include "tests/support/home.h"
#include "tests/support/window.h"
#include "ui/measurement_chart.h"
#include "ui/measurement_fit.h"
#include "ui/measurement_tab.h"
#include "ui/simulation_session.h"
#include "ui/simulation_tab.h"

using namespace orvasta;
using namespace orvasta::testing;

namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

// A class leaves at 08:00: one reading a minute from 07:00, the room full until then, its
// excess over 420 ppm falling as e^(−1.2 t) after, to whole ppm.
QByteArray decay_record() {
  QByteArray bytes = "time,co2\n";
  for (int minute = 0; minute <= 240; ++minute) {
    const double hours = (minute - 60) / 60.0;
    const double ppm = minute < 60 ? 1200 + 6.0 * minute : 420 + 1560 * std::exp(-1.2 * hours);
    bytes += QStringLiteral("2025-03-18 %1:%2:00,%3\n")
                 .arg(7 + minute / 60, 2, 10, QLatin1Char('0'))
                 .arg(minute % 60, 2, 10, QLatin1Char('0'))
                 .arg(std::lround(ppm))
                 .toUtf8();
  }
  return bytes;
}

struct Fixture : WindowFixture {
  QTemporaryDir dir;
  QString path;

  Fixture() {
    path = dir.filePath(QStringLiteral("sala.csv"));
    QFile file(path);
    const QByteArray bytes = decay_record();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("write");
  }
  MeasurementTab* medicao() const { return in_window<MeasurementTab>("medicao_tab"); }
  MeasurementFit* fitter() const { return medicao()->findChild<MeasurementFit*>(); }
  template <typename T>
  T* in_medicao(const char* name) const {
    return find_in<T>(medicao(), QString::fromLatin1(name));
  }
  // A field of the tab by its label.
  QLineEdit* field(const QString& label) const {
    const std::pair<const char*, const char*> names[] = {
        {"Ocupantes", "medicao_occupants_entry"},
        {"Volume (m³)", "medicao_volume_entry"},
        {"De", "medicao_from_entry"},
        {"Até", "medicao_to_entry"},
        {"CO₂ externo (ppm)", "medicao_co2_external_entry"}};
    for (const auto& [shown, name] : names) {
      if (label == utf8(shown)) return in_medicao<QLineEdit>(name);
    }
    qFatal("no field %s", qPrintable(label));
  }
  void open() const {
    medicao()->open_record(path);
    QTRY_VERIFY_WITH_TIMEOUT(!medicao()->reading(), 60000);
    QVERIFY(medicao()->record());
  }
  void press_fit() const {
    in_medicao<QPushButton>("fit_button")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!fitter()->fitting(), 60000);
  }
  // The last lines of the results box: as many as `text` has.
  QString results_end(const QString& text) const {
    const QStringList shown = medicao()->results_text().split(QLatin1Char('\n'));
    const qsizetype count = text.count(QLatin1Char('\n')) + 1;
    return shown.mid(shown.size() - count).join(QLatin1Char('\n'));
  }
  qsizetype curve_points() const { return medicao()->chart()->fitted()->count(); }
};

// What the import library's fit, which orvasta-cli ajuste prints, gives for the file.
QString core_text(const QString& path, const import::MeasurementRequest& request) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("read");
  const QByteArray bytes = file.readAll();
  static import::LoggerReading read;
  read = import::read_logger_file(std::string_view(bytes.constData(), bytes.size()));
  const auto measured = import::measure(read.file, request);
  std::string text = std::holds_alternative<import::Measurement>(measured)
                         ? import::measurement_text(std::get<import::Measurement>(measured))
                         : import::refusal_text(std::get<import::MeasurementRefusal>(measured),
                                                measurement_tab_words);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return QString::fromStdString(text);
}

}  // namespace

class TestMeasurementFit : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    home_.emplace();
    set_home(home_->path());
  }

  // The decay found by itself, the outdoor level fitted with λ: the lines of the shared fit,
  // its curve on the chart, its window as the fields' placeholders.
  void fits_as_the_command_line_does() {
    Fixture f;
    f.open();
    f.press_fit();
    const QString expected = core_text(f.path, {});
    // What the command line prints for the same file and settings.
    QProcess cli;
    cli.start(QStringLiteral(ORVASTA_CLI_PATH), {QStringLiteral("ajuste"), f.path});
    QVERIFY(cli.waitForFinished(60000));
    QString printed = QString::fromUtf8(cli.readAllStandardOutput());
    printed.remove(QLatin1Char('\r'));
    QCOMPARE(printed, expected + QLatin1Char('\n'));
    QVERIFY(expected.contains(utf8("λ: 1.2")));
    QVERIFY(expected.contains(utf8("Referência ABNT NBR 17037:2023")));
    QCOMPARE(f.results_end(expected), expected);
    QVERIFY(f.curve_points() > 10);
    QVERIFY(!f.field("De")->placeholderText().isEmpty());
    QVERIFY(f.field("De")->text().isEmpty());
    QVERIFY(f.in_medicao<QPushButton>("use_in_simulation_button")->isEnabled());
    QVERIFY(f.in_medicao<QPushButton>("print_measurement_button")->isEnabled());
    QVERIFY(f.fitter()->shows_current_fit());
    // A control changed since: the fit shown is no longer the controls'.
    f.field("Ocupantes")->setText(QStringLiteral("25"));
    QVERIFY(!f.fitter()->shows_current_fit());
  }

  // Every layout the reader knows, opened in the tab: its fit is the command line's, line for
  // line.
  void every_layout_fits_as_ajuste_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"airgradient-export.csv", "airgradient.csv", "aranet-us.csv", "aranet-windows-1252.csv",
          "aranet.csv", "aranetctl.csv", "data-hora.csv", "hobo.csv", "inkbird.txt", "scd41.csv"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }
  void every_layout_fits_as_ajuste() {
    QFETCH(QString, name);
    const QString path = QFINDTESTDATA(QStringLiteral("../data/loggers/") + name);
    QVERIFY(!path.isEmpty());
    Fixture f;
    f.medicao()->open_record(path);
    QTRY_VERIFY_WITH_TIMEOUT(!f.medicao()->reading(), 60000);
    QVERIFY(f.medicao()->record());
    f.press_fit();
    QProcess cli;
    cli.start(QStringLiteral(ORVASTA_CLI_PATH), {QStringLiteral("ajuste"), path});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QString printed = QString::fromUtf8(cli.readAllStandardOutput());
    printed.remove(QLatin1Char('\r'));
    printed.chop(1);  // its last line break
    QCOMPARE(f.results_end(printed), printed);
  }

  void refusals_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("fields");  // accessible name, text, …
    QTest::addColumn<QString>("sentence");
    QTest::newRow("balance without the room")
        << "Balanço" << QStringList{} << utf8("Erro: O método precisa de Ocupantes e Volume (m³).");
    QTest::newRow("steady state without occupants")
        << utf8("Estacionário") << QStringList{} << utf8("Erro: O método precisa de Ocupantes.");
    QTest::newRow("a volume that does not read")
        << "Balanço" << QStringList{"Ocupantes", "30", "Volume (m³)", "abc"}
        << utf8("Erro: Volume (m³) inválido: \"abc\" (maior que zero).");
    QTest::newRow("a time that does not read")
        << "Decaimento" << QStringList{"De", "9h30"}
        << utf8(
               "Erro: Horário inválido em De: \"9h30\" (use HH:MM, HH:MM:SS ou AAAA-MM-DD "
               "HH:MM:SS).");
    QTest::newRow("a window outside the record")
        << "Decaimento" << QStringList{"De", "23:00", utf8("Até"), "23:30"}
        << utf8(
               "Erro: A janela de 23:00 a 23:30 está fora do registro (de 2025-03-18 07:00:00 "
               "a 2025-03-18 11:00:00).");
    QTest::newRow("a rising window")
        << "Decaimento" << QStringList{"De", "07:00", utf8("Até"), "07:50"}
        << utf8("Erro: A concentração sobe na janela; o decaimento precisa de uma queda.");
  }
  // Each refusal in the tab's words, after a fit whose curve stays on the chart.
  void refusals() {
    QFETCH(QString, method);
    QFETCH(QStringList, fields);
    QFETCH(QString, sentence);
    Fixture f;
    f.open();
    f.press_fit();
    const qsizetype curve = f.curve_points();
    QVERIFY(curve > 0);
    for (QRadioButton* radio : f.medicao()->findChildren<QRadioButton*>()) {
      if (radio->text().remove(QLatin1Char('&')) == method) radio->click();
    }
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
      f.field(fields[i])->setText(fields[i + 1]);
    }
    f.press_fit();
    QCOMPARE(f.results_end(sentence), sentence);
    QCOMPARE(f.curve_points(), curve);
    QVERIFY(!f.in_medicao<QPushButton>("use_in_simulation_button")->isEnabled());
  }

  void use_in_simulation_data() {
    QTest::addColumn<QString>("door_open");
    QTest::addColumn<bool>("ac");
    QTest::addColumn<bool>("sentence");
    QTest::newRow("the room shut") << "0" << false << false;
    QTest::newRow("the door open") << "10" << false << true;
    QTest::newRow("air-conditioning on") << "0" << true << true;
  }
  // The fit's ACH base and outdoor level into the form, nothing else, "Simulação" shown, and a
  // run with them.
  void use_in_simulation() {
    QFETCH(QString, door_open);
    QFETCH(bool, ac);
    QFETCH(bool, sentence);
    Fixture f;
    f.entry(Field::door_open)->setText(door_open);
    f.in_window<QCheckBox>("ac_var")->setChecked(ac);
    f.open();
    f.press_fit();
    const auto& fit = f.fitter()->last()->measurement->fit;
    const FieldTexts before = f.field_texts();
    f.in_medicao<QPushButton>("use_in_simulation_button")->click();
    QCOMPARE(f.in_window<QTabWidget>("notebook")->currentWidget(), f.tab());
    char ach[32];
    std::snprintf(ach, sizeof ach, "%.3f", *fit.ach_base);
    char outdoor[32];
    std::snprintf(outdoor, sizeof outdoor, "%.1f", fit.co2_external);
    QCOMPARE(f.entry(Field::ach)->text(), QString::fromLatin1(ach));
    QCOMPARE(f.entry(Field::co2_external)->text(), QString::fromLatin1(outdoor));
    const FieldTexts after = f.field_texts();
    for (const Field field : all_fields) {
      if (field != Field::ach && field != Field::co2_external) {
        QCOMPARE(after[field], before[field]);
      }
    }
    QString line = utf8("ACH base e CO₂ externo copiados para a simulação (antes: 0.3 e 400).");
    if (sentence) {
      line += utf8(
          " A ACH base vale para a sala fechada com o ar-condicionado desligado; as aberturas e "
          "o ar-condicionado do formulário somam-se a ela.");
    }
    QCOMPARE(f.medicao()->results_text().section(QLatin1Char('\n'), -1), line);
    f.simulate();
    QVERIFY(f.tab()->session().last_run() != nullptr);
  }

  // "Imprimir medição" is the report of the fit the results show: it fits first where none
  // was made or a control changed, and a refused fit writes nothing.
  void printing_reports_the_fit_shown() {
    Fixture f;
    f.open();
    const QString pdf = home_->filePath(QStringLiteral("Documents/Orvasta/OrvASTA-medicao.pdf"));
    const auto print = [&] {
      f.medicao()->print_action()->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(!f.fitter()->fitting() && !f.fitter()->reporting(), 60000);
    };
    const QString success = utf8("PDF gerado com sucesso em: ") + QDir::toNativeSeparators(pdf);
    // Before any fit: the fit's lines, then the report's.
    print();
    const QString fitted = core_text(f.path, {});
    QCOMPARE(f.results_end(fitted + QLatin1Char('\n') + success),
             fitted + QLatin1Char('\n') + success);
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray first = written.readAll();
    written.close();
    QVERIFY(first.startsWith("%PDF"));
    // Nothing changed: no fit again, only the report's line.
    const qsizetype lines = f.medicao()->results_text().count(QLatin1Char('\n'));
    print();
    QCOMPARE(f.medicao()->results_text().count(QLatin1Char('\n')), lines + 1);
    QCOMPARE(f.medicao()->results_text().section(QLatin1Char('\n'), -1), success);
    // A control changed so that the fit is refused: its sentence, and the report stays.
    QVERIFY(written.open(QIODevice::ReadWrite) && written.resize(0) && written.write(first) > 0);
    written.close();
    const QFileInfo before(pdf);
    f.field(utf8("Volume (m³)"))->setText(QStringLiteral("abc"));
    for (QRadioButton* radio : f.medicao()->findChildren<QRadioButton*>()) {
      if (radio->text().remove(QLatin1Char('&')) == utf8("Balanço")) radio->click();
    }
    f.field(QStringLiteral("Ocupantes"))->setText(QStringLiteral("30"));
    print();
    QCOMPARE(f.medicao()->results_text().section(QLatin1Char('\n'), -1),
             utf8("Erro: Volume (m³) inválido: \"abc\" (maior que zero)."));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), first);
  }

 private:
  std::optional<QTemporaryDir> home_;
};

QTEST_MAIN(TestMeasurementFit)
#include "test_measurement_fit.moc"
