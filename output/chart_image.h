#pragma once
// The chart as the report's image: drawn from a figure on a chart of its own, off screen.

#include <QImage>

#include "output/chart.h"

namespace orvasta {

// `figure` laid out at figure_width_px × figure_height_px and painted at `scale` times that size,
// on white. Runs on the GUI thread, as every Qt Charts drawing does.
QImage render_chart_image(const ChartFigure& figure, int scale);

}  // namespace orvasta
