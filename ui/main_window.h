#pragma once

#include <QMainWindow>
#include <memory>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;

namespace orvasta {

class MeasurementTab;

// The one main window (object name "root"), without a menu bar or a status bar: the header with
// the logo above the notebook, whose pages (ui/tabs.h) it owns for the program's whole life.
// Its parts are reached by their object names ("notebook", "simulation_tab", "logo_label", ...).
//
// The window's commands are actions, so that a menu, a toolbar or another tab can take them:
// "Simular" (Ctrl+Return, Ctrl+Enter on the keypad) and "Imprimir" (Ctrl+P) act while the
// keyboard is on the tab that takes them; closing (Ctrl+Q), "Abrir registro…" (Ctrl+O, which
// shows "Medição") and "Ajuda" (F1, which shows that tab) act anywhere in the window, on every
// system. The tabs and the buttons have access keys too (Alt and the letter their caption
// underlines), as Windows programs do. A file dropped on the window is opened on "Medição".
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Builds every widget once, in start-up order; the caller installs the style (install_style)
  // and Qt's translations before, and shows the window and runs the loop after.
  // logo2.png (and logo2@2x.png for a scaled screen) is read from the working directory; when
  // it is missing or unreadable the copy built into the program is shown instead (ui/logo.h).
  // The window asks for 1000 × 700; on a screen with less room it starts as large as fits, its
  // frame inside the screen's available area (without the taskbar).
  explicit MainWindow(QWidget* parent = nullptr);

  QAction* simulate_action() const { return simulate_; }
  QAction* print_action() const { return print_; }
  QAction* quit_action() const { return quit_; }
  QAction* open_record_action() const { return open_record_; }
  QAction* help_action() const { return help_; }

  MeasurementTab* measurement_tab() const;
  // Shows "Medição" and reads the record at `path`; with `more_given`, says that only this one
  // of the files given was opened.
  void open_record(const QString& path, bool more_given);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The first show fits the window into its screen and gives the logo that screen's resolution.
  void showEvent(QShowEvent* event) override;
  // Files dragged over a text field are the window's too: the field would take their names as
  // text.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_measurement_tab();
  void show_logo_for_screen();

  QAction* simulate_ = nullptr;
  QAction* print_ = nullptr;
  QAction* quit_ = nullptr;
  QAction* open_record_ = nullptr;
  QAction* help_ = nullptr;
  QLabel* logo_label_ = nullptr;
  bool shown_before_ = false;
};

std::unique_ptr<MainWindow> build_main_window();

}  // namespace orvasta
