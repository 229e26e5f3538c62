#pragma once
// The "Medição" tab's charts: the record's CO₂ against the time of day with the outdoor level,
// the ABNT NBR 17037 reference, the fit's window and the fitted curve; under it the residuals.

#include <QChartView>
#include <QList>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "import/logger.h"

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace orvasta {

// A value at a time of the file's clock; `break_before` where the line stops before it.
struct ChartPoint {
  import::LoggerTime time = 0;
  double ppm = 0;
  bool break_before = false;
  bool operator==(const ChartPoint&) const = default;
};

// The record's readings, a break before each that follows a gap longer than three sampling
// steps (by instant, so that a clock change is no gap).
std::vector<ChartPoint> chart_points(const import::LoggerSeries& series);

// The points cut into `columns` equal spans of time between the earliest and the latest, each
// span's lowest and highest point kept in time order (of equal values the earliest), within each
// run between breaks: a line through them draws what the whole series would.
std::vector<std::vector<ChartPoint>> reduce_by_time(std::span<const ChartPoint> points,
                                                    std::size_t columns);

// The earliest and latest time of a record's readings, and their lowest and highest CO₂.
struct RecordExtent {
  import::LoggerTime first = 0;
  import::LoggerTime last = 0;
  double low_ppm = 0;
  double high_ppm = 0;
};
RecordExtent record_extent(const import::LoggerSeries& series);

// reduce_by_time(chart_points(series), columns), without the copy of every reading: a year's
// record is reduced in one pass over its readings. `extent` is the series'.
std::vector<std::vector<ChartPoint>> reduce_record(const import::LoggerSeries& series,
                                                   const RecordExtent& extent, std::size_t columns);

// The chart view that the mouse drags a window across; a plain press and release sets none.
class RecordChartView : public QChartView {
  Q_OBJECT

 public:
  using QChartView::QChartView;

 signals:
  // The span between the press and where the mouse is, in the x axis' values, ascending.
  void dragging(double from, double to);
  void dragged(double from, double to);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool drag_span(QMouseEvent* event, double& from, double& to) const;
  std::optional<QPointF> pressed_at_;
};

class MeasurementChart : public QWidget {
  Q_OBJECT

 public:
  explicit MeasurementChart(QWidget* parent = nullptr);

  // Draws the record's curve in place of the last one, and drops the fit's curve, its residuals
  // and the window.
  void show_record(const import::LoggerSeries& series);
  // The outdoor level's line and the reference 700 ppm above it; none hides both.
  void show_levels(std::optional<double> co2_external_ppm);
  // The fit's window shaded; a missing end is the record's. Neither hides the shading.
  void show_window(std::optional<import::LoggerTime> from, std::optional<import::LoggerTime> to);
  // The fitted curve over the window, and the residuals (measured − modelled) below; each is
  // reduced as the record is.
  void show_fit(std::span<const ChartPoint> curve, std::span<const ChartPoint> residuals);
  void clear_fit();

  RecordChartView* record_view() const { return record_view_; }
  QChartView* residual_view() const { return residual_view_; }
  // The measured curve, a series for each run between breaks.
  const QList<QLineSeries*>& measured() const { return measured_; }
  QLineSeries* outdoor() const { return outdoor_; }
  QLineSeries* reference() const { return reference_; }
  QAreaSeries* window_area() const { return window_; }
  QLineSeries* fitted() const { return fitted_; }
  QScatterSeries* residuals() const { return residuals_; }
  QCategoryAxis* time_axis() const { return x_axis_; }
  // The pixel columns the record's plot has, into which the curves are reduced.
  std::size_t plot_columns() const;
  bool has_record() const { return has_record_; }

 signals:
  // A window dragged across the record's chart, in the file's clock.
  void windowDragged(import::LoggerTime from, import::LoggerTime to);

 private:
  double minutes_of(import::LoggerTime time) const;
  import::LoggerTime time_of(double minutes) const;
  void set_time_axis(QCategoryAxis* axis) const;
  void update_levels_axis();
  void draw_window();
  void take_drag(double from, double to, bool done);

  RecordChartView* record_view_ = nullptr;
  QChartView* residual_view_ = nullptr;
  QCategoryAxis* x_axis_ = nullptr;
  QValueAxis* y_axis_ = nullptr;
  QCategoryAxis* residual_x_axis_ = nullptr;
  QValueAxis* residual_y_axis_ = nullptr;
  QList<QLineSeries*> measured_;
  QLineSeries* outdoor_ = nullptr;
  QLineSeries* reference_ = nullptr;
  QAreaSeries* window_ = nullptr;
  QLineSeries* fitted_ = nullptr;
  QScatterSeries* residuals_ = nullptr;

  bool has_record_ = false;
  import::LoggerTime first_ = 0;  // the earliest and latest time of the record
  import::LoggerTime last_ = 0;
  double low_ppm_ = 0, high_ppm_ = 1;  // of the record and the fitted curve
  std::optional<double> co2_external_ppm_;
  std::optional<std::pair<import::LoggerTime, import::LoggerTime>> window_span_;
};

}  // namespace orvasta
