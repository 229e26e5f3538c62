#pragma once
// The main window as every GUI test builds it, the helpers the tab tests share, and the test
// main that installs the program's process-wide settings first, as the program does.
#include <QApplication>
#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "platform/threads.h"
#include "tests/support/form_texts.h"
#include "ui/chart_view.h"
#include "ui/main_window.h"
#include "ui/report_controller.h"
#include "ui/simulation_tab.h"
#include "ui/style.h"
#include "ui/translations.h"

namespace orvasta::testing {

template <typename T>
T* find_in(const QWidget* parent, const QString& name) {
  T* widget = parent->findChild<T*>(name);
  if (!widget) qFatal("no widget %s in %s", qPrintable(name), qPrintable(parent->objectName()));
  return widget;
}

// Returns once `tab` writes no report: every report pressed for is written with its line shown,
// and the presses made meanwhile have run. Every press that may print ends with this.
inline void wait_for_reports(SimulationTab& tab) {
  ReportController& reports = tab.reports();
  QSignalSpy finished(&reports, &ReportController::reportFinished);
  while (reports.reporting()) {
    if (!finished.wait(120000)) qFatal("a report was not finished within two minutes");
  }
}

struct WindowFixture {
  std::unique_ptr<MainWindow> w = build_main_window();

  // A widget of the window by its object name.
  template <typename T>
  T* in_window(const char* name) const {
    return find_in<T>(w.get(), QString::fromLatin1(name));
  }

  // Shows the window with the tab page named `page` in front; false when it never showed.
  [[nodiscard]] bool show(const char* page = "simulation_tab") const {
    in_window<QTabWidget>("notebook")->setCurrentWidget(in_window<QWidget>(page));
    w->show();
    return QTest::qWaitForWindowExposed(w.get());
  }

  SimulationTab* tab() const { return in_window<SimulationTab>("simulation_tab"); }
  // A widget of the simulation tab by its object name.
  template <typename T>
  T* in_tab(const char* name) const {
    return find_in<T>(tab(), QString::fromLatin1(name));
  }
  ChartView* chart() const { return in_tab<ChartView>("canvas"); }
  QLineEdit* entry(const char* name) const {
    return find_in<QLineEdit>(tab(), QString::fromLatin1(name));
  }
  QLineEdit* entry(Field field) const { return entry(entry_name(field)); }
  QLabel* results() const { return in_tab<QLabel>("results_label"); }
  QString results_text() const { return results()->text(); }
  // A press and its outcome: a report is waited for.
  void press(const char* button) const {
    QTest::mouseClick(find_in<QPushButton>(tab(), QString::fromLatin1(button)), Qt::LeftButton);
    wait_for_reports(*tab());
  }
  void simulate() const { press("simulate_button"); }
  void print() const { press("print_button"); }
  QStringList entry_texts() const {
    QStringList texts;
    for (const Field field : all_fields) texts << entry(field)->text();
    return texts;
  }
  // The entries' texts by field, as the model reads them.
  FieldTexts field_texts() const {
    FieldTexts texts;
    for (const Field field : all_fields) texts[field] = entry(field)->text().toStdString();
    return texts;
  }
  QList<QPointF> curve() const {
    auto* series = chart()->chart()->findChild<QLineSeries*>(QStringLiteral("curve"));
    return series ? series->points() : QList<QPointF>();
  }
};

inline QRect rect_in_window(const QWidget* widget) {
  return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The labels below `parent` that would read their text as markup: none should.
inline QStringList labels_not_plain_text(const QWidget* parent) {
  QStringList names;
  for (const QLabel* label : parent->findChildren<QLabel*>())
    if (label->textFormat() != Qt::PlainText) names << label->objectName();
  return names;
}

// The contrast ratio of two colours as the web's accessibility guidelines define it, 1 to 21.
inline double contrast_ratio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace orvasta::testing

// QTEST_MAIN with the program's heap bound, style and Qt's Portuguese texts installed before
// the test object exists, as the program's main installs them before the window.
#define ORVASTA_GUI_TEST_MAIN(TestObject)     \
  int main(int argc, char* argv[]) {          \
    orvasta::platform::bound_thread_heaps(1); \
    QApplication app(argc, argv);             \
    app.setAttribute(Qt::AA_Use96Dpi, true);  \
    orvasta::install_style(app);              \
    orvasta::install_qt_translations(app);    \
    TestObject tc;                            \
    QTEST_SET_MAIN_SOURCE_PATH                \
    return QTest::qExec(&tc, argc, argv);     \
  }
