// Draws school days' CO₂ curves, each from the minute series `orvasta-cli dia --serie` writes
// (horario,co2_ppm,rotulo), on one chart with the reference line:
//   day_curves <out.png> <reference ppm> <title> <series.csv> <legend> [<series.csv> <legend>]...
// The days share their clock: the x axis is the first series' rows, one a minute.
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// clocks and co2 run in parallel: index m in both is the same row, and the chart takes m as the
// minute.
struct Day {
  QString legend;
  QStringList clocks;  // each row's horario
  std::vector<double> co2;
};

// The series' rows after its header; none when the file cannot be read.
bool read_day(const QString& path, Day& day) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&file);
  // The first line is dropped unread, so a series without a header would lose its first minute.
  in.readLine();
  while (!in.atEnd()) {
    const QStringList fields = in.readLine().split(u',');
    // A line without a comma, such as a blank one at the end, is passed over and takes no index,
    // but a CO₂ field that is not a number rejects the whole file.
    if (fields.size() < 2) continue;
    bool read = false;
    const double value = fields[1].toDouble(&read);
    if (!read) return false;
    day.clocks << fields[0];
    day.co2.push_back(value);
  }
  // main relies on this: it dereferences the largest and smallest value of each day and subtracts
  // one from its size.
  return !day.co2.empty();
}

