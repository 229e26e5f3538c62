#pragma once
// The fit of the record the "Medição" tab shows, as "Ajustar" asks for it: the controls read
// into a request (with the tab's own names in what does not read), the fit on a thread of its
// own, its lines in the results box and its curve on the chart. "Usar na simulação" and the
// measurement report take the last fit.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "import/logger_file.h"
#include "import/measurement.h"
#include "output/report_job.h"
#include "ui/measurement_chart.h"
#include "ui/measurement_tab.h"

class QTimer;

namespace orvasta {

class BusyCursor;
class SimulationTab;

// The controls as a fit takes them, or the whole "Erro: ..." sentence of the first that does
// not read (named as the tab labels it).
std::variant<import::MeasurementRequest, QString> measurement_request(
    const MeasurementSettings& settings);

// The tab's names for what a refusal points to.
inline constexpr import::RefusalWords measurement_tab_words{
    .window_hint = "; indique a janela em De e Até, ou arraste sobre o gráfico",
    .occupants_and_volume = "Ocupantes e Volume (m³)"};

// The fit's curve (or, with `residuals`, measured − modelled) at each reading of its window, as
// the chart takes it: a break after each gap of the record.
std::vector<ChartPoint> fitted_points(const import::Measurement& measurement, bool residuals);

// A fit as the results show it.
struct FitShown {
  std::shared_ptr<const import::LoggerFile> record;
  MeasurementSettings settings;
  std::optional<import::Measurement> measurement;  // none: refused
  QString text;                                    // its lines, or the refusal
};

class MeasurementFit : public QObject {
  Q_OBJECT

 public:
  // `simulation`: where "Usar na simulação" writes; `show_simulation` brings that tab to the
  // front.
  MeasurementFit(MeasurementTab& tab, SimulationTab* simulation,
                 std::function<void()> show_simulation);
  ~MeasurementFit() override;  // waits for a fit under way

  // "Ajustar": fits the record as the controls are now. A fit under way is let finish and its
  // result dropped.
  void fit();
  bool fitting() const;
  // Waits for a fit under way and shows it.
  void wait();
  // The last fit shown; none before the first.
  const std::optional<FitShown>& last() const { return last_; }
  // Whether the last fit shown succeeded and is of the record and the controls as they are now.
  bool shows_current_fit() const;

  // "Usar na simulação": the last fit's ACH base and outdoor level into the simulation's form.
  void use_in_simulation();

  // "Imprimir medição": the report of the fit the results show. Where the record or a control
  // changed since the last fit, or none succeeded yet, it fits first, and a refused fit writes
  // nothing. The report is written on a thread of its own; its line then goes to the results.
  void print();
  bool reporting() const { return reporting_; }
  // Returns once the report in progress, if any, is written and its line shown.
  void finish_report();

 signals:
  void fitShown(bool succeeded);
  // A report's line is in the results box.
  void reportFinished();

 private:
  struct Job;
  void look();
  void show(const std::shared_ptr<Job>& job);

  MeasurementTab& tab_;
  SimulationTab* simulation_;
  std::function<void()> show_simulation_;
  std::shared_ptr<Job> current_;
  std::vector<std::shared_ptr<Job>> dropped_;
  QTimer* timer_ = nullptr;
  std::unique_ptr<BusyCursor> busy_;
  void write_report();
  void report_written(ReportOutcome outcome);

  std::optional<FitShown> last_;
  qsizetype shown_at_ = 0;  // where the last fit's text starts in the results box
  bool print_after_fit_ = false;
  ReportJob report_;
  bool reporting_ = false;
  std::unique_ptr<BusyCursor> report_busy_;
};

}  // namespace orvasta
