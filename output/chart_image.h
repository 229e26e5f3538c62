#pragma once
// The chart as the report's image: drawn from a figure on a chart of its own, off screen.

#include <QGraphicsScene>
#include <QImage>
#include <QRectF>
#include <memory>
#include <optional>

#include "output/chart.h"
#include "platform/threads.h"

namespace orvasta {

// `figure` laid out at figure_width_px × figure_height_px and painted at `scale` times that size,
// on white. Runs on the GUI thread, as every Qt Charts drawing does.
QImage render_chart_image(const ChartFigure& figure, int scale);

// The same image drawn a band of rows at a time, so that the thread drawing it can answer its
// events in between: the chart is a scene of its own, which nothing else changes meanwhile.
// With the default number of bands the pixels are render_chart_image's; with another, a few
// antialiased pixels may differ by a level or so. The constructor and draw_band may throw
// std::bad_alloc.
//
// The image is one for all the bands, allocated and made white on a thread of its own while the
// chart is laid out: a fresh image's pages are mapped on their first write, which took about
// two thirds of each band's time on the drawing thread when the bands wrote them first. Its
// memory goes with the last copy of the finished image, as any image's.
class ChartImageDrawing {
 public:
  static constexpr int default_bands = 6;
  ChartImageDrawing(const ChartFigure& figure, int scale, int bands = default_bands);
  ChartImageDrawing(const ChartImageDrawing&) = delete;
  ChartImageDrawing& operator=(const ChartImageDrawing&) = delete;
  ~ChartImageDrawing();

  // The image is made: the next draw_band will not wait for it.
  bool image_ready() const;
  // Waits until the image is made.
  void wait_for_image();
  // Draws the next band, first waiting for the image if it is not made yet; false once every
  // band is drawn.
  bool draw_band();
  // Every band is drawn (and the image may have been taken).
  bool done() const { return next_row_ >= height_; }
  // The finished image, taken out of the drawing.
  QImage take() { return std::move(image_); }

 private:
  struct Blank;

  std::unique_ptr<QGraphicsScene> scene_;  // owns the chart
  QRectF source_;                          // the chart's area in the scene
  std::shared_ptr<Blank> blank_;           // until the image is taken from its thread
  std::optional<platform::Thread> maker_;  // making blank_'s image
  QImage image_;
  int height_ = 0;
  int band_rows_ = 0;
  int next_row_ = 0;
};

}  // namespace orvasta
