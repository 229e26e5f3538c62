// Shows the real main window on the display it is given (an Xvfb server, see
// scripts/screenshots.sh), works it as a user would and saves what the screen shows:
//   screenshots <output folder>
// simulacao.png after "Simular" with the form's defaults, medicao.png with a classroom's record
// fitted, ajuda.png and sobre.png, and the reports that "Imprimir" and "Imprimir medição" write
// (into $HOME/Documents/Orvasta, as always).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QThread>
#include <QWindow>
#include <cmath>

#include "ui/main_window.h"
#include "ui/measurement_fit.h"
#include "ui/measurement_tab.h"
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

// A morning in a classroom as a logger records it, one reading a minute: 25 pupils breathing
// 12 L/h each in 200 m³ from 07:10 to 09:30 with the door ajar (λ 1.2 per hour), then the empty
// room shut (λ 0.6), the outdoor air at 420 ppm, the sensor's few ppm of noise, whole ppm.
QByteArray classroom_record() {
  constexpr double outdoor = 420;
  constexpr double generation = 25 * 12.0 / 200 * 1000;  // ppm per hour
  QByteArray bytes = "Time,CO2 (ppm)\n";
  double level = 450;
  for (int minute = 0; minute <= 300; ++minute) {
    const bool lesson = minute >= 10 && minute < 150;
    const double lambda = lesson ? 1.2 : 0.6;
    const double g = lesson ? generation : 0;
    const double noise = 4 * std::sin(minute * 1.7) + 3 * std::sin(minute * 0.31);
    const QString time = QStringLiteral("2025-03-18 %1:%2:00")
                             .arg(7 + minute / 60, 2, 10, QLatin1Char('0'))
                             .arg(minute % 60, 2, 10, QLatin1Char('0'));
    bytes += time.toUtf8() + ',' + QByteArray::number(std::lround(level + noise)) + '\n';
    // One minute of the room's continuous balance.
    const double steady = outdoor + g / lambda;
    level = steady + (level - steady) * std::exp(-lambda / 60);
  }
  return bytes;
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

  // The record as a technician's logger exports it, opened and fitted in "Medição".
  auto* medicao = root->findChild<orvasta::MeasurementTab*>(QStringLiteral("medicao_tab"));
  auto* fit = medicao ? medicao->findChild<orvasta::MeasurementFit*>() : nullptr;
  if (!fit) return 1;
  const QString record = QDir::temp().filePath(QStringLiteral("sala-12.csv"));
  QFile file(record);
  if (!file.open(QIODevice::WriteOnly) || file.write(classroom_record()) < 0) return 1;
  file.close();
  tabs->setCurrentWidget(medicao);
  medicao->open_record(record);
  for (int i = 0; i < 200 && medicao->reading(); ++i) settle(50);
  fit->fit();
  for (int i = 0; i < 200 && fit->fitting(); ++i) settle(50);
  // The record and its fit at the top of the tab, then the results at its end.
  auto* page = medicao->findChild<QScrollArea*>();
  if (page) page->verticalScrollBar()->setValue(0);
  ok = save_screen(root, folder + QStringLiteral("/medicao.png")) && ok;
  if (page) page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
  ok = save_screen(root, folder + QStringLiteral("/medicao-resultados.png")) && ok;
  medicao->print_action()->trigger();
  for (int i = 0; i < 400 && fit->reporting(); ++i) settle(50);
  QFile::remove(record);

  tabs->setCurrentWidget(root->findChild<QWidget*>(QStringLiteral("help_tab")));
  ok = save_screen(root, folder + QStringLiteral("/ajuda.png")) && ok;
  tabs->setCurrentWidget(root->findChild<QWidget*>(QStringLiteral("about_tab")));
  ok = save_screen(root, folder + QStringLiteral("/sobre.png")) && ok;
  return ok ? 0 : 1;
}
