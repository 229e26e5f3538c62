#include <QApplication>

#include "ui/main_window.h"
#include "ui/style.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Both before the window is built: its widgets take their texts, fonts and colours then.
  orvasta::install_style(app);
  orvasta::install_qt_translations(app);
  const auto window = orvasta::build_main_window();
  window->root->show();
  return app.exec();
}
