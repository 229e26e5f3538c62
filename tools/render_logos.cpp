// Renders the program's pictures from one drawing:
//   render_logos <assets folder>
// logo2.png (48 × 48) is both the window icon and the header logo, so it is the square emblem
// alone, with logo2@2x.png (96 × 96) for screens scaled beyond 100 %; orvasta.png (2:1) is the
// report's logo, the emblem beside the name; icons/ holds the emblem for the desktop's icon theme,
// as PNGs of every usual size and as an SVG written here as text, so that nothing needs an SVG
// library, and for Windows as one .ico file holding those PNGs (the form Windows reads since
// Vista).
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>
#include <vector>

namespace {

// The emblem, in a box of 100 × 100 units: a green tile holding a white room (a house's
// outline) and, in it, a CO₂ molecule (O=C=O) as three large dots, so that it still reads at
// 16 px.
struct Circle {
  QPointF centre;
  qreal radius;
  const char* colour;
};
struct Bar {
  QPointF from, to;
  qreal width;
  const char* colour;
};

constexpr const char* tile_colour = "#2e7d32";
constexpr qreal tile_margin = 4;
constexpr qreal tile_radius = 18;
constexpr const char* room_colour = "#ffffff";
const QPolygonF room = QPolygonF({{18, 50}, {50, 20}, {82, 50}, {82, 84}, {18, 84}});
constexpr qreal room_corner = 4;  // the room's outline is stroked this wide, rounded
const std::vector<Bar> bonds = {{{30, 66}, {70, 66}, 6, "#37474f"}};
const std::vector<Circle> atoms = {
    {{30, 66}, 10, "#d32f2f"}, {{70, 66}, 10, "#d32f2f"}, {{50, 66}, 12, "#37474f"}};

void draw_emblem(QPainter& p, const QRectF& box) {
  p.save();
  p.translate(box.topLeft());
  p.scale(box.width() / 100.0, box.height() / 100.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(tile_colour));
  p.drawRoundedRect(QRectF(tile_margin, tile_margin, 100 - 2 * tile_margin, 100 - 2 * tile_margin),
                    tile_radius, tile_radius);
  p.setPen(QPen(QColor(room_colour), room_corner, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(room_colour));
  p.drawPolygon(room);
  for (const Bar& bar : bonds) {
    p.setPen(QPen(QColor(bar.colour), bar.width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(bar.from, bar.to);
  }
  p.setPen(Qt::NoPen);
  for (const Circle& atom : atoms) {
    p.setBrush(QColor(atom.colour));
    p.drawEllipse(atom.centre, atom.radius, atom.radius);
  }
  p.restore();
}

QString emblem_svg() {
  QString svg;
  QTextStream out(&svg);
  const auto n = [](qreal v) { return QString::number(v, 'g', 6); };
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
         "viewBox=\"0 0 100 100\">\n"
      << "  <title>OrvASTA</title>\n"
      << "  <rect x=\"" << n(tile_margin) << "\" y=\"" << n(tile_margin) << "\" width=\""
      << n(100 - 2 * tile_margin) << "\" height=\"" << n(100 - 2 * tile_margin) << "\" rx=\""
      << n(tile_radius) << "\" fill=\"" << tile_colour << "\"/>\n";
  out << "  <path d=\"";
  for (int i = 0; i < room.size(); ++i) {
    out << (i == 0 ? "M" : " L") << n(room[i].x()) << ' ' << n(room[i].y());
  }
  out << " Z\" fill=\"" << room_colour << "\" stroke=\"" << room_colour << "\" stroke-width=\""
      << n(room_corner) << "\" stroke-linejoin=\"round\"/>\n";
  for (const Bar& bar : bonds) {
    out << "  <line x1=\"" << n(bar.from.x()) << "\" y1=\"" << n(bar.from.y()) << "\" x2=\""
        << n(bar.to.x()) << "\" y2=\"" << n(bar.to.y()) << "\" stroke=\"" << bar.colour
        << "\" stroke-width=\"" << n(bar.width) << "\"/>\n";
  }
  for (const Circle& atom : atoms) {
    out << "  <circle cx=\"" << n(atom.centre.x()) << "\" cy=\"" << n(atom.centre.y()) << "\" r=\""
        << n(atom.radius) << "\" fill=\"" << atom.colour << "\"/>\n";
  }
  out << "</svg>\n";
  return svg;
}

QImage emblem(int size_px) {
  QImage image(size_px, size_px, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  draw_emblem(p, QRectF(0, 0, size_px, size_px));
  return image;
}

// The emblem with the name beside it.
QImage banner(int width_px, int height_px) {
  QImage image(width_px, height_px, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal h = height_px;
  draw_emblem(p, QRectF(0.05 * h, 0.05 * h, 0.9 * h, 0.9 * h));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  const QRectF text_box(h * 1.02, 0, width_px - h * 1.08, h * 0.98);
  // The name as large as fits beside the emblem.
  for (int px = qRound(h * 0.45); px > 4; --px) {
    font.setPixelSize(px);
    if (QFontMetricsF(font).horizontalAdvance(QStringLiteral("OrvASTA")) <= text_box.width()) break;
  }
  p.setFont(font);
  p.setPen(QColor("#1b5e20"));
  p.drawText(text_box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("OrvASTA"));
  return image;
}

void put_le(QByteArray& out, quint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// An icon directory (type 1) whose entries are PNG images, the largest last.
QByteArray ico_of(const std::vector<QImage>& images) {
  QByteArray header;
  put_le(header, 0, 2);
  put_le(header, 1, 2);
  put_le(header, static_cast<quint32>(images.size()), 2);
  QByteArray data;
  const auto first_offset = static_cast<quint32>(6 + 16 * images.size());
  for (const QImage& image : images) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Sizes of 256 are written as 0.
    header.append(static_cast<char>(image.width() & 0xff));
    header.append(static_cast<char>(image.height() & 0xff));
    put_le(header, 0, 2);   // no palette, reserved
    put_le(header, 1, 2);   // colour planes
    put_le(header, 32, 2);  // bits per pixel
    put_le(header, static_cast<quint32>(png.size()), 4);
    put_le(header, first_offset + static_cast<quint32>(data.size()), 4);
    data += png;
  }
  return header + data;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  const QString app_id = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("orvasta");
  bool ok = emblem(48).save(folder + "/logo2.png") && emblem(96).save(folder + "/logo2@2x.png") &&
            banner(800, 400).save(folder + "/orvasta.png");
  std::vector<QImage> sizes;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const QString dir = QStringLiteral("%1/icons/hicolor/%2x%2/apps").arg(folder).arg(size);
    sizes.push_back(emblem(size));
    ok = ok && QDir().mkpath(dir) && sizes.back().save(dir + '/' + app_id + ".png");
  }
  QFile ico(folder + "/icons/orvasta.ico");
  const QByteArray ico_bytes = ico_of(sizes);
  ok = ok && ico.open(QIODevice::WriteOnly) && ico.write(ico_bytes) == ico_bytes.size();
  const QString scalable = folder + "/icons/hicolor/scalable/apps";
  QFile svg(scalable + '/' + app_id + ".svg");
  ok = ok && QDir().mkpath(scalable) && svg.open(QIODevice::WriteOnly) &&
       svg.write(emblem_svg().toUtf8()) > 0;
  return ok ? 0 : 1;
}
