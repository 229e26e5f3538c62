#include "output/chart.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "output/decimation.h"

namespace orvasta {
namespace {

constexpr double largest = std::numeric_limits<double>::max();
// At most this many intervals between ticks: seven labels of "1000000" still fit side by side
// under the plot on screen.
constexpr int max_intervals = 6;

struct AxisTicks {
  double min = 0, max = 1;
  int count = 2;  // ticks, both ends included
  QString label_format;
};

// The printf format that tells ticks `step` apart on an axis reaching `magnitude`: fixed decimals
// in the ordinary range, otherwise scientific notation with as many digits as the step needs.
QString label_format(double magnitude, double step) {
  const int step_exponent = static_cast<int>(std::floor(std::log10(step)));
  // A step of 2.5 × 10^e needs one digit more than its power of ten.
  const double mantissa = step / std::pow(10.0, step_exponent);
  const int extra = std::abs(mantissa - std::round(mantissa)) > 1e-6 ? 1 : 0;
  if (magnitude < 1e7 && step >= 1e-4) {
    return QStringLiteral("%.%1f").arg(std::max(0, extra - step_exponent));
  }
  const int exponent = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
  return QStringLiteral("%.%1e").arg(std::clamp(exponent - step_exponent + extra, 1, 15));
}

// Round ticks at 1, 2, 2.5 or 5 times a power of ten covering [low, high], from these two values
// alone. Ranges without distinct ticks are widened, ranges wider than a double can span are cut,
// so every tick and the span between the ends are finite.
AxisTicks axis_ticks(double low, double high) {
  const double magnitude = std::max(std::abs(low), std::abs(high));
  // Flat, or so narrow that its ticks would round together or be subnormal: some room around.
  if (!(high - low >= std::max(magnitude * 1e-9, 1e-300))) {
    const double centre = low / 2 + high / 2;
    const double pad = std::max(std::abs(centre) * 0.05, 1.0);
    low = centre - pad;
    high = centre + pad;
    // Near the ends of the double range the room goes where there is space for it.
    if (!std::isfinite(high)) high = centre, low = centre - 2 * pad;
    if (!std::isfinite(low)) low = centre, high = centre + 2 * pad;
  }
  if (!std::isfinite(high - low)) {
    low = std::max(low, -largest / 4);
    high = std::min(high, largest / 4);
  }
  // Divided before subtracting, so that the raw step is finite for any finite ends.
  const double raw_step = high / max_intervals - low / max_intervals;
  const double power = std::pow(10.0, std::floor(std::log10(raw_step)));
  for (const double scale : {1.0, 10.0, 100.0}) {
    for (const double mantissa : {1.0, 2.0, 2.5, 5.0}) {
      const double step = mantissa * power * scale;
      if (!std::isfinite(step)) break;
      if (step < raw_step * (1 - 1e-9)) continue;
      // A data end within rounding of a tick counts as on it.
      const double first = std::floor(low / step + 1e-9);
      const double last = std::ceil(high / step - 1e-9);
      const double intervals = last - first;
      if (intervals > max_intervals) continue;
      AxisTicks ticks;
      ticks.min = first * step + 0.0;  // + 0.0: never a label "-0"
      ticks.max = last * step + 0.0;
      // The axis labels tick i as min + i × (max − min) / intervals, so that product must be
      // finite too; a larger step has fewer intervals.
      if (!std::isfinite(ticks.min) || !std::isfinite(ticks.max) ||
          !std::isfinite(intervals * (ticks.max - ticks.min))) {
        continue;
      }
      ticks.count = static_cast<int>(intervals) + 1;
      ticks.label_format = label_format(std::max(std::abs(ticks.min), std::abs(ticks.max)), step);
      return ticks;
    }
  }
  // No round ticks fit below the largest double: the ends themselves, as many ticks between
  // them as the labels' arithmetic allows.
  int intervals = max_intervals;
  while (intervals > 1 && !std::isfinite(intervals * (high - low))) --intervals;
  AxisTicks ticks{low, high, intervals + 1, {}};
  ticks.label_format = label_format(std::max(std::abs(low), std::abs(high)),
                                    (high / intervals - low / intervals) / 10);
  return ticks;
}

QList<QPointF> points_of(std::span<const double> co2, const std::vector<std::size_t>& kept) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(kept.size()));
  for (const std::size_t i : kept) points.append(QPointF(static_cast<double>(i), co2[i]));
  return points;
}

void set_axis(QValueAxis* axis, double low, double high) {
  const AxisTicks ticks = axis_ticks(low, high);
  axis->setRange(ticks.min, ticks.max);
  axis->setTickCount(ticks.count);
  axis->setLabelFormat(ticks.label_format);
}

}  // namespace

