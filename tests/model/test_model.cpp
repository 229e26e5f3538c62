// The model's reference figures, its refusals and its results text.
#include <QtTest>

#include <bit>
#include <cmath>

#include "../support/form_texts.h"
#include "scenario.h"

using namespace orvasta;
using orvasta::testing::summary;

namespace {

ScenarioTexts default_texts() {
  return {"220", "0.3", "1.9", "6.5", "0", "0", "400", "600", "30", "60", "7"};
}

ScenarioInputs parse_ok(const ScenarioTexts& texts, SimulationMode mode = SimulationMode::acumulo,
                        bool ac_on = false) {
  auto parsed = parse_inputs(texts, mode, ac_on);
  if (!std::holds_alternative<ScenarioInputs>(parsed)) qFatal("texts did not parse");
  return std::get<ScenarioInputs>(parsed);
}

// Full doubles are compared bit for bit: QCOMPARE on doubles is fuzzy.
#define COMPARE_EXACT(actual, expected)                                                     \
  QVERIFY2(std::bit_cast<quint64>(double(actual)) == std::bit_cast<quint64>(double(expected)), \
           qPrintable(QString("%1 != %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)))

struct Reference {
  ScenarioTexts texts;
  bool ac_on = false;
  double ach_adjusted = NAN;         // NAN: not given for this scenario
  double generation_rate = NAN;
  double second_element = NAN;
  QString text;
};

}  // namespace

Q_DECLARE_METATYPE(Reference)

class TestModel : public QObject {
  Q_OBJECT

 private slots:
  void reference_figures_data() {
    QTest::addColumn<Reference>("ref");
    ScenarioTexts t = default_texts();
    QTest::newRow("defaults") << Reference{t, false, 0.3, 954.5454545454545, 614.9090909090909,
                                           summary("600.00", "1374.49", "954.55", "15.91")};
    QTest::newRow("air-conditioning on")
        << Reference{t, true, 0.4, 954.5454545454545, NAN,
                     summary("600.00", "1322.76", "954.55", "15.91")};
    t = default_texts();
    t.door_open = "100";
    t.window_open = "100";
    QTest::newRow("openings at 100 %")
        << Reference{t, false, 1.1400000000000001, NAN, NAN,
                     summary("600.00", "1035.72", "954.55", "15.91")};
    t = default_texts();
    t.occupants = "0";
    QTest::newRow("no occupants")
        << Reference{t, false, 0.3, 0.0, NAN, summary("600.00", "548.05", "0.00", "0.00")};
    const ScenarioTexts help{"50", "0.3", "2.0", "6.0", "50", "50", "400", "600", "5", "1", "7"};
    QTest::newRow("help example, 1 minute")
        << Reference{help, false, 0.7000000000000001, 700.0, NAN,
                     summary("600.00", "609.33", "11.67", "11.67")};
    t = help;
    t.minutes = "60";
    QTest::newRow("help example, 60 minutes")
        << Reference{t, false, 0.7000000000000001, 700.0, NAN,
                     summary("600.00", "1004.36", "700.00", "11.67")};
    const ScenarioTexts strong{"50", "3.0", "1.9", "6.5", "0", "0", "400", "1000", "1", "10", "7"};
    QTest::newRow("strong ventilation")
        << Reference{strong, false, 3.0, 140.0, 972.3333333333334,
                     summary("1000.00", "777.97", "23.33", "2.33")};
  }

  void reference_figures() {
    QFETCH(Reference, ref);
    const ScenarioInputs inputs = parse_ok(ref.texts, SimulationMode::acumulo, ref.ac_on);
    QVERIFY(!check_runnable(inputs));
    const SimulationResult result = run_model(inputs);
    if (!std::isnan(ref.ach_adjusted)) COMPARE_EXACT(result.ach_adjusted, ref.ach_adjusted);
    if (!std::isnan(ref.generation_rate)) {
      COMPARE_EXACT(result.co2_generation_rate, ref.generation_rate);
    }
    if (!std::isnan(ref.second_element)) COMPARE_EXACT(result.co2[1], ref.second_element);
    QCOMPARE(QString::fromStdString(format_result_text(inputs, result)), ref.text);

    const auto points = static_cast<std::size_t>(inputs.minutes) + 1;
    QCOMPARE(result.co2.size(), points);
    QCOMPARE(result.time_steps.size(), points);
    COMPARE_EXACT(result.co2.front(), inputs.co2_initial);
    COMPARE_EXACT(result.co2_final, result.co2.back());
    COMPARE_EXACT(result.dt, 1.0);
    for (std::size_t i = 0; i < points; ++i) COMPARE_EXACT(result.time_steps[i], double(i));

    // The mode names the run only: "Dispersão" gives the same series bit for bit.
    const ScenarioInputs dispersion = parse_ok(ref.texts, SimulationMode::dispersao, ref.ac_on);
    const SimulationResult other = run_model(dispersion);
    QVERIFY(std::memcmp(other.co2.data(), result.co2.data(), points * sizeof(double)) == 0);
    QCOMPARE(QString::fromStdString(format_result_text(dispersion, other)), ref.text);
  }

  void one_minute_is_one_step() {
    ScenarioTexts t = default_texts();
    t.minutes = "1";
    const SimulationResult result = run_model(parse_ok(t));
    QCOMPARE(result.co2.size(), std::size_t(2));
    COMPARE_EXACT(result.co2[1], 614.9090909090909);
  }

  void openings_scale_the_rate() {
    // 150 % reads as 1.5 and a negative opening lowers the rate: nothing is clamped.
    ScenarioTexts t = default_texts();
    t.door_open = "150";
    const ScenarioInputs wide = parse_ok(t);
    COMPARE_EXACT(wide.door_open, 1.5);
    COMPARE_EXACT(run_model(wide).ach_adjusted, 0.3 + (1.5 * 1.9) * 0.1);
    t.door_open = "-20";
    const ScenarioInputs negative = parse_ok(t);
    COMPARE_EXACT(negative.door_open, -0.2);
    QVERIFY(run_model(negative).ach_adjusted < 0.3);
  }

  void any_failing_field_gives_the_one_message_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    const char* names[] = {"volume",      "ach",          "door_area",   "window_area",
                           "door_open",   "window_open",  "co2_external", "co2_initial",
                           "occupants",   "minutes",      "co2_rate"};
    for (int i = 0; i < 11; ++i) {
      QTest::addRow("%s 1,9", names[i]) << i << "1,9";
      QTest::addRow("%s empty", names[i]) << i << "";
    }
    QTest::addRow("occupants 30.0") << 8 << "30.0";
    QTest::addRow("minutes 3e1") << 9 << "3e1";
  }

  void any_failing_field_gives_the_one_message() {
    QFETCH(int, field);
    QFETCH(QString, text);
    ScenarioTexts t = default_texts();
    std::string* fields[] = {&t.volume,    &t.ach,          &t.door_area,   &t.window_area,
                            &t.door_open, &t.window_open,  &t.co2_external, &t.co2_initial,
                            &t.occupants, &t.minutes,      &t.co2_rate};
    *fields[field] = text.toStdString();
    const auto parsed = parse_inputs(t, SimulationMode::acumulo, false);
    QVERIFY(std::holds_alternative<ScenarioError>(parsed));
    QCOMPARE(QString::fromStdString(std::get<ScenarioError>(parsed).message),
             QString::fromUtf8("Erro: Insira valores válidos em todos os campos."));
  }

  void several_failing_fields_give_the_same_message() {
    ScenarioTexts t = default_texts();
    t.volume = "abc";
    t.co2_rate = "";
    const auto parsed = parse_inputs(t, SimulationMode::acumulo, false);
    QCOMPARE(std::get<ScenarioError>(parsed).message, std::string(parse_error_message));
  }

  void mode_and_flag_are_copied() {
    const ScenarioInputs inputs = parse_ok(default_texts(), SimulationMode::dispersao, true);
    QCOMPARE(inputs.mode, SimulationMode::dispersao);
    QVERIFY(inputs.ac_on);
    QCOMPARE(QString::fromUtf8(mode_text(SimulationMode::acumulo)), QString::fromUtf8("Acúmulo"));
    QCOMPARE(mode_from_text("Dispersão"), std::optional(SimulationMode::dispersao));
    QCOMPARE(mode_from_text("Dispersao"), std::optional<SimulationMode>());
  }

  void scenarios_that_cannot_run_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("message");
    const QString duration =
        QString::fromUtf8("Erro: A duração da simulação deve estar entre 1 e 1000000 minutos.");
    const QString volume = QString::fromUtf8("Erro: O volume do ambiente deve ser diferente de zero.");
    QTest::newRow("0 minutes") << "0" << "220" << duration;
    QTest::newRow("-5 minutes") << "-5" << "220" << duration;
    QTest::newRow("1000001 minutes") << "1000001" << "220" << duration;
    QTest::newRow("duration checked before volume") << "0" << "0" << duration;
    QTest::newRow("zero volume") << "60" << "0" << volume;
    QTest::newRow("negative zero volume") << "60" << "-0.0" << volume;
    QTest::newRow("tiny volume reads as zero") << "60" << "1e-400" << volume;
    QTest::newRow("1 minute") << "1" << "220" << QString();
    QTest::newRow("1000000 minutes") << "1000000" << "220" << QString();
  }

  void scenarios_that_cannot_run() {
    QFETCH(QString, minutes);
    QFETCH(QString, volume);
    QFETCH(QString, message);
    ScenarioTexts t = default_texts();
    t.minutes = minutes.toStdString();
    t.volume = volume.toStdString();
    const auto refusal = check_runnable(parse_ok(t));
    QCOMPARE(refusal ? QString::fromStdString(refusal->message) : QString(), message);
  }

  void longest_run() {
    ScenarioTexts t = default_texts();
    t.minutes = "1000000";
    const SimulationResult result = run_model(parse_ok(t));
    QCOMPARE(result.co2.size(), std::size_t(1'000'001));
    QCOMPARE(result.time_steps.back(), 1'000'000.0);
    // Far past the transient the level settles at outdoor + generation / ACH.
    QVERIFY(std::abs(result.co2_final - (400 + 954.5454545454545 / 0.3)) < 1e-6);
  }

  void non_finite_values_follow_ieee() {
    ScenarioTexts t = default_texts();
    t.co2_initial = "nan";
    t.minutes = "3";
    ScenarioInputs inputs = parse_ok(t);
    SimulationResult result = run_model(inputs);
    QCOMPARE(QString::fromStdString(format_result_text(inputs, result)),
             summary("nan", "nan", "47.73", "15.91"));
    t.co2_initial = "600";
    t.co2_rate = "-inf";
    inputs = parse_ok(t);
    result = run_model(inputs);
    QCOMPARE(QString::fromStdString(format_result_text(inputs, result)),
             summary("600.00", "nan", "-inf", "-inf"));
  }
};

QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
