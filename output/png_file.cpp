#include "output/png_file.h"

#include <png.h>

#include <QtGlobal>
#include <cmath>
#include <csetjmp>
#include <new>
#include <vector>

namespace orvasta {
namespace {

// Called from inside libpng, whose C frames no exception may cross: a failed allocation is
// reported through libpng's own error path, which jumps back to encode_rows. The jump is made
// after the handler is left, so that the exception is done with first.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

void no_flush(png_structp) {}

// libpng reports a fatal error by jumping back here; only plain values live in this frame, so
// the jump skips no destructor. `rows` and `out` belong to the caller.
bool encode_rows(const QImage& image, const png_bytep* rows, int dots_per_inch, QByteArray* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append_bytes, no_flush);
  // "Up" alone: adaptive filtering tries all five filters on every row, most of the encoder's
  // cost, and gains little on a chart of flat areas. Level 1 compresses such rows nearly as well.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  const auto dots_per_metre = static_cast<png_uint_32>(std::lround(dots_per_inch / 0.0254));
  png_set_pHYs(png, info, dots_per_metre, dots_per_metre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // The rows are 32-bit 0xffRRGGBB words: libpng drops the filler byte and, in memory order
  // B, G, R on little-endian machines, swaps red and blue.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
  png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

QByteArray encode_png(const QImage& image, int dots_per_inch) {
  if (image.isNull()) return {};
  const QImage rgb =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  std::vector<png_bytep> rows(static_cast<std::size_t>(rgb.height()));
  for (int y = 0; y < rgb.height(); ++y) {
    // libpng only reads the rows; constBits keeps the image from detaching.
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(rgb.constBits() + static_cast<qsizetype>(y) * rgb.bytesPerLine());
  }
  QByteArray out;
  out.reserve(static_cast<qsizetype>(rgb.width()) * rgb.height() / 8);
  if (!encode_rows(rgb, rows.data(), dots_per_inch, &out)) return {};
  return out;
}

}  // namespace orvasta
