// "footprint idle" shows the main window, lets it paint and exits; "footprint runs N" does the
// same after N presses of "Simular" with the longest duration, each through the window's own
// button and followed by a paint. Peak resident sizes of these processes give what one longest
// run costs (runs 1 against idle) and what later runs add to it (runs 5 against runs 1).
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <cstdlib>
#include <cstring>

#include "ui/main_window.h"
#include "ui/style.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  orvasta::install_style(app);
  orvasta::install_qt_translations(app);
  int runs = 0;
  if (argc > 2 && std::strcmp(argv[1], "runs") == 0) {
    runs = std::atoi(argv[2]);
  } else if (argc < 2 || std::strcmp(argv[1], "idle") != 0) {
    return 2;
  }
  const auto window = orvasta::build_main_window();
  window->show();
  QCoreApplication::processEvents();
  window->findChild<QLineEdit*>(QStringLiteral("duration_entry"))
      ->setText(QStringLiteral("1000000"));
  auto* simulate = window->findChild<QPushButton*>(QStringLiteral("simulate_button"));
  auto* chart = window->findChild<QChartView*>(QStringLiteral("canvas"));
  for (int run = 0; run < runs; ++run) {
    simulate->click();
    QCoreApplication::processEvents();
    // A refused form would measure nothing.
    const auto* curve = chart->chart()->findChild<QLineSeries*>(QStringLiteral("curve"));
    if (!curve || curve->count() == 0 || curve->points().last().x() != 1'000'000.0) return 1;
  }
  return 0;
}
