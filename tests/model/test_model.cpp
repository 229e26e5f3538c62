// The model's reference figures, its refusals and its results text.
#include <QtTest>
#include <bit>
#include <cmath>

#include "model/scenario.h"
#include "tests/support/form_texts.h"

using namespace orvasta;
using orvasta::testing::summary;

namespace {

// Texts in form order, one per field: a list of another length does not compile.
template <std::size_t n>
FieldTexts texts(const char* const (&in_form_order)[n]) {
  // The array is taken by reference, so n is deduced from the braces at the call. Ten or twelve
  // texts for eleven fields would stop the build here instead of shifting values into the wrong
  // fields.
  static_assert(n == field_count, "one text per field");
  FieldTexts t;
  // Position in the list decides the field, so the lists passed in depend on index_of following
  // the form's order.
  for (const Field field : all_fields) t[field] = in_form_order[index_of(field)];
  return t;
}

// A text shorter than the default it replaces is assigned as a std::string: with the bare
// literal, GCC 12 for MinGW warns (-Wrestrict) about the inlined copy, wrongly.
FieldTexts default_texts() {
  FieldTexts t;
  for (const Field field : all_fields) t[field] = orvasta::testing::default_text(field);
  return t;
}

// For texts that are expected to parse; the tests of parse failures call parse_inputs directly.
ScenarioInputs parse_ok(const FieldTexts& texts, SimulationMode mode = SimulationMode::acumulo,
                        bool ac_on = false) {
  auto parsed = parse_inputs(texts, mode, ac_on);
  // QVERIFY returns from its function without a value, so it can't be used in a helper that
  // returns ScenarioInputs. qFatal ends the whole test program instead.
  if (!std::holds_alternative<ScenarioInputs>(parsed)) qFatal("texts did not parse");
  return std::get<ScenarioInputs>(parsed);
}

// Full doubles are compared bit for bit: QCOMPARE on doubles is fuzzy.
#define COMPARE_EXACT(actual, expected)                                                        \
  QVERIFY2(std::bit_cast<quint64>(double(actual)) == std::bit_cast<quint64>(double(expected)), \
           qPrintable(QString("%1 != %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)))

// One row of reference_figures: the inputs and what the model must give for them. NAN marks a
// figure to skip because 0 is a real expectation, as in the row with no occupants.
struct Reference {
  FieldTexts texts;
  bool ac_on = false;
  double ach_adjusted = NAN;  // NAN: not given for this scenario
  double generation_rate = NAN;
  // The level after the first minute, co2[1].
  double second_element = NAN;
  QString text;
};

}  // namespace

// Lets QTest carry a Reference as a data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace, after the complete type.
Q_DECLARE_METATYPE(Reference)

class TestModel : public QObject {
  Q_OBJECT

 private slots:
  void reference_figures_data() {
    QTest::addColumn<Reference>("ref");
    FieldTexts t = default_texts();
    // The second element shows the one-minute step: 600 + 954.545/60 − 0.3 · (600 − 400)/60 = 600
    // + 15.909 − 1 = 614.909.
    QTest::newRow("defaults") << Reference{t,
                                           false,
                                           0.3,
                                           954.5454545454545,
                                           614.9090909090909,
                                           summary("600.00", "1374.49", "954.55", "15.91")};
    // Switching the air-conditioning on raises the rate from 0.3 to 0.4, which lowers the final
    // level; generation stays the same.
    QTest::newRow("air-conditioning on") << Reference{
        t, true, 0.4, 954.5454545454545, NAN, summary("600.00", "1322.76", "954.55", "15.91")};
    t = default_texts();
    t[Field::door_open] = "100";
    t[Field::window_open] = "100";
    // The openings add a tenth of their open area to the rate: 0.3 + (1.9 + 6.5) · 0.1 = 1.14. The
    // expected literal carries the rounding of the last bit because it is compared exactly.
    QTest::newRow("openings at 100 %") << Reference{
        t, false, 1.1400000000000001, NAN, NAN, summary("600.00", "1035.72", "954.55", "15.91")};
    t = default_texts();
    t[Field::occupants] = std::string("0");  // see default_texts
    // Without generation the excess over outdoors shrinks by 0.3/60 each minute: 400 + 200 ·
    // 0.995^60 = 548.05.
    QTest::newRow("no occupants") << Reference{
        t, false, 0.3, 0.0, NAN, summary("600.00", "548.05", "0.00", "0.00")};
    const FieldTexts help =
        texts({"50", "0.3", "2.0", "50", "6.0", "50", "400", "600", "5", "7", "1"});
    // Half-open openings give 0.3 + (0.5 · 2.0 + 0.5 · 6.0) · 0.1 = 0.7, and 5 people at 7 in a
    // volume of 50 give 5 · 7 · 1000 / 50 = 700 per hour. One minute of that is 11.67, so the last
    // two figures of the text agree.
    QTest::newRow("help example, 1 minute") << Reference{
        help, false, 0.7000000000000001, 700.0, NAN, summary("600.00", "609.33", "11.67", "11.67")};
    t = help;
    t[Field::duration] = "60";
    QTest::newRow("help example, 60 minutes") << Reference{
        t, false, 0.7000000000000001, 700.0, NAN, summary("600.00", "1004.36", "700.00", "11.67")};
    const FieldTexts strong =
        texts({"50", "3.0", "1.9", "0", "6.5", "0", "400", "1000", "1", "7", "10"});
    // Here the level falls, since ventilation removes more than one person adds: 1000 + 140/60 − 3
    // · 600/60 = 972.33 after the first minute. Over 10 minutes the generated total is 140 · 10/60
    // = 23.33.
    QTest::newRow("strong ventilation") << Reference{strong,
                                                     false,
                                                     3.0,
                                                     140.0,
                                                     972.3333333333334,
                                                     summary("1000.00", "777.97", "23.33", "2.33")};
  }

  void reference_figures() {
    QFETCH(Reference, ref);
    const ScenarioInputs inputs = parse_ok(ref.texts, SimulationMode::acumulo, ref.ac_on);
    // An empty result means the scenario may run. It also ensures at least one minute, which the
    // read of co2[1] below relies on.
    QVERIFY(!check_runnable(inputs));
    const SimulationResult result = run_model(inputs);
    // isnan is needed because NAN compares unequal even to itself, so an == test would never skip
    // a figure.
    if (!std::isnan(ref.ach_adjusted)) COMPARE_EXACT(result.ach_adjusted, ref.ach_adjusted);
    if (!std::isnan(ref.generation_rate)) {
      COMPARE_EXACT(result.co2_generation_rate, ref.generation_rate);
    }
    if (!std::isnan(ref.second_element)) COMPARE_EXACT(result.co2[1], ref.second_element);
    QCOMPARE(QString::fromStdString(format_result_text(inputs, result)), ref.text);

    // The series holds the starting point and one point per minute: 60 minutes give 61.
    const auto points = static_cast<std::size_t>(inputs.minutes) + 1;
    QCOMPARE(result.co2.size(), points);
    COMPARE_EXACT(result.co2.front(), inputs.co2_initial);
    COMPARE_EXACT(result.co2_final, result.co2.back());

    // The mode names the run only: "Dispersão" gives the same series bit for bit.
    const ScenarioInputs dispersion = parse_ok(ref.texts, SimulationMode::dispersao, ref.ac_on);
    const SimulationResult other = run_model(dispersion);
    QVERIFY(std::memcmp(other.co2.data(), result.co2.data(), points * sizeof(double)) == 0);
    QCOMPARE(QString::fromStdString(format_result_text(dispersion, other)), ref.text);
  }

  void one_minute_is_one_step() {
    FieldTexts t = default_texts();
    t[Field::duration] = std::string("1");  // see default_texts
    // The first step doesn't depend on the duration, so the value matches the second element of
    // the 60-minute default run.
    const SimulationResult result = run_model(parse_ok(t));
    QCOMPARE(result.co2.size(), std::size_t(2));
    COMPARE_EXACT(result.co2[1], 614.9090909090909);
  }

  void openings_scale_the_rate() {
    // 150 % reads as 1.5 and a negative opening lowers the rate: nothing is clamped.
    FieldTexts t = default_texts();
    t[Field::door_open] = "150";
    const ScenarioInputs wide = parse_ok(t);
    COMPARE_EXACT(wide.door_open, 1.5);
    // 0.3 + 1.5 · 1.9 · 0.1 is about 0.585. The parentheses matter: the comparison is bit for bit,
    // and another grouping may round differently.
    COMPARE_EXACT(run_model(wide).ach_adjusted, 0.3 + (1.5 * 1.9) * 0.1);
    t[Field::door_open] = "-20";
    const ScenarioInputs negative = parse_ok(t);
    COMPARE_EXACT(negative.door_open, -0.2);
    QVERIFY(run_model(negative).ach_adjusted < 0.3);
  }

  void any_failing_field_gives_the_one_message_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    for (const Field field : all_fields) {
      const int i = static_cast<int>(index_of(field));
      // %s reads up to a terminating null, so key_of has to return null-terminated text.
      QTest::addRow("%s 1,9", key_of(field).data()) << i << "1,9";
      QTest::addRow("%s empty", key_of(field).data()) << i << "";
      // Whole-number fields also refuse texts whose value is whole but which are written as a
      // decimal or with an exponent.
      if (kind_of(field) == FieldKind::whole) {
        QTest::addRow("%s 30.0", key_of(field).data()) << i << "30.0";
        QTest::addRow("%s 3e1", key_of(field).data()) << i << "3e1";
      }
    }
  }

  void any_failing_field_gives_the_one_message() {
    QFETCH(int, field);
    QFETCH(QString, text);
    FieldTexts t = default_texts();
    // Undoes the index_of of the data function; the row carries a plain int, so Field needs no
    // registration with Qt.
    t[all_fields[field]] = text.toStdString();
    const auto parsed = parse_inputs(t, SimulationMode::acumulo, false);
    QVERIFY(std::holds_alternative<ScenarioError>(parsed));
    QCOMPARE(QString::fromUtf8(std::get<ScenarioError>(parsed).message),
             QString::fromUtf8(orvasta::testing::parse_error_text));
  }

  void several_failing_fields_give_the_same_message() {
    FieldTexts t = default_texts();
    t[Field::volume] = "abc";
    t[Field::co2_rate] = "";
    // std::get throws if the parse unexpectedly succeeds, which fails the test without a separate
    // check.
    const auto parsed = parse_inputs(t, SimulationMode::acumulo, false);
    QCOMPARE(std::get<ScenarioError>(parsed).message, parse_error_message);
  }

  void mode_and_flag_are_copied() {
    // Both arguments differ from parse_ok's defaults, so a parser that ignored either one would be
    // noticed.
    const ScenarioInputs inputs = parse_ok(default_texts(), SimulationMode::dispersao, true);
    QCOMPARE(inputs.mode, SimulationMode::dispersao);
    QVERIFY(inputs.ac_on);
    QCOMPARE(QString::fromUtf8(mode_text(SimulationMode::acumulo)), QString::fromUtf8("Acúmulo"));
    QCOMPARE(QString::fromUtf8(mode_text(SimulationMode::dispersao)),
             QString::fromUtf8("Dispersão"));
  }

  void scenarios_that_cannot_run_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("message");
    const QString duration = QString::fromUtf8(testing::duration_error_text);
    const QString volume = QString::fromUtf8(testing::volume_error_text);
    QTest::newRow("0 minutes") << "0"
                               << "220" << duration;
    QTest::newRow("-5 minutes") << "-5"
                                << "220" << duration;
    // One past the longest duration accepted; with the rows for 1 and 1000000 below it pins both
    // ends of the range.
    QTest::newRow("1000001 minutes") << "1000001"
                                     << "220" << duration;
    QTest::newRow("duration checked before volume") << "0"
                                                    << "0" << duration;
    QTest::newRow("zero volume") << "60"
                                 << "0" << volume;
    QTest::newRow("negative zero volume") << "60"
                                          << "-0.0" << volume;
    // 1e-400 is smaller than any positive double and becomes zero. The text still parses, so the
    // refusal comes from check_runnable.
    QTest::newRow("tiny volume reads as zero") << "60"
                                               << "1e-400" << volume;
    QTest::newRow("1 minute") << "1"
                              << "220" << QString();
    QTest::newRow("1000000 minutes") << "1000000"
                                     << "220" << QString();
  }

  void scenarios_that_cannot_run() {
    QFETCH(QString, minutes);
    QFETCH(QString, volume);
    QFETCH(QString, message);
    FieldTexts t = default_texts();
    t[Field::duration] = minutes.toStdString();
    t[Field::volume] = volume.toStdString();
    // parse_ok has to succeed first, so these rows test the refusal of well-formed numbers, not of
    // bad text.
    const auto refused = check_runnable(parse_ok(t));
    QCOMPARE(refused ? QString::fromUtf8(refused->message) : QString(), message);
  }

  void longest_run() {
    FieldTexts t = default_texts();
    t[Field::duration] = "1000000";
    const SimulationResult result = run_model(parse_ok(t));
    // A million steps plus the starting point.
    QCOMPARE(result.co2.size(), std::size_t(1'000'001));
    // Far past the transient the level settles at outdoor + generation / ACH.
    QVERIFY(std::abs(result.co2_final - (400 + 954.5454545454545 / 0.3)) < 1e-6);
  }

  // run_model is safe for any scenario, also one that check_runnable refuses: it reads and
  // hands out only what it has written.
  void runs_below_one_minute_give_the_initial_point_data() {
    QTest::addColumn<QString>("minutes");
    QTest::newRow("0") << "0";
    QTest::newRow("-1") << "-1";
    // The smallest 64-bit integer. A point count of minutes + 1 would be negative here, and
    // enormous once converted to an unsigned size.
    QTest::newRow("most negative") << "-9223372036854775808";
  }

  void runs_below_one_minute_give_the_initial_point() {
    QFETCH(QString, minutes);
    FieldTexts t = default_texts();
    t[Field::duration] = minutes.toStdString();
    const SimulationResult result = run_model(parse_ok(t));
    // The single point is both first and last, so co2_final equals the initial level.
    QCOMPARE(result.co2.size(), std::size_t(1));
    COMPARE_EXACT(result.co2[0], 600.0);
    COMPARE_EXACT(result.co2_final, 600.0);
  }

  void non_finite_values_follow_ieee() {
    FieldTexts t = default_texts();
    t[Field::co2_initial] = "nan";
    t[Field::duration] = std::string("3");  // see default_texts
    ScenarioInputs inputs = parse_ok(t);
    SimulationResult result = run_model(inputs);
    // The NaN start spoils only the levels; the generated total is still 954.545 · 3/60 = 47.73.
    QCOMPARE(QString::fromStdString(format_result_text(inputs, result)),
             summary("nan", "nan", "47.73", "15.91"));
    t[Field::co2_initial] = "600";
    t[Field::co2_rate] = "-inf";
    inputs = parse_ok(t);
    result = run_model(inputs);
    // The first step takes the level to −inf. In the next, generation pulls towards −inf while
    // ventilation pushes towards +inf, and their sum is NaN, so the three minutes matter: a single
    // step would end at −inf.
    QCOMPARE(QString::fromStdString(format_result_text(inputs, result)),
             summary("600.00", "nan", "-inf", "-inf"));
  }
};

// Runs the private slots under a QCoreApplication, so no display is needed. The .moc file is
// included after it because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
