#pragma once
// The notebook's pages, in the order it shows them. Each tab is a file of its own that defines
// its builder; a new tab is that file and its row here.

#include <array>
#include <string_view>

class QWidget;

namespace orvasta {

class MainWindow;

struct TabPage {
  // UTF-8; the letter after "&" is the tab's access key (Alt and the letter), which the tab bar
  // underlines and leaves out of the name a screen reader says.
  std::string_view caption;
  // Builds the page, named after the tab ("simulation_tab", ...); the notebook then owns it.
  // The window is whole but for its tabs: its actions are there for a tab to take.
  QWidget* (*build)(MainWindow& window);
};

QWidget* build_simulation_tab(MainWindow& window);
QWidget* build_measurement_tab(MainWindow& window);
QWidget* build_help_tab(MainWindow& window);
QWidget* build_about_tab(MainWindow& window);

inline constexpr std::array tab_pages = {
    TabPage{"&Simulação", &build_simulation_tab},
    TabPage{"&Medição", &build_measurement_tab},
    TabPage{"A&juda", &build_help_tab},
    TabPage{"S&obre", &build_about_tab},
};

}  // namespace orvasta
