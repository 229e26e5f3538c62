#include "output/chart.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "output/decimation.h"

namespace orvasta {
namespace {

// A few points per pixel column of the plot: min–max decimation keeps four per column.
void set_curve_points(Chart& chart, int plot_width_px) {
  if (!chart.curve) return;
  const auto columns = static_cast<std::size_t>(std::max(plot_width_px, 1));
  const std::vector<std::size_t> kept = decimation_indices(chart.co2, columns);
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(kept.size()));
  for (std::size_t i : kept) points.append(QPointF(static_cast<double>(i), chart.co2[i]));
  chart.curve->replace(points);
}

int screen_plot_width(const Chart& chart) {
  const int plot = static_cast<int>(std::ceil(chart.fig->plotArea().width()));
  return plot > 0 ? plot : screen_chart_width_px;
}

// Sets an axis to [low, high] with round ticks, when the range is usable.
void set_range(QValueAxis* axis, double low, double high) {
  if (!std::isfinite(low) || !std::isfinite(high)) return;
  if (low == high) {
    // A flat curve gets some room around it; near the ends of the double range the room goes
    // where there is space for it.
    const double pad = std::max(std::abs(low) * 0.05, 1.0);
    if (std::isfinite(high + pad)) high += pad;
    if (std::isfinite(low - pad)) low -= pad;
  }
  axis->setRange(low, high);
  // Round ticks, unless the range is too wide for them (the nice range could pass the largest
  // double).
  if (std::isfinite(high - low)) {
    axis->applyNiceNumbers();
    if (!std::isfinite(axis->min()) || !std::isfinite(axis->max())) axis->setRange(low, high);
  }
  // As many decimals as the tick step needs: 0, 200, 400 rather than 0.0, 200.0, 400.0.
  const double step = (axis->max() - axis->min()) / std::max(axis->tickCount() - 1, 1);
  const int decimals = std::isfinite(step) && step > 0
                           ? std::clamp(-static_cast<int>(std::floor(std::log10(step))), 0, 6)
                           : 0;
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

}  // namespace

Chart create_chart(QWidget* right_frame) {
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
  chart.x_axis->setRange(0, 1);
  chart.y_axis->setRange(0, 1);
  chart.fig->addAxis(chart.x_axis, Qt::AlignBottom);
  chart.fig->addAxis(chart.y_axis, Qt::AlignLeft);

  chart.canvas = new QChartView(chart.fig, right_frame);
  chart.canvas->setObjectName(QStringLiteral("canvas"));
  chart.canvas->setRenderHint(QPainter::Antialiasing);
  chart.canvas->setFixedSize(screen_chart_width_px, screen_chart_height_px);
  if (auto* grid = qobject_cast<QGridLayout*>(right_frame->layout())) {
    grid->addWidget(chart.canvas, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  }
  return chart;
}

void draw_chart(Chart& chart, Series co2, double co2_external, const QString& mode) {
  chart.co2 = std::move(co2);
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

  const double last_minute = chart.co2.empty() ? 0.0 : static_cast<double>(chart.co2.size() - 1);
  double low = std::isfinite(co2_external) ? co2_external : INFINITY;
  double high = std::isfinite(co2_external) ? co2_external : -INFINITY;
  for (double v : chart.co2) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  set_range(chart.x_axis, 0.0, last_minute);
  if (low <= high) set_range(chart.y_axis, low, high);

  set_curve_points(chart, screen_plot_width(chart));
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
  chart.canvas->viewport()->repaint();
}

QImage render_chart_image(Chart& chart, int scale) {
  const QSizeF screen_size = chart.fig->size();
  chart.fig->resize(figure_width_px, figure_height_px);
  // Lay the chart out at the figure size, then reduce the curve for the image's width.
  chart.fig->layout()->activate();
  set_curve_points(chart, static_cast<int>(std::ceil(chart.fig->plotArea().width())) * scale);

  QImage image(figure_width_px * scale, figure_height_px * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    chart.fig->scene()->render(&painter, QRectF(0, 0, image.width(), image.height()),
                               QRectF(chart.fig->pos(), QSizeF(figure_width_px, figure_height_px)));
  }
  chart.fig->resize(screen_size);
  chart.fig->layout()->activate();
  set_curve_points(chart, screen_plot_width(chart));
  return image;
}

}  // namespace orvasta
