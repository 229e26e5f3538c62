#pragma once

#include <QWidget>
#include <memory>

#include "ui/simulation_tab.h"

class QFrame;
class QLabel;
class QTabWidget;

namespace orvasta {

// The one main window and what it owns for the program's whole life.
struct MainWindow {
  std::unique_ptr<QWidget> root;
  QFrame* top_frame = nullptr;
  QLabel* logo_label = nullptr;
  QTabWidget* tabs = nullptr;
  SimulationTab* simulation_tab = nullptr;
  QFrame* help_tab = nullptr;
  QFrame* about_tab = nullptr;
};

// Builds every widget once, in start-up order; the caller installs the style (install_style)
// and Qt's translations before, and shows the window and runs the loop after.
// logo2.png is read from the working directory; when it is missing or unreadable the copy
// built into the program is shown instead.
std::unique_ptr<MainWindow> build_main_window();

}  // namespace orvasta
