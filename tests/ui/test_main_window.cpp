// The main window at start-up and the simulation tab driven through its widgets.
#include <QAccessible>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <optional>
#include <span>

#include "tests/support/form_texts.h"
#include "tests/support/home.h"
#include "tests/support/report_reader.h"
#include "tests/support/window.h"
#include "ui/busy_cursor.h"
#include "ui/main_window.h"
#include "ui/measurement_tab.h"
#include "ui/report_controller.h"
#include "ui/style.h"

using namespace orvasta;
using namespace orvasta::testing;

namespace {

const QString default_summary = summary("600.00", "1374.49", "954.55", "15.91");
const QString parse_message = QString::fromUtf8(parse_error_text);
using Window = WindowFixture;

QString accessible(QWidget* widget, QAccessible::Text role) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(role) : QStringLiteral("(no interface)");
}

// A caption as it reads, without the "&" that marks its access key.
QString caption(QString text) { return text.remove(u'&'); }

// The colour a widget's text stands on: its own background if it paints one, else that of the
// nearest widget behind it that does.
QColor background_behind(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w->autoFillBackground() || w->isWindow()) return w->palette().color(w->backgroundRole());
  return Qt::white;
}

// The texts of a menu's actions without their mnemonics and shortcuts.
QStringList action_texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions())
    if (!action->isSeparator()) texts << action->text().remove(u'&').section(u'\t', 0, 0);
  return texts;
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void start_up() {
    Window win;
    QWidget* root = win.w.get();
    QCOMPARE(root->windowTitle(), QString::fromUtf8("OrvASTA - Simulador de Concentração de CO₂"));
    QCOMPARE(root->size(), QSize(1000, 700));
    QVERIFY(!root->windowIcon().isNull());
    // The icon belongs to this window alone.
    QVERIFY(QApplication::windowIcon().cacheKey() != root->windowIcon().cacheKey());
    QCOMPARE(root->minimumSize(), QSize(0, 0));
    QCOMPARE(root->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    QTabWidget* tabs = win.in_window<QTabWidget>("notebook");
    QCOMPARE(tabs->objectName(), QStringLiteral("notebook"));
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(caption(tabs->tabText(0)), QString::fromUtf8("Simulação"));
    QCOMPARE(caption(tabs->tabText(1)), QString::fromUtf8("Medição"));
    QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("medicao_tab"));
    QCOMPARE(caption(tabs->tabText(2)), QStringLiteral("Ajuda"));
    QCOMPARE(caption(tabs->tabText(3)), QStringLiteral("Sobre"));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(win.show());
    QCOMPARE(tabs->tabBar()->font().family(), QStringLiteral("Helvetica"));
    QVERIFY(tabs->tabBar()->font().bold());
  }

  // The tests run where there is no logo2.png: the copy built into the program is shown.
  void logo_falls_back_to_the_built_in_copy() {
    QVERIFY(!QFile::exists(QStringLiteral("logo2.png")));
    Window win;
    const QPixmap logo = win.in_window<QLabel>("logo_label")->pixmap();
    QVERIFY(!logo.isNull());
    QCOMPARE(logo.size(), QImage(QStringLiteral(":/orvasta/logo2.png")).size());
  }

  void logo_is_read_from_the_working_directory() {
    QTemporaryDir dir;
    QImage own(32, 16, QImage::Format_ARGB32);
    own.fill(Qt::blue);
    QVERIFY(own.save(dir.filePath(QStringLiteral("logo2.png"))));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Window win;
    QDir::setCurrent(previous);
    QCOMPARE(win.in_window<QLabel>("logo_label")->pixmap().size(), QSize(32, 16));
  }

  void defaults_at_start() {
    Window win;
    QCOMPARE(win.entry_texts(), default_entry_texts());
    for (const Field field : all_fields) QVERIFY(win.entry(field)->placeholderText().isEmpty());
    auto* mode = win.tab()->findChild<QButtonGroup*>(QStringLiteral("simulation_mode"));
    QVERIFY(mode && mode->checkedButton());
    QCOMPARE(mode->checkedButton()->text(), QString::fromUtf8("Acúmulo"));
    QVERIFY(!win.tab()->findChild<QCheckBox*>(QStringLiteral("ac_var"))->isChecked());
    QCOMPARE(win.results()->text(),
             QString::fromUtf8("Os resultados aparecerão aqui após a simulação."));
    QCOMPARE(win.results()->textFormat(), Qt::PlainText);
    QCOMPARE(win.results()->font().family(), QStringLiteral("Verdana"));
    QVERIFY(win.show());
    QVERIFY(!win.results()->font().bold());
    QCOMPARE(win.results()->font().pointSize(), 10);
    QCOMPARE(win.curve(), QList<QPointF>());
  }

  void form_labels_and_buttons_carry_the_style() {
    Window win;
    const auto labels = win.in_tab<QFrame>("left_frame")
                            ->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(labels.size(), qsizetype(field_count));
    const auto label_of = [&](Field field) -> QString {
      for (const QLabel* label : labels)
        if (label->buddy() == win.entry(field)) return label->text();
      return QStringLiteral("(no label)");
    };
    QCOMPARE(label_of(Field::volume), QString::fromUtf8("Volume do ambiente (m³):"));
    QCOMPARE(label_of(Field::duration), QString::fromUtf8("Duração da simulação (min):"));
    QVERIFY(win.show());
    for (QLabel* label : labels) {
      QCOMPARE(label->font().family(), QStringLiteral("Arial"));
      QVERIFY(label->font().bold());
      QCOMPARE(label->font().pointSize(), 10);
    }
    auto* simulate = win.tab()->findChild<QPushButton*>(QStringLiteral("simulate_button"));
    QCOMPARE(caption(simulate->text()), QStringLiteral("Simular"));
    QCOMPARE(caption(win.tab()->findChild<QPushButton*>(QStringLiteral("print_button"))->text()),
             QStringLiteral("Imprimir"));
    QCOMPARE(simulate->font().family(), QStringLiteral("Helvetica"));
    QVERIFY(simulate->font().bold());
    // Button face and frames as drawn.
    const QImage face = simulate->grab().toImage();
    QCOMPARE(face.pixelColor(face.width() / 2, 3).name(), QStringLiteral("#4caf50"));
    const QImage frame = win.in_tab<QFrame>("left_frame")->grab().toImage();
    QCOMPARE(frame.pixelColor(2, 2).name(), QStringLiteral("#f5f5f5"));
    // The simulation tab's drawing area is "#f5f5f5"; the other two keep the toolkit's default.
    QCOMPARE(
        win.in_tab<QScrollArea>("sim_canvas")->viewport()->palette().color(QPalette::Window).name(),
        QStringLiteral("#f5f5f5"));
    for (QWidget* tab : {static_cast<QWidget*>(win.in_window<QFrame>("help_tab")),
                         static_cast<QWidget*>(win.in_window<QFrame>("about_tab"))}) {
      auto* area = tab->findChild<QScrollArea*>();
      QVERIFY(area);
      QCOMPARE(area->viewport()->palette().color(QPalette::Window),
               QApplication::palette().color(QPalette::Window));
    }
    // Group boxes keep the default look: they paint no background of their own.
    QVERIFY(!win.tab()->findChild<QWidget*>(QStringLiteral("results_frame"))->autoFillBackground());
  }

  void simulate_with_the_defaults() {
    Window win;
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), default_summary);
    QCOMPARE(win.curve().size(), 61);
    // Pressing again changes nothing.
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), default_summary);
    QCOMPARE(win.curve().size(), 61);
    QCOMPARE(win.entry_texts(), default_entry_texts());
  }

  void dispersion_and_air_conditioning() {
    Window win;
    win.tab()->findChild<QRadioButton*>(QStringLiteral("dispersao_button"))->click();
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), default_summary);
    QVERIFY(win.chart()->chart()->title().endsWith(QString::fromUtf8("Dispersão")));
    win.tab()->findChild<QCheckBox*>(QStringLiteral("ac_var"))->click();
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), summary("600.00", "1322.76", "954.55", "15.91"));
  }

  void refused_texts_change_only_the_results_box_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString parse = parse_message;
    const QString duration = QString::fromUtf8(testing::duration_error_text);
    const QString volume = QString::fromUtf8(testing::volume_error_text);
    QTest::newRow("decimal comma") << "door_area_entry"
                                   << "1,9" << parse;
    QTest::newRow("empty field") << "co2_rate_entry"
                                 << "" << parse;
    QTest::newRow("occupants 30.0") << "occupants_entry"
                                    << "30.0" << parse;
    QTest::newRow("no-break space") << "volume_entry" << QString::fromUtf8("220\u00a0") << parse;
    QTest::newRow("past 64 bits") << "occupants_entry"
                                  << "9223372036854775808" << parse;
    QTest::newRow("zero minutes") << "duration_entry"
                                  << "0" << duration;
    QTest::newRow("too many minutes") << "duration_entry"
                                      << "1000001" << duration;
    QTest::newRow("zero volume") << "volume_entry"
                                 << "0" << volume;
    QTest::newRow("negative zero volume") << "volume_entry"
                                          << "-0" << volume;
  }

  void refused_texts_change_only_the_results_box() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Window win;
    win.press("simulate_button");
    const QList<QPointF> drawn = win.curve();
    const QString title = win.chart()->chart()->title();
    win.entry(entry.toLatin1().constData())->setText(text);
    const QStringList typed = win.entry_texts();
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), message);
    QCOMPARE(win.entry_texts(), typed);
    QCOMPARE(win.curve(), drawn);
    QCOMPARE(win.chart()->chart()->title(), title);
    QVERIFY(win.tab()->findChild<QRadioButton*>(QStringLiteral("acumulo_button"))->isChecked());
    // Correcting the text brings new results.
    const std::optional<Field> field = field_of_entry(entry.toStdString());
    QVERIFY(field);
    win.entry(*field)->setText(QString::fromLatin1(default_text(*field)));
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), default_summary);
  }

  // The field that did not read takes the keyboard and a red frame, and says why to a screen
  // reader, until its text changes; the results text is the one message as ever.
  void a_refused_field_is_shown_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("decimal comma")
        << "door_area_entry"
        << "1,9" << QString::fromUtf8("use ponto como separador decimal");
    QTest::newRow("empty") << "co2_rate_entry"
                           << "" << QString::fromUtf8("campo vazio");
    QTest::newRow("spaces only") << "volume_entry"
                                 << "  " << QString::fromUtf8("campo vazio");
    QTest::newRow("a fraction of a person") << "occupants_entry"
                                            << "2.5" << QString::fromUtf8("use um número inteiro");
    QTest::newRow("a word") << "ach_entry"
                            << "meio" << QString::fromUtf8("não é um número");
  }
  void a_refused_field_is_shown() {
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, why);
    Window win;
    QVERIFY(win.show());
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    // A later field refused too: the first one in the form is the one shown.
    win.entry("duration_entry")->setText(QStringLiteral("uma hora"));
    QLineEdit* refused = win.entry(entry.toLatin1().constData());
    refused->setText(text);
    win.press("simulate_button");
    QCOMPARE(win.results_text(), parse_message);
    QCOMPARE(QApplication::focusWidget(), refused);
    QCOMPARE(refused->accessibleDescription(), why);
    QCOMPARE(win.entry("duration_entry")->accessibleDescription(), QString());
    const QImage marked = refused->grab().toImage();
    const QColor frame = marked.pixelColor(0, marked.height() / 2);
    QVERIFY2(frame.red() > 150 && frame.green() < 80 && frame.blue() < 80,
             qPrintable(frame.name()));
    QVERIFY(testing::contrast_ratio(frame, QColor(0xf5, 0xf5, 0xf5)) >= 3);
    // Typing takes the mark away.
    QTest::keyClick(refused, Qt::Key_End);
    QTest::keyClick(refused, Qt::Key_0);
    QCOMPARE(refused->accessibleDescription(), QString());
    QCOMPARE(refused->styleSheet(), QString());
    const QColor after = refused->grab().toImage().pixelColor(0, marked.height() / 2);
    QVERIFY2(!(after.red() > 150 && after.green() < 80), qPrintable(after.name()));
  }

  // Enter in a field and Ctrl+Return anywhere on the tab run the simulation, Ctrl+P prints and
  // Ctrl+Q closes the window; the buttons' tips name their keys.
  void the_keyboard_runs_prints_and_closes() {
    QTemporaryDir home;
    testing::set_home(home.path());
    Window win;
    QVERIFY(win.show());
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    QCOMPARE(win.in_tab<QPushButton>("simulate_button")->toolTip(),
             QStringLiteral("Simular (Enter)"));
    QCOMPARE(win.in_tab<QPushButton>("print_button")->toolTip(),
             QStringLiteral("Imprimir (Ctrl+P)"));
    QTest::keyClick(win.entry("occupants_entry"), Qt::Key_Return);
    QCOMPARE(win.results_text(), default_summary);
    win.entry("occupants_entry")->setText(QStringLiteral("31"));
    QWidget* radio = win.tab()->findChild<QRadioButton*>(QStringLiteral("dispersao_button"));
    radio->setFocus();
    QTest::keyClick(radio, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(win.results_text() != default_summary);
    const QString run = win.results_text();
    QTest::keyClick(radio, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(win.results_text(), run);
    QTest::keyClick(radio, Qt::Key_P, Qt::ControlModifier);
    wait_for_reports(*win.tab());
    QVERIFY(win.results_text().startsWith(run + QStringLiteral("\nPDF gerado com sucesso em: ")));
    QTest::keyClick(win.entry("volume_entry"), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!win.w->isVisible());
  }

  void duration_is_checked_before_volume() {
    Window win;
    win.entry("duration_entry")->setText(QStringLiteral("0"));
    win.entry("volume_entry")->setText(QStringLiteral("0"));
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), QString::fromUtf8(testing::duration_error_text));
  }

  void longest_run_works() {
    Window win;
    win.entry("duration_entry")->setText(QStringLiteral("1000000"));
    win.press("simulate_button");
    QVERIFY(win.results()->text().startsWith(QString::fromUtf8("\n    - Concentração inicial")));
    QCOMPARE(win.curve().last().x(), 1'000'000.0);
  }

  // The inner frame keeps its natural size and the scroll range follows it at once.
  void scrollable_page_follows_its_content() {
    Window win;
    QVERIFY(win.show());
    // The page's parts, by their names.
    const ScrollablePage page{win.in_tab<QScrollArea>("sim_canvas"),
                              win.in_tab<QScrollBar>("sim_scrollbar"),
                              win.in_tab<QFrame>("scrollable_sim_frame")};
    QCOMPARE(page.scroll_area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(page.scroll_area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(page.inner_frame->pos(), QPoint(0, 0));
    QCOMPARE(page.inner_frame->size(), page.inner_frame->sizeHint());
    const int width_before = page.inner_frame->width();
    const int range_before = page.scrollbar->maximum();
    QVERIFY(range_before > 0);  // 700 px are not enough for the whole form

    win.results()->setText(QString(300, QChar('x')) + QString(40, QChar('\n')));
    QTRY_VERIFY(page.inner_frame->width() > width_before);
    QCOMPARE(page.inner_frame->size(), page.inner_frame->sizeHint());
    QVERIFY(page.scrollbar->maximum() > range_before);
    QCOMPARE(page.scrollbar->maximum(),
             page.inner_frame->height() - page.scroll_area->viewport()->height());

    // Growing the window gives the space to the tabs; the content keeps its size.
    const QSize content = page.inner_frame->size();
    win.w->resize(1400, 1000);
    QCoreApplication::processEvents();
    QCOMPARE(page.inner_frame->size(), content);
    QCOMPARE(win.in_window<QFrame>("top_frame")->width(), 1400);
  }

  // "Imprimir" always reports one run. Where no run was made, or the form, the mode, the
  // air-conditioning or the results box are no longer the last run's, it first does what
  // Simular does and then reports that run; a run refused writes no report, and the earlier
  // one stays byte for byte. Otherwise the report copies the results text with its earlier
  // report lines. Guards against a report whose table, results and chart are of two runs.
  void printing_reports_one_run_data() {
    QTest::addColumn<QStringList>("steps");   // before Imprimir: a press, or "entry=text"
    QTest::addColumn<QString>("results");     // the box after it; %s: the report's line
    QTest::addColumn<QStringList>("report");  // in the report written, or empty: none written
    const QString run_of_12 = summary("600.00", "774.07", "190.91", "15.91");
    const QString with_ac = summary("600.00", "1322.76", "954.55", "15.91");
    QTest::newRow("before any run")
        << QStringList{} << default_summary + "\n%s"
        << QStringList{"Duração (min) 60", "Concentração final de CO2: 1374.49 ppm"};
    QTest::newRow("a field edited after the run")
        << QStringList{"simulate", "duration_entry=12"} << run_of_12 + "\n%s"
        << QStringList{"Duração (min) 12", "Concentração final de CO2: 774.07 ppm"};
    QTest::newRow("the mode changed after the run")
        << QStringList{"simulate", "dispersao_button"} << default_summary + "\n%s"
        << QStringList{"Modo Dispersão", "Concentração final de CO2: 1374.49 ppm"};
    QTest::newRow("the air-conditioning changed after the run")
        << QStringList{"simulate", "ac_var"} << with_ac + "\n%s"
        << QStringList{"Ar-condicionado Ligado", "Concentração final de CO2: 1322.76 ppm"};
    QTest::newRow("a refused text typed back")
        << QStringList{"simulate", "volume_entry=abc", "simulate", "volume_entry=220"}
        << default_summary + "\n%s"
        << QStringList{"Volume (m³) 220", "Concentração final de CO2: 1374.49 ppm"};
    QTest::newRow("a text that does not read")
        << QStringList{"simulate", "print", "volume_entry=abc"} << parse_message << QStringList{};
    QTest::newRow("a duration below one minute")
        << QStringList{"simulate", "print", "duration_entry=0"}
        << QString::fromUtf8(duration_error_text) << QStringList{};
    QTest::newRow("a volume of zero") << QStringList{"simulate", "print", "volume_entry=0"}
                                      << QString::fromUtf8(volume_error_text) << QStringList{};
    QTest::newRow("nothing changed since the run and its report")
        << QStringList{"simulate", "print"} << default_summary + "\n%s\n%s"
        << QStringList{"Concentração final de CO2: 1374.49 ppm", "PDF gerado com sucesso em: "};
  }
  void printing_reports_one_run() {
    QFETCH(QStringList, steps);
    QFETCH(QString, results);
    QFETCH(QStringList, report);
    QTemporaryDir home;
    testing::set_home(home.path());
    const QString pdf = QDir::toNativeSeparators(home.filePath("Documents/Orvasta/OrvASTA.pdf"));
    const QString success = QStringLiteral("PDF gerado com sucesso em: ") + pdf;
    Window win;
    for (const QString& step : steps) {
      if (step == "simulate" || step == "print") {
        win.press(step == "simulate" ? "simulate_button" : "print_button");
      } else if (step.contains('=')) {
        win.entry(qPrintable(step.section('=', 0, 0)))->setText(step.section('=', 1));
      } else {
        win.tab()->findChild<QAbstractButton*>(step)->click();
      }
    }
    QFile earlier(home.filePath("Documents/Orvasta/OrvASTA.pdf"));
    const QByteArray earlier_bytes = earlier.open(QIODevice::ReadOnly) ? earlier.readAll() : "";
    earlier.close();

    win.print();
    QCOMPARE(win.results_text(), QString(results).replace(QStringLiteral("%s"), success));
    QVERIFY(!QFile::exists(home.filePath("Documents/Orvasta/orvasta_chart.png")));
    if (report.isEmpty()) {
      // Refused: nothing written, replaced or deleted; the chart still shows the earlier run.
      QVERIFY(earlier.open(QIODevice::ReadOnly));
      QCOMPARE(earlier.readAll(), earlier_bytes);
      QCOMPARE(win.curve().size(), 61);
      return;
    }
    // The chart shows the run reported: a point a minute.
    const int minutes = win.entry("duration_entry")->text().toInt();
    QCOMPARE(win.curve().size(), minutes + 1);
    ORVASTA_READ_REPORT(pages, pdf);
    const QString text = pages.join("\n");
    for (const QString& expected : report) QVERIFY2(text.contains(expected), qPrintable(text));
    // A report never holds its own line; at most the earlier report's.
    QVERIFY(text.count(QStringLiteral("PDF gerado")) == (results.count("%s") - 1));
  }

  void a_failed_report_adds_its_line_only() {
    QTemporaryDir home;
    testing::set_home(home.path());
    QFile blocker(home.filePath("Documents"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Window win;
    win.press("simulate_button");
    win.press("print_button");
    QCOMPARE(win.results()->text(),
             default_summary +
                 QString::fromUtf8("\nErro ao gerar o PDF: não foi possível criar a pasta ") +
                 QDir::toNativeSeparators(home.filePath("Documents/Orvasta")) +
                 QString::fromUtf8(": não é uma pasta."));
  }

  // At the default size the chart stands beside the form, uncut, after a run: at the top of
  // the page, where the run leaves it once the results are read.
  void chart_fits_beside_the_form() {
    Window win;
    QVERIFY(win.show());
    win.press("simulate_button");
    QCoreApplication::processEvents();
    win.in_tab<QScrollBar>("sim_scrollbar")->setValue(0);
    QWidget* canvas = win.chart();
    const QRect in_viewport(
        canvas->mapTo(win.in_tab<QScrollArea>("sim_canvas")->viewport(), QPoint(0, 0)),
        canvas->size());
    QVERIFY2(win.in_tab<QScrollArea>("sim_canvas")->viewport()->rect().contains(in_viewport),
             qPrintable(QStringLiteral("chart at %1,%2 %3x%4")
                            .arg(in_viewport.x())
                            .arg(in_viewport.y())
                            .arg(in_viewport.width())
                            .arg(in_viewport.height())));
  }

  // After each press the last line of the results text is in view at the default size, and
  // the page moved no further than that: a message or a report line below the visible part
  // would look as if nothing had happened.
  void results_end_in_view_data() {
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QStringList>("presses");
    QTest::newRow("run") << "220" << QStringList{"simulate_button"};
    QTest::newRow("refused text") << "abc" << QStringList{"simulate_button"};
    QTest::newRow("report before a run") << "220" << QStringList{"print_button"};
    QTest::newRow("run, then reports")
        << "220" << QStringList{"simulate_button", "print_button", "print_button"};
    QTest::newRow("reports, then a refused text")
        << "abc" << QStringList{"print_button", "print_button", "print_button", "simulate_button"};
  }

  void results_end_in_view() {
    QFETCH(QString, volume);
    QFETCH(QStringList, presses);
    QTemporaryDir home;
    testing::set_home(home.path());
    Window win;
    QVERIFY(win.show());
    QCOMPARE(win.w->size(), QSize(1000, 700));
    win.entry("volume_entry")->setText(volume);
    const QWidget* viewport = win.in_tab<QScrollArea>("sim_canvas")->viewport();
    const QScrollBar* bar = win.in_tab<QScrollBar>("sim_scrollbar");
    for (const QString& button : presses) {
      const int value_before = bar->value();
      win.press(button.toLatin1().constData());
      const QLabel* label = win.results();
      const QFontMetrics metrics(label->font());
      const int text_px =
          metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, label->text()).height();
      const int last_bottom = label->mapTo(viewport, QPoint(0, text_px)).y();
      const QString where = QStringLiteral("after %1: last line ends at %2 in a view of %3")
                                .arg(button)
                                .arg(last_bottom)
                                .arg(viewport->height());
      QVERIFY2(last_bottom - metrics.height() >= 0 && last_bottom <= viewport->height(),
               qPrintable(where));
      // As little as needed: when the page moved down, the last line stands at the view's bottom.
      if (bar->value() > value_before)
        QVERIFY2(last_bottom == viewport->height(), qPrintable(where));
    }
  }

  // Under a dark desktop palette every text stays dark on the fixed light backgrounds.
  void readable_under_a_dark_palette() {
    QPalette dark;
    for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(0x2b, 0x2b, 0x2b)},
                                       {QPalette::WindowText, QColor(0xee, 0xee, 0xee)},
                                       {QPalette::Base, QColor(0x1e, 0x1e, 0x1e)},
                                       {QPalette::Text, QColor(0xee, 0xee, 0xee)},
                                       {QPalette::Button, QColor(0x3c, 0x3c, 0x3c)},
                                       {QPalette::ButtonText, QColor(0xee, 0xee, 0xee)}})
      dark.setColor(role, colour);
    // The desktop's palette is in place before the program installs its style.
    QApplication::setPalette(dark);
    install_style(*qApp);
    Window win;
    QVERIFY(win.show());
    QList<QWidget*> texts;
    for (QFrame* tab : {static_cast<QFrame*>(win.tab()), win.in_window<QFrame>("medicao_tab"),
                        win.in_window<QFrame>("help_tab"), win.in_window<QFrame>("about_tab")}) {
      for (QLabel* label : tab->findChildren<QLabel*>()) texts << label;
      for (QAbstractButton* button : tab->findChildren<QAbstractButton*>())
        if (!qobject_cast<QPushButton*>(button)) texts << button;  // radio and check buttons
      for (QGroupBox* box : tab->findChildren<QGroupBox*>()) texts << box;
    }
    QVERIFY(texts.size() > 30);
    for (QWidget* widget : texts) {
      // A control that is off is greyed out on purpose (and exempt from the contrast rule).
      if (!widget->isEnabled()) continue;
      const QColor text = widget->palette().color(widget->foregroundRole());
      const QColor behind = background_behind(widget);
      QVERIFY2(contrast_ratio(text, behind) >= 4.5,
               qPrintable(QStringLiteral("%1: %2 on %3")
                              .arg(widget->objectName(), text.name(), behind.name())));
    }
    for (QLineEdit* entry : win.tab()->findChildren<QLineEdit*>() +
                                win.in_window<QFrame>("medicao_tab")->findChildren<QLineEdit*>())
      QVERIFY(contrast_ratio(entry->palette().color(QPalette::Text),
                             entry->palette().color(QPalette::Base)) >= 4.5);
  }

  // A screen reader names each entry by its label and the pictures by what they show; the
  // chart's description carries the last run's figures.
  void screen_readers_hear_names() {
    Window win;
    const auto labels = win.in_tab<QFrame>("left_frame")
                            ->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(labels.size(), qsizetype(field_count));
    for (const QLabel* label : labels) {
      QVERIFY2(label->buddy(), qPrintable(label->text()));
      QCOMPARE(accessible(label->buddy(), QAccessible::Name), label->text());
    }
    for (const Field field : all_fields) {
      QCOMPARE(accessible(win.entry(field), QAccessible::Name),
               QString::fromUtf8(field_table[field].form_label));
    }
    QCOMPARE(accessible(win.in_window<QLabel>("logo_label"), QAccessible::Name),
             QStringLiteral("OrvASTA"));
    QWidget* chart = win.chart();
    QCOMPARE(accessible(chart, QAccessible::Name),
             QString::fromUtf8("Gráfico de concentração de CO₂"));
    QCOMPARE(accessible(chart, QAccessible::Description),
             QString::fromUtf8("Nenhuma simulação realizada"));
    win.simulate();
    const QString after_run =
        QString::fromUtf8("Concentração final: 1374.49 ppm; CO₂ externo: 400.00 ppm");
    QCOMPARE(accessible(chart, QAccessible::Description), after_run);
    // A refused text leaves the chart, and so its description, as they were.
    win.entry("door_area_entry")->setText(QStringLiteral("1,9"));
    win.simulate();
    QCOMPARE(accessible(chart, QAccessible::Description), after_run);
    win.entry("door_area_entry")->setText(QStringLiteral("1.9"));
    win.entry("co2_external_entry")->setText(QStringLiteral("0.125"));
    win.simulate();
    QVERIFY(win.results_text().contains(QStringLiteral("final de CO")));
    const QString final_text = win.results_text().section(QStringLiteral("final de CO"), 1);
    const QString final_ppm = final_text.section(u' ', 1, 1);
    QCOMPARE(accessible(chart, QAccessible::Description),
             QString::fromUtf8("Concentração final: %1 ppm; CO₂ externo: 0.12 ppm").arg(final_ppm));
  }

  // Qt's own texts speak Portuguese like the rest of the window.
  void qt_texts_are_portuguese() {
    Window win;
    const std::unique_ptr<QMenu> menu(win.entry("volume_entry")->createStandardContextMenu());
    QCOMPARE(action_texts(*menu), (QStringList{"Desfazer", "Refazer", "Recortar", "Copiar", "Colar",
                                               "Excluir", "Selecionar tudo"}));
    QStringList scroll_buttons;
    for (const QToolButton* button :
         win.in_window<QTabWidget>("notebook")->tabBar()->findChildren<QToolButton*>())
      scroll_buttons << button->accessibleName();
    scroll_buttons.sort();
    QCOMPARE(scroll_buttons, (QStringList{QString::fromUtf8("Deslocar à direita"),
                                          QString::fromUtf8("Deslocar à esquerda")}));
  }

  // The keyboard starts in the first field and Tab walks the form's controls only: neither the
  // page nor the chart is an invisible stop. The help and about pages keep theirs for scrolling.
  void keyboard_walks_the_form() {
    Window win;
    QVERIFY(win.show());
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    QCOMPARE(QApplication::focusWidget(), win.entry("volume_entry"));
    QList<QWidget*> expected;
    for (const Field field : std::span(all_fields).subspan(1)) expected << win.entry(field);
    expected << win.in_tab<QRadioButton>("acumulo_button") << win.in_tab<QCheckBox>("ac_var")
             << win.in_tab<QPushButton>("simulate_button")
             << win.in_tab<QPushButton>("print_button")
             << win.in_window<QTabWidget>("notebook")->tabBar() << win.entry(Field::volume);
    QList<QWidget*> visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget();
    }
    QCOMPARE(visited, expected);
    for (QWidget* tab_page :
         {win.in_window<QFrame>("help_tab"), win.in_window<QFrame>("about_tab")})
      QVERIFY(find_in<QScrollArea>(tab_page, QStringLiteral("canvas"))->focusPolicy() &
              Qt::TabFocus);
  }

  // A focused button shows a ring at least 2 px wide along its edges, in a colour with a
  // contrast of 3:1 or more against the button's face and the page; without focus, none.
  void buttons_show_keyboard_focus() {
    Window win;
    QVERIFY(win.show());
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    const QColor face(0x4c, 0xaf, 0x50);
    const QColor page(0xf5, 0xf5, 0xf5);
    for (QPushButton* button :
         {win.in_tab<QPushButton>("simulate_button"), win.in_tab<QPushButton>("print_button")}) {
      const QImage plain = button->grab().toImage();
      const int w = plain.width();
      const int h = plain.height();
      QCOMPARE(plain.pixelColor(1, h / 2), face);
      button->setFocus(Qt::TabFocusReason);
      QVERIFY(button->hasFocus());
      const QImage focused = button->grab().toImage();
      for (int depth = 0; depth < 2; ++depth) {
        for (const QPoint at : {QPoint(depth, h / 2), QPoint(w - 1 - depth, h / 2),
                                QPoint(w / 2, depth), QPoint(w / 2, h - 1 - depth)}) {
          const QColor ring = focused.pixelColor(at);
          QVERIFY2(
              contrast_ratio(ring, face) >= 3 && contrast_ratio(ring, page) >= 3,
              qPrintable(QStringLiteral("%1 at %2,%3").arg(ring.name()).arg(at.x()).arg(at.y())));
        }
      }
      QCOMPARE(focused.pixelColor(w / 2, h / 2 - 5), plain.pixelColor(w / 2, h / 2 - 5));
    }
  }

  // The report's path can be dragged over and copied; the results text is no tab stop.
  void results_text_can_be_copied() {
    QTemporaryDir home;
    testing::set_home(home.path());
    Window win;
    QVERIFY(win.show());
    win.print();
    QLabel* label = win.results();
    QVERIFY(!(label->focusPolicy() & Qt::TabFocus));
    QVERIFY(!label->hasSelectedText());
    const QPoint start = label->contentsRect().topLeft() + QPoint(1, 2);
    const QPoint end = label->contentsRect().bottomRight() - QPoint(1, 2);
    QTest::mousePress(label, Qt::LeftButton, {}, start);
    QTest::mouseMove(label, end);
    QTest::mouseRelease(label, Qt::LeftButton, {}, end);
    const QString pdf =
        QDir::toNativeSeparators(home.filePath(QStringLiteral("Documents/Orvasta/OrvASTA.pdf")));
    QVERIFY2(label->selectedText().contains(pdf), qPrintable(label->selectedText()));
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->text().contains(pdf));
  }

  // The busy pointer shows while the work runs and is gone after it, also when it throws.
  void busy_cursor_while_working() {
    std::optional<Qt::CursorShape> during;
    {
      const BusyCursor busy;
      if (const QCursor* cursor = QGuiApplication::overrideCursor()) during = cursor->shape();
    }
    QCOMPARE(during, std::optional(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, [] {
      const BusyCursor busy;
      throw std::runtime_error("failed");
    }());
    QVERIFY(!QGuiApplication::overrideCursor());
    // Through the window, a report that fails leaves the ordinary pointer behind too; it is the
    // busy one until the report is done.
    QTemporaryDir home;
    testing::set_home(home.path());
    QFile blocker(home.filePath(QStringLiteral("Documents")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Window win;
    QTest::mouseClick(find_in<QPushButton>(win.tab(), QStringLiteral("print_button")),
                      Qt::LeftButton);
    QVERIFY(win.tab()->reports().reporting());
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    wait_for_reports(*win.tab());
    QVERIFY(win.results_text().contains(QStringLiteral("Erro ao gerar o PDF")));
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  // While a report is written the window answers: typing goes into the form, and presses of
  // "Simular" and "Imprimir" wait, then run in order, each reading the form and the results text
  // as they stand when it runs. A second report copies the first one's line.
  void presses_during_a_report_run_after_it() {
    QTemporaryDir home;
    testing::set_home(home.path());
    const QString pdf = QDir::toNativeSeparators(home.filePath("Documents/Orvasta/OrvASTA.pdf"));
    const QString success = QStringLiteral("PDF gerado com sucesso em: ") + pdf;
    Window win;
    QVERIFY(win.show());
    win.press("simulate_button");
    SimulationTab* tab = win.tab();
    QStringList shown;  // the results text as each report ends
    QStringList kept;   // each report
    connect(&tab->reports(), &ReportController::reportFinished, this, [&] {
      shown << win.results_text();
      kept << keep_report(pdf);
    });
    const auto click = [&](const char* button) {
      QTest::mouseClick(find_in<QPushButton>(win.tab(), QString::fromLatin1(button)),
                        Qt::LeftButton);
    };
    click("print_button");
    QVERIFY(tab->reports().reporting());
    click("print_button");
    QLineEdit* duration = win.entry("duration_entry");
    duration->selectAll();
    QTest::keyClicks(duration, QStringLiteral("120"));
    QCOMPARE(duration->text(), QStringLiteral("120"));
    click("simulate_button");
    click("print_button");
    QTest::keyClick(duration, Qt::Key_Backspace);
    // Nothing has run yet: the box and the chart are the first run's.
    QCOMPARE(win.results_text(), default_summary);
    QCOMPARE(win.curve().size(), 61);
    QVERIFY(tab->reports().reporting());
    QVERIFY(QGuiApplication::overrideCursor());

    wait_for_reports(*tab);
    disconnect(&tab->reports(), &ReportController::reportFinished, this, nullptr);
    // Each press read the form as it was when it ran, not as when it was pressed: the second
    // report found "12" where the run had 60 minutes, so it ran the form first and reported
    // that run; the queued run read "12", not "120".
    const QString run_of_12 = summary("600.00", "774.07", "190.91", "15.91");
    QCOMPARE(shown, (QStringList{default_summary + "\n" + success, run_of_12 + "\n" + success,
                                 run_of_12 + "\n" + success}));
    QCOMPARE(win.curve().size(), 13);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(kept.size(), 3);
    for (const QString& file : kept) QVERIFY(!file.isEmpty());
    ORVASTA_READ_REPORT(second, kept[1]);
    QVERIFY(second.join("\n").contains(QString::fromUtf8("Duração (min) 12")));
    QVERIFY(!second.join("\n").contains(QStringLiteral("PDF gerado")));
    ORVASTA_READ_REPORT(third, kept[2]);
    const QString text = third.join("\n");
    QVERIFY(text.contains(QString::fromUtf8("Duração (min) 12")));
    QVERIFY(text.contains(QString::fromUtf8("Concentração final de CO2: 774.07 ppm")));
    QVERIFY(!text.contains(QStringLiteral("PDF gerado")));
  }

  // Closing the window while a report is written: the report is finished whole, its line shown,
  // and the presses waiting behind it are dropped.
  void closing_finishes_the_report_and_drops_the_rest() {
    QTemporaryDir home;
    testing::set_home(home.path());
    const QString folder = home.filePath("Documents/Orvasta");
    const QString pdf = QDir::toNativeSeparators(folder + "/OrvASTA.pdf");
    Window win;
    QVERIFY(win.show());
    win.press("simulate_button");
    QTest::mouseClick(find_in<QPushButton>(win.tab(), QStringLiteral("print_button")),
                      Qt::LeftButton);
    win.entry("duration_entry")->setText(QStringLiteral("120"));
    QTest::mouseClick(find_in<QPushButton>(win.tab(), QStringLiteral("simulate_button")),
                      Qt::LeftButton);
    QTest::mouseClick(find_in<QPushButton>(win.tab(), QStringLiteral("print_button")),
                      Qt::LeftButton);
    QVERIFY(win.tab()->reports().reporting());
    QVERIFY(win.w->close());
    QVERIFY(!win.tab()->reports().reporting());
    QCOMPARE(win.results_text(), default_summary + "\nPDF gerado com sucesso em: " + pdf);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCoreApplication::processEvents();
    QVERIFY(!win.tab()->reports().reporting());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("OrvASTA.pdf")});
    ORVASTA_READ_REPORT(pages, pdf);
    const QString text = pages.join("\n");
    QVERIFY(text.contains(QString::fromUtf8("Duração (min) 60")));
    QVERIFY(text.contains(QString::fromUtf8("Concentração final de CO2: 1374.49 ppm")));
  }

  // The window has no menu bar and no status bar; its commands are actions with their keys,
  // Ctrl+Q written out (Qt's standard Quit keys are none on Windows).
  void commands_are_actions_with_their_keys() {
    Window win;
    QVERIFY(!win.w->findChild<QMenuBar*>());
    QVERIFY(!win.w->findChild<QStatusBar*>());
    QCOMPARE(win.w->simulate_action()->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Return),
                                  QKeySequence(Qt::CTRL | Qt::Key_Enter)}));
    QCOMPARE(win.w->print_action()->shortcuts(),
             QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_P)});
    QCOMPARE(win.w->quit_action()->shortcuts(),
             QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)});
    for (QAction* action : {win.w->simulate_action(), win.w->print_action()})
      QCOMPARE(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
  }

  // Alt and a tab's underlined letter shows that tab from anywhere in the window; a screen reader
  // hears the caption without its "&" and is told the key.
  void tabs_have_access_keys_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Simulação") << "medicao_tab" << int(Qt::Key_S) << 0
                               << QString::fromUtf8("Simulação");
    QTest::newRow("Medição") << "simulation_tab" << int(Qt::Key_M) << 1
                             << QString::fromUtf8("Medição");
    QTest::newRow("Ajuda") << "about_tab" << int(Qt::Key_J) << 2 << QStringLiteral("Ajuda");
    QTest::newRow("Sobre") << "simulation_tab" << int(Qt::Key_O) << 3 << QStringLiteral("Sobre");
  }
  void tabs_have_access_keys() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, tab);
    QFETCH(QString, shown);
    Window win;
    QVERIFY(win.show(qPrintable(from)));
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    auto* tabs = win.in_window<QTabWidget>("notebook");
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
    QVERIFY(bar && bar->child(tab));
    QCOMPARE(bar->child(tab)->text(QAccessible::Name), shown);
    const QString alt = QKeySequence(Qt::ALT | Qt::Key(key)).toString(QKeySequence::NativeText);
    // Qt gives the letter as the caption writes it ("Alt+j"): the same key.
    QCOMPARE(bar->child(tab)->text(QAccessible::Accelerator).toUpper(), alt.toUpper());
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : win.w.get();
    QTest::keyClick(focused, Qt::Key(key), Qt::AltModifier);
    QCOMPARE(tabs->currentIndex(), tab);
  }

  // Alt and a button's underlined letter presses it while its tab is in front, whatever has the
  // keyboard there, and presses no other: the letters of one tab differ, and a button on a
  // hidden tab takes no key. A screen reader hears the caption without its "&".
  void buttons_have_access_keys_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char* page, Qt::Key key, const char* control, const char* caption) {
      QTest::newRow(caption) << page << int(key) << control << QString::fromUtf8(caption);
    };
    row("simulation_tab", Qt::Key_R, "simulate_button", "Simular");
    row("simulation_tab", Qt::Key_I, "print_button", "Imprimir");
    row("medicao_tab", Qt::Key_R, "open_record_button", "Abrir registro…");
    row("medicao_tab", Qt::Key_T, "fit_button", "Ajustar");
    row("medicao_tab", Qt::Key_U, "use_in_simulation_button", "Usar na simulação");
    row("medicao_tab", Qt::Key_E, "print_measurement_button", "Imprimir medição");
    row("medicao_tab", Qt::Key_D, "decaimento_button", "Decaimento");
    row("medicao_tab", Qt::Key_B, "balanco_button", "Balanço");
    row("medicao_tab", Qt::Key_N, "estacionario_button", "Estacionário");
  }
  void buttons_have_access_keys() {
    QFETCH(QString, page);
    QFETCH(int, key);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    Window win;
    // Every button with a key, on every tab, enabled and cut from its command: only the press
    // itself is watched here.
    QList<std::pair<QAbstractButton*, std::shared_ptr<QSignalSpy>>> pressed;
    for (QAbstractButton* button : win.w->findChildren<QAbstractButton*>()) {
      if (!button->text().contains(u'&')) continue;
      button->setEnabled(true);
      QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
      pressed.append({button, std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked)});
    }
    auto* target = find_in<QAbstractButton>(win.w.get(), control);
    // A method other than the one asked for is chosen first, so the key has to change it.
    if (auto* radio = qobject_cast<QRadioButton*>(target); radio && radio->group()) {
      for (QAbstractButton* other : radio->group()->buttons())
        if (other != radio) other->setChecked(true);
    }
    QVERIFY(win.show(qPrintable(page)));
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    if (page == u"simulation_tab")
      win.tab()->focus_first_field();
    else
      win.w->measurement_tab()->focus_first_control();
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(caption(target->text()), shown);
    QCOMPARE(accessible(target, QAccessible::Name), shown);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    for (const auto& [button, spy] : pressed) {
      if (button == target)
        QTRY_COMPARE(spy->count(), 1);
      else
        QVERIFY2(spy->isEmpty(), qPrintable(button->objectName()));
    }
    if (target->isCheckable()) QVERIFY(target->isChecked());
  }

  // F1 shows "Ajuda" from every tab, wherever the keyboard is, and the keyboard goes with it.
  void f1_shows_help_data() {
    QTest::addColumn<QString>("from");
    QTest::newRow("Simulação") << "simulation_tab";
    QTest::newRow("Medição") << "medicao_tab";
    QTest::newRow("Sobre") << "about_tab";
    QTest::newRow("Ajuda") << "help_tab";
  }
  void f1_shows_help() {
    QFETCH(QString, from);
    Window win;
    QCOMPARE(win.w->help_action()->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F1)});
    QVERIFY(win.show(qPrintable(from)));
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    if (from == u"simulation_tab") win.tab()->focus_first_field();
    if (from == u"medicao_tab") win.w->measurement_tab()->focus_first_control();
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : win.w.get();
    QTest::keyClick(focused, Qt::Key_F1);
    auto* help = win.in_window<QWidget>("help_tab");
    QCOMPARE(win.in_window<QTabWidget>("notebook")->currentWidget(), help);
    QVERIFY(QApplication::focusWidget());
    QVERIFY2(help->isAncestorOf(QApplication::focusWidget()),
             qPrintable(QApplication::focusWidget()->objectName()));
  }

  // "Simular" and "Imprimir" keys act while the keyboard is on the simulation tab only; on
  // another tab they do nothing, while Ctrl+Q still closes the window.
  void tab_keys_act_on_their_tab_only() {
    QTemporaryDir home;
    testing::set_home(home.path());
    Window win;
    QVERIFY(win.show("help_tab"));
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    QWidget* help_canvas = find_in<QScrollArea>(win.in_window<QFrame>("help_tab"), "canvas");
    help_canvas->setFocus();
    QCOMPARE(QApplication::focusWidget(), help_canvas);
    const QString before = win.results_text();
    QTest::keyClick(help_canvas, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(help_canvas, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(help_canvas, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!win.tab()->reports().reporting());
    QCoreApplication::processEvents();
    QCOMPARE(win.results_text(), before);
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("Documents/Orvasta/OrvASTA.pdf"))));
    QTest::keyClick(help_canvas, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!win.w->isVisible());
  }

  // Object names find widgets: only the names each tab's page repeats stand on two widgets.
  void object_names_are_not_shared() {
    Window win;
    QHash<QString, int> uses;
    for (const QWidget* widget : win.w->findChildren<QWidget*>())
      if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_"))
        ++uses[widget->objectName()];
    ++uses[win.w->objectName()];
    QStringList shared;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
      if (it.value() > 1) shared << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    shared.sort();
    QCOMPARE(shared, (QStringList{"canvas 3", "left_frame 2", "scrollable_frame 2", "scrollbar 2",
                                  "title_label 2"}));
    QCOMPARE(uses.value(QStringLiteral("root")), 1);
  }

  // No minimum size: the window is as small as it is asked to be, shown or not.
  void window_has_no_minimum_size() {
    Window win;
    QVERIFY(win.show());
    QCOMPARE(win.w->minimumSize(), QSize(0, 0));
    win.w->resize(120, 90);
    QCoreApplication::processEvents();
    QCOMPARE(win.w->size(), QSize(120, 90));
    QCOMPARE(win.w->windowHandle()->minimumSize(), QSize(0, 0));
  }
};

ORVASTA_GUI_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
