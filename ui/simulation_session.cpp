#include "ui/simulation_session.h"

#include <new>

#include "platform/heap.h"
#include "qt_bridge/qt_text.h"

namespace orvasta {

SimulationSession::SimulationSession(QObject* parent)
    : QObject(parent),
      results_text_(QString::fromUtf8("Os resultados aparecerão aqui após a simulação.")) {}

void SimulationSession::simulate(const PerField<QString>& texts, SimulationMode mode, bool ac_on) {
  FieldTexts typed;
  for (const Field field : all_fields) typed[field] = to_std_string(texts[field]);
  auto parsed = parse_inputs(typed, mode, ac_on);
  if (const auto* error = std::get_if<ScenarioError>(&parsed)) {
    set_results_text(to_qstring(error->message));
    emit refused(error->field);
    return;
  }
  // The last run's series goes before the new one is made.
  last_run_.reset();
  const ScenarioInputs& inputs = std::get<ScenarioInputs>(parsed);
  if (const auto refusal = check_runnable(inputs)) {
    set_results_text(to_qstring(refusal->message));
    emit refused(std::nullopt);
    platform::return_freed_memory();
    return;
  }
  try {
    last_run_.emplace(SimulationRun{texts, mode, ac_on, inputs, run_model(inputs), {}});
    last_run_->results_text = QString::fromStdString(format_result_text(inputs, last_run_->result));
    set_results_text(last_run_->results_text);
  } catch (const std::bad_alloc&) {
    // A run longer than the memory holds: the window goes on, with the chart it had.
    out_of_memory(inputs.minutes);
    platform::return_freed_memory();
    return;
  }
  // The results text is in place before the chart is redrawn.
  emit ran(*last_run_);
  platform::return_freed_memory();
}

bool SimulationSession::shows_run_of(const PerField<QString>& texts, SimulationMode mode,
                                     bool ac_on) const {
  if (!last_run_) return false;
  const SimulationRun& run = *last_run_;
  // The text after the run's own is report lines, each on a line of its own.
  return run.texts.items == texts.items && run.mode == mode && run.ac_on == ac_on &&
         results_text_.startsWith(run.results_text) &&
         (results_text_.size() == run.results_text.size() ||
          results_text_[run.results_text.size()] == QLatin1Char('\n'));
}

void SimulationSession::run_not_shown() {
  if (!last_run_) return;
  const std::int64_t minutes = last_run_->inputs.minutes;
  out_of_memory(minutes);
}

void SimulationSession::add_report_line(const QString& line) {
  set_results_text(results_text_ + QLatin1Char('\n') + line);
}

void SimulationSession::out_of_memory(std::int64_t minutes) {
  last_run_.reset();
  set_results_text(QString::fromUtf8("Erro: memória insuficiente para simular %1 minutos.")
                       .arg(static_cast<qlonglong>(minutes)));
}

void SimulationSession::set_results_text(const QString& text) {
  results_text_ = text;
  emit resultsTextChanged(results_text_);
}

}  // namespace orvasta
