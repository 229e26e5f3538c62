#pragma once
// The "Simulação" tab: the form, the mode box with its buttons, the results box, the chart
// column with its chart, and the two handlers, "Simular" and "Imprimir".

#include <QFrame>
#include <QString>

#include "model/fields.h"
#include "model/inputs.h"
#include "ui/scrollable_page.h"

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvasta {

class ChartView;

// Built with the form's default texts, "Acúmulo" selected, the air-conditioning off and the
// chart empty. The tab keeps the results box's whole text itself (the last run's text or
// message, then a line per report since); the box only shows it, and each report copies it.
class SimulationTab : public QFrame {
  Q_OBJECT

 public:
  explicit SimulationTab(QWidget* parent = nullptr);

  const QString& results_text() const { return results_text_; }
  SimulationMode checked_mode() const;

  const ScrollablePage& page() const { return page_; }
  QFrame* left_frame() const { return left_frame_; }
  QLineEdit* entry(Field field) const { return entries_[field]; }
  QPushButton* simulate_button() const { return simulate_button_; }
  QPushButton* print_button() const { return print_button_; }
  QLabel* results_label() const { return results_label_; }
  ChartView* chart_view() const { return chart_view_; }

 public slots:
  // Reads the form, runs the model, shows the results text and redraws the chart; a refused
  // text or a scenario that cannot run only replaces the results text.
  void simulate();
  // Writes the report of what the tab shows and appends a line naming the outcome.
  void print_to_pdf();

 private:
  void build_form(QGridLayout* form);
  void build_mode_box(QGridLayout* form);
  void build_results_box(QGridLayout* form);
  void set_results_text(const QString& text);
  // A press of "Simular" or "Imprimir", by the button, Enter in a field or a shortcut.
  void press_simulate();
  void press_print();
  // Marks the field that did not read (focus, a red frame and the reason for screen readers)
  // until its text changes.
  void mark_refused(Field field);
  void clear_refused();
  // Scrolls the tab as little as needed to bring the results text's last line into view.
  void show_results_end();

  ScrollablePage page_;
  QFrame* left_frame_ = nullptr;             // the form column
  QFrame* right_frame_ = nullptr;            // the chart column
  PerField<QLineEdit*> entries_{};           // in form order
  QButtonGroup* simulation_mode_ = nullptr;  // each button's id is its SimulationMode
  QCheckBox* ac_check_ = nullptr;
  QPushButton* simulate_button_ = nullptr;
  QPushButton* print_button_ = nullptr;
  QLabel* results_label_ = nullptr;
  ChartView* chart_view_ = nullptr;
  QString results_text_;
  QLineEdit* refused_entry_ = nullptr;
};

}  // namespace orvasta
