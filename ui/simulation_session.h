#pragma once
// What the "Simulação" tab shows, without its widgets: the last run and the results text.

#include <QObject>
#include <QString>
#include <optional>

#include "model/fields.h"
#include "model/inputs.h"
#include "model/scenario.h"

namespace orvasta {

// A run that succeeded: the form as it was read and what the model made of it.
struct SimulationRun {
  PerField<QString> texts;
  SimulationMode mode = SimulationMode::acumulo;
  bool ac_on = false;
  ScenarioInputs inputs;
  SimulationResult result;
  QString results_text;  // as the run wrote it, before any report's line
};

// The results text starts as the placeholder; a run or a refusal replaces it, and a report
// appends its line. The last run is kept until a new press's texts read: it is released before
// the new run is made, so that no two runs' series are ever held at once.
class SimulationSession : public QObject {
  Q_OBJECT

 public:
  explicit SimulationSession(QObject* parent = nullptr);

  const QString& results_text() const { return results_text_; }
  // The last run that succeeded, or null (none yet, or released by a later press).
  const SimulationRun* last_run() const { return last_run_ ? &*last_run_ : nullptr; }

  // Whether the results text is still the last run's (followed by report lines, if any), and
  // that run was made of these texts and choices: a report of them would be of one run.
  bool shows_run_of(const PerField<QString>& texts, SimulationMode mode, bool ac_on) const;

  // Reads the texts and runs the model. In order: the results text (resultsTextChanged), then
  // ran or refused.
  void simulate(const PerField<QString>& texts, SimulationMode mode, bool ac_on);
  // The run could not be shown for want of memory: it is released and the results text says so,
  // as when the run itself could not be made.
  void run_not_shown();
  // A report's line, below the text it copied.
  void add_report_line(const QString& line);

 signals:
  void resultsTextChanged(const QString& text);
  // `run` stays valid until the next press's texts read.
  void ran(const orvasta::SimulationRun& run);
  // A text did not read (`field` is the first one in the form that did not) or the scenario
  // cannot run (no field); the results text holds the message.
  void refused(std::optional<orvasta::Field> field);

 private:
  void set_results_text(const QString& text);
  void out_of_memory(std::int64_t minutes);

  QString results_text_;
  std::optional<SimulationRun> last_run_;
};

}  // namespace orvasta
