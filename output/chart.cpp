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

#include "output/axis_ticks.h"
#include "output/decimation.h"

namespace orvasta {
namespace {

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
  axis->setLabelFormat(QString::fromStdString(ticks.label_format));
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
