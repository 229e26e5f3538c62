#pragma once
// The concentration chart on the simulation tab.

#include <QChartView>
#include <QString>
#include <span>

#include "output/chart.h"

namespace orvasta {

// The chart's view, of the fixed screen size (object name "canvas"), empty until the first run.
// It keeps no series of its own, only the run's reduction: the figure, whose 4 × chart_columns
// points the report's image draws, and 4 × screen_columns of them on screen.
class ChartView : public QChartView {
  Q_OBJECT

 public:
  explicit ChartView(QWidget* parent = nullptr);

  // Draws one run: the curve of `co2` over minutes 0..n-1, the dashed red outdoor line across
  // the whole plot, the axis titles, the title ending in `mode` and the legend; redrawn at once.
  // The axes follow from this run's finite values alone, never from an earlier drawing. `co2`
  // is read once and not kept.
  void draw(std::span<const double> co2, double co2_external, const QString& mode);

  // What the chart shows, from which the report's image is drawn (render_chart_image).
  const ChartFigure& figure() const { return figure_; }

  QValueAxis* x_axis() const { return parts_.x_axis; }
  QValueAxis* y_axis() const { return parts_.y_axis; }
  QLineSeries* curve() const { return parts_.curve; }          // null before the first run
  QLineSeries* reference() const { return parts_.reference; }  // null before the first run

 private:
  ChartView(ChartParts parts, QWidget* parent);

  ChartParts parts_;
  ChartFigure figure_;
};

}  // namespace orvasta
