#pragma once

#include <QWidget>
#include <memory>

namespace orvasta {

// The one main window: the root widget owns every other for the program's whole life. Its
// parts are reached by their object names ("notebook", "simulation_tab", "logo_label", ...).
struct MainWindow {
  std::unique_ptr<QWidget> root;
};

// Builds every widget once, in start-up order; the caller installs the style (install_style)
// and Qt's translations before, and shows the window and runs the loop after.
// logo2.png is read from the working directory; when it is missing or unreadable the copy
// built into the program is shown instead.
std::unique_ptr<MainWindow> build_main_window();

}  // namespace orvasta
