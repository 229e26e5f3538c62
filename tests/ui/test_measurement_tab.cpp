// The "Medição" tab: opening a record (the action's dialog, a drop, the program's argument), the
// record's line, a file that cannot be read, reading on a thread, the chart and its window, and
// the controls the fit reads.
#include <QAccessible>
#include <QAreaSeries>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "import/errors.h"
#include "import/logger_file.h"
#include "tests/support/home.h"
#include "tests/support/window.h"
#include "ui/measurement_chart.h"
#include "ui/measurement_tab.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace orvasta;
using namespace orvasta::testing;

namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

QString accessible(QWidget* widget, QAccessible::Text role) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(role) : QStringLiteral("(no interface)");
}

// A record of `count` readings from `start` (an ISO time), `step_s` seconds apart, in the
// layout of a plain export: "time,co2".
QByteArray record_bytes(
    const QString& start, int count, int step_s,
    double (*ppm)(int) = [](int i) { return 600.0 + (i % 7) * 10; }) {
  QDateTime at = QDateTime::fromString(start, Qt::ISODate);
  at.setTimeSpec(Qt::UTC);
  QByteArray bytes = "time,co2\n";
  for (int i = 0; i < count; ++i) {
    bytes +=
        at.addSecs(qint64{i} * step_s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    bytes += ',' + QByteArray::number(ppm(i), 'f', 0) + '\n';
  }
  return bytes;
}

struct Fixture : WindowFixture {
  QTemporaryDir dir;

  MeasurementTab* medicao() const { return in_window<MeasurementTab>("medicao_tab"); }
  template <typename T>
  T* in_medicao(const char* name) const {
    return find_in<T>(medicao(), QString::fromLatin1(name));
  }
  QString record_text() const { return in_medicao<QLabel>("record_label")->text(); }
  QString results_text() const { return medicao()->results_text(); }
  QWidget* current_page() const { return in_window<QTabWidget>("notebook")->currentWidget(); }

  QString write(const QString& name, const QByteArray& bytes) const {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      qFatal("cannot write %s", qPrintable(path));
    return path;
  }
  // Opens `path` and waits for the read to end.
  void open(const QString& path) const {
    medicao()->open_record(path);
    wait_for_read();
  }
  void wait_for_read() const { QTRY_VERIFY_WITH_TIMEOUT(!medicao()->reading(), 60000); }
  qsizetype measured_points() const {
    qsizetype points = 0;
    for (const QLineSeries* run : medicao()->chart()->measured()) points += run->count();
    return points;
  }
  // Drops `urls` on `target`, the window itself or a widget of it.
  void drop(const QList<QUrl>& urls, QWidget* target = nullptr) const {
    if (!target) target = w.get();
    QMimeData data;
    data.setUrls(urls);
    data.setText(urls.isEmpty() ? QString() : urls.front().toString());
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
  }
};

const QString sala_line = utf8(
    "Registro: sala.csv — 5 leituras, de 2024-03-05 07:00:00 a 2024-03-05 07:04:00, a cada 1 min");

}  // namespace

