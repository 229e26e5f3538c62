#include <QApplication>
#include <cstdio>

#include "orvasta/version.h"
#include "platform/process.h"
#include "platform/threads.h"
#include "ui/main_window.h"
#include "ui/style.h"
#include "ui/translations.h"

int main(int argc, char* argv[]) {
  // Without a graphical session Qt would end with advice to reinstall the program; this says
  // what is missing instead. Only where a session is named by these variables (X11, Wayland).
  if (ORVASTA_SESSION_FROM_ENVIRONMENT && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    std::fputs(
        "orvasta: nenhuma sessão gráfica encontrada (DISPLAY ou WAYLAND_DISPLAY); o OrvASTA "
        "precisa de uma tela.\n",
        stderr);
    return 1;
  }
  // One heap for every thread: the reports' thread allocates from the window's, which gives a
  // report's memory back after it; a heap of its own would keep several megabytes of it.
  // The program takes no options, only a record to open ("Abrir com"): Qt is handed the
  // program's name alone, so its own command-line options (-reverse, -stylesheet, ...) do
  // nothing. Its environment variables still apply.
  orvasta::platform::bound_thread_heaps(1);
  const std::vector<std::string> files = orvasta::platform::arguments(argc, argv);
  int qt_argc = 1;
  char* qt_argv[] = {argc > 0 ? argv[0] : const_cast<char*>("orvasta"), nullptr};
  QApplication app(qt_argc, qt_argv);
  QApplication::setApplicationName(QStringLiteral("OrvASTA"));
  QApplication::setApplicationVersion(QStringLiteral(ORVASTA_VERSION));
  QApplication::setOrganizationName(QStringLiteral("OrvASTA"));
  QApplication::setOrganizationDomain(QStringLiteral("example.org"));
  QGuiApplication::setDesktopFileName(QStringLiteral(ORVASTA_APP_ID));

  // Both before the window is built: its widgets take their texts, fonts and colours then.
  orvasta::install_style(app);
  orvasta::install_qt_translations(app);
  const auto window = orvasta::build_main_window();
  if (!files.empty()) window->open_record(QString::fromStdString(files.front()), files.size() > 1);
  window->show();
  return app.exec();
}
