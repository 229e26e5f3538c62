#include <QApplication>

#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const auto window = orvasta::build_main_window();
  window->root->show();
  return app.exec();
}
