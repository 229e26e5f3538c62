#pragma once
// The chart image's PNG encoding, chosen for speed: one cheap row filter and a low compression
// level, since the file lives only while a report is made.

#include <QByteArray>
#include <QImage>

namespace orvasta {

// Encodes `image` as an 8-bit RGB PNG (alpha is dropped) carrying `dots_per_inch` in its pHYs
// chunk. Empty when the image is null or libpng fails.
QByteArray encode_png(const QImage& image, int dots_per_inch);

}  // namespace orvasta
