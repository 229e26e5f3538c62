// The simulation tab's state without its widgets: what a press leaves in the session, the order
// of its signals, and the last run kept no longer than until the next press's texts read.
#include <QtTest>
#include <optional>

#include "tests/support/form_texts.h"
#include "ui/simulation_session.h"

using namespace orvasta;
using namespace orvasta::testing;

namespace {

PerField<QString> default_form() {
  PerField<QString> texts;
  for (const Field field : all_fields) texts[field] = QString::fromLatin1(default_text(field));
  return texts;
}

// The session's signals in the order they came, with what each carried.
struct Signals {
  QStringList seen;
  explicit Signals(SimulationSession& session) {
    QObject::connect(&session, &SimulationSession::resultsTextChanged,
                     [this](const QString&) { seen << QStringLiteral("text"); });
    QObject::connect(&session, &SimulationSession::ran, [this, &session](const SimulationRun& run) {
      // The text is in place when the run is announced.
      seen << (session.results_text().startsWith(u'\n') && &run == session.last_run()
                   ? QStringLiteral("ran")
                   : QStringLiteral("ran early"));
    });
    QObject::connect(&session, &SimulationSession::refused, [this](std::optional<Field> field) {
      seen << QStringLiteral("refused %1")
                  .arg(field ? QString::fromLatin1(key_of(*field).data()) : QStringLiteral("-"));
    });
  }
};

}  // namespace

class TestSimulationSession : public QObject {
  Q_OBJECT

 private slots:
  void a_run_is_kept_with_what_it_read() {
    SimulationSession session;
    QCOMPARE(session.results_text(),
             QString::fromUtf8("Os resultados aparecerão aqui após a simulação."));
    QVERIFY(!session.last_run());
    Signals heard(session);
    PerField<QString> form = default_form();
    form[Field::volume] = QStringLiteral("220.0");
    session.simulate(form, SimulationMode::dispersao, true);
    QCOMPARE(heard.seen, (QStringList{"text", "ran"}));
    QCOMPARE(session.results_text(), summary("600.00", "1322.76", "954.55", "15.91"));
    const SimulationRun* run = session.last_run();
    QVERIFY(run);
    QCOMPARE(run->texts[Field::volume], QStringLiteral("220.0"));
    QCOMPARE(run->mode, SimulationMode::dispersao);
    QVERIFY(run->ac_on);
    QCOMPARE(run->inputs.minutes, 60);
    QCOMPARE(run->result.co2.size(), std::size_t(61));

    session.add_report_line(QStringLiteral("PDF gerado com sucesso em: /x.pdf"));
    QCOMPARE(session.results_text(), summary("600.00", "1322.76", "954.55", "15.91") +
                                         QStringLiteral("\nPDF gerado com sucesso em: /x.pdf"));
    QCOMPARE(session.last_run(), run);
  }

  // A text that does not read leaves the last run as it was; texts that read but cannot run
  // release it, as a new run does before it is made.
  void a_refusal_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("run_kept");
    QTest::newRow("decimal comma")
        << "door_area_entry"
        << "1,9"
        << "refused door_area" << QString::fromUtf8(parse_error_text) << true;
    QTest::newRow("empty") << "occupants_entry"
                           << ""
                           << "refused occupants" << QString::fromUtf8(parse_error_text) << true;
    QTest::newRow("zero minutes") << "duration_entry"
                                  << "0"
                                  << "refused -" << QString::fromUtf8(duration_error_text) << false;
    QTest::newRow("zero volume") << "volume_entry"
                                 << "0"
                                 << "refused -" << QString::fromUtf8(volume_error_text) << false;
  }
  void a_refusal() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, signal);
    QFETCH(QString, message);
    QFETCH(bool, run_kept);
    SimulationSession session;
    session.simulate(default_form(), SimulationMode::acumulo, false);
    const SimulationRun* first = session.last_run();
    QVERIFY(first);
    Signals heard(session);
    PerField<QString> form = default_form();
    const std::optional<Field> field = field_of_entry(entry.toStdString());
    QVERIFY(field);
    form[*field] = text;
    session.simulate(form, SimulationMode::acumulo, false);
    QCOMPARE(heard.seen, (QStringList{"text", signal}));
    QCOMPARE(session.results_text(), message);
    QCOMPARE(session.last_run() != nullptr, run_kept);
    if (run_kept) QCOMPARE(session.last_run()->texts[*field], default_form()[*field]);
  }
};

QTEST_GUILESS_MAIN(TestSimulationSession)
#include "test_simulation_session.moc"
