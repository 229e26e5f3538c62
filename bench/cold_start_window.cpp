// Starts the program's whole main window and quits once its first frame is on screen.
#include <QApplication>

#include "bench/first_frame.h"
#include "ui/main_window.h"
#include "ui/style.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  orvasta::install_style(app);
  orvasta::install_qt_translations(app);
  const auto window = orvasta::build_main_window();
  orvasta::bench::quit_after_first_frame(window.get());
  window->show();
  return app.exec();
}
