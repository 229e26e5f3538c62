// The floor for cold start: a Qt Widgets window holding one label, quit after its first frame.
#include <QApplication>
#include <QLabel>

#include "bench/first_frame.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("OrvASTA"));
  window.resize(1000, 700);
  orvasta::bench::quit_after_first_frame(&window);
  window.show();
  return app.exec();
}