Chart create_chart(QWidget* parent) {
  Chart chart;
  chart.fig = new QChart;
  chart.fig->setObjectName(QStringLiteral("fig"));
  chart.fig->legend()->hide();
  chart.x_axis = new QValueAxis(chart.fig);
  chart.y_axis = new QValueAxis(chart.fig);
  chart.x_axis->setObjectName(QStringLiteral("x_axis"));
  chart.y_axis->setObjectName(QStringLiteral("y_axis"));
  // Axis titles in a plain, smaller face so the vertical one fits beside the plot on screen.
  QFont title_font = chart.x_axis->titleFont();
  title_font.setBold(false);
  title_font.setPointSizeF(8);
  chart.x_axis->setTitleFont(title_font);
  chart.y_axis->setTitleFont(title_font);
  set_axis(chart.x_axis, 0, 1);
  set_axis(chart.y_axis, 0, 1);
  chart.fig->addAxis(chart.x_axis, Qt::AlignBottom);
  chart.fig->addAxis(chart.y_axis, Qt::AlignLeft);

  chart.chart_view = new QChartView(chart.fig, parent);
  chart.chart_view->setObjectName(QStringLiteral("canvas"));
  chart.chart_view->setRenderHint(QPainter::Antialiasing);
  chart.chart_view->setFixedSize(screen_chart_width_px, screen_chart_height_px);
  return chart;
}

void draw_chart(Chart& chart, std::span<const double> co2, double co2_external,
                const QString& mode) {
  if (!chart.curve) {
    // Created once; later runs replace their points, so there is only ever one of each. The
    // curve is added first so the legend lists it first.
    chart.curve = new QLineSeries(chart.fig);
    chart.curve->setObjectName(QStringLiteral("curve"));
    chart.reference = new QLineSeries(chart.fig);
    chart.reference->setObjectName(QStringLiteral("reference"));
    chart.curve->setName(QString::fromUtf8("Concentração de CO₂ (ppm)"));
    chart.reference->setName(QString::fromUtf8("CO₂ externo (ppm)"));
    QPen dashed(QColor(Qt::red));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidthF(1.5);
    chart.reference->setPen(dashed);
    for (QLineSeries* series : {chart.curve, chart.reference}) {
      chart.fig->addSeries(series);
      series->attachAxis(chart.x_axis);
      series->attachAxis(chart.y_axis);
    }
  }

  // One pass gives the image's points and the vertical range; the screen's fewer points are
  // merged from those, without another pass over the series.
  const SeriesReduction reduction = reduce_series(co2, chart_columns);
  const std::vector<std::size_t> screen = coarsen(co2, reduction.indices, screen_columns);
  // A series without a finite value shows the empty chart's axes.
  double last_minute = 1, low = 0, high = 1;
  if (reduction.has_finite()) {
    last_minute = static_cast<double>(co2.size() - 1);
    low = reduction.low;
    high = reduction.high;
    // The outdoor level is taken in unless the range would then pass the largest double.
    if (std::isfinite(co2_external) &&
        std::isfinite(std::max(high, co2_external) - std::min(low, co2_external))) {
      low = std::min(low, co2_external);
      high = std::max(high, co2_external);
    }
  }
  set_axis(chart.x_axis, 0, last_minute);
  set_axis(chart.y_axis, low, high);

  chart.image_curve = points_of(co2, reduction.indices);
  chart.curve->replace(points_of(co2, screen));
  // The reference line spans the final horizontal range, the whole plot width.
  if (std::isfinite(co2_external)) {
    chart.reference->replace(
        QList<QPointF>{{chart.x_axis->min(), co2_external}, {chart.x_axis->max(), co2_external}});
  } else {
    chart.reference->clear();
  }

  chart.x_axis->setTitleText(QStringLiteral("Tempo (minutos)"));
  chart.y_axis->setTitleText(QString::fromUtf8("Concentração de CO₂ (ppm)"));
  chart.fig->setTitle(QString::fromUtf8("Simulação de Concentração de CO₂ - ") + mode);
  chart.fig->legend()->show();
  // Redrawn now, before the handler returns: the chart's layout (titles, legend, tick labels)
  // would otherwise wait for the event loop. Only the chart's own layout requests are sent.
  QCoreApplication::sendPostedEvents(chart.fig, QEvent::LayoutRequest);
  chart.chart_view->viewport()->repaint();
}

QImage render_chart_image(Chart& chart, int scale) {
  const QSizeF screen_size = chart.fig->size();
  chart.fig->resize(figure_width_px, figure_height_px);
  chart.fig->layout()->activate();
  QList<QPointF> screen_curve;
  if (chart.curve) {
    screen_curve = chart.curve->points();
    chart.curve->replace(chart.image_curve);
  }

  QImage image(figure_width_px * scale, figure_height_px * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    chart.fig->scene()->render(&painter, QRectF(0, 0, image.width(), image.height()),
                               QRectF(chart.fig->pos(), QSizeF(figure_width_px, figure_height_px)));
  }
  if (chart.curve) chart.curve->replace(screen_curve);
  chart.fig->resize(screen_size);
  chart.fig->layout()->activate();
  return image;
}

}  // namespace orvasta
