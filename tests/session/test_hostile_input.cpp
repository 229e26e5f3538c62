// What users and machines type into the form, through the real window: every text gives the
// exact results text or the proper message, never a crash, a hang or a half-updated window, and
// prints in a report as typed.
#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QtTest>
#include <cmath>

#include "model/scenario.h"
#include "qt_bridge/qt_text.h"
#include "tests/support/form_texts.h"
#include "tests/support/home.h"
#include "tests/support/report_reader.h"
#include "tests/support/window.h"
#include "ui/main_window.h"

using namespace orvasta;
using namespace orvasta::testing;

namespace {

const QString parse_message = QString::fromUtf8(testing::parse_error_text);
const QString default_summary = summary("600.00", "1374.49", "954.55", "15.91");

using Window = WindowFixture;

// What the model makes of the texts in the form: the results text or the message.
QString expected_results(const FieldTexts& texts) {
  auto parsed = parse_inputs(texts, SimulationMode::acumulo, false);
  if (auto* error = std::get_if<ScenarioError>(&parsed)) return to_qstring(error->message);
  const auto& inputs = std::get<ScenarioInputs>(parsed);
  if (auto refusal = check_runnable(inputs)) return to_qstring(refusal->message);
  return QString::fromStdString(format_result_text(inputs, run_model(inputs)));
}

void check_chart_is_sound(const ChartView& chart) {
  for (const QValueAxis* axis : {chart.x_axis(), chart.y_axis()}) {
    QVERIFY(std::isfinite(axis->min()) && std::isfinite(axis->max()));
    QVERIFY(axis->min() < axis->max());
  }
  if (chart.curve()) {
    for (const QPointF& p : chart.curve()->points())
      QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
  }
}

}  // namespace

