#include "output/chart.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "output/decimation.h"

namespace orvasta {
namespace {

QList<QPointF> points_of(std::span<const double> co2, const std::vector<std::size_t>& kept) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(kept.size()));
  for (const std::size_t i : kept) points.append(QPointF(static_cast<double>(i), co2[i]));
  return points;
}

void set_axis(QValueAxis* axis, const AxisTicks& ticks) {
  axis->setRange(ticks.min, ticks.max);
  axis->setTickCount(ticks.count);
  axis->setLabelFormat(QString::fromStdString(ticks.label_format));
}

}  // namespace

ReducedRun reduce_run(std::span<const double> co2, double co2_external, const QString& mode) {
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
  ReducedRun run;
  run.figure.drawn = true;
  run.figure.x_ticks = axis_ticks(0, last_minute);
  run.figure.y_ticks = axis_ticks(low, high);
  run.figure.curve = points_of(co2, reduction.indices);
  if (std::isfinite(co2_external)) run.figure.reference_level = co2_external;
  run.figure.mode = mode;
  run.screen_curve = points_of(co2, screen);
  return run;
}

ChartParts create_chart() {
  ChartParts parts;
  parts.chart = new QChart;
  parts.chart->setObjectName(QStringLiteral("fig"));
  parts.chart->legend()->hide();
  parts.x_axis = new QValueAxis(parts.chart);
  parts.y_axis = new QValueAxis(parts.chart);
  parts.x_axis->setObjectName(QStringLiteral("x_axis"));
  parts.y_axis->setObjectName(QStringLiteral("y_axis"));
  // Axis titles in a plain, smaller face so the vertical one fits beside the plot on screen.
  QFont title_font = parts.x_axis->titleFont();
  title_font.setBold(false);
  title_font.setPointSizeF(8);
  parts.x_axis->setTitleFont(title_font);
  parts.y_axis->setTitleFont(title_font);
  const ChartFigure empty;
  set_axis(parts.x_axis, empty.x_ticks);
  set_axis(parts.y_axis, empty.y_ticks);
  parts.chart->addAxis(parts.x_axis, Qt::AlignBottom);
  parts.chart->addAxis(parts.y_axis, Qt::AlignLeft);
  return parts;
}

void show_figure(ChartParts& parts, const ChartFigure& figure, const QList<QPointF>& curve) {
  if (!figure.drawn) return;
  if (!parts.curve) {
    // The curve is added first so the legend lists it first.
    parts.curve = new QLineSeries(parts.chart);
    parts.curve->setObjectName(QStringLiteral("curve"));
    parts.reference = new QLineSeries(parts.chart);
    parts.reference->setObjectName(QStringLiteral("reference"));
    parts.curve->setName(QString::fromUtf8("Concentração de CO₂ (ppm)"));
    parts.reference->setName(QString::fromUtf8("CO₂ externo (ppm)"));
    QPen dashed(QColor(Qt::red));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidthF(1.5);
    parts.reference->setPen(dashed);
    for (QLineSeries* series : {parts.curve, parts.reference}) {
      parts.chart->addSeries(series);
      series->attachAxis(parts.x_axis);
      series->attachAxis(parts.y_axis);
    }
  }
  set_axis(parts.x_axis, figure.x_ticks);
  set_axis(parts.y_axis, figure.y_ticks);
  parts.curve->replace(curve);
  // The reference line spans the final horizontal range, the whole plot width.
  if (figure.reference_level) {
    const double level = *figure.reference_level;
    parts.reference->replace(
        QList<QPointF>{{parts.x_axis->min(), level}, {parts.x_axis->max(), level}});
  } else {
    parts.reference->clear();
  }
  parts.x_axis->setTitleText(QStringLiteral("Tempo (minutos)"));
  parts.y_axis->setTitleText(QString::fromUtf8("Concentração de CO₂ (ppm)"));
  parts.chart->setTitle(QString::fromUtf8("Simulação de Concentração de CO₂ - ") + figure.mode);
  parts.chart->legend()->show();
}

}  // namespace orvasta
