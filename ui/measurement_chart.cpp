/*
 * Draws a CO₂ record over time as line runs, with the outdoor level, a reference level, a fitted
 * curve and a shaded time window, and a residual scatter plot below. A record passes from
 * show_record through record_extent and reduce_record, which thin it to about the plot's pixel
 * width. The x values on both plots are minutes since first_, converted by minutes_of and time_of,
 * so first_ and last_ are set before anything is drawn. The y axis is settled in
 * update_levels_axis, which ends in draw_window because the shading spans that axis. Mouse drags
 * travel the other way: RecordChartView reports axis values, and take_drag turns them into times,
 * redraws the window and emits windowDragged when the drag ends. show_record comes before
 * show_window and show_fit, which draw nothing without a record.
 */
#include "ui/measurement_chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "output/axis_ticks.h"

namespace orvasta {

using import::LoggerTime;
using import::milliseconds_per_day;
using import::milliseconds_per_minute;

namespace {

// The view's fixed size, the chart's size before the first show and the legend's position are all
// computed from these two, so a change here moves them together.
constexpr int record_chart_width_px = 520;
constexpr int record_chart_height_px = 420;
// The legend's rows below the plot, in two columns.
constexpr int legend_height_px = 70;
constexpr int legend_left_px = 40;
constexpr int residual_chart_height_px = 200;
// A gap longer than this many sampling steps is drawn as a break.
constexpr LoggerTime steps_per_break = 3;
// The reference of ABNT NBR 17037:2023: this much above the measured outdoor level.
constexpr double reference_above_outdoor_ppm = 700;
// A press that moves less than this is a click, not a drag.
constexpr double least_drag_px = 3;

const QColor measured_colour(0x15, 0x65, 0xc0);
const QColor reference_colour(0xef, 0x6c, 0x00);
const QColor fitted_colour(0xc2, 0x18, 0x5b);
// The fourth number is the alpha: 0x50 is 80 of 255, about 31 % opaque, so lines and grid stay
// visible through the shading.
const QColor window_colour(0x9e, 0x9e, 0x9e, 0x50);

QPen pen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine) {
  QPen p(colour);
  p.setWidthF(width);
  p.setStyle(style);
  return p;
}

// Range, tick count and label format come from one AxisTicks and belong together: a range set
// without its count would put the ticks on uneven values.
void set_axis(QValueAxis* axis, const AxisTicks& ticks) {
  axis->setRange(ticks.min, ticks.max);
  axis->setTickCount(ticks.count);
  axis->setLabelFormat(QString::fromStdString(ticks.label_format));
}

void plain_title_font(QAbstractAxis* axis) {
  QFont font = axis->titleFont();
  font.setBold(false);
  font.setPointSizeF(8);
  axis->setTitleFont(font);
}

// The order matters: Qt attaches an axis to a series only when both are already in the same chart,
// so the axes must have been added with addAxis() before this is called.
void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart->addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

// Clock times of whole minutes, hours or days, so that the ticks fall on round times.
constexpr std::array<LoggerTime, 18> tick_steps_min = {
    1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440, 2880, 10080, 20160, 43200, 86400, 131040};

}  // namespace

// Marks the points that follow a gap. The gap is measured between instant() values, while the
// plotted position is time(). With a typical step of 60 000 ms the limit is 180 000 ms: a gap of
// exactly that is no break, one of 180 001 ms is. A typical step of 0 marks none.
std::vector<ChartPoint> chart_points(const import::LoggerSeries& series) {
  std::vector<ChartPoint> points;
  points.reserve(series.points.size());
  const LoggerTime longest = series.typical_step * steps_per_break;
  LoggerTime previous_instant = 0;
  for (std::size_t i = 0; i < series.points.size(); ++i) {
    const import::LoggerPoint p = series.points[i];
    const LoggerTime instant = p.instant();
    const bool after_gap = i > 0 && series.typical_step > 0 && instant - previous_instant > longest;
    points.push_back({p.time(), p.co2, after_gap});
    previous_instant = instant;
  }
  return points;
}

