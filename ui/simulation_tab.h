#pragma once
// The "Simulação" tab: the form, the mode box with its buttons, the results box and the chart
// column, and the two button handlers.

#include <QString>

#include "model/fields.h"
#include "model/scenario.h"
#include "ui/scrollable_page.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace orvasta {

class ChartView;

struct SimulationTab {
  ScrollablePage page;
  QFrame* left_frame = nullptr;             // the form column
  QFrame* right_frame = nullptr;            // the chart column
  QGridLayout* right_grid = nullptr;        // its layout, where the chart view goes
  PerField<QLineEdit*> entries{};           // in form order
  QButtonGroup* simulation_mode = nullptr;  // each button's id is its SimulationMode
  QRadioButton* acumulo_button = nullptr;
  QRadioButton* dispersao_button = nullptr;
  QCheckBox* ac_check = nullptr;
  QPushButton* simulate_button = nullptr;
  QPushButton* print_button = nullptr;
  QLabel* results_label = nullptr;
};

// Builds the tab into `simulation_tab` (a tab page without a layout) with the default texts,
// "Acúmulo" selected and the air-conditioning off. The chart column stays empty.
SimulationTab create_simulation_tab(QWidget* simulation_tab);

// The selected mode.
SimulationMode checked_mode(const SimulationTab& tab);

// Names the chart view for screen readers, and describes it as showing no run yet.
void name_chart_view(ChartView& chart);

// "Simular": reads the form, runs the model, shows the results text and redraws the chart; a
// refused text or a scenario that cannot run only replaces the results box's text.
void simulate(SimulationTab& tab, ChartView& chart);

// "Imprimir": writes the report of what the tab shows and appends a line naming the outcome.
void print_to_pdf(SimulationTab& tab, const ChartView& chart);

// Scrolls the tab as little as needed to bring the results text's last line into view.
void show_results_end(const SimulationTab& tab);

}  // namespace orvasta
