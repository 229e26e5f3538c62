#pragma once
// The concentration chart of the simulation tab.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <span>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
class QWidget;

namespace orvasta {

// The chart keeps no series of its own, only the run's reduction: at most 4 × chart_columns
// points for the image file and 4 × screen_columns on screen.
struct Chart {
  QChart* fig = nullptr;
  QChartView* chart_view = nullptr;  // object name "canvas"
  QValueAxis* x_axis = nullptr;      // minutes
  QValueAxis* y_axis = nullptr;      // ppm
  QLineSeries* curve = nullptr;      // created by the first draw
  QLineSeries* reference = nullptr;  // created by the first draw
  QList<QPointF> image_curve;        // the curve's points in the image file
};

// The figure's layout size: 8 × 6 inches at 100 logical pixels per inch.
inline constexpr int figure_width_px = 800;
inline constexpr int figure_height_px = 600;
// On screen the chart is shown at a fixed 4:3 size that fits beside the form.
inline constexpr int screen_chart_width_px = 460;
inline constexpr int screen_chart_height_px = 345;

// Creates the empty chart (axes 0 to 1, nothing drawn); its view, of the fixed screen size, has
// `parent` as its parent and is placed by the caller.
Chart create_chart(QWidget* parent);

// Draws one run: the curve of `co2` over minutes 0..n-1, the dashed red outdoor line across the
// whole plot, the axis titles, the title ending in `mode` and the legend; redrawn at once. The
// axes follow from this run's finite values alone, never from an earlier drawing. `co2` is read
// once and not kept.
void draw_chart(Chart& chart, std::span<const double> co2, double co2_external,
                const QString& mode);

// Renders the chart laid out at 800 × 600 and painted at `scale` times that size.
QImage render_chart_image(Chart& chart, int scale);

}  // namespace orvasta