constexpr int width_px = 1600;
constexpr int height_px = 900;
// Curves and legend both index this modulo 4, so a fifth day repeats the first colour. A change in
// the number of colours must reach both places.
const char* const colours[] = {"#c0392b", "#2471a3", "#1e8449", "#7d3c98"};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  // Four arguments come first, counting the program's name, then pairs. One day gives 6 and two
  // give 8; 7 is refused as a series without its legend.
  if (args.size() < 6 || (args.size() - 4) % 2 != 0) {
    QTextStream(stderr) << "uso: day_curves SAIDA.png REFERENCIA_PPM TITULO SERIE.csv LEGENDA "
                           "[SERIE.csv LEGENDA]...\n";
    return 2;
  }
  const double reference_ppm = args[2].toDouble();
  std::vector<Day> days;
  for (qsizetype i = 4; i + 1 < args.size(); i += 2) {
    Day day;
    day.legend = args[i + 1];
    if (!read_day(args[i], day)) {
      QTextStream(stderr) << "não foi possível ler " << args[i] << '\n';
      return 1;
    }
    days.push_back(std::move(day));
  }

  // Both limits start at the reference, so its line lies inside the plot even when every curve
  // stays on one side of it.
  double top = reference_ppm;
  double bottom = reference_ppm;
  std::size_t minutes = 0;
  for (const Day& day : days) {
    top = std::max(top, *std::max_element(day.co2.begin(), day.co2.end()));
    bottom = std::min(bottom, *std::min_element(day.co2.begin(), day.co2.end()));
    // The last row's index, not the number of rows: 61 rows span 60 minutes.
    minutes = std::max(minutes, day.co2.size() - 1);
  }
  // Ticks every 250 ppm from the hundred below the lowest value.
  const double tick_ppm = 250;
  // With values from 432 to 1322.76 the axis runs from 400 to 1500.
  bottom = std::floor(bottom / 100) * 100;
  top = std::ceil(top / tick_ppm) * tick_ppm;

  QImage image(width_px, height_px, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(22);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  // Leaves 120 px at the left for the ppm labels and 100 px below for the hours; the plot spans x
  // 120 to 1550 and y 90 to 800.
  const QRectF plot(120, 90, width_px - 170, height_px - 190);
  const auto x_of = [&](double minute) {
    return plot.left() + plot.width() * minute / static_cast<double>(minutes);
  };
  // Image y grows downwards, so the height is taken off the bottom edge. On an axis from 400 to
  // 1500, 950 ppm is halfway, at y 445.
  const auto y_of = [&](double ppm) {
    return plot.bottom() - plot.height() * (ppm - bottom) / (top - bottom);
  };

  QFont title_font = font;
  title_font.setPixelSize(28);
  title_font.setBold(true);
  painter.setFont(title_font);
  painter.drawText(QRectF(0, 20, width_px, 50), Qt::AlignHCenter, args[3]);
  // Back to the 22 px font, the one metrics measures; labels drawn in another would be misplaced.
  painter.setFont(font);

  // The grid: a line every tick, the hours on the x axis.
  painter.setPen(QPen(QColor("#d5d8dc"), 1));
  // Starts at the first multiple of 250 at or above the axis's foot: for 400 that is 500, and 400
  // itself gets no label.
  for (double ppm = std::ceil(bottom / tick_ppm) * tick_ppm; ppm <= top; ppm += tick_ppm) {
    painter.drawLine(QPointF(plot.left(), y_of(ppm)), QPointF(plot.right(), y_of(ppm)));
    painter.setPen(Qt::black);
    const QString label = QString::number(ppm, 'f', 0);
    painter.drawText(QPointF(plot.left() - 12 - metrics.horizontalAdvance(label),
                             y_of(ppm) + metrics.ascent() / 2 - 2),
                     label);
    painter.setPen(QPen(QColor("#d5d8dc"), 1));
  }
  const QStringList& clocks = days.front().clocks;
  // minutes comes from the longest day but the clocks from the first, which may be shorter; the
  // second condition keeps the index inside its list.
  for (std::size_t m = 0; m <= minutes && m < static_cast<std::size_t>(clocks.size()); ++m) {
    if (!clocks[static_cast<qsizetype>(m)].endsWith(QStringLiteral(":00"))) continue;
    painter.setPen(QPen(QColor("#d5d8dc"), 1));
    painter.drawLine(QPointF(x_of(double(m)), plot.top()), QPointF(x_of(double(m)), plot.bottom()));
    painter.setPen(Qt::black);
    const QString label = clocks[static_cast<qsizetype>(m)];
    painter.drawText(
        QPointF(x_of(double(m)) - metrics.horizontalAdvance(label) / 2, plot.bottom() + 32), label);
  }
  painter.setPen(QPen(Qt::black, 2));
  painter.drawRect(plot);
  // The rotation makes the title read upwards, centred on the plot's middle. Without the restore
  // everything drawn later would be turned as well.
  painter.save();
  painter.translate(34, plot.center().y());
  painter.rotate(-90);
  const QString y_title = QString::fromUtf8("CO₂ (ppm)");
  painter.drawText(QPointF(-metrics.horizontalAdvance(y_title) / 2, 0), y_title);
  painter.restore();

  // The reference, dashed, under the curves.
  painter.setPen(QPen(QColor("#7f8c8d"), 3, Qt::DashLine));
  painter.drawLine(QPointF(plot.left(), y_of(reference_ppm)),
                   QPointF(plot.right(), y_of(reference_ppm)));
  // Every curve starts at the left edge, and a day shorter than the longest ends before the right
  // one.
  for (std::size_t d = 0; d < days.size(); ++d) {
    QPainterPath path;
    for (std::size_t m = 0; m < days[d].co2.size(); ++m) {
      const QPointF point(x_of(double(m)), y_of(days[d].co2[m]));
      if (m == 0) {
        path.moveTo(point);
      } else {
        path.lineTo(point);
      }
    }
    painter.setPen(QPen(QColor(colours[d % 4]), 4));
    painter.drawPath(path);
  }

  // The legend, in the plot's top left corner.
  QStringList legends;
  // The reference goes last, so that each day's index here matches its curve's colour and the loop
  // can recognise the reference by its position.
  for (const Day& day : days) legends << day.legend;
  legends << QString::fromUtf8("referência (ABNT NBR 17037:2023): %1 ppm")
                 .arg(QString::number(reference_ppm, 'f', 0));
  double y = plot.top() + 36;
  for (qsizetype i = 0; i < legends.size(); ++i) {
    const bool reference = i + 1 == legends.size();
    painter.setPen(reference ? QPen(QColor("#7f8c8d"), 3, Qt::DashLine)
                             : QPen(QColor(colours[i % 4]), 4));
    // y is the text's baseline; 8 px higher puts the sample stroke near the middle of the letters.
    painter.drawLine(QPointF(plot.left() + 20, y - 8), QPointF(plot.left() + 70, y - 8));
    painter.setPen(Qt::black);
    painter.drawText(QPointF(plot.left() + 82, y), legends[i]);
    y += 34;
  }
  // Painting is ended before the image is saved.
  painter.end();
  // The format is named, so the output is a PNG whatever the file's extension.
  if (!image.save(args[1], "PNG")) {
    QTextStream(stderr) << "não foi possível gravar " << args[1] << '\n';
    return 1;
  }
  return 0;
}
