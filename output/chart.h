#pragma once
// The concentration chart of the simulation tab.

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "model/series.h"

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
class QWidget;

namespace orvasta {

struct Chart {
  QChart* fig = nullptr;
  QChartView* canvas = nullptr;
  QValueAxis* x_axis = nullptr;      // minutes
  QValueAxis* y_axis = nullptr;      // ppm
  QLineSeries* curve = nullptr;      // created by the first draw
  QLineSeries* reference = nullptr;  // created by the first draw
  // The last run's concentration series (ppm), point i at minute i. Kept so the curve can be
  // reduced anew for the screen or for the image file.
  Series co2;
};

// The figure's layout size: 8 × 6 inches at 100 logical pixels per inch.
inline constexpr int figure_width_px = 800;
inline constexpr int figure_height_px = 600;
// On screen the chart is shown at a fixed 4:3 size that fits beside the form.
inline constexpr int screen_chart_width_px = 460;
inline constexpr int screen_chart_height_px = 345;

// Creates the empty chart (axes 0 to 1, nothing drawn) filling `right_frame`.
Chart create_chart(QWidget* right_frame);

// Draws one run: the curve of `co2` over minutes 0..n-1, the dashed red outdoor line across the
// whole plot, the axis titles, the title ending in `mode` and the legend; redrawn at once.
void draw_chart(Chart& chart, Series co2, double co2_external, const QString& mode);

// Renders the chart laid out at 800 × 600 and painted at `scale` times that size.
QImage render_chart_image(Chart& chart, int scale);

}  // namespace orvasta
