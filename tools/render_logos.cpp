// Renders the two logo images of assets/ from this drawing:
//   render_logos <assets folder>
// logo2.png is the window icon and header logo; orvasta.png the report's logo (2:1).
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A room seen from the front (a house outline) holding a CO₂ molecule, O=C=O.
void draw_mark(QPainter& p, const QRectF& box) {
  const qreal u = box.height() / 100.0;
  auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * u, box.top() + y * u); };
  QPainterPath house;
  house.moveTo(at(10, 45));
  house.lineTo(at(50, 10));
  house.lineTo(at(90, 45));
  house.lineTo(at(90, 92));
  house.lineTo(at(10, 92));
  house.closeSubpath();
  p.setPen(QPen(QColor("#2e7d32"), 6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor("#e8f5e9"));
  p.drawPath(house);

  p.setPen(QPen(QColor("#37474f"), 3 * u));
  p.drawLine(at(27, 64), at(73, 64));
  p.drawLine(at(27, 70), at(73, 70));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#d32f2f"));
  p.drawEllipse(at(25, 67), 11 * u, 11 * u);
  p.drawEllipse(at(75, 67), 11 * u, 11 * u);
  p.setBrush(QColor("#37474f"));
  p.drawEllipse(at(50, 67), 13 * u, 13 * u);
}

void draw_logo(QImage& image) {
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal h = image.height();
  draw_mark(p, QRectF(0.05 * h, 0.05 * h, 0.9 * h, 0.9 * h));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  const QRectF text_box(h * 1.02, 0, image.width() - h * 1.08, h * 0.98);
  // The name as large as fits beside the mark.
  for (int px = qRound(h * 0.45); px > 4; --px) {
    font.setPixelSize(px);
    if (QFontMetricsF(font).horizontalAdvance(QStringLiteral("OrvASTA")) <= text_box.width()) break;
  }
  p.setFont(font);
  p.setPen(QColor("#1b5e20"));
  p.drawText(text_box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("OrvASTA"));
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QImage header(240, 64, QImage::Format_ARGB32);
  draw_logo(header);
  QImage report(800, 400, QImage::Format_ARGB32);
  draw_logo(report);
  return header.save(folder + "/logo2.png") && report.save(folder + "/orvasta.png") ? 0 : 1;
}
