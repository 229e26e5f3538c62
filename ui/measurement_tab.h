#pragma once
// The "Medição" tab: a logger's record opened, read on a thread, drawn and described, and the
// controls of its fit, whose state the fit reads as it is at the moment of each press.

#include <QFrame>
#include <QString>
#include <memory>
#include <optional>
#include <span>

#include "import/logger_file.h"
#include "model/fit.h"
#include "ui/measurement_chart.h"
#include "ui/scrollable_page.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvasta {

class RecordReader;
struct RecordRead;

// Every control of the fit as it stands: the texts as typed (a field read later tells its own
// refusal), empty where nothing is given.
struct MeasurementSettings {
  FitMethod method = FitMethod::decay;
  bool fit_generation = false;  // "Ajustar a geração", with the mass balance
  QString occupants;
  QString volume_m3;
  QString co2_rate_l_per_h;
  bool co2_external_automatic = true;
  QString co2_external_ppm;
  QString from;  // "De": an ISO time or a time of day, as ajuste --de takes it
  QString to;    // "Até"
  // The columns and the date format the record is read with; none where automatic.
  import::LoggerRequest request;
};

// Built without a record: the chart empty, "Decaimento" chosen, "automático" on. A record comes
// from open_record() (the button, the window's open action, a drop, the command line); while it
// is read the window keeps answering and a newer one drops it.
class MeasurementTab : public QFrame {
  Q_OBJECT

 public:
  explicit MeasurementTab(QWidget* parent = nullptr);
  ~MeasurementTab() override;

  // Opens the file dialog; the file chosen is read. Returns at once.
  void choose_record();
  // Reads `path` in place of the record shown, with the columns chosen set back to automatic;
  // a read under way is dropped.
  void open_record(const QString& path);
  // Appends lines to the results box, below what it shows.
  void append_results(const QString& lines);
  QString results_text() const;

  MeasurementSettings settings() const;
  // The record shown (none before the first read), its file's name and path.
  const std::shared_ptr<const import::LoggerFile>& record() const { return record_; }
  const QString& record_name() const { return record_name_; }
  const QString& record_path() const { return record_path_; }
  bool reading() const;

  // A fit's picture: its curve and its residuals over the window, and the outdoor level it used,
  // which the level lines and, with "automático", the field then show.
  void show_fit(std::span<const ChartPoint> curve, std::span<const ChartPoint> residuals,
                double co2_external_ppm);
  MeasurementChart* chart() const { return chart_; }
  // The window a fit took, on the record's clock: an automatic one is shown as the placeholder
  // text of "De" and "Até", which stay empty.
  void show_fitted_window(import::LoggerTime from, import::LoggerTime to, bool automatic);
  // "Usar na simulação" and "Imprimir medição" enabled or not.
  void set_fit_available(bool use_in_simulation, bool print);
  // "Imprimir medição" (Ctrl+Shift+P while the keyboard is on the tab); disabled until wired.
  QAction* print_action() const { return print_action_; }

  // Gives the keyboard to the tab's first control.
  void focus_first_control();

 signals:
  // "Ajustar" pressed: by the button or Enter in a field of the tab.
  void fitRequested();
  // A record was read and is shown.
  void recordRead();
  // "Usar na simulação" pressed.
  void useRequested();

 private:
  void build_controls(QGridLayout* form);
  void build_file_box(QGridLayout* form, int row);
  void build_results_box();
  void read_again();
  void show_read(const std::shared_ptr<const RecordRead>& read);
  void show_progress(const QString& name, quint64 readings);
  void fill_columns(const QStringList& columns);
  void update_outdoor_lines();
  void update_window();
  void set_window_fields(import::LoggerTime from, import::LoggerTime to);
  // A bound as the "De" and "Até" fields show it; a record is shown.
  QString bound_text(import::LoggerTime time) const;
  import::LoggerRequest request() const;
  void show_results_end();

  ScrollablePage page_;
  QFrame* left_frame_ = nullptr;
  RecordReader* reader_ = nullptr;
  QPushButton* open_button_ = nullptr;
  QLabel* record_label_ = nullptr;
  QButtonGroup* method_ = nullptr;
  QCheckBox* fit_generation_check_ = nullptr;
  QLineEdit* occupants_entry_ = nullptr;
  QLineEdit* volume_entry_ = nullptr;
  QLineEdit* co2_rate_entry_ = nullptr;
  QLineEdit* co2_external_entry_ = nullptr;
  QCheckBox* co2_external_auto_check_ = nullptr;
  QLineEdit* from_entry_ = nullptr;
  QLineEdit* to_entry_ = nullptr;
  QComboBox* time_column_combo_ = nullptr;
  QComboBox* co2_column_combo_ = nullptr;
  QLineEdit* date_format_entry_ = nullptr;
  QPushButton* fit_button_ = nullptr;
  QPushButton* use_button_ = nullptr;
  QPushButton* print_button_ = nullptr;
  QAction* print_action_ = nullptr;
  QLabel* results_label_ = nullptr;
  MeasurementChart* chart_ = nullptr;

  std::shared_ptr<const import::LoggerFile> record_;
  QString record_name_;
  QString record_path_;
  // The date format the record shown was read with, so that only a change re-reads it.
  QString read_date_format_;
  bool filling_columns_ = false;
  // Whether the read under way is of a record newly opened, whose columns the lists then show.
  bool opening_ = false;
};

// "Registro: <name> — <n> leituras, de <first> a <last>, a cada <sampling>".
QString record_line(const QString& name, const import::LoggerFile& file);
// A sampling interval as "2 min", "30 s" or "2 min 30 s".
QString sampling_text(import::LoggerTime step_ms);

}  // namespace orvasta
