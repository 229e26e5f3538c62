#pragma once
// The "Simulação" tab: the form, the mode box with its buttons, the results box, the chart
// column with its chart, and the two handlers, "Simular" and "Imprimir".

#include <QFrame>
#include <QString>
#include <deque>
#include <optional>

#include "model/fields.h"
#include "model/inputs.h"
#include "output/chart_image.h"
#include "output/report_job.h"
#include "ui/busy_cursor.h"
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
//
// A report is written on a thread of its own once its chart image is drawn: the window goes on
// answering meanwhile, under the busy pointer. Presses of "Simular" and "Imprimir" made while a
// report is written wait, in order, until it is done; each then reads the form and the results
// text as they are when it runs, so the results box, the chart and the reports never mix two
// runs. Closing the window finishes the report in progress and drops the presses waiting.
class SimulationTab : public QFrame {
  Q_OBJECT

 public:
  explicit SimulationTab(QWidget* parent = nullptr);
  ~SimulationTab() override;

  // A report is being written (and presses may be waiting behind it).
  bool reporting() const { return reporting_; }

  // Gives the keyboard to the form's first field, now or when the window shows.
  void focus_first_field();

 public slots:
  // Reads the form, runs the model, shows the results text and redraws the chart; a refused
  // text or a scenario that cannot run only replaces the results text.
  void simulate();
  // Writes the report of what the tab shows and, once it is written, appends a line naming the
  // outcome (reportFinished follows).
  void print_to_pdf();

 signals:
  // A report's line is in the results text; the presses that waited for it run right after.
  void reportFinished();

 protected:
  // Watches the window the tab stands in: its closing finishes the report in progress.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Press { simulate, print };

  SimulationMode checked_mode() const;
  void build_form(QGridLayout* form);
  void build_mode_box(QGridLayout* form);
  void build_results_box(QGridLayout* form);
  void set_results_text(const QString& text);
  // A press of "Simular", by the button, Enter in a field or a shortcut.
  void press_simulate();
  // True when `press` has to wait for the report in progress: it is then queued.
  bool queued_behind_report(Press press);
  // Draws the next band of the report's chart image, hands the image over once it is complete
  // and then lets its scene go; one step a turn of the event loop, so that the window answers
  // in between.
  void draw_chart_band();
  void report_written(ReportOutcome outcome);
  // Finishes the report in progress at once, its line included, and drops the waiting presses.
  void finish_reports();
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
  ReportJob report_;
  std::optional<ChartImageDrawing> chart_drawing_;  // the report's chart image, until drawn
  bool reporting_ = false;
  std::optional<BusyCursor> busy_cursor_;  // while a report is written
  std::deque<Press> waiting_;              // pressed while a report is written, in order
};

}  // namespace orvasta