class TestHostileInput : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    home_.emplace();
    testing::set_home(home_->path());
  }

  // One hostile text in one field at a time, with every other field at its default.
  void each_field_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused_everywhere");
    QTest::newRow("longest entry text") << QString(40000, QChar('1')) << false;
    QTest::newRow("control characters") << QStringLiteral(
                                               "2\t2\x01"
                                               "0")
                                        << true;
    QTest::newRow("NUL") << QString::fromUtf16(u"22\u00000", 4) << true;
    QTest::newRow("right-to-left mark") << QString::fromUtf8("\u200f220") << true;
    QTest::newRow("emoji") << QString::fromUtf8("220😀") << true;
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("٢٢٠") << true;
    QTest::newRow("fullwidth digits") << QString::fromUtf8("２２０") << true;
    QTest::newRow("no-break space") << QString::fromUtf8("220\u00a0") << true;
    QTest::newRow("narrow no-break space") << QString::fromUtf8("\u202f220") << true;
    QTest::newRow("1e309") << QStringLiteral("1e309") << false;
    QTest::newRow("-1e309") << QStringLiteral("-1e309") << false;
    QTest::newRow("nan") << QStringLiteral("nan") << false;
    QTest::newRow("-inf") << QStringLiteral("-inf") << false;
    QTest::newRow("one past the largest whole number")
        << QStringLiteral("9223372036854775808") << false;
    QTest::newRow("one past the smallest whole number")
        << QStringLiteral("-9223372036854775809") << false;
    QTest::newRow("markup") << QStringLiteral("<b>") << true;
    QTest::newRow("entity") << QStringLiteral("&amp;") << true;
  }

  void each_field() {
    QFETCH(QString, text);
    QFETCH(bool, refused_everywhere);
    Window win;
    win.simulate();
    for (const Field field : all_fields) {
      win.entry(field)->setText(text);
      const QStringList typed = win.entry_texts();
      const FieldTexts read = win.field_texts();
      const QList<QPointF> curve_before = win.chart()->curve()->points();
      win.simulate();
      const QString expected = expected_results(read);
      QCOMPARE(win.results_text(), expected);
      if (refused_everywhere) QCOMPARE(expected, parse_message);
      QCOMPARE(win.entry_texts(), typed);  // nothing in the form changes
      if (expected.startsWith(QLatin1String("Erro"))) {
        QCOMPARE(win.chart()->curve()->points(), curve_before);
      }
      check_chart_is_sound(*win.chart());
      win.entry(field)->setText(QString::fromLatin1(default_text(field)));
    }
    // Entries keep at most 32,767 characters.
    if (text.size() > 32767) {
      win.entry(Field::volume)->setText(text);
      QCOMPARE(win.entry(Field::volume)->text().size(), 32767);
    }
  }

  // Every field holding the same hostile text at once, which no field reads: "Imprimir" runs
  // the form first, as Simular would, and a refused run writes no report at all.
  void refused_texts_print_nothing_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("markup") << QStringLiteral("<b>x</b> & y");
    QTest::newRow("entity") << QStringLiteral("&amp;");
    QTest::newRow("control characters") << QStringLiteral(
        "a\tb\x01"
        "c\x7f");
    QTest::newRow("NUL") << QString::fromUtf16(u"x\u0000y", 3);
    QTest::newRow("no-break space") << QString::fromUtf8("2\u00a020");
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("٢٢٠");
    QTest::newRow("nan") << QStringLiteral("nan");
  }

  void refused_texts_print_nothing() {
    QFETCH(QString, text);
    Window win;
    for (const Field field : all_fields) win.entry(field)->setText(text);
    win.print();
    QCOMPARE(win.results_text(), parse_message);
    QVERIFY(!QDir(home_->filePath(QStringLiteral("Documents/Orvasta"))).exists() ||
            QDir(home_->filePath(QStringLiteral("Documents/Orvasta")))
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                .isEmpty());
  }

  // Texts that read, written otherwise than the form writes them: each cell shows the text as
  // typed, not the number it read as.
  void prints_as_typed_data() {
    QTest::addColumn<QString>("real");   // in every real field
    QTest::addColumn<QString>("whole");  // in every whole field
    QTest::newRow("exponent and leading zeros") << QStringLiteral("2.2e2") << QStringLiteral("060");
    QTest::newRow("signs") << QStringLiteral("+220") << QStringLiteral("+60");
    QTest::newRow("a point without decimals") << QStringLiteral("220.") << QStringLiteral("0060");
    QTest::newRow("not a number") << QStringLiteral("nan") << QStringLiteral("00060");
  }

  void prints_as_typed() {
    QFETCH(QString, real);
    QFETCH(QString, whole);
    Window win;
    for (const Field field : all_fields) {
      win.entry(field)->setText(kind_of(field) == FieldKind::whole ? whole : real);
    }
    win.print();
    const QString pdf =
        QDir::toNativeSeparators(home_->filePath(QStringLiteral("Documents/Orvasta/OrvASTA.pdf")));
    QVERIFY2(win.results_text().endsWith(QStringLiteral("\nPDF gerado com sucesso em: ") + pdf),
             qPrintable(win.results_text()));
    ORVASTA_READ_REPORT(pages, pdf);
    const QString report = pages.join(QLatin1Char('\n'));
    for (const char* label : {"Volume (m³)", "Taxa de CO2 (L/h/pessoa)"}) {
      QVERIFY2(report.contains(QString::fromUtf8(label) + QLatin1Char(' ') + real),
               qPrintable(report));
    }
    QVERIFY2(report.contains(QString::fromUtf8("Duração (min) ") + whole), qPrintable(report));
  }

  // Non-finite values reach the results text and the chart draws what is finite.
  void non_finite_runs() {
    Window win;
    win.entry(Field::co2_initial)->setText(QStringLiteral("1e309"));
    win.simulate();
    QVERIFY(win.results_text().contains(QString::fromUtf8("inicial de CO₂: inf ppm")));
    QVERIFY(win.results_text().contains(QString::fromUtf8("final de CO₂: nan ppm")));
    check_chart_is_sound(*win.chart());
    QCOMPARE(win.chart()->curve()->count(), 0);

    win.entry(Field::co2_initial)->setText(QStringLiteral("600"));
    win.entry(Field::co2_rate)->setText(QStringLiteral("-inf"));
    win.simulate();
    QVERIFY(win.results_text().contains(QString::fromUtf8("gerado pela respiração: -inf ppm")));
    check_chart_is_sound(*win.chart());
    QCOMPARE(win.chart()->curve()->points().first(), QPointF(0, 600));

    // Flat at the largest double: no room above it.
    win.entry(Field::co2_rate)->setText(QStringLiteral("7"));
    win.entry(Field::occupants)->setText(QStringLiteral("0"));
    win.entry(Field::co2_external)->setText(QStringLiteral("1.7976931348623157e308"));
    win.entry(Field::co2_initial)->setText(QStringLiteral("1.7976931348623157e308"));
    win.simulate();
    check_chart_is_sound(*win.chart());
    // Flat at a subnormal value.
    win.entry(Field::co2_external)->setText(QStringLiteral("5e-324"));
    win.entry(Field::co2_initial)->setText(QStringLiteral("5e-324"));
    win.simulate();
    check_chart_is_sound(*win.chart());
    win.entry(Field::occupants)->setText(QStringLiteral("30"));

    // Finite but far apart: the range overflows a double.
    win.entry(Field::co2_rate)->setText(QStringLiteral("7"));
    win.entry(Field::co2_external)->setText(QStringLiteral("-1.7e308"));
    win.entry(Field::co2_initial)->setText(QStringLiteral("1.7e308"));
    win.simulate();
    check_chart_is_sound(*win.chart());
    win.print();
    QVERIFY(win.results_text().contains(QStringLiteral("PDF gerado com sucesso em: ")));
  }

  // The longest texts in every field print too, as one very wide table: each field's default
  // padded to the entry's 32,767 characters, with zeros after a decimal point or before a whole
  // number, so that it reads as the default does.
  void longest_texts_print() {
    Window win;
    for (const Field field : all_fields) {
      QString text = QString::fromLatin1(default_text(field));
      if (kind_of(field) == FieldKind::whole) {
        text = QString(32767 - text.size(), QChar('0')) + text;
      } else {
        if (!text.contains('.')) text += '.';
        text += QString(32767 - text.size(), QChar('0'));
      }
      win.entry(field)->setText(text);
    }
    win.print();
    QVERIFY2(win.results_text().startsWith(default_summary), qPrintable(win.results_text()));
    QVERIFY(win.results_text().endsWith(QStringLiteral("OrvASTA.pdf")));
  }

 private:
  std::optional<QTemporaryDir> home_;
};

ORVASTA_GUI_TEST_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
