#include "output/chart_image.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QPainter>
#include <algorithm>

namespace orvasta {

QImage render_chart_image(const ChartFigure& figure, int scale) {
  ChartImageDrawing drawing(figure, scale);
  while (drawing.draw_band()) {
  }
  return drawing.take();
}

ChartImageDrawing::ChartImageDrawing(const ChartFigure& figure, int scale, int bands)
    : scene_(std::make_unique<QGraphicsScene>()) {
  ChartParts parts = create_chart();
  scene_->addItem(parts.chart);
  show_figure(parts, figure, figure.curve);
  parts.chart->resize(figure_width_px, figure_height_px);
  parts.chart->layout()->activate();
  source_ = QRectF(parts.chart->pos(), QSizeF(figure_width_px, figure_height_px));
  image_ = QImage(figure_width_px * scale, figure_height_px * scale, QImage::Format_RGB32);
  if (image_.isNull()) throw std::bad_alloc();
  height_ = image_.height();
  band_rows_ = (height_ + std::max(bands, 1) - 1) / std::max(bands, 1);
}

bool ChartImageDrawing::draw_band() {
  if (done()) return false;
  const int rows = std::min(band_rows_, height_ - next_row_);
  // The band's rows as an image of their own, sharing the image's pixels: the chart's items set
  // clips of their own, but none reaches past the band's edges. The whole scene is mapped onto
  // the whole image as in one go, moved up by the rows above the band.
  QImage band(image_.bits() + static_cast<qsizetype>(next_row_) * image_.bytesPerLine(),
              image_.width(), rows, image_.bytesPerLine(), image_.format());
  band.fill(Qt::white);
  QPainter painter(&band);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  scene_->render(&painter, QRectF(0, -next_row_, image_.width(), image_.height()), source_);
  painter.end();
  next_row_ += rows;
  return !done();
}

}  // namespace orvasta
