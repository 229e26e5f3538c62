// Shows the real main window on the display it is given (an Xvfb server, see
// scripts/screenshots.sh), works it as a user would and saves what the screen shows:
//   screenshots <output folder>
// simulacao.png after "Simular" with the form's defaults, ajuda.png and sobre.png, and the
// report that "Imprimir" writes (into $HOME/Documents/Orvasta, as always).
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QWindow>

#include "ui/main_window.h"
#include "ui/style.h"
#include "ui/translations.h"

namespace {

// Handles events for `ms` milliseconds.
void settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

bool save_screen(QWidget* root, const QString& path) {
  // Let the window settle: layout, paint, and the server's copy of it.
  settle(500);
  const QPixmap shot = root->screen()->grabWindow(root->winId());
  return !shot.isNull() && shot.save(path);
}

}  // namespace

int main(int argc, char* argv[]) {
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  orvasta::install_style(app);
  orvasta::install_qt_translations(app);
  const auto window = orvasta::build_main_window();
  QWidget* root = window.get();
  root->show();
  for (int i = 0; i < 100 && !root->windowHandle()->isExposed(); ++i) settle(50);
  if (!root->windowHandle()->isExposed()) return 1;

  auto* tabs = root->findChild<QTabWidget*>(QStringLiteral("notebook"));
  auto* simulate = root->findChild<QAbstractButton*>(QStringLiteral("simulate_button"));
  auto* print = root->findChild<QAbstractButton*>(QStringLiteral("print_button"));
  if (!tabs || !simulate || !print) return 1;

  simulate->click();
  bool ok = save_screen(root, folder + QStringLiteral("/simulacao.png"));
  print->click();
  tabs->setCurrentWidget(root->findChild<QWidget*>(QStringLiteral("help_tab")));
  ok = save_screen(root, folder + QStringLiteral("/ajuda.png")) && ok;
  tabs->setCurrentWidget(root->findChild<QWidget*>(QStringLiteral("about_tab")));
  ok = save_screen(root, folder + QStringLiteral("/sobre.png")) && ok;
  return ok ? 0 : 1;
}
