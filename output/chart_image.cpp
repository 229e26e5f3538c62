#include "output/chart_image.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <new>

namespace orvasta {

// The image, white, as the thread making it leaves it; null when the memory ran out.
struct ChartImageDrawing::Blank {
  QSize size;
  QImage image;
  std::atomic<bool> ready = false;

  void make() noexcept {
    try {
      QImage made(size, QImage::Format_RGB32);
      if (!made.isNull()) made.fill(Qt::white);
      image = std::move(made);
    } catch (const std::bad_alloc&) {
    }
    ready.store(true, std::memory_order_release);
  }
};

namespace {

// Allocating and writing the image takes the thread's heap, not its stack.
constexpr std::size_t blank_stack_bytes = 64 * 1024;

}  // namespace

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
  height_ = figure_height_px * scale;
  band_rows_ = (height_ + std::max(bands, 1) - 1) / std::max(bands, 1);
  blank_ = std::make_shared<Blank>();
  blank_->size = QSize(figure_width_px * scale, height_);
  // The thread holds the blank as long as it runs, even past a drawing dropped unfinished.
  if (auto started =
          platform::Thread::start([blank = blank_] { blank->make(); }, blank_stack_bytes)) {
    maker_.emplace(std::move(*started));
  } else {
    blank_->make();
  }
}

ChartImageDrawing::~ChartImageDrawing() = default;

bool ChartImageDrawing::image_ready() const {
  return !blank_ || blank_->ready.load(std::memory_order_acquire);
}

void ChartImageDrawing::wait_for_image() {
  if (maker_) maker_->join();
  maker_.reset();
}

bool ChartImageDrawing::draw_band() {
  if (done()) return false;
  if (blank_) {
    wait_for_image();
    image_ = std::move(blank_->image);
    blank_.reset();
    if (image_.isNull()) throw std::bad_alloc();
  }
  const int rows = std::min(band_rows_, height_ - next_row_);
  // The band's rows as an image of their own, sharing the image's pixels: the chart's items set
  // clips of their own, but none reaches past the band's edges. The whole scene is mapped onto
  // the whole image as in one go, moved up by the rows above the band.
  QImage band(image_.bits() + static_cast<qsizetype>(next_row_) * image_.bytesPerLine(),
              image_.width(), rows, image_.bytesPerLine(), image_.format());
  QPainter painter(&band);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  scene_->render(&painter, QRectF(0, -next_row_, image_.width(), image_.height()), source_);
  painter.end();
  next_row_ += rows;
  return !done();
}

}  // namespace orvasta
