#include "output/pdf_chart.h"

#include <QtEndian>
#include <optional>

namespace orvasta {
namespace {

// What a PNG's picture is made of, for a PDF image: its size and its zlib stream.
struct PngPicture {
  int width = 0;
  int height = 0;
  QByteArray deflated;  // the IDAT chunks' data, joined
};

// Steps from chunk to chunk after the 8-byte signature and succeeds only on reaching IEND with a
// valid IHDR and some IDAT data behind it; other chunk types are passed over.
std::optional<PngPicture> read_png(const QByteArray& png) {
  static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
  if (!png.startsWith(QByteArray::fromRawData(signature, 8))) return std::nullopt;
  PngPicture picture;
  bool header = false;
  qsizetype at = 8;
  while (at + 12 <= png.size()) {
    const auto length = qFromBigEndian<quint32>(png.constData() + at);
    const QByteArray type = png.mid(at + 4, 4);
    // The loop's condition leaves room for a chunk's length, type and CRC, 12 bytes together, so
    // this difference cannot be negative.
    if (length > static_cast<quint64>(png.size() - at - 12)) return std::nullopt;
    const char* data = png.constData() + at + 8;
    if (type == "IHDR") {
      // 8 bits a sample, RGB, deflate, the standard filters, no interlacing.
      if (length != 13 || data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 ||
          data[12] != 0) {
        return std::nullopt;
      }
      // A size above 2147483647 turns negative as an int, so the test below refuses it along with
      // zero.
      picture.width = static_cast<int>(qFromBigEndian<quint32>(data));
      picture.height = static_cast<int>(qFromBigEndian<quint32>(data + 4));
      header = picture.width > 0 && picture.height > 0;
    } else if (type == "IDAT") {
      if (!header) return std::nullopt;
      picture.deflated.append(data, static_cast<qsizetype>(length));
    } else if (type == "IEND") {
      if (!header || picture.deflated.isEmpty()) return std::nullopt;
      return picture;
    }
    at += 12 + static_cast<qsizetype>(length);
  }
  return std::nullopt;
}

// A decimal number of digits alone, spaces around it aside, or nothing.
std::optional<qint64> number(QByteArrayView text) {
  text = text.trimmed();
  // Eighteen digits stay below 10^18, which a qint64 holds, so the loop needs no overflow check.
  if (text.isEmpty() || text.size() > 18) return std::nullopt;
  qint64 value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Predictor 15 tells the reader that each row starts with a PNG filter byte; Colors and Columns
// give the row's length, 1 + 3 × width bytes. Length counts the deflated bytes alone, not the
// newline before endstream.
QByteArray image_object(qint64 object, const PngPicture& picture) {
  const QByteArray width = QByteArray::number(picture.width);
  QByteArray out;
  out.reserve(picture.deflated.size() + 400);
  out += QByteArray::number(object) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
         width + "\n/Height " + QByteArray::number(picture.height) +
         "\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Filter /FlateDecode\n"
         "/DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns " +
         width + " >>\n/Length " + QByteArray::number(picture.deflated.size()) + "\n>>\nstream\n";
  out += picture.deflated;
  out += "\nendstream\nendobj\n";
  return out;
}

}  // namespace

QByteArray replace_chart_stand_in(const QByteArray& pdf, const QByteArray& png, QSize stand_in) {
  const std::optional<PngPicture> picture = read_png(png);
  if (!picture) return {};

  // The stand-in's object, exactly as the engine writes an image: "N 0 obj", its dictionary,
  // its stream, "endobj".
  const QByteArray stand_in_object = "\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
                                     QByteArray::number(stand_in.width()) + "\n/Height " +
                                     QByteArray::number(stand_in.height()) + "\n";
  // The pattern's last newline keeps a height of 2 from matching 20. A second match would make the
  // place ambiguous, so it is refused.
  const qsizetype dictionary = pdf.indexOf(stand_in_object);
  if (dictionary < 0 || pdf.indexOf(stand_in_object, dictionary + 1) >= 0) return {};
  const qsizetype begin = pdf.lastIndexOf('\n', dictionary - 1) + 1;
  const QByteArray header = pdf.mid(begin, dictionary - begin);
  if (!header.endsWith(" 0 obj")) return {};
  const std::optional<qint64> object = number(header.chopped(6));
  static constexpr char object_end[] = "\nendstream\nendobj\n";
  const qsizetype end_at = pdf.indexOf(object_end, dictionary);
  if (!object || end_at < 0) return {};
  const qsizetype end = end_at + qsizetype(sizeof object_end - 1);

  // The cross-reference table: "xref", "0 COUNT", then 20 bytes an object.
  const qsizetype startxref = pdf.lastIndexOf("\nstartxref\n");
  if (startxref < 0) return {};
  const qsizetype number_at = startxref + 11;
  const qsizetype number_end = pdf.indexOf('\n', number_at);
  const std::optional<qint64> xref = number(pdf.mid(number_at, number_end - number_at));
  if (!xref || *xref < end || *xref > startxref || !pdf.mid(*xref).startsWith("xref\n0 "))
    return {};
  const qsizetype count_at = *xref + 7;
  const qsizetype entries = pdf.indexOf('\n', count_at) + 1;
  const std::optional<qint64> count = number(pdf.mid(count_at, entries - 1 - count_at));
  if (!count || *object >= *count || entries + *count * 20 > startxref + 1) return {};

  const QByteArray replacement = image_object(*object, *picture);
  const qint64 moved = replacement.size() - (end - begin);
  QByteArray table = pdf.mid(entries, *count * 20);
  for (qint64 i = 0; i < *count; ++i) {
    char* entry = table.data() + i * 20;
    const QByteArray line = QByteArray::fromRawData(entry, 20);
    const std::optional<qint64> offset = number(line.first(10));
    // An entry reads "0000007000 00000 n " and a newline: ten digits of offset, five of
    // generation, then n (in use) or f (free).
    if (!offset || line[10] != ' ' || line[16] != ' ' || line[18] != ' ' || line[19] != '\n')
      return {};
    if (i == *object && *offset != begin) return {};
    // Free entries hold no byte offset, and the replaced object still starts at begin, so both
    // stay. With begin 5000 and moved 90000, an entry of 7000 becomes 0000097000.
    if (line[17] == 'n' && *offset > begin) {
      const QByteArray shifted = QByteArray::number(*offset + moved).rightJustified(10, '0');
      if (shifted.size() != 10) return {};
      std::copy(shifted.begin(), shifted.end(), entry);
    }
  }

  QByteArray out;
  out.reserve(pdf.size() + moved);
  out += QByteArrayView(pdf).first(begin);
  out += replacement;
  out += QByteArrayView(pdf).sliced(end, entries - end);
  out += table;
  out += QByteArrayView(pdf).sliced(entries + *count * 20, number_at - (entries + *count * 20));
  out += QByteArray::number(*xref + moved);
  out += QByteArrayView(pdf).sliced(number_end);
  return out;
}

QByteArray replace_chart_stand_ins(const QByteArray& pdf, const std::vector<QByteArray>& pngs) {
  QByteArray out = pdf;
  // Each pass works on the previous result, whose offsets are already shifted. An empty result
  // ends the loop and is returned; without PNGs the PDF comes back unchanged.
  for (std::size_t index = 0; index < pngs.size() && !out.isEmpty(); ++index) {
    out = replace_chart_stand_in(out, pngs[index], chart_stand_in_size_of(static_cast<int>(index)));
  }
  return out;
}

}  // namespace orvasta
