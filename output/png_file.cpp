#include "output/png_file.h"

#include <zlib.h>

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "platform/cpus.h"
#include "platform/threads.h"

namespace orvasta {
namespace {

constexpr int most_strips = 8;
// Fewer rows than this per strip would cost more in flushes and threads than they save.
constexpr int least_rows_per_strip = 64;
// zlib's state lives on the heap: a strip's thread needs little stack.
constexpr std::size_t strip_stack_bytes = 256 * 1024;

using Bytes = std::vector<unsigned char>;

// Rows [first, end) filtered and deflated as one part of the image's zlib stream: raw deflate
// data, ending on a full flush (byte-aligned, nothing carried over to the next part) or, for the
// last part, on the stream's end.
struct Strip {
  int first = 0;
  int end = 0;
  bool last = false;
  Bytes deflated;
  uLong adler = 1;  // of the strip's filtered bytes
  uLong filtered_bytes = 0;
  bool done = false;
};

// The image's pixels as the strips read them, taken from the image once: a call into the image
// per pixel or per row costs more than the packing itself.
struct Pixels {
  const uchar* bits = nullptr;
  qsizetype bytes_per_line = 0;
  int width = 0;

  const QRgb* row(int y) const {
    return reinterpret_cast<const QRgb*>(bits + static_cast<qsizetype>(y) * bytes_per_line);
  }
};

// One row's 8-bit R, G, B bytes.
void rgb_row(const QRgb* pixels, int width, unsigned char* out) {
  for (const QRgb* const end = pixels + width; pixels != end; ++pixels, out += 3) {
    const QRgb pixel = *pixels;
    out[0] = static_cast<unsigned char>(qRed(pixel));
    out[1] = static_cast<unsigned char>(qGreen(pixel));
    out[2] = static_cast<unsigned char>(qBlue(pixel));
  }
}

// Feeds z's input to deflate with `flush` until it is all taken (and, for Z_FINISH, the stream
// ended), growing `out` as needed.
bool pump(z_stream& z, Bytes& out, int flush) {
  for (;;) {
    if (z.avail_out == 0) {
      const std::size_t used = out.size();
      out.resize(used + used / 2 + 4096);
      z.next_out = out.data() + used;
      z.avail_out = static_cast<uInt>(out.size() - used);
    }
    const int status = deflate(&z, flush);
    if (status == Z_STREAM_ERROR) return false;
    if (flush == Z_FINISH ? status == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0) {
      return true;
    }
  }
}

// Filters each row with "Up" (its bytes less those of the row above; the first row as it is)
// and deflates the strip. Runs on a thread of its own: nothing here may throw out.
void compress_strip(const Pixels& rgb, Strip& strip) noexcept {
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  try {
    const std::size_t width_bytes = static_cast<std::size_t>(rgb.width) * 3;
    Bytes above(width_bytes);
    Bytes row(width_bytes);
    Bytes filtered(width_bytes + 1);
    strip.deflated.resize(
        deflateBound(&z, static_cast<uLong>((strip.end - strip.first) * filtered.size())) + 64);
    z.next_out = strip.deflated.data();
    z.avail_out = static_cast<uInt>(strip.deflated.size());
    if (strip.first > 0) rgb_row(rgb.row(strip.first - 1), rgb.width, above.data());
    bool ok = true;
    for (int y = strip.first; ok && y < strip.end; ++y) {
      rgb_row(rgb.row(y), rgb.width, row.data());
      if (y == 0) {
        filtered[0] = 0;
        std::copy(row.begin(), row.end(), filtered.begin() + 1);
      } else {
        filtered[0] = 2;
        unsigned char* out = filtered.data() + 1;
        for (std::size_t i = 0; i < width_bytes; ++i) {
          out[i] = static_cast<unsigned char>(row[i] - above[i]);
        }
      }
      strip.adler = adler32(strip.adler, filtered.data(), static_cast<uInt>(filtered.size()));
      strip.filtered_bytes += static_cast<uLong>(filtered.size());
      z.next_in = filtered.data();
      z.avail_in = static_cast<uInt>(filtered.size());
      const int flush = y + 1 < strip.end ? Z_NO_FLUSH : strip.last ? Z_FINISH : Z_FULL_FLUSH;
      ok = pump(z, strip.deflated, flush);
      std::swap(above, row);
    }
    strip.deflated.resize(strip.deflated.size() - z.avail_out);
    strip.done = ok;
  } catch (const std::bad_alloc&) {
  }
  deflateEnd(&z);
}

void put_u32(QByteArray& out, quint32 value) {
  const quint32 big = qToBigEndian(value);
  out.append(reinterpret_cast<const char*>(&big), 4);
}

// A chunk: its length, type, data and the CRC of type and data.
void put_chunk(QByteArray& out, const char* type, const QByteArray& data) {
  put_u32(out, static_cast<quint32>(data.size()));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* typed = reinterpret_cast<const Bytef*>(out.constData() + start);
  put_u32(out, static_cast<quint32>(crc32(0, typed, static_cast<uInt>(out.size() - start))));
}

int strip_count(int rows, int asked) {
  int count = asked;
  if (count <= 0) {
    count = std::clamp(platform::usable_cpus(), 1, most_strips);
    count = std::min(count, std::max(1, rows / least_rows_per_strip));
  }
  return std::clamp(count, 1, rows);
}

QByteArray encode(const QImage& image, int dots_per_inch, int asked_strips) {
  const int rows = image.height();
  const Pixels rgb{image.constBits(), image.bytesPerLine(), image.width()};
  std::vector<Strip> strips(static_cast<std::size_t>(strip_count(rows, asked_strips)));
  const int count = static_cast<int>(strips.size());
  for (int i = 0; i < count; ++i) {
    Strip& strip = strips[static_cast<std::size_t>(i)];
    strip.first = static_cast<int>(static_cast<qint64>(rows) * i / count);
    strip.end = static_cast<int>(static_cast<qint64>(rows) * (i + 1) / count);
    strip.last = i + 1 == count;
  }
  {
    // Every strip but the first on a thread of its own, or here when the system gives none.
    std::vector<platform::Thread> threads;
    threads.reserve(strips.size());
    for (std::size_t i = 1; i < strips.size(); ++i) {
      Strip& strip = strips[i];
      auto started = platform::Thread::start([&rgb, &strip] { compress_strip(rgb, strip); },
                                             strip_stack_bytes);
      if (started) {
        threads.push_back(std::move(*started));
      } else {
        compress_strip(rgb, strip);
      }
    }
    compress_strip(rgb, strips.front());
  }  // joined
  std::size_t deflated = 0;
  for (const Strip& strip : strips) {
    if (!strip.done) return {};
    deflated += strip.deflated.size();
  }

  QByteArray png;
  png.reserve(static_cast<qsizetype>(deflated) + 128);
  png.append("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  put_u32(header, static_cast<quint32>(rgb.width));
  put_u32(header, static_cast<quint32>(rows));
  // 8 bits per sample, truecolour, deflate, adaptive filtering, no interlace.
  header.append("\x08\x02\x00\x00\x00", 5);
  put_chunk(png, "IHDR", header);
  QByteArray physical;
  const auto dots_per_metre = static_cast<quint32>(std::lround(dots_per_inch / 0.0254));
  put_u32(physical, dots_per_metre);
  put_u32(physical, dots_per_metre);
  physical.append('\x01');  // per metre
  put_chunk(png, "pHYs", physical);
  // The zlib stream: its header (deflate, 32 KiB window, fastest level), the strips' data in
  // order, and the Adler-32 of all the filtered bytes, combined from the strips' own.
  QByteArray stream;
  stream.reserve(static_cast<qsizetype>(deflated) + 6);
  stream.append("\x78\x01", 2);
  uLong adler = strips.front().adler;
  for (std::size_t i = 0; i < strips.size(); ++i) {
    const Strip& strip = strips[i];
    stream.append(reinterpret_cast<const char*>(strip.deflated.data()),
                  static_cast<qsizetype>(strip.deflated.size()));
    if (i > 0) {
      adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.filtered_bytes));
    }
  }
  put_u32(stream, static_cast<quint32>(adler));
  put_chunk(png, "IDAT", stream);
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace

QByteArray encode_png(const QImage& image, int dots_per_inch, int strips) {
  if (image.isNull()) return {};
  try {
    const QImage rgb = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    return encode(rgb, dots_per_inch, strips);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace orvasta
