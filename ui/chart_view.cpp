#include "ui/chart_view.h"

#include <QChart>
#include <QCoreApplication>
#include <QPainter>

namespace orvasta {

ChartView::ChartView(QWidget* parent) : ChartView(create_chart(), parent) {}

// The view owns the chart, and so its items.
ChartView::ChartView(ChartParts parts, QWidget* parent)
    : QChartView(parts.chart, parent), parts_(parts) {
  setObjectName(QStringLiteral("canvas"));
  setRenderHint(QPainter::Antialiasing);
  setFixedSize(screen_chart_width_px, screen_chart_height_px);
}

void ChartView::draw(std::span<const double> co2, double co2_external, const QString& mode) {
  ReducedRun run = reduce_run(co2, co2_external, mode);
  show_figure(parts_, run.figure, run.screen_curve);
  figure_ = std::move(run.figure);
  // Redrawn now, before the handler returns: the chart's layout (titles, legend, tick labels)
  // would otherwise wait for the event loop. Only the chart's own layout requests are sent.
  QCoreApplication::sendPostedEvents(parts_.chart, QEvent::LayoutRequest);
  viewport()->repaint();
}

}  // namespace orvasta
