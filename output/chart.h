#pragma once
// The concentration chart: what a run puts on it, as plain values, and the Qt Charts items that
// show it. The screen (ui/chart_view.h) and the report's image (output/chart_image.h) each build
// their own chart from these.

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>
#include <span>

#include "output/axis_ticks.h"

class QChart;
class QLineSeries;
class QValueAxis;

namespace orvasta {

// The figure's layout size: 8 × 6 inches at 100 logical pixels per inch.
inline constexpr int figure_width_px = 800;
inline constexpr int figure_height_px = 600;
// On screen the chart is shown at a fixed 4:3 size that fits beside the form.
inline constexpr int screen_chart_width_px = 460;
inline constexpr int screen_chart_height_px = 345;

// Everything a drawing shows but the curve's points on screen. Before the first run the chart
// has empty axes from 0 to 1, no series, titles or legend.
struct ChartFigure {
  bool drawn = false;                     // whether a run was drawn
  AxisTicks x_ticks = axis_ticks(0, 1);   // minutes
  AxisTicks y_ticks = axis_ticks(0, 1);   // ppm
  QList<QPointF> curve;                   // at most 4 × chart_columns points, for the image
  std::optional<double> reference_level;  // the outdoor level, when finite
  QString mode;                           // the title's last words
};

// A run reduced for the chart: its figure and the fewer points of the curve on screen.
struct ReducedRun {
  ChartFigure figure;
  QList<QPointF> screen_curve;  // at most 4 × screen_columns points
};

// The curve of `co2` over minutes 0..n-1 with the outdoor level `co2_external`, titled with
// `mode`. The axes follow from this run's finite values alone; `co2` is read once and not kept.
ReducedRun reduce_run(std::span<const double> co2, double co2_external, const QString& mode);

// A QChart and the items a figure sets. The chart owns them; whoever shows the chart owns it.
struct ChartParts {
  QChart* chart = nullptr;           // object name "fig"
  QValueAxis* x_axis = nullptr;      // minutes
  QValueAxis* y_axis = nullptr;      // ppm
  QLineSeries* curve = nullptr;      // created by the first drawn figure
  QLineSeries* reference = nullptr;  // created by the first drawn figure
};

// The empty chart: axes 0 to 1, nothing drawn, no legend.
ChartParts create_chart();

// Sets the axes, the titles and the legend of `figure`, `curve` as the curve's points and the
// dashed red outdoor line across the whole plot. A chart shows one run at a time: the series are
// created once and their points replaced afterwards.
void show_figure(ChartParts& parts, const ChartFigure& figure, const QList<QPointF>& curve);

}  // namespace orvasta