namespace {

// reduce_by_time over `count` points, the i-th given by `point(i)`, whose times lie between
// `from` and `to`.
template <typename Point>
std::vector<std::vector<ChartPoint>> reduce_points(std::size_t count, const Point& point,
                                                   LoggerTime from, LoggerTime to,
                                                   std::size_t columns) {
  // Keeps at most two points for each stretch spent in a column, its lowest and its highest, so
  // that peaks survive the thinning. No columns or no points give no runs.
  std::vector<std::vector<ChartPoint>> runs;
  if (count == 0 || columns == 0) return runs;
  // At least 1, so that points that all share one time do not divide by zero; they then fall into
  // column 0.
  const double span = static_cast<double>(std::max<LoggerTime>(to - from, 1));
  const auto column_of = [&](LoggerTime time) {
    // Times before `from` are raised to 0, as converting a negative double to an unsigned type is
    // undefined. The time `to` itself would give `columns`, one too many, and is lowered to the
    // last column.
    const double at = static_cast<double>(time - from) / span * static_cast<double>(columns);
    return std::min(static_cast<std::size_t>(std::max(at, 0.0)), columns - 1);
  };
  // The first time of the given column or a later one (`to` + 1 past the last): column_of()
  // never decreases with time, so a point is known to stay in the open column by comparing its
  // time with the column's bounds, without the division.
  const auto first_time_of = [&](std::size_t c) {
    // Binary search for the smallest time whose column is at least c. From 0 to 99 with 10
    // columns, time 9 gives 0.91 and time 10 gives 1.01, so column 1 starts at 10.
    LoggerTime low = from, high = to + 1;
    while (low < high) {
      const LoggerTime middle = low + (high - low) / 2;
      if (column_of(middle) >= c) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return low;
  };
  std::vector<ChartPoint> run;
  // lowest and highest are indices into the points, not values; close_column() needs them to
  // restore the recorded order.
  std::size_t column = 0, lowest = 0, highest = 0;
  LoggerTime column_from = 0, column_to = 0;  // the open column's times, [from, to)
  double lowest_ppm = 0, highest_ppm = 0;
  bool open = false;
  // Writes the open column's extremes in index order, so the line runs as it was recorded. For
  // 500, 520, 480, 510 at indices 0 to 3 the highest is 1 and the lowest is 2: point 1 is written,
  // then point 2. A column whose values are all equal writes one point.
  const auto close_column = [&] {
    if (!open) return;
    run.push_back(point(std::min(lowest, highest)));
    if (lowest != highest) run.push_back(point(std::max(lowest, highest)));
    open = false;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const ChartPoint p = point(i);
    if (p.break_before && !run.empty()) {
      close_column();
      runs.push_back(std::move(run));
      run.clear();
    }
    // Also true for a time before the open column, so a clock that steps back closes the column
    // and opens an earlier one again, instead of mixing two passes into one pair of extremes.
    if (!open || p.time < column_from || p.time >= column_to) {
      close_column();
      column = column_of(p.time);
      // The first and last columns also take the times clamped into them.
      column_from = column == 0 ? std::numeric_limits<LoggerTime>::min() : first_time_of(column);
      column_to = column + 1 == columns ? std::numeric_limits<LoggerTime>::max()
                                        : first_time_of(column + 1);
      // The first point of a column is both extremes, so there is nothing to compare and the rest
      // of the loop body is skipped.
      lowest = highest = i;
      lowest_ppm = highest_ppm = p.ppm;
      open = true;
      continue;
    }
    // Strict comparisons, here and for the highest, keep the first of several equal values.
    if (p.ppm < lowest_ppm) {
      lowest = i;
      lowest_ppm = p.ppm;
    }
    if (p.ppm > highest_ppm) {
      highest = i;
      highest_ppm = p.ppm;
    }
  }
  // The last column is still open when the points run out; without this its extremes would be
  // lost.
  close_column();
  if (!run.empty()) runs.push_back(std::move(run));
  return runs;
}

}  // namespace

std::vector<std::vector<ChartPoint>> reduce_by_time(std::span<const ChartPoint> points,
                                                    std::size_t columns) {
  // Returned early because the iterators that minmax_element gives for an empty range must not be
  // dereferenced.
  if (points.empty()) return {};
  // The range is searched for, not taken from the first and last points, so the times need not be
  // in ascending order.
  const auto [earliest, latest] =
      std::minmax_element(points.begin(), points.end(),
                          [](const ChartPoint& a, const ChartPoint& b) { return a.time < b.time; });
  return reduce_points(
      points.size(), [points](std::size_t i) { return points[i]; }, earliest->time, latest->time,
      columns);
}

// Scans all the points instead of trusting the ends, as the times may step back. An empty series
// leaves the extent as it was constructed.
RecordExtent record_extent(const import::LoggerSeries& series) {
  RecordExtent extent;
  if (series.points.empty()) return extent;
  const import::LoggerPoint& front = series.points.front();
  extent.first = extent.last = front.time();
  extent.low_ppm = extent.high_ppm = front.co2;
  for (const import::LoggerPoint& p : series.points) {
    const LoggerTime time = p.time();
    extent.first = std::min(extent.first, time);
    extent.last = std::max(extent.last, time);
    extent.low_ppm = std::min(extent.low_ppm, p.co2);
    extent.high_ppm = std::max(extent.high_ppm, p.co2);
  }
  return extent;
}

// Gives the runs that reduce_by_time() would give for chart_points(), without storing the whole
// converted record. The extent must be the one record_extent() found for this same series, since
// it fixes where the columns lie.
std::vector<std::vector<ChartPoint>> reduce_record(const import::LoggerSeries& series,
                                                   const RecordExtent& extent,
                                                   std::size_t columns) {
  const std::span<const import::LoggerPoint> points = series.points;
  const LoggerTime longest = series.typical_step * steps_per_break;
  const bool breaks = series.typical_step > 0;
  // Each point as chart_points() gives it, made only when it is looked at.
  const auto point = [points, longest, breaks](std::size_t i) {
    const import::LoggerPoint p = points[i];
    // Looks back at point i - 1 rather than at a remembered instant, because close_column() asks
    // for earlier points again and out of turn.
    const bool after_gap = i > 0 && breaks && p.instant() - points[i - 1].instant() > longest;
    return ChartPoint{p.time(), p.co2, after_gap};
  };
  return reduce_points(points.size(), point, extent.first, extent.last, columns);
}

// A left press inside the plot area starts a drag and is kept from QChartView; any other press
// goes on to it and leaves pressed_at_ alone.
void RecordChartView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && chart()->plotArea().contains(event->position())) {
    pressed_at_ = event->position();
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

// Gives the dragged span in axis values, in ascending order whichever way the mouse went. False
// means no press is held or the pointer is less than 3 px to the side of it; vertical movement
// does not count.
bool RecordChartView::drag_span(QMouseEvent* event, double& from, double& to) const {
  if (!pressed_at_ || std::abs(event->position().x() - pressed_at_->x()) < least_drag_px)
    return false;
  const QRectF plot = chart()->plotArea();
  const auto value_at = [&](double x_px) {
    // A pointer beyond the plot counts as being at its edge, so the span stays within the axis.
    const double x = std::clamp(x_px, plot.left(), plot.right());
    // The x axis is shared by the chart's series, so it does not matter which one maps the point;
    // the y passed in is any height in the plot, as the result's y is dropped.
    return chart()->mapToValue(QPointF(x, plot.center().y())).x();
  };
  from = value_at(pressed_at_->x());
  to = value_at(event->position().x());
  if (from > to) std::swap(from, to);
  return true;
}

void RecordChartView::mouseMoveEvent(QMouseEvent* event) {
  double from = 0, to = 0;
  if (drag_span(event, from, to)) emit dragging(from, to);
  QChartView::mouseMoveEvent(event);
}

void RecordChartView::mouseReleaseEvent(QMouseEvent* event) {
  double from = 0, to = 0;
  // Emitted before pressed_at_ is reset on the next line, since drag_span() measures from it.
  // Releasing another button leaves the drag running.
  if (event->button() == Qt::LeftButton && drag_span(event, from, to)) emit dragged(from, to);
  if (event->button() == Qt::LeftButton) pressed_at_.reset();
  QChartView::mouseReleaseEvent(event);
}

MeasurementChart::MeasurementChart(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  auto* chart = new QChart;
  chart->setObjectName(QStringLiteral("medicao_fig"));
  record_view_ = new RecordChartView(chart, this);
  record_view_->setObjectName(QStringLiteral("medicao_chart"));
  record_view_->setRenderHint(QPainter::Antialiasing);
  record_view_->setFixedSize(record_chart_width_px, record_chart_height_px);
  // The chart takes the view's size when the view is first shown; a record read before that is
  // reduced into the plot's columns at this size.
  chart->resize(record_chart_width_px, record_chart_height_px);
  // A category axis takes labels at chosen positions, which lets set_time_axis() place clock times
  // on a scale that is counted in minutes.
  x_axis_ = new QCategoryAxis(chart);
  y_axis_ = new QValueAxis(chart);
  x_axis_->setTitleText(QString::fromUtf8("Horário"));
  y_axis_->setTitleText(QString::fromUtf8("CO₂ medido (ppm)"));
  chart->addAxis(x_axis_, Qt::AlignBottom);
  chart->addAxis(y_axis_, Qt::AlignLeft);

  // Added in drawing order: the window's shading under the lines, the fitted curve on top.
  const QList<QPointF> none;
  // The area lies between an upper and a lower line, both empty until draw_window() gives them two
  // points each.
  window_ = new QAreaSeries(new QLineSeries(chart), new QLineSeries(chart));
  window_->setName(QStringLiteral("Janela do ajuste"));
  window_->setObjectName(QStringLiteral("window"));
  window_->setBrush(window_colour);
  window_->setPen(Qt::NoPen);
  attach(chart, window_, x_axis_, y_axis_);
  outdoor_ = new QLineSeries(chart);
  outdoor_->setName(QString::fromUtf8("CO₂ externo"));
  outdoor_->setObjectName(QStringLiteral("outdoor"));
  outdoor_->setPen(pen(Qt::red, 1.5, Qt::DashLine));
  attach(chart, outdoor_, x_axis_, y_axis_);
  reference_ = new QLineSeries(chart);
  reference_->setName(QStringLiteral("Referência ABNT NBR 17037:2023"));
  reference_->setObjectName(QStringLiteral("reference"));
  reference_->setPen(pen(reference_colour, 1.5, Qt::DashDotLine));
  attach(chart, reference_, x_axis_, y_axis_);
  // Not attached here, unlike the others: show_fit() adds it to the chart and clear_fit() takes it
  // out, so the legend names it only while there is a fit.
  fitted_ = new QLineSeries(chart);
  fitted_->setName(QStringLiteral("Curva ajustada"));
  fitted_->setObjectName(QStringLiteral("fitted"));
  fitted_->setPen(pen(fitted_colour, 2));

  auto* residual_chart = new QChart;
  residual_chart->setObjectName(QStringLiteral("residual_fig"));
  residual_chart->legend()->hide();
  residual_view_ = new QChartView(residual_chart, this);
  residual_view_->setObjectName(QStringLiteral("medicao_residual_chart"));
  residual_view_->setRenderHint(QPainter::Antialiasing);
  residual_view_->setFixedSize(record_chart_width_px, residual_chart_height_px);
  residual_chart->resize(record_chart_width_px, residual_chart_height_px);
  residual_x_axis_ = new QCategoryAxis(residual_chart);
  residual_y_axis_ = new QValueAxis(residual_chart);
  residual_x_axis_->setTitleText(QString::fromUtf8("Horário"));
  residual_y_axis_->setTitleText(QString::fromUtf8("Resíduo (ppm)"));
  residual_chart->addAxis(residual_x_axis_, Qt::AlignBottom);
  residual_chart->addAxis(residual_y_axis_, Qt::AlignLeft);
  residuals_ = new QScatterSeries(residual_chart);
  residuals_->setName(QString::fromUtf8("Resíduo (ppm)"));
  residuals_->setObjectName(QStringLiteral("residuals"));
  residuals_->setMarkerSize(4);
  residuals_->setColor(fitted_colour);
  residuals_->setBorderColor(fitted_colour);
  attach(residual_chart, residuals_, residual_x_axis_, residual_y_axis_);

  for (QAbstractAxis* axis :
       {static_cast<QAbstractAxis*>(x_axis_), static_cast<QAbstractAxis*>(y_axis_),
        static_cast<QAbstractAxis*>(residual_x_axis_),
        static_cast<QAbstractAxis*>(residual_y_axis_)})
    plain_title_font(axis);
  // Placeholder ranges, so that the empty charts have axes before the first record.
  set_axis(y_axis_, axis_ticks(0, 1));
  set_axis(residual_y_axis_, axis_ticks(-1, 1));
  set_time_axis(x_axis_);
  set_time_axis(residual_x_axis_);
  // The legend names the lines once a record is drawn: below the plot, one name a row (five in a
  // row would not fit the width), each line's sample drawn as the line is, dashes too.
  QLegend* legend = chart->legend();
  legend->detachFromChart();
  legend->setAlignment(Qt::AlignLeft);
  // The detached legend no longer takes space in the chart's layout, so the bottom margin grows by
  // its height to keep the plot and its axis title clear of it.
  QMargins margins = chart->margins();
  margins.setBottom(margins.bottom() + legend_height_px);
  chart->setMargins(margins);
  // With the sizes above the legend starts at 420 - 70 - 8 = 342 px from the top and is 520 - 2 ×
  // 40 = 440 px wide, which leaves 8 px below it.
  legend->setGeometry(QRectF(legend_left_px, record_chart_height_px - legend_height_px - 8,
                             record_chart_width_px - 2 * legend_left_px, legend_height_px));
  legend->setBackgroundVisible(false);
  legend->setMarkerShape(QLegend::MarkerShapeFromSeries);
  QFont legend_font = legend->font();
  legend_font.setPointSizeF(7);
  legend->setFont(legend_font);
  legend->setShowToolTips(true);
  legend->hide();
  for (QAbstractSeries* series : chart->series())
    for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);

  column->addWidget(record_view_, 0, Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(residual_view_, 0, Qt::AlignLeft | Qt::AlignTop);

  // While the mouse moves the window is only redrawn; the finished drag, connected next, is also
  // passed on to listeners.
  connect(record_view_, &RecordChartView::dragging, this,
          [this](double from, double to) { take_drag(from, to, false); });
  connect(record_view_, &RecordChartView::dragged, this,
          [this](double from, double to) { take_drag(from, to, true); });
}

// The x coordinate used on both charts: 90 000 ms after first_ is 1.5. Whatever is drawn must be
// converted again when first_ changes.
double MeasurementChart::minutes_of(LoggerTime time) const {
  return static_cast<double>(time - first_) / static_cast<double>(milliseconds_per_minute);
}

// Inverse of minutes_of(), rounded to the nearest millisecond because a pixel position seldom
// gives a whole one.
LoggerTime MeasurementChart::time_of(double minutes) const {
  return first_ + static_cast<LoggerTime>(
                      std::llround(minutes * static_cast<double>(milliseconds_per_minute)));
}

// One column per started pixel of the plot's width. A plot that has not been laid out yet has no
// usable width, and the whole view's 520 stands in for it.
std::size_t MeasurementChart::plot_columns() const {
  const double width = record_view_->chart()->plotArea().width();
  return width >= 1 ? static_cast<std::size_t>(std::ceil(width))
                    : static_cast<std::size_t>(record_chart_width_px);
}

// Ticks at round times of the file's clock, read as UTC so that the machine's time zone plays
// no part; the date too when the record spans days.
void MeasurementChart::set_time_axis(QCategoryAxis* axis) const {
  // The old labels must go first: QCategoryAxis refuses a label it already holds, and its new ones
  // must lie beyond the last one. categoriesLabels() returns a copy, so removing inside the loop
  // does not disturb it.
  for (const QString& label : axis->categoriesLabels()) axis->remove(label);
  // At least one minute, so that a record of a single instant still has an axis with some width.
  const LoggerTime span = std::max<LoggerTime>(last_ - first_, milliseconds_per_minute);
  LoggerTime step = tick_steps_min.back() * milliseconds_per_minute;
  // Takes the finest step that needs no more than max_tick_intervals. A record of 480 minutes has
  // 8 intervals at 60 minutes and 4 at 120. When even the coarsest step gives too many, that step
  // of 131 040 minutes, 91 days, is kept.
  for (const LoggerTime minutes : tick_steps_min) {
    if (span / (minutes * milliseconds_per_minute) <= max_tick_intervals) {
      step = minutes * milliseconds_per_minute;
      break;
    }
  }
  const LoggerTime end = first_ + span;
  const auto floor_day = [](LoggerTime t) {
    // Integer division rounds toward zero, so times before 1970 are shifted to round down: -1 ms
    // gives day -1, while 0 gives day 0.
    return (t >= 0 ? t : t - milliseconds_per_day + 1) / milliseconds_per_day;
  };
  const bool days = floor_day(first_) != floor_day(last_);
  // The date is shown when the record touches two calendar days, even if it is short. It also
  // keeps the labels distinct, since the same hour on two days would otherwise repeat and be
  // refused.
  const QString format = step >= milliseconds_per_day ? QStringLiteral("dd/MM")
                         : days                       ? QStringLiteral("dd/MM HH:mm")
                                                      : QStringLiteral("HH:mm");
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setStartValue(0);
  axis->setRange(0, minutes_of(end));
  // The first multiple of the step at or after first_: for a start at minute 607 and a step of 15,
  // (607 + 14) / 15 = 41, so the tick is at 615, that is 10:15 for a start at 10:07. Negative
  // times already round up, as the division cuts toward zero.
  LoggerTime tick = (first_ >= 0 ? (first_ + step - 1) / step : first_ / step) * step;
  for (; tick <= end; tick += step) {
    axis->append(QDateTime::fromMSecsSinceEpoch(tick, Qt::UTC).toString(format), minutes_of(tick));
  }
}

void MeasurementChart::show_record(const import::LoggerSeries& series) {
  QChart* chart = record_view_->chart();
  for (QLineSeries* run : measured_) {
    // removeSeries() hands the series back to the caller, so it is deleted here.
    chart->removeSeries(run);
    delete run;
  }
  measured_.clear();
  // The fit and the window belong to the previous record and its first_, so they are dropped
  // before the new one is read.
  clear_fit();
  window_span_.reset();
  has_record_ = !series.points.empty();
  if (!has_record_) return;
  const RecordExtent extent = record_extent(series);
  first_ = extent.first;
  last_ = extent.last;
  low_ppm_ = extent.low_ppm;
  high_ppm_ = extent.high_ppm;
  set_time_axis(x_axis_);
  set_time_axis(residual_x_axis_);
  // The axes and the legend first: the plot's width, and so its pixel columns, follow from them.
  chart->legend()->show();
  update_levels_axis();
  // Runs the pending layout now instead of in the event loop; plot_columns() would otherwise
  // measure the plot as it was before the axes and the legend changed.
  QCoreApplication::sendPostedEvents(chart, QEvent::LayoutRequest);
  // Each run becomes a series of its own, since a single line series would join the runs with a
  // stroke.
  for (const std::vector<ChartPoint>& run : reduce_record(series, extent, plot_columns())) {
    auto* line = new QLineSeries(chart);
    line->setName(QString::fromUtf8("CO₂ medido (ppm)"));
    line->setObjectName(QStringLiteral("measured"));
    line->setPen(pen(measured_colour, 1.5));
    QList<QPointF> drawn;
    drawn.reserve(static_cast<qsizetype>(run.size()));
    for (const ChartPoint& p : run) drawn.append({minutes_of(p.time), p.ppm});
    // One replace() makes the chart update once, not once per point.
    line->replace(drawn);
    // Under the levels and the fitted curve: inserted before the outdoor line.
    attach(chart, line, x_axis_, y_axis_);
    // One name in the legend for every run.
    if (!measured_.isEmpty())
      for (QLegendMarker* marker : chart->legend()->markers(line)) marker->setVisible(false);
    // Appended after the marker check above, so the list is still empty for the first run and that
    // one keeps its name in the legend.
    measured_.append(line);
  }
  for (QAbstractSeries* series_shown :
       {static_cast<QAbstractSeries*>(window_), static_cast<QAbstractSeries*>(outdoor_),
        static_cast<QAbstractSeries*>(reference_)}) {
    // Re-added so that they stay in front of the measured runs.
    chart->removeSeries(series_shown);
    // Removing a series also detaches its axes, so they are attached again.
    attach(chart, series_shown, x_axis_, y_axis_);
  }
  // Needed a second time: the series added again have new legend markers, which start visible, and
  // this sets them to match what is drawn.
  update_levels_axis();
  QCoreApplication::sendPostedEvents(chart, QEvent::LayoutRequest);
}

void MeasurementChart::show_levels(std::optional<double> co2_external_ppm) {
  // An infinite or undefined level would spoil the axis range, so it counts as no level given.
  if (co2_external_ppm && !std::isfinite(*co2_external_ppm)) co2_external_ppm.reset();
  co2_external_ppm_ = co2_external_ppm;
  update_levels_axis();
}

// Fits the y axis to the record and the levels together, then redraws what depends on it. A record
// of 450 to 900 ppm with 420 ppm outdoors has its reference at 1120, so the axis is asked to cover
// 420 to 1120.
void MeasurementChart::update_levels_axis() {
  double low = low_ppm_, high = high_ppm_;
  if (co2_external_ppm_ && has_record_) {
    low = std::min(low, *co2_external_ppm_);
    high = std::max(high, *co2_external_ppm_ + reference_above_outdoor_ppm);
  }
  if (has_record_) set_axis(y_axis_, axis_ticks(low, high));
  QChart* chart = record_view_->chart();
  const bool levels = co2_external_ppm_ && has_record_;
  for (QLineSeries* line : {outdoor_, reference_}) {
    for (QLegendMarker* marker : chart->legend()->markers(line)) marker->setVisible(levels);
  }
  if (levels) {
    // The level lines run across the whole x axis, so set_time_axis() must have set its range
    // before.
    const double left = x_axis_->min(), right = x_axis_->max();
    const double outdoor = *co2_external_ppm_;
    outdoor_->replace(QList<QPointF>{{left, outdoor}, {right, outdoor}});
    const double reference = outdoor + reference_above_outdoor_ppm;
    reference_->replace(QList<QPointF>{{left, reference}, {right, reference}});
  } else {
    outdoor_->clear();
    reference_->clear();
  }
  draw_window();
}

void MeasurementChart::show_window(std::optional<LoggerTime> from, std::optional<LoggerTime> to) {
  if (!has_record_ || (!from && !to)) {
    window_span_.reset();
  } else {
    // A missing end is taken from the record, so a window with just a start reaches to the last
    // time.
    window_span_ = std::pair{from.value_or(first_), to.value_or(last_)};
  }
  draw_window();
}

void MeasurementChart::draw_window() {
  const bool shown = window_span_ && has_record_;
  QLegend* legend = record_view_->chart()->legend();
  bool changed = false;
  for (QLegendMarker* marker : legend->markers(window_)) {
    // Compared before the marker is changed, as this decides whether the legend has to be laid out
    // again.
    changed = changed || marker->isVisible() != shown;
    marker->setVisible(shown);
    // The shading's sample: a square of its colour (an area without a pen would draw an empty
    // one).
    marker->setShape(QLegend::MarkerShapeRectangle);
    marker->setBrush(window_colour);
    marker->setPen(QPen(window_colour.darker(130)));
  }
  // A marker shown or hidden does not lay the legend out again by itself.
  if (changed && legend->layout()) legend->layout()->invalidate();
  if (!shown) {
    window_->upperSeries()->clear();
    window_->lowerSeries()->clear();
    return;
  }
  const double from = minutes_of(window_span_->first), to = minutes_of(window_span_->second);
  // The shading spans the y axis as it stands now, so a change of range has to be followed by
  // another call.
  const double top = y_axis_->max(), bottom = y_axis_->min();
  window_->upperSeries()->replace(QList<QPointF>{{from, top}, {to, top}});
  window_->lowerSeries()->replace(QList<QPointF>{{from, bottom}, {to, bottom}});
}

void MeasurementChart::take_drag(double from, double to, bool done) {
  if (!has_record_) return;
  const LoggerTime start = time_of(from), end = time_of(to);
  // Stored as times, not axis minutes, so that later redraws treat a dragged window like one given
  // to show_window().
  window_span_ = std::pair{start, end};
  draw_window();
  if (done) emit windowDragged(start, end);
}

void MeasurementChart::show_fit(std::span<const ChartPoint> curve,
                                std::span<const ChartPoint> residuals) {
  clear_fit();
  if (!has_record_) return;
  QChart* chart = record_view_->chart();
  QList<QPointF> drawn;
  // The window's share of the plot's columns.
  const auto columns_over = [this](std::span<const ChartPoint> points) {
    if (points.empty()) return std::size_t{1};
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(),
        [](const ChartPoint& a, const ChartPoint& b) { return a.time < b.time; });
    // A fit over 2 of the record's 8 hours on a plot 440 px wide gets 0.25 × 440 = 110 columns, so
    // it is thinned to the pixels it covers and not to the full width.
    const double share = static_cast<double>(high->time - low->time) /
                         static_cast<double>(std::max<LoggerTime>(last_ - first_, 1));
    // At least one column, because a curve at a single time has a share of 0 and the reduction
    // returns nothing for 0 columns.
    return std::max<std::size_t>(
        1, static_cast<std::size_t>(std::ceil(share * static_cast<double>(plot_columns()))));
  };
  // The runs are put into one list, so the curve is drawn as a single unbroken line.
  for (const auto& run : reduce_by_time(curve, columns_over(curve))) {
    for (const ChartPoint& p : run) drawn.append({minutes_of(p.time), p.ppm});
  }
  fitted_->replace(drawn);
  attach(chart, fitted_, x_axis_, y_axis_);
  QList<QPointF> dots;
  // Starting both at 0 keeps the zero line on the axis: residuals of 5 to 20 ppm are given a range
  // of 0 to 20.
  double low = 0, high = 0;
  for (const auto& run : reduce_by_time(residuals, columns_over(residuals))) {
    for (const ChartPoint& p : run) {
      dots.append({minutes_of(p.time), p.ppm});
      low = std::min(low, p.ppm);
      high = std::max(high, p.ppm);
    }
  }
  residuals_->replace(dots);
  set_axis(residual_y_axis_, axis_ticks(low, high));
  // Widens the range so that a curve reaching beyond the measured values is not cut off. The
  // thinned points suffice, as the reduction keeps the extremes.
  for (const QPointF& p : drawn) {
    low_ppm_ = std::min(low_ppm_, p.y());
    high_ppm_ = std::max(high_ppm_, p.y());
  }
  update_levels_axis();
  QCoreApplication::sendPostedEvents(chart, QEvent::LayoutRequest);
}

void MeasurementChart::clear_fit() {
  QChart* chart = record_view_->chart();
  // The series is taken out of the chart but not deleted, since show_fit() attaches the same
  // object again. The check is needed because it may not be in the chart, as before the first fit.
  if (chart->series().contains(fitted_)) chart->removeSeries(fitted_);
  fitted_->clear();
  // The residual series stays in its chart and is just emptied; its axis goes back to the
  // placeholder range.
  residuals_->clear();
  set_axis(residual_y_axis_, axis_ticks(-1, 1));
}

}  // namespace orvasta
