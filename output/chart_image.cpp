#include "output/chart_image.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>

namespace orvasta {

QImage render_chart_image(const ChartFigure& figure, int scale) {
  // The scene owns the chart, and so everything in it.
  QGraphicsScene scene;
  ChartParts parts = create_chart();
  scene.addItem(parts.chart);
  show_figure(parts, figure, figure.curve);
  parts.chart->resize(figure_width_px, figure_height_px);
  parts.chart->layout()->activate();

  QImage image(figure_width_px * scale, figure_height_px * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  scene.render(&painter, QRectF(0, 0, image.width(), image.height()),
               QRectF(parts.chart->pos(), QSizeF(figure_width_px, figure_height_px)));
  painter.end();
  return image;
}

}  // namespace orvasta
