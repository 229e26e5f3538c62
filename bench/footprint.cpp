// "footprint run" shows the main window, runs one simulation of the longest duration, lets the
// chart paint and exits; "footprint idle" does the same without the run. The difference of
// their peak resident sizes is what one longest run and its chart cost.
#include <QApplication>
#include <QLineEdit>
#include <cstring>

#include "ui/main_window.h"
#include "ui/style.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  orvasta::install_style(app);
  orvasta::install_qt_translations(app);
  const bool run = argc > 1 && std::strcmp(argv[1], "run") == 0;
  const auto window = orvasta::build_main_window();
  window->root->show();
  QCoreApplication::processEvents();
  if (run) {
    window->simulation.entries[orvasta::Field::duration]->setText(QStringLiteral("1000000"));
    orvasta::simulate(window->simulation, window->chart);
    QCoreApplication::processEvents();
    // A refused form would measure nothing.
    if (window->chart.co2.size() != 1'000'001) return 1;
  }
  return 0;
}