class TestMeasurementTab : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    QVERIFY(QDir(home_.path()).mkpath(QStringLiteral("Documents")));
    set_home(home_.path());
  }

  // Ctrl+O acts from another tab too: it shows "Medição" and opens Qt's own dialog in the
  // Documents folder with the two filters; the file chosen is read.
  void opens_by_the_action() {
    Fixture f;
    const QString path = f.write("sala.csv", record_bytes("2024-03-05T07:00:00", 5, 60));
    QVERIFY(f.show("simulation_tab"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.current_page(), static_cast<QWidget*>(f.medicao()));
    auto* dialog = f.medicao()->findChild<QFileDialog*>(QStringLiteral("open_record_dialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(QDir(dialog->directory()).canonicalPath(),
             QDir(QDir(home_.path()).filePath(QStringLiteral("Documents"))).canonicalPath());
    QCOMPARE(dialog->nameFilters(), (QStringList{utf8("Registros de CO₂ (*.csv *.txt *.tsv)"),
                                                 utf8("Todos os arquivos (*)")}));
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(f.w->open_record_action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
    f.wait_for_read();
    QCOMPARE(f.record_text(), sala_line);
    QCOMPARE(f.medicao()->record_name(), QStringLiteral("sala.csv"));
    QCOMPARE(f.medicao()->record()->series.points.size(), std::size_t{5});
    // The button opens the same dialog.
    QTest::mouseClick(f.in_medicao<QPushButton>("open_record_button"), Qt::LeftButton);
    QTRY_VERIFY(f.medicao()->findChild<QFileDialog*>(QStringLiteral("open_record_dialog")));
    f.medicao()->findChild<QFileDialog*>(QStringLiteral("open_record_dialog"))->reject();
  }

  void opens_by_a_drop_data() {
    QTest::addColumn<int>("files");      // sala.csv first, then as many others
    QTest::addColumn<QString>("first");  // "file", "folder" or "web"
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("results");
    const QString refused = utf8("Erro: Solte um arquivo de registro (CSV ou texto).");
    QTest::newRow("one file") << 1 << "file" << true << QString();
    QTest::newRow("three files") << 3 << "file" << true
                                 << utf8("Só o primeiro arquivo foi aberto.");
    QTest::newRow("a folder") << 1 << "folder" << false << refused;
    QTest::newRow("an address") << 1 << "web" << false << refused;
  }

  // A drop on any tab opens the first file on "Medição"; a folder or an address opens none.
  void opens_by_a_drop() {
    QFETCH(int, files);
    QFETCH(QString, first);
    QFETCH(bool, opened);
    QFETCH(QString, results);
    Fixture f;
    QVERIFY(f.show("help_tab"));
    const QString path = f.write("sala.csv", record_bytes("2024-03-05T07:00:00", 5, 60));
    QList<QUrl> urls;
    if (first == "file") urls << QUrl::fromLocalFile(path);
    if (first == "folder") urls << QUrl::fromLocalFile(f.dir.path());
    if (first == "web") urls << QUrl(QStringLiteral("https://example.org/sala.csv"));
    for (int i = 1; i < files; ++i)
      urls << QUrl::fromLocalFile(f.write(QStringLiteral("outro%1.csv").arg(i), "x\n"));
    f.drop(urls);
    f.wait_for_read();
    QCOMPARE(f.current_page(), static_cast<QWidget*>(f.medicao()));
    QCOMPARE(f.record_text(), opened ? sala_line : QString());
    QCOMPARE(f.results_text(), results);
  }

  // A file dropped on a text field is opened, not typed into the field.
  void a_drop_on_a_field_opens_the_file() {
    Fixture f;
    QVERIFY(f.show("simulation_tab"));
    const QString path = f.write("sala.csv", record_bytes("2024-03-05T07:00:00", 5, 60));
    QLineEdit* field = f.entry(all_fields.front());
    const QString before = field->text();
    f.drop({QUrl::fromLocalFile(path)}, field);
    f.wait_for_read();
    QCOMPARE(field->text(), before);
    QCOMPARE(f.record_text(), sala_line);
  }

  // As main() hands the window the program's arguments: the first is opened, on "Medição".
  void opens_by_argument() {
    Fixture f;
    const QString path = f.write("sala.csv", record_bytes("2024-03-05T07:00:00", 5, 60));
    f.w->open_record(path, true);
    QCOMPARE(f.current_page(), static_cast<QWidget*>(f.medicao()));
    f.wait_for_read();
    QCOMPARE(f.record_text(), sala_line);
    QCOMPARE(f.results_text(), utf8("Só o primeiro arquivo foi aberto."));
  }

  void record_line_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step_s");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("first_tick");
    QTest::newRow("a minute apart") << "2024-03-05T07:00:00" << 5 << 60 << sala_line << "07:00";
    QTest::newRow("30 s apart") << "2024-03-05T07:00:10" << 4 << 30
                                << utf8(
                                       "Registro: sala.csv — 4 leituras, de 2024-03-05 07:00:10 "
                                       "a 2024-03-05 07:01:40, a cada 30 s")
                                << "07:01";
    QTest::newRow("2 min 30 s apart")
        << "2024-03-05T07:00:00" << 3 << 150
        << utf8(
               "Registro: sala.csv — 3 leituras, de 2024-03-05 07:00:00 a 2024-03-05 07:05:00, "
               "a cada 2 min 30 s")
        << "07:00";
    // Across midnight the axis names the day too.
    QTest::newRow("two days") << "2024-03-05T22:00:00" << 180 << 120
                              << utf8(
                                     "Registro: sala.csv — 180 leituras, de 2024-03-05 22:00:00 "
                                     "a 2024-03-06 03:58:00, a cada 2 min")
                              << "05/03 22:00";
  }

  void record_line() {
    QFETCH(QString, start);
    QFETCH(int, count);
    QFETCH(int, step_s);
    QFETCH(QString, line);
    QFETCH(QString, first_tick);
    Fixture f;
    f.open(f.write("sala.csv", record_bytes(start, count, step_s)));
    QCOMPARE(f.record_text(), line);
    const QStringList ticks = f.medicao()->chart()->time_axis()->categoriesLabels();
    QVERIFY(!ticks.isEmpty());
    QCOMPARE(ticks.front(), first_tick);
  }

  // The reader's sentence and its warnings go to the results box; the record, its line and its
  // chart stay.
  void unreadable_file_leaves_the_record() {
    Fixture f;
    f.open(f.write("sala.csv", record_bytes("2024-03-05T07:00:00", 5, 60)));
    const auto record = f.medicao()->record();
    const qsizetype points = f.measured_points();
    const QByteArray bad = "Data;Valor\n1;2\n";
    f.open(f.write("ruim.csv", bad));
    const auto expected = import::read_logger_file(std::string_view(bad.constData(), bad.size()));
    QVERIFY(expected.error);
    // The reader's sentence, pointing to the tab's control where the command line points to
    // its option.
    QCOMPARE(f.results_text(), QString::fromStdString(import::error_text(
                                   *expected.error, "; escolha-a em \"Coluna do CO₂\"")));
    QVERIFY(!f.results_text().contains(QStringLiteral("--")));
    QCOMPARE(f.record_text(), sala_line);
    QCOMPARE(f.medicao()->record(), record);
    QCOMPARE(f.measured_points(), points);
    // A file that is not there is named with the reason, after the earlier lines.
    f.open(f.dir.filePath(QStringLiteral("falta.csv")));
    const QString missing = f.dir.filePath(QStringLiteral("falta.csv"));
    QVERIFY2(f.results_text().split(u'\n').last().startsWith(
                 utf8("Erro: Não foi possível abrir \"%1\": ").arg(missing)),
             qPrintable(f.results_text()));
    QCOMPARE(f.medicao()->record(), record);
    // A Windows-1252 file is read with the command line's warning.
    QByteArray latin =
        "hor\xe1rio,co2\n2024-03-05 07:00:00,600\n2024-03-05 07:01:00,610\n"
        "2024-03-05 07:02:00,620\n";
    f.open(f.write("latin.csv", latin));
    QVERIFY2(f.results_text().endsWith(
                 utf8("Aviso: o arquivo não está em UTF-8; lido como Windows-1252.")),
             qPrintable(f.results_text()));
  }

#ifdef Q_OS_UNIX
  // A read past half a second shows its progress; opening another record meanwhile drops it, and
  // the window answers throughout. A FIFO holds the read as long as the test likes.
  void progress_and_a_second_open() {
    Fixture f;
    const QString fifo = f.dir.filePath(QStringLiteral("lento.csv"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QSignalSpy read(f.medicao(), &MeasurementTab::recordRead);
    f.medicao()->open_record(fifo);
    QFile writer(fifo);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    QVERIFY(writer.write(record_bytes("2024-03-05T07:00:00", 5000, 60)) > 0);
    QVERIFY(writer.flush());
    QTRY_COMPARE_WITH_TIMEOUT(f.record_text(), utf8("Lendo lento.csv… 5000 leituras"), 5000);
    QVERIFY(f.medicao()->reading());
    QCOMPARE(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                               : Qt::ArrowCursor,
             Qt::WaitCursor);
    f.open(f.write("sala.csv", record_bytes("2024-03-05T07:00:00", 5, 60)));
    QCOMPARE(f.record_text(), sala_line);
    QCOMPARE(read.count(), 1);
    QVERIFY(!QGuiApplication::overrideCursor());
    // The dropped read ends as its input does, and is never shown.
    writer.write(record_bytes("2024-03-06T07:00:00", 100, 60).mid(9));
    writer.close();
    QTest::qWait(300);
    QCOMPARE(f.record_text(), sala_line);
    QCOMPARE(read.count(), 1);
  }
#endif

  // A year at one reading a minute: at most two points a pixel column, its extremes kept, a gap
  // of more than three steps drawn as a break and a shorter one not.
  void chart_reduces_a_big_record() {
    Fixture f;
    QVERIFY(f.show("medicao_tab"));
    const int count = 525'600;
    QByteArray bytes = record_bytes("2024-01-01T00:00:00", count, 60, [](int i) {
      return i == 300'000 ? 5000.0 : i == 400'000 ? 150.0 : 800 + 300 * std::sin(i / 500.0);
    });
    f.open(f.write("ano.csv", bytes));
    MeasurementChart* chart = f.medicao()->chart();
    QCOMPARE(chart->measured().size(), 1);
    QVERIFY(f.measured_points() <= 2 * static_cast<qsizetype>(chart->plot_columns()));
    QVERIFY(f.measured_points() > static_cast<qsizetype>(chart->plot_columns()));
    double low = 1e9, high = 0;
    for (const QPointF& p : chart->measured().front()->points()) {
      low = std::min(low, p.y());
      high = std::max(high, p.y());
    }
    QCOMPARE(low, 150.0);
    QCOMPARE(high, 5000.0);
  }

  void breaks_at_gaps_data() {
    QTest::addColumn<int>("gap_steps");
    QTest::addColumn<int>("runs");
    QTest::newRow("three steps") << 3 << 1;
    QTest::newRow("four steps") << 4 << 2;
  }

  void breaks_at_gaps() {
    QFETCH(int, gap_steps);
    QFETCH(int, runs);
    import::LoggerSeries series;
    series.typical_step = import::milliseconds_per_minute;
    for (int i = 0; i < 20; ++i) {
      series.points.emplace_back((i < 10 ? i : i + gap_steps - 1) * import::milliseconds_per_minute,
                                 500.0 + i);
    }
    const auto reduced = reduce_by_time(chart_points(series), 1000);
    QCOMPARE(static_cast<int>(reduced.size()), runs);
  }

  void reduction_keeps_each_columns_extremes_in_order() {
    // Two columns: 5, 9, 1, 7 then 3, 3, 8.
    const std::vector<ChartPoint> points = {{0, 5}, {1, 9}, {2, 1}, {3, 7}, {4, 3}, {5, 3}, {7, 8}};
    const auto runs = reduce_by_time(points, 2);
    QCOMPARE(runs.size(), std::size_t{1});
    QList<double> kept;
    for (const ChartPoint& p : runs.front()) kept << p.ppm;
    QCOMPARE(kept, (QList<double>{9, 1, 3, 8}));
  }

  // The chart reduces a record straight from its readings: the same points as the reduction of
  // every reading copied, for uneven steps, gaps, a clock set back an hour (whose times are no
  // longer in order) and columns from one to more than the readings.
  void record_reduction_matches_the_copied_one_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("clock_change");
    QTest::newRow("one column") << 1 << false;
    QTest::newRow("the plot's width") << 408 << false;
    QTest::newRow("a clock set back") << 408 << true;
    QTest::newRow("more columns than readings") << 5000 << true;
  }

  void record_reduction_matches_the_copied_one() {
    QFETCH(int, columns);
    QFETCH(bool, clock_change);
    import::LoggerSeries series;
    series.typical_step = import::milliseconds_per_minute;
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      return seed >> 33;
    };
    import::LoggerTime instant = 0;
    for (int i = 0; i < 3000; ++i) {
      // Mostly a minute apart, now and then 10 s, three minutes (no break) or five (a break).
      const std::uint64_t pick = next() % 100;
      instant += pick < 5    ? 5 * import::milliseconds_per_minute
                 : pick < 10 ? 3 * import::milliseconds_per_minute
                 : pick < 25 ? 10'000
                             : import::milliseconds_per_minute;
      const int offset = clock_change && i >= 1500 ? -60 : 0;
      series.points.emplace_back(instant + offset * import::milliseconds_per_minute,
                                 400.0 + static_cast<double>(next() % 800), offset);
    }
    const RecordExtent extent = record_extent(series);
    const auto copied = chart_points(series);
    const auto [earliest, latest] = std::minmax_element(
        copied.begin(), copied.end(),
        [](const ChartPoint& a, const ChartPoint& b) { return a.time < b.time; });
    QCOMPARE(extent.first, earliest->time);
    QCOMPARE(extent.last, latest->time);
    const bool in_order =
        std::is_sorted(copied.begin(), copied.end(),
                       [](const ChartPoint& a, const ChartPoint& b) { return a.time < b.time; });
    QCOMPARE(in_order, !clock_change);
    const auto reduced = reduce_record(series, extent, static_cast<std::size_t>(columns));
    QVERIFY(!reduced.empty());
    QVERIFY(reduced == reduce_by_time(copied, static_cast<std::size_t>(columns)));
  }

  void drag_sets_the_window_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("text_length");  // HH:MM:SS, or the whole time across days
    QTest::newRow("one day") << "2024-03-05T07:00:00" << 300 << 8;
    QTest::newRow("two days") << "2024-03-05T20:00:00" << 600 << 19;
  }

  // Dragging across the chart puts the span under the mouse into "De" and "Até", as ajuste --de
  // takes them, and shades it.
  void drag_sets_the_window() {
    QFETCH(QString, start);
    QFETCH(int, count);
    QFETCH(int, text_length);
    Fixture f;
    QVERIFY(f.show("medicao_tab"));
    f.open(f.write("sala.csv", record_bytes(start, count, 60)));
    RecordChartView* view = f.medicao()->chart()->record_view();
    const QRectF plot = view->chart()->plotArea();
    const QPoint from(static_cast<int>(plot.left() + plot.width() * 0.25), plot.center().y());
    const QPoint to(static_cast<int>(plot.left() + plot.width() * 0.75), plot.center().y());
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons held) {
      QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
      QCoreApplication::sendEvent(view->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, to, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    const QString de = f.in_medicao<QLineEdit>("medicao_from_entry")->text();
    const QString ate = f.in_medicao<QLineEdit>("medicao_to_entry")->text();
    QCOMPARE(de.size(), text_length);
    QCOMPARE(ate.size(), text_length);
    const auto minutes_at = [&](QPoint at) { return view->chart()->mapToValue(at).x(); };
    QDateTime origin = QDateTime::fromString(start, Qt::ISODate);
    origin.setTimeSpec(Qt::UTC);
    const auto expected = [&](QPoint at) {
      const QDateTime t = origin.addMSecs(std::llround(minutes_at(at) * 60000));
      return t.toString(text_length == 8 ? QStringLiteral("HH:mm:ss")
                                         : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    QCOMPARE(de, expected(from));
    QCOMPARE(ate, expected(to));
    const QList<QPointF> shade = f.medicao()->chart()->window_area()->upperSeries()->points();
    QCOMPARE(shade.size(), 2);
    QVERIFY(std::abs(shade[0].x() - minutes_at(from)) < 1.0 / 60);
    QVERIFY(std::abs(shade[1].x() - minutes_at(to)) < 1.0 / 60);
    // A click without a drag leaves the window as it is.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(f.in_medicao<QLineEdit>("medicao_from_entry")->text(), de);
  }

  // Typed bounds shade the window as ajuste reads them; the level lines follow the typed
  // outdoor level, 700 ppm apart.
  void typed_window_and_levels() {
    Fixture f;
    f.open(f.write("sala.csv", record_bytes("2024-03-05T07:00:00", 300, 60)));
    MeasurementChart* chart = f.medicao()->chart();
    f.in_medicao<QLineEdit>("medicao_from_entry")->setText(QStringLiteral("08:00"));
    f.in_medicao<QLineEdit>("medicao_to_entry")->setText(QStringLiteral("2024-03-05 09:30:00"));
    const QList<QPointF> shade = chart->window_area()->upperSeries()->points();
    QCOMPARE(shade.size(), 2);
    QCOMPARE(shade[0].x(), 60.0);
    QCOMPARE(shade[1].x(), 150.0);
    // The legend names what is drawn, and only that.
    const auto legend_names = [chart] {
      QStringList names;
      QChart* c = chart->record_view()->chart();
      for (QLegendMarker* marker : c->legend()->markers())
        if (marker->isVisible()) names << marker->label();
      return names;
    };
    QCOMPARE(legend_names(),
             (QStringList{utf8("CO₂ medido (ppm)"), utf8("Janela do ajuste"), utf8("CO₂ externo"),
                          utf8("Referência ABNT NBR 17037:2023")}));
    QCOMPARE(chart->outdoor()->points().front().y(), 400.0);
    QCOMPARE(chart->reference()->points().front().y(), 1100.0);
    f.in_medicao<QCheckBox>("co2_external_auto_check")->setChecked(false);
    f.in_medicao<QLineEdit>("medicao_co2_external_entry")->setText(QStringLiteral("420"));
    QCOMPARE(chart->reference()->points().back().y(), 1120.0);
  }

  // The controls as they are at the moment of the press, set without typing; "Ajustar" by the
  // button and by Enter in a field; a fit's points drawn where it puts them.
  void controls_for_the_fit() {
    Fixture f;
    MeasurementTab* tab = f.medicao();
    MeasurementSettings s = tab->settings();
    QCOMPARE(s.method, FitMethod::decay);
    QVERIFY(s.co2_external_automatic);
    QCOMPARE(s.co2_rate_l_per_h, QStringLiteral("7"));
    QVERIFY(s.occupants.isEmpty() && s.volume_m3.isEmpty() && s.from.isEmpty() && s.to.isEmpty());
    QVERIFY(!f.in_medicao<QLineEdit>("medicao_co2_external_entry")->isEnabled());
    auto* generation = f.in_medicao<QCheckBox>("fit_generation_check");
    QVERIFY(!generation->isEnabled());
    f.in_medicao<QRadioButton>("balanco_button")->setChecked(true);
    QVERIFY(generation->isEnabled());
    generation->setChecked(true);
    f.in_medicao<QLineEdit>("medicao_occupants_entry")->setText(QStringLiteral("25"));
    f.in_medicao<QLineEdit>("medicao_volume_entry")->setText(QStringLiteral("180"));
    f.in_medicao<QCheckBox>("co2_external_auto_check")->setChecked(false);
    QVERIFY(f.in_medicao<QLineEdit>("medicao_co2_external_entry")->isEnabled());
    f.in_medicao<QLineEdit>("date_format_entry")->setText(QStringLiteral("%d/%m/%Y %H:%M"));
    s = tab->settings();
    QCOMPARE(s.method, FitMethod::mass_balance);
    QVERIFY(s.fit_generation);
    QCOMPARE(s.occupants, QStringLiteral("25"));
    QCOMPARE(s.volume_m3, QStringLiteral("180"));
    QVERIFY(!s.co2_external_automatic);
    QCOMPARE(s.request.date_format, std::optional<std::string>("%d/%m/%Y %H:%M"));
    f.in_medicao<QRadioButton>("estacionario_button")->setChecked(true);
    QVERIFY(!tab->settings().fit_generation);

    QSignalSpy pressed(tab, &MeasurementTab::fitRequested);
    QVERIFY(f.show("medicao_tab"));
    QTest::mouseClick(f.in_medicao<QPushButton>("fit_button"), Qt::LeftButton);
    QTest::keyClick(f.in_medicao<QLineEdit>("medicao_volume_entry"), Qt::Key_Return);
    QCOMPARE(pressed.count(), 2);
    QVERIFY(!f.in_medicao<QPushButton>("use_in_simulation_button")->isEnabled());
    QVERIFY(!f.in_medicao<QPushButton>("print_measurement_button")->isEnabled());
    QCOMPARE(tab->print_action()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));

    // Without a record, each press says so.
    const QString no_record = utf8("Erro: Abra um registro antes de ajustar.\n");
    QCOMPARE(tab->results_text(), no_record + no_record.chopped(1));
    tab->append_results(QStringLiteral("um"));
    tab->append_results(QStringLiteral("dois\ntrês"));
    QCOMPARE(f.in_medicao<QLabel>("medicao_results_label")->text(),
             no_record + no_record + utf8("um\ndois\ntrês"));
  }

  void fit_is_drawn() {
    Fixture f;
    f.open(f.write("sala.csv", record_bytes("2024-03-05T07:00:00", 300, 60)));
    MeasurementTab* tab = f.medicao();
    std::vector<ChartPoint> curve, residuals;
    const import::LoggerTime start = tab->record()->series.points.front().time();
    for (int i = 60; i <= 120; ++i) {
      const import::LoggerTime t = start + i * import::milliseconds_per_minute;
      curve.push_back({t, 1000.0 - i});
      residuals.push_back({t, (i % 2 ? 5.0 : -5.0)});
    }
    tab->show_fit(curve, residuals, 417.25);
    MeasurementChart* chart = tab->chart();
    QVERIFY(chart->record_view()->chart()->series().contains(chart->fitted()));
    QCOMPARE(chart->fitted()->count(), 61);
    QCOMPARE(chart->fitted()->at(0), QPointF(60, 940));
    QCOMPARE(chart->residuals()->count(), 61);
    QCOMPARE(chart->residuals()->at(1), QPointF(61, 5));
    QCOMPARE(f.in_medicao<QLineEdit>("medicao_co2_external_entry")->text(),
             QStringLiteral("417.2"));
    QCOMPARE(chart->outdoor()->points().front().y(), 417.25);
    // A new record drops the fit's picture.
    f.open(f.write("outra.csv", record_bytes("2024-03-06T07:00:00", 10, 60)));
    QCOMPARE(chart->fitted()->count(), 0);
    QCOMPARE(chart->residuals()->count(), 0);
  }

  // The column lists name the file's columns; choosing one reads the record again with it.
  void columns_chosen_read_again() {
    Fixture f;
    QVERIFY(f.show("medicao_tab"));
    QByteArray bytes = "Hora;Temperatura;CO2\n";
    for (int i = 0; i < 10; ++i)
      bytes += QStringLiteral("2024-03-05 07:%1:00;22;%2\n")
                   .arg(i, 2, 10, QChar(u'0'))
                   .arg(600 + i)
                   .toUtf8();
    f.open(f.write("tres.csv", bytes));
    auto* time = f.in_medicao<QComboBox>("time_column_combo");
    auto* co2 = f.in_medicao<QComboBox>("co2_column_combo");
    QCOMPARE(time->count(), 4);
    QCOMPARE(time->itemText(0), utf8("automática"));
    QCOMPARE(co2->itemText(3), QStringLiteral("CO2"));
    QSignalSpy read(f.medicao(), &MeasurementTab::recordRead);
    co2->setCurrentIndex(3);
    f.wait_for_read();
    QCOMPARE(read.count(), 1);
    QCOMPARE(f.medicao()->settings().request.co2_column, std::optional<std::string>("3"));
    QCOMPARE(co2->currentIndex(), 3);  // kept by the read
    QCOMPARE(f.medicao()->record()->series.points.back().co2, 609.0);
    // The wheel over the list, as the page is scrolled, chooses nothing.
    QWheelEvent wheel(QPointF(5, 5), co2->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(co2, &wheel);
    QCOMPARE(co2->currentIndex(), 3);
    QVERIFY(!f.medicao()->reading());
    // The temperature as CO₂ has no possible reading: refused, the record stays.
    co2->setCurrentIndex(2);
    f.wait_for_read();
    QCOMPARE(f.medicao()->record()->series.points.back().co2, 609.0);
  }

  // Each control is named by its visible label and described; the keyboard walks them in
  // reading order; the shortcuts stand in the tooltips.
  void everyone_can_use_it() {
    Fixture f;
    QVERIFY(f.show("medicao_tab"));
    const QList<std::pair<const char*, const char*>> names = {
        {"open_record_button", "Abrir registro…"},
        {"decaimento_button", "Decaimento"},
        {"balanco_button", "Balanço"},
        {"estacionario_button", "Estacionário"},
        {"fit_generation_check", "Ajustar a geração"},
        {"medicao_occupants_entry", "Ocupantes"},
        {"medicao_volume_entry", "Volume (m³)"},
        {"medicao_co2_rate_entry", "Taxa de CO₂ (L/h/pessoa)"},
        {"medicao_co2_external_entry", "CO₂ externo (ppm)"},
        {"co2_external_auto_check", "automático"},
        {"medicao_from_entry", "De"},
        {"medicao_to_entry", "Até"},
        {"time_column_combo", "Coluna do horário"},
        {"co2_column_combo", "Coluna do CO₂"},
        {"date_format_entry", "Formato da data"},
        {"fit_button", "Ajustar"},
        {"use_in_simulation_button", "Usar na simulação"},
        {"print_measurement_button", "Imprimir medição"},
    };
    for (const auto& [name, label] : names) {
      QWidget* widget = f.in_medicao<QWidget>(name);
      // On Linux a list's name is the item it shows, its label a relation; elsewhere its own.
      if (qobject_cast<QComboBox*>(widget))
        QCOMPARE(widget->accessibleName(), utf8(label));
      else
        QCOMPARE(accessible(widget, QAccessible::Name), utf8(label));
      QVERIFY2(!accessible(widget, QAccessible::Description).isEmpty(), name);
    }
    QCOMPARE(accessible(f.in_medicao<QLabel>("medicao_results_label"), QAccessible::Name),
             utf8("Resultados da Medição"));
    QVERIFY(f.in_medicao<QLabel>("medicao_results_label")->textInteractionFlags() &
            Qt::TextSelectableByMouse);
    QVERIFY(f.in_medicao<QPushButton>("open_record_button")->toolTip().contains(u"Ctrl+O"));
    QVERIFY(f.in_medicao<QPushButton>("fit_button")->toolTip().contains(u"Enter"));
    QVERIFY(
        f.in_medicao<QPushButton>("print_measurement_button")->toolTip().contains(u"Ctrl+Shift+P"));
    QVERIFY(!accessible(f.medicao()->chart()->record_view(), QAccessible::Name).isEmpty());

    // Tab from the first control visits the enabled ones in reading order (one stop for the
    // radio buttons' group).
    f.in_medicao<QCheckBox>("co2_external_auto_check")->setChecked(false);
    f.medicao()->focus_first_control();
    QStringList visited;
    for (int i = 0; i < 13; ++i) {
      visited << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(
        visited,
        (QStringList{"open_record_button", "decaimento_button", "medicao_occupants_entry",
                     "medicao_volume_entry", "medicao_co2_rate_entry", "medicao_co2_external_entry",
                     "co2_external_auto_check", "medicao_from_entry", "medicao_to_entry",
                     "time_column_combo", "co2_column_combo", "date_format_entry", "fit_button"}));
  }

 private:
  QTemporaryDir home_;
};

ORVASTA_GUI_TEST_MAIN(TestMeasurementTab)
#include "test_measurement_tab.moc"
