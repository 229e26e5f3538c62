// The main window at start-up and the simulation tab driven through its widgets.
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "tests/support/form_texts.h"
#include "tests/support/report_reader.h"
#include "ui/main_window.h"

using namespace orvasta;
using namespace orvasta::testing;

namespace {

const QString default_summary = summary("600.00", "1374.49", "954.55", "15.91");

struct Window {
  std::unique_ptr<MainWindow> w = build_main_window();
  QWidget* tab() const { return w->simulation_tab; }
  QLineEdit* entry(const char* name) const {
    auto* e = tab()->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!e) qFatal("no entry %s", name);
    return e;
  }
  QLabel* results() const { return tab()->findChild<QLabel*>(QStringLiteral("results_label")); }
  void press(const char* button) const {
    QTest::mouseClick(tab()->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }
  QStringList entry_texts() const {
    QStringList texts;
    for (const char* name : entry_names) texts << entry(name)->text();
    return texts;
  }
  QList<QPointF> curve() const {
    auto* series = w->chart.fig->findChild<QLineSeries*>(QStringLiteral("curve"));
    return series ? series->points() : QList<QPointF>();
  }
};

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void start_up() {
    Window win;
    QWidget* root = win.w->root.get();
    QCOMPARE(root->windowTitle(), QString::fromUtf8("OrvASTA - Simulador de Concentração de CO₂"));
    QCOMPARE(root->size(), QSize(1000, 700));
    QVERIFY(!root->windowIcon().isNull());
    // The icon belongs to this window alone.
    QVERIFY(QApplication::windowIcon().cacheKey() != root->windowIcon().cacheKey());
    QCOMPARE(root->minimumSize(), QSize(0, 0));
    QCOMPARE(root->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    QTabWidget* notebook = win.w->notebook;
    QCOMPARE(notebook->count(), 3);
    QCOMPARE(notebook->tabText(0), QString::fromUtf8("Simulação"));
    QCOMPARE(notebook->tabText(1), QStringLiteral("Ajuda"));
    QCOMPARE(notebook->tabText(2), QStringLiteral("Sobre"));
    QCOMPARE(notebook->currentIndex(), 0);
    root->show();
    QVERIFY(QTest::qWaitForWindowExposed(root));
    QCOMPARE(notebook->tabBar()->font().family(), QStringLiteral("Helvetica"));
    QVERIFY(notebook->tabBar()->font().bold());
  }

  // The tests run where there is no logo2.png: the copy built into the program is shown.
  void logo_falls_back_to_the_built_in_copy() {
    QVERIFY(!QFile::exists(QStringLiteral("logo2.png")));
    Window win;
    const QPixmap logo = win.w->logo_label->pixmap();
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
    QCOMPARE(win.w->logo_label->pixmap().size(), QSize(32, 16));
  }

  void defaults_at_start() {
    Window win;
    QCOMPARE(win.entry_texts(), QStringList(std::begin(default_texts), std::end(default_texts)));
    for (const char* name : entry_names) QVERIFY(win.entry(name)->placeholderText().isEmpty());
    auto* mode = win.tab()->findChild<QButtonGroup*>(QStringLiteral("simulation_mode"));
    QVERIFY(mode && mode->checkedButton());
    QCOMPARE(mode->checkedButton()->text(), QString::fromUtf8("Acúmulo"));
    QVERIFY(!win.tab()->findChild<QCheckBox*>(QStringLiteral("ac_var"))->isChecked());
    QCOMPARE(win.results()->text(),
             QString::fromUtf8("Os resultados aparecerão aqui após a simulação."));
    QCOMPARE(win.results()->textFormat(), Qt::PlainText);
    QCOMPARE(win.results()->font().family(), QStringLiteral("Verdana"));
    win.w->root->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.w->root.get()));
    QVERIFY(!win.results()->font().bold());
    QCOMPARE(win.results()->font().pointSize(), 10);
    QCOMPARE(win.curve(), QList<QPointF>());
  }

  void form_labels_and_buttons_carry_the_style() {
    Window win;
    const auto labels =
        win.w->simulation.left_frame->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(labels.size(), 11);
    QCOMPARE(labels.first()->text(), QString::fromUtf8("Volume do ambiente (m³):"));
    QCOMPARE(labels.last()->text(), QString::fromUtf8("Duração da simulação (min):"));
    win.w->root->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.w->root.get()));
    for (QLabel* label : labels) {
      QCOMPARE(label->font().family(), QStringLiteral("Arial"));
      QVERIFY(label->font().bold());
      QCOMPARE(label->font().pointSize(), 10);
    }
    auto* simulate = win.tab()->findChild<QPushButton*>(QStringLiteral("simulate_button"));
    QCOMPARE(simulate->text(), QStringLiteral("Simular"));
    QCOMPARE(win.tab()->findChild<QPushButton*>(QStringLiteral("print_button"))->text(),
             QStringLiteral("Imprimir"));
    QCOMPARE(simulate->font().family(), QStringLiteral("Helvetica"));
    QVERIFY(simulate->font().bold());
    // Button face and frames as drawn.
    const QImage face = simulate->grab().toImage();
    QCOMPARE(face.pixelColor(face.width() / 2, 3).name(), QStringLiteral("#4caf50"));
    const QImage frame = win.w->simulation.left_frame->grab().toImage();
    QCOMPARE(frame.pixelColor(2, 2).name(), QStringLiteral("#f5f5f5"));
    // The simulation tab's drawing area is "#f5f5f5"; the other two keep the toolkit's default.
    QCOMPARE(win.w->simulation.page.area->viewport()->palette().color(QPalette::Window).name(),
             QStringLiteral("#f5f5f5"));
    for (QWidget* tab :
         {static_cast<QWidget*>(win.w->help_tab), static_cast<QWidget*>(win.w->about_tab)}) {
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
    QCOMPARE(win.entry_texts(), QStringList(std::begin(default_texts), std::end(default_texts)));
  }

  void dispersion_and_air_conditioning() {
    Window win;
    win.tab()->findChild<QRadioButton*>(QStringLiteral("dispersao_button"))->click();
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), default_summary);
    QVERIFY(win.w->chart.fig->title().endsWith(QString::fromUtf8("Dispersão")));
    win.tab()->findChild<QCheckBox*>(QStringLiteral("ac_var"))->click();
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), summary("600.00", "1322.76", "954.55", "15.91"));
  }

  void refused_texts_change_only_the_results_box_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString parse = QString::fromUtf8("Erro: Insira valores válidos em todos os campos.");
    const QString duration =
        QString::fromUtf8("Erro: A duração da simulação deve estar entre 1 e 1000000 minutos.");
    const QString volume =
        QString::fromUtf8("Erro: O volume do ambiente deve ser diferente de zero.");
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
    const QString title = win.w->chart.fig->title();
    win.entry(entry.toLatin1().constData())->setText(text);
    const QStringList typed = win.entry_texts();
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), message);
    QCOMPARE(win.entry_texts(), typed);
    QCOMPARE(win.curve(), drawn);
    QCOMPARE(win.w->chart.fig->title(), title);
    QVERIFY(win.tab()->findChild<QRadioButton*>(QStringLiteral("acumulo_button"))->isChecked());
    // Correcting the text brings new results.
    win.entry(entry.toLatin1().constData())
        ->setText(QString::fromLatin1(
            default_texts[std::find_if(std::begin(entry_names), std::end(entry_names),
                                       [&](const char* n) { return entry == n; }) -
                          std::begin(entry_names)]));
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), default_summary);
  }

  void duration_is_checked_before_volume() {
    Window win;
    win.entry("duration_entry")->setText(QStringLiteral("0"));
    win.entry("volume_entry")->setText(QStringLiteral("0"));
    win.press("simulate_button");
    QCOMPARE(
        win.results()->text(),
        QString::fromUtf8("Erro: A duração da simulação deve estar entre 1 e 1000000 minutos."));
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
    win.w->root->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.w->root.get()));
    ScrollablePage& page = win.w->simulation.page;
    QCOMPARE(page.area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(page.area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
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
             page.inner_frame->height() - page.area->viewport()->height());

    // Growing the window gives the space to the tabs; the content keeps its size.
    const QSize content = page.inner_frame->size();
    win.w->root->resize(1400, 1000);
    QCoreApplication::processEvents();
    QCOMPARE(page.inner_frame->size(), content);
    QCOMPARE(win.w->top_frame->width(), 1400);
  }

  // "Imprimir" reports what the tab shows at that moment, and each report adds its line.
  void printing_reports_the_tab_as_it_stands() {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    const QString pdf = QDir::toNativeSeparators(home.filePath("Documents/Orvasta/OrvASTA.pdf"));
    const QString success = QStringLiteral("PDF gerado com sucesso em: ") + pdf;
    Window win;

    // Before any run: the placeholder text, the default texts, empty axes.
    win.press("print_button");
    const QString placeholder =
        QString::fromUtf8("Os resultados aparecerão aqui após a simulação.");
    QCOMPARE(win.results()->text(), placeholder + "\n" + success);
    QString text = report_pages(pdf).join("\n");
    QVERIFY(text.contains(placeholder));
    QVERIFY(text.contains(QString::fromUtf8("Duração (min) 60")));
    QVERIFY(!text.contains("PDF gerado"));  // a report never holds its own line
    QVERIFY(!QFile::exists(home.filePath("Documents/Orvasta/orvasta_chart.png")));

    // Printing again copies the first line into the second report.
    win.press("print_button");
    QCOMPARE(win.results()->text(), placeholder + "\n" + success + "\n" + success);
    text = report_pages(pdf).join("\n");
    QCOMPARE(text.count(QStringLiteral("PDF gerado com sucesso em: ")), 1);

    // After a run, edits without a new run: new texts and choices beside the old results.
    win.press("simulate_button");
    win.entry("volume_entry")->setText(QStringLiteral("abc"));
    win.tab()->findChild<QRadioButton*>(QStringLiteral("dispersao_button"))->click();
    win.tab()->findChild<QCheckBox*>(QStringLiteral("ac_var"))->click();
    win.press("print_button");
    QCOMPARE(win.results()->text(), default_summary + "\n" + success);
    text = report_pages(pdf).join("\n");
    QVERIFY(text.contains(QString::fromUtf8("Volume (m³) abc")));
    QVERIFY(text.contains(QString::fromUtf8("Modo Dispersão")));
    QVERIFY(text.contains(QString::fromUtf8("Ar-condicionado Ligado")));
    QVERIFY(text.contains(QString::fromUtf8("Concentração final de CO2: 1374.49 ppm")));

    // After a refused text the report holds the message; a new run clears the report lines.
    win.press("simulate_button");
    win.press("print_button");
    QVERIFY(report_pages(pdf).join("\n").contains(
        QString::fromUtf8("Erro: Insira valores válidos em todos os campos.")));
    win.entry("volume_entry")->setText(QStringLiteral("220"));
    win.press("simulate_button");
    QCOMPARE(win.results()->text(), summary("600.00", "1322.76", "954.55", "15.91"));
  }

  void a_failed_report_adds_its_line_only() {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QFile blocker(home.filePath("Documents"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Window win;
    win.press("simulate_button");
    win.press("print_button");
    QCOMPARE(win.results()->text(),
             default_summary +
                 QString::fromUtf8("\nErro ao gerar o PDF: não foi possível criar a pasta ") +
                 QDir::toNativeSeparators(home.filePath("Documents/Orvasta")) + ".");
  }

  // At the default size the chart stands beside the form, uncut, after a run.
  void chart_fits_beside_the_form() {
    Window win;
    win.w->root->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.w->root.get()));
    win.press("simulate_button");
    QCoreApplication::processEvents();
    QWidget* canvas = win.w->chart.chart_view;
    const QRect in_viewport(canvas->mapTo(win.w->simulation.page.area->viewport(), QPoint(0, 0)),
                            canvas->size());
    QVERIFY2(win.w->simulation.page.area->viewport()->rect().contains(in_viewport),
             qPrintable(QStringLiteral("chart at %1,%2 %3x%4")
                            .arg(in_viewport.x())
                            .arg(in_viewport.y())
                            .arg(in_viewport.width())
                            .arg(in_viewport.height())));
  }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
