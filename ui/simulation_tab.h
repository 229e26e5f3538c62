#pragma once
// The "Simulação" tab: the form, the mode box with its buttons, the results box and the chart
// column with its chart, wired to the session that holds what they show and to the reports.

#include <QFrame>
#include <QString>
#include <optional>

#include "model/fields.h"
#include "model/inputs.h"
#include "ui/scrollable_page.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvasta {

class ChartView;
class ReportController;
class SimulationSession;
struct SimulationRun;

// Built with the form's default texts, "Acúmulo" selected, the air-conditioning off and the
// chart empty. The results box shows the session's results text (the last run's text or
// message, then a line per report since); each report copies it.
//
// "Simular" is a press of the button, Enter in a field or the simulate action's keys while the
// keyboard is on the tab; "Imprimir" the button or the print action's keys. Presses made while
// a report is written wait for it (ReportController).
class SimulationTab : public QFrame {
  Q_OBJECT

 public:
  // The tab takes the two actions: it adds them to itself, so that their keys act while the
  // keyboard is on it, and its buttons trigger them. `window`: closing it finishes the reports.
  SimulationTab(QAction* simulate_action, QAction* print_action, QWidget* window,
                QWidget* parent = nullptr);

  SimulationSession& session() const { return *session_; }
  ReportController& reports() const { return *reports_; }

  // Gives the keyboard to the form's first field, now or when the window shows.
  void focus_first_field();

  // The form's entry of a field, and whether "Ar-condicionado ligado" is ticked: what another
  // tab reads and writes of the form.
  QLineEdit* entry(Field field) const { return entries_[field]; }
  bool ac_checked() const;

 public slots:
  // Hands the form to the session, which runs the model; the results box and the chart follow
  // it. A press made while a report is written waits for it.
  void simulate();
  // Writes the report of the last run and, once it is written, appends a line naming the
  // outcome (ReportController::reportFinished follows). Where the form, the mode, the
  // air-conditioning or the results box are not the last run's, or no run was made yet, it runs
  // them first as Simular does; a refused run writes no report.
  void print_to_pdf();

 private:
  SimulationMode checked_mode() const;
  PerField<QString> form_texts() const;
  void build_form(QGridLayout* form);
  void build_mode_box(QGridLayout* form);
  void build_results_box(QGridLayout* form);
  // A press of "Simular", by the button, Enter in a field or a shortcut.
  void press_simulate();
  // What such a press does once no report holds it back: the run, the results' end in view, the
  // field that did not read given the keyboard.
  void run_as_pressed();
  void show_run(const SimulationRun& run);
  void show_refusal(std::optional<Field> field);
  // Marks the field that did not read (focus, a red frame and the reason for screen readers)
  // until its text changes.
  void mark_refused(Field field);
  void clear_refused();
  // Scrolls the tab as little as needed to bring the results text's last line into view.
  void show_results_end();

  SimulationSession* session_ = nullptr;
  ReportController* reports_ = nullptr;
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
  QLineEdit* refused_entry_ = nullptr;
};

}  // namespace orvasta
